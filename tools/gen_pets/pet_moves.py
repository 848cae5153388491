"""The pet armatures: bones from pet_art, movements written here.

Symptom, outfit and x-ray bones keep their display in data (visible at rest);
the game hides them. Idle and action movements never key those bones' display,
so a bone the game hid stays hidden and one it revealed stays shown.
"""

from armature import Armature, Bone
import pet_art

AREA_BONES = ["duangu1", "duangu2", "duangu3", "kouchou", "dazhen", "ear red", "rash", "insects", "neck",
              "dress", "x_ray", "glass iodine", "bruise iodine"]
DOG_ACTIONS = ["nose", "tongue", "bark", "foot", "eat", "tail"]
CAT_ACTIONS = ["ear", "eye", "foot", "tail", "tongue"]


def origin_svg(p):
    return (p["origin"][0], 640 - p["origin"][1])


def build(p):
    parts, bad = pet_art.build_parts(p)
    arm = Armature(p["armature"], origin_svg(p))
    for part in parts:
        arm.add(Bone(part.name, part.pivot, part.displays, part.parent))
    dog = p["kind"] == "dog"
    standby(arm, dog)
    actions = DOG_ACTIONS if dog else CAT_ACTIONS
    for name in actions:
        globals()["act_" + name](arm, dog)
    if "eat" not in actions:
        # Not an idle action of cats, but every pet eats from the treat plate.
        act_eat(arm, dog)
    xray(arm)
    return arm, bad


def blink(m, at):
    for eye in ("eye_l", "eye_r"):
        m.key(eye, at, display=1).key(eye, at + 3, display=0)


def standby(arm, dog):
    m = arm.movement("Standby", 48, True, 6)
    m.keys("body", [(0, dict(scaleX=1, scaleY=1)), (24, dict(scaleX=1.012, scaleY=1.03)),
                    (48, dict(scaleX=1, scaleY=1))])
    m.keys("head", [(0, dict(y=0, rotation=0)), (24, dict(y=4, rotation=-2)), (48, dict(y=0, rotation=0))])
    swing = 12 if dog else 6
    m.keys("tail", [(0, dict(rotation=0)), (12, dict(rotation=swing)), (36, dict(rotation=-swing)),
                    (48, dict(rotation=0))])
    for eye in ("eye_l", "eye_r"):
        m.key(eye, 0, display=0)
    blink(m, 38)
    m.key("mouth", 0, display=0)
    if not dog:
        m.keys("ear_r", [(0, dict(rotation=0)), (30, dict(rotation=0)), (34, dict(rotation=8)),
                         (38, dict(rotation=0)), (48, dict(rotation=0))])


def _rest(m, bones, frame):
    for b in bones:
        m.key(b, frame, x=0, y=0, rotation=0, scaleX=1, scaleY=1)


def act_nose(arm, dog):
    m = arm.movement("nose", 40, False, 6)
    m.keys("head", [(0, dict(rotation=0)), (6, dict(rotation=-5, y=6)), (34, dict(rotation=-5, y=6)),
                    (40, dict(rotation=0, y=0))])
    seq = [(0, dict(scaleX=1, scaleY=1))]
    for i, f in enumerate(range(6, 34, 4)):
        s = 1.28 if i % 2 == 0 else 1.0
        seq.append((f, dict(scaleX=s, scaleY=s * 0.92 if s > 1 else 1)))
    seq.append((40, dict(scaleX=1, scaleY=1)))
    m.keys("nose", seq)
    m.key("mouth", 0, display=0)


def act_tongue(arm, dog):
    m = arm.movement("tongue", 48, False, 6)
    m.key("mouth", 0, display=0).key("mouth", 4, display=2).key("mouth", 44, display=0)
    seq = [(0, dict(y=0))]
    for f in range(4, 44, 8):
        seq += [(f, dict(y=0)), (f + 4, dict(y=-4 if dog else -2))]
    seq.append((48, dict(y=0)))
    m.keys("head", seq)
    m.keys("body", [(0, dict(scaleY=1)), (12, dict(scaleY=1.03)), (20, dict(scaleY=1)), (28, dict(scaleY=1.03)),
                    (36, dict(scaleY=1)), (48, dict(scaleY=1))])
    if not dog:
        blink(m, 10)


def act_bark(arm, dog):
    m = arm.movement("bark", 36, False, 4)
    m.keys("head", [(0, dict(rotation=0, y=0)), (4, dict(rotation=-8, y=8)), (10, dict(rotation=0, y=0)),
                    (15, dict(rotation=-8, y=8)), (22, dict(rotation=0, y=0)), (36, dict(rotation=0, y=0))])
    m.key("mouth", 0, display=0).key("mouth", 4, display=1).key("mouth", 10, display=0)
    m.key("mouth", 15, display=1).key("mouth", 22, display=0)
    for ear, s in (("ear_l", -1), ("ear_r", 1)):
        m.keys(ear, [(0, dict(rotation=0)), (4, dict(rotation=s * 10)), (10, dict(rotation=0)),
                     (15, dict(rotation=s * 10)), (22, dict(rotation=0))])
    m.keys("tail", [(0, dict(rotation=0)), (6, dict(rotation=18)), (12, dict(rotation=-10)),
                    (18, dict(rotation=18)), (26, dict(rotation=0))])


def act_foot(arm, dog):
    m = arm.movement("foot", 44, False, 6)
    m.keys("leg_near_front", [(0, dict(rotation=0, y=0)), (8, dict(rotation=24, y=16)),
                              (14, dict(rotation=16, y=16)), (20, dict(rotation=24, y=16)),
                              (26, dict(rotation=16, y=16)), (34, dict(rotation=22, y=16)),
                              (44, dict(rotation=0, y=0))])
    if dog:
        m.keys("head", [(0, dict(rotation=0)), (8, dict(rotation=6)), (34, dict(rotation=6)),
                        (44, dict(rotation=0))])
        m.key("mouth", 0, display=0).key("mouth", 8, display=2).key("mouth", 36, display=0)
    else:
        # a cat licks its raised paw
        m.keys("head", [(0, dict(rotation=0, y=0)), (8, dict(rotation=-10, y=-6)), (34, dict(rotation=-10, y=-6)),
                        (44, dict(rotation=0, y=0))])
        m.key("mouth", 0, display=0).key("mouth", 10, display=2).key("mouth", 16, display=0)
        m.key("mouth", 22, display=2).key("mouth", 28, display=0)
        for eye in ("eye_l", "eye_r"):
            m.key(eye, 0, display=0).key(eye, 8, display=1).key(eye, 36, display=0)


def act_eat(arm, dog):
    # Head down to the dish, six chews (the mouth shuts at frames 16, 24 ... 56, where the
    # feeding sound crunches), head up again. The treat plate of the dress-up screen empties
    # in step with it.
    m = arm.movement("eat", 64, False, 6)
    # The pet crouches (its legs bend out of sight behind the body) and bows its head down
    # into the dish; the head bobs a little with each chew.
    crouch = [(0, dict(y=0)), (10, dict(y=-50)), (58, dict(y=-50)), (64, dict(y=0))]
    m.keys("body", crouch)
    m.keys("neck", [(0, dict(y=0, rotation=0)), (10, dict(y=-62, rotation=-12)), (58, dict(y=-62, rotation=-12)),
                    (64, dict(y=0, rotation=0))])
    bob = [(0, dict(rotation=0, y=0)), (10, dict(rotation=-22, y=-136))]
    for f in range(14, 58, 8):
        bob += [(f, dict(rotation=-18, y=-124)), (f + 4, dict(rotation=-22, y=-136))]
    bob += [(58, dict(rotation=-22, y=-136)), (64, dict(rotation=0, y=0))]
    m.keys("head", bob)
    m.key("mouth", 0, display=0)
    for i, f in enumerate(range(12, 58, 4)):
        m.key("mouth", f, display=1 if i % 2 == 0 else 0)
    m.key("mouth", 58, display=0)
    m.keys("tail", [(0, dict(rotation=0)), (12, dict(rotation=14)), (22, dict(rotation=-14)),
                    (32, dict(rotation=14)), (42, dict(rotation=-14)), (52, dict(rotation=14)), (64, dict(rotation=0))])
    blink(m, 30)


def act_tail(arm, dog):
    m = arm.movement("tail", 40, False, 4)
    amp = 24 if dog else 16
    step = 4 if dog else 8
    seq = [(0, dict(rotation=0))]
    sign = 1
    for f in range(step, 36, step):
        seq.append((f, dict(rotation=sign * amp)))
        sign = -sign
    seq.append((40, dict(rotation=0)))
    m.keys("tail", seq)
    if dog:
        m.keys("body", [(0, dict(rotation=0)), (8, dict(rotation=1.5)), (16, dict(rotation=-1.5)),
                        (24, dict(rotation=1.5)), (32, dict(rotation=-1.5)), (40, dict(rotation=0))])
        m.key("mouth", 0, display=0).key("mouth", 6, display=2).key("mouth", 34, display=0)


def act_ear(arm, dog):
    m = arm.movement("ear", 36, False, 4)
    m.keys("ear_r", [(0, dict(rotation=0)), (4, dict(rotation=16)), (8, dict(rotation=-4)),
                     (12, dict(rotation=16)), (18, dict(rotation=0))])
    m.keys("ear_l", [(0, dict(rotation=0)), (16, dict(rotation=0)), (20, dict(rotation=-16)),
                     (24, dict(rotation=4)), (28, dict(rotation=-16)), (34, dict(rotation=0))])
    m.keys("head", [(0, dict(rotation=0)), (10, dict(rotation=4)), (26, dict(rotation=-4)), (36, dict(rotation=0))])


def act_eye(arm, dog):
    m = arm.movement("eye", 40, False, 6)
    for eye in ("eye_l", "eye_r"):
        m.key(eye, 0, display=0).key(eye, 6, display=1).key(eye, 22, display=0)
    m.key("eye_r", 28, display=1).key("eye_r", 34, display=0)  # a wink
    m.keys("head", [(0, dict(rotation=0)), (8, dict(rotation=7)), (30, dict(rotation=7)), (40, dict(rotation=0))])
    m.key("mouth", 0, display=0)


def xray(arm):
    m = arm.movement("x_ray", 48, True, 10)
    for b in arm.bones:
        m.key(b.name, 0, display=0 if b.name == "x_ray" else -1)
    m.keys("x_ray", [(0, dict(scaleY=1)), (24, dict(scaleY=1.008)), (48, dict(scaleY=1))])

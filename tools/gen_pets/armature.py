"""Armature model and its writer (docs/armature-format.md, format 1).

Bones are placed by their pivot in the design frame (y down, as the pictures are
drawn); the writer turns that into parent-relative positions with y up.
"""

import json
import os

FPS = 24


class Bone:
    def __init__(self, name, pivot, displays, parent=None, display=0, rotation=0.0, origin=None):
        self.name = name
        self.rotation = rotation  # rest rotation, degrees clockwise; pictures are drawn unrotated
        self.origin = origin  # for a root bone: the design point (y down) its movement is placed at
        self.pivot = pivot  # design frame, y down
        self.displays = displays  # list of svgkit.Picture or None (empty display)
        self.parent = parent
        self.display = display


class Armature:
    def __init__(self, name, origin_svg):
        self.name = name
        self.origin = origin_svg  # design-frame point (y down) that lands on the node's position
        self.bones = []
        self.movements = []

    def add(self, bone):
        self.bones.append(bone)
        return bone

    def bone(self, name):
        for b in self.bones:
            if b.name == name:
                return b
        raise KeyError(name)

    def movement(self, name, frames, loop, blend=6):
        m = Movement(name, frames, loop, blend)
        self.movements.append(m)
        return m


class Movement:
    def __init__(self, name, frames, loop, blend):
        self.name = name
        self.frames = frames
        self.loop = loop
        self.blend = blend
        self.tracks = {}

    def key(self, bone, frame, **values):
        """One keyframe; values: x, y (design units, y up), rotation, scaleX, scaleY, opacity,
        display, tween. Keys of one bone may be given in any order."""
        assert 0 <= frame <= self.frames, (self.name, bone, frame)
        track = self.tracks.setdefault(bone, {})
        kf = track.setdefault(frame, {})
        kf.update(values)
        return self

    def keys(self, bone, seq):
        for frame, values in seq:
            self.key(bone, frame, **values)
        return self


def _num(v):
    v = round(float(v), 3)
    if v == int(v):
        return int(v)
    return v


def serialise(arm, image_names):
    """image_names: Picture.name -> file name relative to the .ExportJson."""
    pivots = {b.name: b.pivot for b in arm.bones}
    images = []
    bones = []
    # z is the drawing order (list order); the file lists parents before children
    zs = {b.name: z for z, b in enumerate(arm.bones)}
    by_name = {b.name: b for b in arm.bones}
    order = []

    def visit(b):
        if b in order:
            return
        if b.parent:
            visit(by_name[b.parent])
        order.append(b)

    for b in arm.bones:
        visit(b)
    for b in order:
        z = zs[b.name]
        if b.parent:
            px, py = pivots[b.parent]
        else:
            px, py = b.origin or arm.origin
        entry = {"name": b.name}
        if b.parent:
            entry["parent"] = b.parent
        entry["z"] = z
        entry["x"] = _num(b.pivot[0] - px)
        entry["y"] = _num(-(b.pivot[1] - py))
        if b.rotation:
            entry["rotation"] = _num(b.rotation)
        displays = []
        for pic in b.displays:
            if pic is None:
                displays.append({})
                continue
            img = image_names[pic.name]
            if img not in images:
                images.append(img)
            cx, cy = pic.centre()
            displays.append({"image": img, "x": _num(cx - b.pivot[0]), "y": _num(-(cy - b.pivot[1]))})
        entry["displays"] = displays
        entry["display"] = b.display if displays else -1
        bones.append(entry)
    names = [b.name for b in arm.bones]
    movements = []
    for m in arm.movements:
        tracks = {}
        for bname in names:
            if bname not in m.tracks:
                continue
            kfs = []
            for frame in sorted(m.tracks[bname]):
                vals = m.tracks[bname][frame]
                kf = {"frame": frame}
                for k in ("x", "y", "rotation", "scaleX", "scaleY", "opacity", "display", "z", "tween"):
                    if k in vals:
                        v = vals[k]
                        kf[k] = v if isinstance(v, str) else (int(v) if k in ("opacity", "display", "z") else _num(v))
                kfs.append(kf)
            tracks[bname] = kfs
        for bname in m.tracks:
            assert bname in names, (arm.name, m.name, bname)
        movements.append({"name": m.name, "frames": m.frames, "fps": FPS, "loop": m.loop, "blend": m.blend,
                          "tracks": tracks})
    return {"format": 1, "armature": arm.name, "images": sorted(images), "bones": bones,
            "movements": movements}


def write_json(data, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = json.dumps(data, indent=1, sort_keys=False, ensure_ascii=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text + "\n")

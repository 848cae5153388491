#!/usr/bin/env python3
"""Review sheets of the armatures: poses every movement at a few frames, the way the
armature format describes it, and draws them into build/gen_pets/sheets/*.png.

    python3 tools/gen_pets/sheet.py

Tool movements are drawn over their pet (symptom bones hidden, as the game does) at the
point the game puts them, so misplaced bandages or needles show at once.
"""

import base64
import json
import math
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))  # the shared svgkit
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
RES = os.path.join(ROOT, "Resources", "res-normal")
OUT = os.path.join(ROOT, "build", "gen_pets", "sheets")

import tool_moves  # noqa: E402

HIDDEN = ["duangu1", "duangu2", "duangu3", "dress", "kouchou", "dazhen", "ear red", "rash", "neck", "insects",
          "x_ray", "glass iodine", "bruise iodine"]


def mul(m, n):
    a, b, c, d, e, f = m
    a2, b2, c2, d2, e2, f2 = n
    return (a * a2 + c * b2, b * a2 + d * b2, a * c2 + c * d2, b * c2 + d * d2, a * e2 + c * f2 + e, b * e2 + d * f2 + f)


def local(x, y, rot, sx, sy):
    t = math.radians(rot)
    cs, sn = math.cos(t), math.sin(t)
    # clockwise rotation with y up
    return (cs * sx, -sn * sx, sn * sy, cs * sy, x, y)


class Arm:
    def __init__(self, rel):
        self.rel = rel
        self.dir = os.path.dirname(os.path.join(RES, rel))
        with open(os.path.join(RES, rel), encoding="utf-8") as f:
            self.data = json.load(f)
        self.bones = self.data["bones"]
        self.moves = {m["name"]: m for m in self.data.get("movements", [])}
        self.sizes = {}
        for img in self.data["images"]:
            with open(os.path.join(self.dir, img), "rb") as f:
                head = f.read(24)
            self.sizes[img] = (int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big"))

    def value(self, track, frame, key, default):
        if not track:
            return default
        prev = None
        for kf in track:
            if kf["frame"] <= frame:
                prev = kf
            else:
                nxt = kf
                if prev is None:
                    return kf.get(key, default)
                if prev.get("tween", "linear") == "none":
                    return prev.get(key, default)
                t = (frame - prev["frame"]) / float(nxt["frame"] - prev["frame"])
                return prev.get(key, default) + (nxt.get(key, default) - prev.get(key, default)) * t
        return prev.get(key, default)

    def display(self, track, frame, current):
        for kf in track or []:
            if kf["frame"] <= frame and "display" in kf:
                current = kf["display"]
        return current

    def pose(self, move, frame, forced=None):
        tracks = self.moves[move]["tracks"] if move else {}
        world = {}
        items = []
        for b in self.bones:
            tr = tracks.get(b.name if False else b["name"])
            x = b.get("x", 0) + self.value(tr, frame, "x", 0)
            y = b.get("y", 0) + self.value(tr, frame, "y", 0)
            rot = b.get("rotation", 0) + self.value(tr, frame, "rotation", 0)
            sx = b.get("scaleX", 1) * self.value(tr, frame, "scaleX", 1)
            sy = b.get("scaleY", 1) * self.value(tr, frame, "scaleY", 1)
            m = local(x, y, rot, sx, sy)
            if b.get("parent"):
                m = mul(world[b["parent"]], m)
            world[b["name"]] = m
            di = self.display(tr, frame, b.get("display", 0 if b.get("displays") else -1))
            if forced and b["name"] in forced:
                di = forced[b["name"]]
            op = self.value(tr, frame, "opacity", 255)
            if di >= 0 and "image" in b["displays"][di]:
                d = b["displays"][di]
                dm = mul(m, local(d.get("x", 0), d.get("y", 0), d.get("rotation", 0), d.get("scaleX", 1), d.get("scaleY", 1)))
                items.append((b.get("z", 0), d["image"], dm, op, d.get("anchorX", 0.5), d.get("anchorY", 0.5)))
        items.sort(key=lambda v: v[0])
        return items

    def rest_box(self):
        pts = []
        for z, img, m, op, ax, ay in self.pose(None, 0):
            w, h = self.sizes[img]
            for u, v in ((-ax * w, -ay * h), ((1 - ax) * w, -ay * h), (-ax * w, (1 - ay) * h), ((1 - ax) * w, (1 - ay) * h)):
                pts.append((m[0] * u + m[2] * v + m[4], m[1] * u + m[3] * v + m[5]))
        xs, ys = [p[0] for p in pts], [p[1] for p in pts]
        return min(xs), min(ys), max(xs), max(ys)

    def svg(self, move, frame, at, forced=None, anchor_centre=False):
        ox, oy = at
        if anchor_centre:
            x0, y0, x1, y1 = self.rest_box()
            ox -= (x0 + x1) / 2
            oy -= (y0 + y1) / 2
        out = []
        for z, img, m, op, ax, ay in self.pose(move, frame, forced):
            w, h = self.sizes[img]
            # image pixel (u, v) y down -> display (u - ax w, (1 - ay) h - v) y up -> armature -> screen (y down)
            a, b, c, d, e, f = m
            tm = (a, -b, -c, d, ox + e + a * (-ax * w) + c * ((1 - ay) * h), 640 - (oy + f + b * (-ax * w) + d * ((1 - ay) * h)))
            with open(os.path.join(self.dir, img), "rb") as fh:
                data = base64.b64encode(fh.read()).decode()
            out.append('<image width="%d" height="%d" opacity="%.3f" transform="matrix(%.4f %.4f %.4f %.4f %.2f %.2f)" '
                       'href="data:image/png;base64,%s"/>' % (w, h, op / 255.0, tm[0], tm[1], tm[2], tm[3], tm[4], tm[5], data))
        return "".join(out)


def sheet(name, frames_svg, cols=6, scale=0.5):
    os.makedirs(OUT, exist_ok=True)
    w, h = 960 * scale, 640 * scale
    rows = (len(frames_svg) + cols - 1) // cols
    parts = []
    for i, (label, body) in enumerate(frames_svg):
        x, y = (i % cols) * w, (i // cols) * (h + 24)
        parts.append('<g transform="translate(%f %f) scale(%f)"><rect width="960" height="640" fill="#8FD3FF"/>%s</g>'
                     '<text x="%f" y="%f" font-size="18" font-family="sans-serif">%s</text>' % (x, y, scale, body, x + 6, y + h + 18, label))
    doc = '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d"><rect width="100%%" height="100%%" fill="white"/>%s</svg>' % (
        cols * w, rows * (h + 24), "".join(parts))
    path = os.path.join(OUT, name + ".svg")
    with open(path, "w") as f:
        f.write(doc)
    subprocess.run(["rsvg-convert", "-o", path[:-4] + ".png", path], check=True)
    os.remove(path)


def main():
    with open(os.path.join(ROOT, "assets", "pets", "pets.json")) as f:
        pets = json.load(f)["pets"]
    hidden = {n: -1 for n in HIDDEN}
    for p in pets:
        pet = Arm(p["file"])
        at = tuple(p["origin"])
        frames = []
        for mname, m in pet.moves.items():
            for fr in sorted(set([0, m["frames"] // 3, (2 * m["frames"]) // 3, m["frames"]])):
                forced = None if mname == "x_ray" else hidden
                frames.append(("%s %d" % (mname, fr), pet.svg(mname, fr, at, forced)))
        # every symptom shown at once
        frames.append(("symptoms", pet.svg("Standby", 0, at, {"x_ray": -1})))
        sheet(p["key"] + "_pet", frames, cols=8)
        tools = Arm(p["tools_file"])
        frames = []
        places = {"doctor": tool_moves.DOCTOR_AT, "needle": tool_moves.NEEDLE_AT[p["model"]],
                  "tick": tool_moves.TICK_AT[p["model"]]}
        for mname, m in tools.moves.items():
            place = places.get(mname, at)
            for fr in range(0, m["frames"] + 1, max(1, m["frames"] // 5)):
                under = "" if mname == "doctor" else pet.svg("Standby", 0, at, hidden)
                frames.append(("%s %d" % (mname, fr), under + tools.svg(mname, fr, place, None, anchor_centre=True)))
        sheet(p["key"] + "_tools", frames, cols=6)
        box = tools.rest_box()
        print(p["tools_armature"], "rest box centre", ((box[0] + box[2]) / 2, (box[1] + box[3]) / 2))
    th = Arm("ani/TMX0815_thermometer/TMX0815_thermometer.ExportJson")
    pet = Arm(pets[0]["file"])
    frames = []
    for mname, m in th.moves.items():
        for fr in range(0, m["frames"] + 1, 12):
            mouth = (262 - 62, 640 - 227 + 37)
            frames.append(("%s %d" % (mname, fr), pet.svg("Standby", 0, tuple(pets[0]["origin"]), hidden) + th.svg(mname, fr, mouth)))
    sheet("thermometer", frames, cols=6)
    print(OUT)


if __name__ == "__main__":
    main()

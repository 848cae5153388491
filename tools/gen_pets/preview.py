"""Draws every pet in its rest pose into build/ for a look (not part of the resources)."""
import json, os, subprocess, sys
sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
import svgkit
import pet_art

root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
svgkit.load_palette(os.path.join(root, "assets", "palette.json"))
pets = json.load(open(os.path.join(root, "assets", "pets", "pets.json")))["pets"]
out = os.path.join(root, "build", "gen_pets", "preview")
os.makedirs(out, exist_ok=True)
for p in pets:
    parts, bad = pet_art.build_parts(p)
    for mode in ("pet", "xray"):
        body = []
        for part in parts:
            if mode == "pet" and part.name in ("x_ray",) + tuple(sys.argv[1:]):
                continue
            if mode == "xray" and part.name != "x_ray":
                continue
            pic = part.displays[0]
            body += [s.svg for s in pic.shapes]
        marks = ['<circle cx="425" cy="265" r="8" fill="red"/>', '<circle cx="583" cy="255" r="8" fill="red"/>']
        doc = ('<svg xmlns="http://www.w3.org/2000/svg" width="960" height="640" viewBox="0 0 960 640">'
               '<rect width="960" height="640" fill="#8FD3FF"/>' + "".join(body) + "".join(marks) + '</svg>')
        f = os.path.join(out, "%s_%s.svg" % (p["key"], mode))
        open(f, "w").write(doc)
        subprocess.run(["rsvg-convert", "-o", f[:-4] + ".png", f], check=True)
print(out)

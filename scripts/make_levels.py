#!/usr/bin/env python3
"""Writes the level catalogue: the level templates (content/templates/levels/levelN.json), their
scenery meshes (content/data/meshes/SceneryN.json), the sub-level assets, the chapters and the
catalogue (content/data/Levels.json). The output is ordinary content: a designer may edit
either this script's LEVELS table and run it again, or the written files directly.

    python3 scripts/make_levels.py
"""
import json
import math
import os
import random

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
SPEED = 8.0  # the runner's forward speed, m/s
STEP = 6.0  # metres between track points

# Era looks: ground, road, rock, foliage, trunk, crystal, shaft walls, block tint.
ERAS = {
    "meadow": ("#6BB35C", "#D9C7A3", "#8C7B6B", "#3E8E41", "#7B5232", "#7FDBFF", "#5D4037"),
    "savanna": ("#C9B458", "#E8D6A8", "#9C7A55", "#8FA33A", "#6D4C2F", "#FFB347", "#6D4C33"),
    "autumn": ("#9DAA4F", "#D7C29B", "#7E7266", "#D9782D", "#5E3B22", "#FF6F91", "#4E342E"),
    "desert": ("#E2C27C", "#F1DDB0", "#B98A5A", "#6E9A44", "#8A6A3F", "#7CF0C8", "#8D6E4A"),
    "snow": ("#E8EEF2", "#B9C7D3", "#8894A0", "#2F6B57", "#5A4032", "#9AD8FF", "#52606D"),
    "volcanic": ("#4A4240", "#9E8F84", "#2E2A29", "#6F7D3A", "#3B2B22", "#FF5A36", "#2B2523"),
    "jungle": ("#3F9D4A", "#C9B98E", "#6C6F5E", "#1F7A3A", "#5B3A24", "#B4FF5A", "#3E3A2E"),
    "crystal": ("#5E6AA8", "#C8C4E8", "#585A80", "#7A5CC7", "#46385E", "#E07BFF", "#3B3358"),
    "future": ("#3C4A5C", "#AFC2D6", "#59667A", "#2FB8A6", "#4A5568", "#46F0FF", "#2A3340"),
}

# One row a sub-level. gates: (kind, z, left, right) with left/right as (action, value);
# kind "pair" or "bounce" (one sliding gate, left used). obstacles: (z, side, malus).
# crystals: (z, x, units). mines: (z, pickLvl, takeIfFailed). Chapter 1 teaches one idea a level.
A, R = "ADD", "REMOVE"
LEVELS = [
    # Chapter 1: adding gates and one easy mine; removing gates; obstacles; the end shaft.
    dict(asset="Level1_Tutorial", chapter=1, looped=False, era="meadow", length=250, base=0, seed=1,
         curve=0.0, hill=0.0, scenery="trees",
         gates=[("pair", 22, (A, 20), (A, 5)), ("pair", 48, (A, 5), (A, 30)),
                ("pair", 74, (A, 40), (A, 10)), ("pair", 150, (A, 10), (A, 25)),
                ("pair", 190, (A, 30), (A, 15))],
         # Its one mine takes all a runner who missed the big gates has: the lesson is the years.
         mines=[(100, 1, 30)], full_take=True, shaft=8, lose=5),
    dict(asset="Level1_Gates", chapter=1, looped=True, era="meadow", length=280, base=0, seed=2,
         curve=3.0, hill=1.0, scenery="trees",
         gates=[("pair", 24, (A, 20), (R, 5)), ("pair", 56, (R, 15), (A, 30)),
                ("pair", 90, (A, 40), (R, 25)), ("pair", 150, (R, 20), (A, 20)),
                ("pair", 190, (A, 30), (R, 30))],
         mines=[(120, 2, 60), (225, 3, 60)], shaft=8, lose=5),
    dict(asset="Level1_Obstacles", chapter=1, looped=True, era="savanna", length=300, base=10, seed=3,
         curve=5.0, hill=1.5, scenery="rocks",
         gates=[("pair", 26, (A, 30), (R, 10)), ("pair", 70, (R, 20), (A, 40)),
                ("pair", 160, (A, 50), (R, 30)), ("pair", 220, (R, 20), (A, 30))],
         obstacles=[(45, "LEFT", 10), (100, "RIGHT", 10), (125, "LEFT", 15), (190, "RIGHT", 15)],
         crystals=[(110, -1.6, 10), (200, 1.6, 10)],
         mines=[(140, 2, 50), (250, 3, 60)], shaft=8, lose=5),
    dict(asset="Level1_Shaft", chapter=1, looped=True, era="savanna", length=300, base=20, seed=4,
         curve=6.0, hill=2.0, scenery="mixed",
         gates=[("pair", 24, (A, 40), (R, 20)), ("pair", 70, (A, 20), (A, 60)),
                ("pair", 140, (R, 30), (A, 50)), ("pair", 200, (A, 60), (R, 40))],
         obstacles=[(100, "LEFT", 15), (170, "RIGHT", 15)],
         mines=[(120, 2, 50)], shaft=12, lose=4),
    dict(asset="Level1_Mine", chapter=1, looped=True, era="autumn", length=330, base=20, seed=5,
         curve=7.0, hill=2.0, scenery="trees",
         gates=[("pair", 24, (A, 30), (R, 10)), ("bounce", 60, (A, 40), None),
                ("pair", 100, (R, 30), (A, 60)), ("pair", 170, (A, 20), (A, 100)),
                ("pair", 240, (R, 40), (A, 50))],
         obstacles=[(80, "RIGHT", 15), (135, "LEFT", 20), (205, "RIGHT", 20)],
         crystals=[(150, 0.0, 15)],
         mines=[(120, 2, 60), (270, 4, 80)], shaft=9, lose=6),
    # Chapter 2: everything at once, bronze and iron.
    dict(asset="Level2_Shaft", chapter=2, looped=True, era="desert", length=340, base=40, seed=6,
         curve=9.0, hill=2.5, scenery="rocks",
         gates=[("pair", 24, (A, 40), (R, 20)), ("bounce", 60, (A, 50), None),
                ("pair", 100, (R, 40), (A, 60)), ("pair", 170, (A, 30), (A, 100)),
                ("pair", 230, (R, 50), (A, 40))],
         obstacles=[(80, "LEFT", 20), (140, "RIGHT", 20), (200, "LEFT", 25)],
         crystals=[(125, 1.6, 15), (215, -1.6, 15)],
         mines=[(120, 3, 80), (260, 4, 100)], shaft=10, lose=7),
    dict(asset="Level2_Boss", chapter=2, looped=False, era="desert", length=360, base=50, seed=7,
         curve=11.0, hill=3.0, scenery="mixed",
         gates=[("pair", 24, (A, 60), (R, 30)), ("pair", 70, (A, 100), (A, 40)),
                ("bounce", 110, (A, 40), None), ("pair", 160, (A, 80), (R, 40)),
                ("pair", 230, (R, 60), (A, 100))],
         obstacles=[(50, "RIGHT", 20), (95, "LEFT", 25), (140, "RIGHT", 25), (205, "LEFT", 30)],
         crystals=[(180, 0.0, 20)],
         mines=[(125, 3, 90), (190, 4, 100), (270, 5, 120)], shaft=11, lose=8),
    dict(asset="Level2_Canyon", chapter=2, looped=True, era="volcanic", length=380, base=60, seed=8,
         curve=12.0, hill=3.5, scenery="rocks",
         gates=[("pair", 24, (A, 50), (R, 30)), ("bounce", 65, (A, 60), None),
                ("pair", 110, (R, 50), (A, 70)), ("pair", 175, (A, 40), (A, 100)),
                ("pair", 245, (R, 60), (A, 60))],
         obstacles=[(85, "LEFT", 25), (150, "RIGHT", 25), (215, "LEFT", 30), (265, "RIGHT", 30)],
         crystals=[(130, -1.6, 20)],
         mines=[(140, 4, 100), (290, 5, 140)], shaft=10, lose=8),
    dict(asset="Level2_Forest", chapter=2, looped=True, era="jungle", length=400, base=70, seed=9,
         curve=13.0, hill=3.0, scenery="trees",
         gates=[("pair", 24, (A, 60), (R, 30)), ("pair", 70, (R, 40), (A, 80)),
                ("bounce", 120, (A, 60), None), ("pair", 180, (A, 100), (A, 50)),
                ("pair", 250, (R, 70), (A, 60)), ("pair", 300, (A, 40), (R, 60))],
         obstacles=[(95, "RIGHT", 30), (150, "LEFT", 30), (220, "RIGHT", 30), (275, "LEFT", 35)],
         crystals=[(160, 1.6, 20), (235, -1.6, 20)],
         mines=[(135, 4, 120), (205, 4, 120), (320, 5, 150)], shaft=11, lose=9),
    dict(asset="Level2_Peak", chapter=2, looped=True, era="snow", length=420, base=80, seed=10,
         curve=14.0, hill=4.0, scenery="mixed",
         gates=[("pair", 24, (A, 70), (R, 40)), ("bounce", 70, (A, 50), None),
                ("pair", 115, (A, 40), (A, 100)), ("pair", 185, (R, 60), (A, 90)),
                ("pair", 260, (A, 60), (R, 80)), ("pair", 320, (A, 100), (R, 50))],
         obstacles=[(55, "LEFT", 30), (100, "RIGHT", 30), (160, "LEFT", 35), (235, "RIGHT", 35),
                    (295, "LEFT", 40)],
         crystals=[(140, 0.0, 25)],
         mines=[(145, 5, 140), (340, 6, 180)], shaft=12, lose=10),
    # Chapter 3: the machine age, long runs, hard choices.
    dict(asset="Level3_Ridge", chapter=3, looped=True, era="autumn", length=420, base=100, seed=11,
         curve=15.0, hill=4.0, scenery="rocks",
         gates=[("pair", 24, (A, 80), (R, 40)), ("pair", 70, (A, 100), (A, 60)),
                ("bounce", 115, (A, 60), None), ("pair", 170, (A, 100), (R, 60)),
                ("pair", 240, (R, 80), (A, 80)), ("pair", 310, (A, 60), (A, 100))],
         obstacles=[(50, "RIGHT", 35), (95, "LEFT", 35), (145, "RIGHT", 40), (215, "LEFT", 40),
                    (285, "RIGHT", 45)],
         crystals=[(195, 1.6, 25)],
         mines=[(130, 5, 160), (260, 6, 200), (340, 6, 200)], shaft=11, lose=11),
    dict(asset="Level3_Crystal", chapter=3, looped=True, era="crystal", length=440, base=120, seed=12,
         curve=16.0, hill=4.5, scenery="crystals",
         gates=[("pair", 24, (A, 90), (R, 50)), ("bounce", 70, (A, 80), None),
                ("pair", 120, (R, 80), (A, 100)), ("pair", 185, (A, 60), (A, 120)),
                ("pair", 255, (R, 90), (A, 70)), ("pair", 330, (A, 100), (R, 100))],
         obstacles=[(95, "LEFT", 40), (150, "RIGHT", 40), (220, "LEFT", 45), (300, "RIGHT", 50)],
         crystals=[(165, -1.6, 30), (280, 1.6, 30)],
         mines=[(140, 5, 180), (350, 7, 250)], shaft=12, lose=12),
    dict(asset="Level3_Volcano", chapter=3, looped=True, era="volcanic", length=440, base=140, seed=13,
         curve=17.0, hill=5.0, scenery="rocks",
         gates=[("pair", 24, (A, 100), (R, 60)), ("pair", 70, (R, 80), (A, 100)),
                ("bounce", 120, (A, 70), None), ("pair", 180, (A, 120), (R, 80)),
                ("pair", 250, (A, 100), (A, 100)), ("pair", 330, (R, 120), (A, 90))],
         obstacles=[(50, "LEFT", 45), (95, "RIGHT", 45), (150, "LEFT", 50), (220, "RIGHT", 50),
                    (295, "LEFT", 55), (360, "RIGHT", 55)],
         crystals=[(200, 0.0, 30)],
         mines=[(135, 6, 220), (270, 6, 220), (380, 7, 300)], shaft=12, lose=13),
    dict(asset="Level3_City", chapter=3, looped=True, era="future", length=440, base=160, seed=14,
         curve=18.0, hill=5.0, scenery="crystals",
         gates=[("pair", 24, (A, 120), (R, 70)), ("bounce", 75, (A, 100), None),
                ("pair", 125, (R, 90), (A, 100)), ("pair", 195, (A, 80), (A, 150)),
                ("pair", 265, (R, 100), (A, 90)), ("pair", 345, (A, 100), (R, 120))],
         obstacles=[(100, "LEFT", 50), (160, "RIGHT", 50), (230, "LEFT", 55), (310, "RIGHT", 60)],
         crystals=[(175, -1.6, 35), (290, 1.6, 35)],
         mines=[(145, 6, 250), (370, 7, 320)], shaft=12, lose=14),
    dict(asset="Level3_Core", chapter=3, looped=True, era="future", length=440, base=180, seed=15,
         curve=19.0, hill=5.5, scenery="mixed",
         gates=[("pair", 24, (A, 140), (R, 80)), ("pair", 70, (A, 100), (R, 100)),
                ("bounce", 120, (A, 90), None), ("pair", 185, (A, 160), (R, 100)),
                ("pair", 255, (R, 120), (A, 100)), ("pair", 335, (A, 120), (R, 140))],
         obstacles=[(50, "RIGHT", 55), (95, "LEFT", 55), (155, "RIGHT", 60), (225, "LEFT", 60),
                    (300, "RIGHT", 65), (365, "LEFT", 70)],
         crystals=[(210, 0.0, 40)],
         mines=[(140, 6, 280), (280, 7, 350), (390, 7, 350)], shaft=12, lose=15),
]


THRESHOLDS = [0, 30, 70, 120, 180, 260, 360, 500]  # the timeline's years (data/player/Tool_*.json)
START = 10  # the head-start upgrade's value at level 0 (data/player/StartingYear.json)
ADD_PAYS = 0.75  # share of its value an adding gate pays a runner passing straight through


def balance(lv):
    """Holds every mining gate within reach of the better line: its tool level is lowered until
    its year is at most 65 % of the units that line carries there (adding gates paying
    ADD_PAYS of their value, no obstacle hit), so a careful player always passes it. Returns
    the mines as built, each failure taking at most 40 % of the gate's year (unless the level
    asks for full_take)."""
    units = START + lv["base"]
    events = [(z, "gate", (l, r)) for _, z, l, r in lv["gates"]]
    events += [(z, "mine", (pick, take)) for z, pick, take in lv["mines"]]
    mines = []
    for z, kind, data in sorted(events, key=lambda e: e[0]):
        if kind == "gate":
            opts = [g for g in data if g]
            gains = [units + (g[1] * ADD_PAYS if g[0] == A else -g[1]) for g in opts]
            # A sliding gate may be missed: its gain is not counted, its loss is.
            units = max(gains) if len(opts) > 1 else min(units, gains[0])
        else:
            pick, take = data
            while pick > 1 and THRESHOLDS[pick] > 0.65 * units:
                pick -= 1
            # A failed gate is a setback, not the end: it takes at most 40 % of its year.
            if not lv.get("full_take"):
                take = max(5, min(take, int(0.4 * THRESHOLDS[pick])))
            mines.append((z, pick, take))
    return mines


def guarded(lv):
    """Obstacles stand on the line of the worse gate of the pair that follows them, so the
    better line runs clear of them, with 16 m of room before and after."""
    pairs = sorted((z, l, r) for kind, z, l, r in lv["gates"] if kind == "pair")
    mines = [z for z, _, _ in lv["mines"]]
    busy = [z for _, z, _, _ in lv["gates"]] + mines
    out = []
    for z, side, malus in lv.get("obstacles", []):
        nxt = [(gz, l, r) for gz, l, r in pairs if gz > z]
        if nxt:
            _, l, r = nxt[0]
            gain = lambda g: g[1] if g[0] == A else -g[1]
            side = "RIGHT" if gain(l) >= gain(r) else "LEFT"
        # Room to steer: nothing else within 16 m; an obstacle with no such room is left out.
        # After a mining gate the runner is still swinging in the middle: 28 m there.
        free = [c for c in range(int(z) - 12, int(z) + 13, 2)
                if all(abs(c - b) >= 16 for b in busy) and all(not 0 <= c - m < 28 for m in mines)]
        if not free:
            continue
        z = min(free, key=lambda c: abs(c - z))
        busy.append(z)
        out.append((z, side, malus))
    return out


def shape(lv):
    """Track points: curves and hills that fade in after the first 90 m (the straight start) and
    out over the last 60 m (a straight run into the shaft)."""
    rnd = random.Random(lv["seed"])
    L = lv["length"]
    waves = [(rnd.uniform(70, 160), rnd.uniform(0, 6.28), rnd.uniform(0.5, 1.0)) for _ in range(2)]
    hills = [(rnd.uniform(0.15, 0.8), rnd.uniform(30, 70), rnd.uniform(0.5, 1.0)) for _ in range(3)]
    pts = []
    zs = [i * STEP for i in range(int(L // STEP) + 1)]
    if zs[-1] < L - 1e-6:
        zs.append(float(L))  # the track ends exactly at its length
    for z in zs:
        env = min(1.0, max(0.0, (z - 90) / 60)) * min(1.0, max(0.0, (L - 60 - z) / 60))
        x = sum(a * math.sin(2 * math.pi * z / w + p) for w, p, a in waves) * lv["curve"] * env / 3.5
        y = 0.0
        for c, half, a in hills:
            u = (z - (90 + c * (L - 170))) / half
            if abs(u) < 1:
                y += lv["hill"] * a * math.cos(u * math.pi / 2) ** 2
        pts.append([round(x, 3), round(y * env, 3), round(z, 3)])
    return pts, hills


def at(pts, z):
    """Position and heading (degrees about y) of the track at forward distance z."""
    i = min(int(z // STEP), len(pts) - 2)
    f = (z - i * STEP) / STEP
    a, b = pts[i], pts[i + 1]
    p = [a[k] + (b[k] - a[k]) * f for k in range(3)]
    yaw = math.degrees(math.atan2(b[0] - a[0], b[2] - a[2]))
    return p, yaw


def place(pts, z, dx=0.0):
    p, yaw = at(pts, z)
    r = math.radians(yaw)
    return [round(p[0] + dx * math.cos(r), 3), round(p[1], 3), round(p[2] - dx * math.sin(r), 3)], round(yaw, 2)


def rounded(v):
    if isinstance(v, float):
        return round(v, 2)
    if isinstance(v, list):
        return [rounded(x) for x in v]
    return v


def mesh(color, generator, **kw):
    return dict(generator=generator, color=color, **{k: rounded(v) for k, v in kw.items()})


def scenery(lv, pts, hills):
    """Everything beside the track in one merged mesh: one draw call a level."""
    ground, road, rock, leaf, trunk, crystal, _ = ERAS[lv["era"]]
    rnd = random.Random(lv["seed"] * 31)
    parts = []
    L = lv["length"]
    for c, half, a in hills:  # a low mound under each hill
        zc = 90 + c * (L - 170)
        p, yaw = at(pts, zc)
        h = lv["hill"] * a * 0.85
        if h < 0.2:
            continue
        parts.append(mesh(ground, "Sphere", radius=1.0, segments=16, rings=8,
                          position=[p[0], 0, zc], rotation=[0, yaw, 0], scale=[8, h, half * 0.6]))
    kinds = {"trees": ["tree"] * 3 + ["rock"], "rocks": ["rock"] * 3 + ["tree"],
             "crystals": ["crystal"] * 2 + ["rock"], "mixed": ["tree", "rock", "crystal"]}[lv["scenery"]]
    z = -10.0
    while z < L + 40:  # on past the end: the last stretch and the shaft have trees and rocks too
        for side in (-1, 1):
            if rnd.random() < 0.35:
                continue
            d = side * rnd.uniform(6.5, 16)
            p, _ = place(pts, max(0.0, z), d)
            p[1] = 0.0
            k = rnd.choice(kinds)
            s = rnd.uniform(0.7, 1.5)
            if k == "tree":
                parts.append(mesh(trunk, "Cylinder", radius=0.18 * s, height=1.6 * s, segments=6,
                                  position=[p[0], 0.8 * s, p[2]]))
                parts.append(mesh(leaf, "Cone", radius=1.1 * s, height=2.6 * s, segments=7,
                                  position=[p[0], 2.6 * s, p[2]]))
            elif k == "rock":
                parts.append(mesh(rock, "Rock", radius=0.8 * s, seed=rnd.randint(1, 99), roughness=0.3,
                                  detail=1, position=[p[0], 0.3 * s, p[2]],
                                  rotation=[0, rnd.uniform(0, 360), 0]))
            else:
                parts.append(mesh(crystal, "Gem", radius=0.45 * s, height=1.8 * s, segments=5,
                                  position=[p[0], 0.9 * s, p[2]],
                                  rotation=[rnd.uniform(-15, 15), rnd.uniform(0, 360), rnd.uniform(-15, 15)]))
        z += rnd.uniform(7, 12)
    return {"type": "MeshAsset", "generator": "Compound", "flat": True, "parts": parts}


def mr(color, primitive="Box"):
    return {"type": "MeshRenderer", "primitive": primitive, "materials": [{"baseColor": color}]}


def level(n, lv):
    ground, road, rock, leaf, trunk, crystal, wall = ERAS[lv["era"]]
    pts, hills = shape(lv)
    L = lv["length"]
    end = pts[-1]
    sz = L + 2  # the shaft's origin, just past the track's end
    kids = [
        {"name": "Track", "components": [
            {"type": "SplineTrack", "interpolation": "CatmullRom", "points": pts},
            {"type": "TrackRibbon", "track": {"ref": "Track"}, "width": 6.5, "lift": 0.04, "color": road}]},
        {"name": "StartPad", "position": [0, 0.0, -7], "scale": [6.5, 0.04, 14], "components": [mr(road)]},
        {"name": "Scenery", "components": [{"type": "MeshRenderer", "meshAsset": {"asset": "Scenery%d" % n},
                                            "materials": [{"baseColor": "#FFFFFF"}]}]},
    ]
    for i, (kind, z, left, right) in enumerate(lv["gates"]):
        p, yaw = place(pts, z)
        par = lambda g: {"_gateAction": g[0], "_evolutionUnitValue": g[1]}
        if kind == "pair":
            kids.append({"name": "Gates%d" % (i + 1), "position": p, "rotation": [0, yaw, 0],
                         "template": "templates/track/gate_pair.json",
                         "overrides": {"GateArea": {"leftGateParameters": par(left),
                                                    "rightGateParameters": par(right)}}})
        else:
            kids.append({"name": "Bounce%d" % (i + 1), "position": p, "rotation": [0, yaw, 0],
                         "template": "templates/track/gate_bounce.json",
                         "overrides": {"GateBounce": {"gateParameters": par(left)}}})
    for i, (z, side, malus) in enumerate(guarded(lv)):
        p, yaw = place(pts, z)
        kids.append({"name": "Obstacle%d" % (i + 1), "position": p, "rotation": [0, yaw, 0],
                     "template": "templates/track/obstacle.json",
                     "overrides": {"ObstacleArea": {"myObstacleSide": side},
                                   "Rock:Obstacle": {"unitMalus": malus}}})
    for i, (z, x, units) in enumerate(lv.get("crystals", [])):
        p, yaw = place(pts, z, x)
        # A floating crystal worth a few years: a flash, the units, then it hides.
        name = "Crystal%d" % (i + 1)
        kids.append({"name": name, "position": [p[0], p[1] + 1, p[2]], "rotation": [0, yaw, 0], "components": [
            {"type": "BoxCollider", "isTrigger": True, "size": [1.4, 2, 1.4]},
            {"type": "DataCollectible", "myType": "DATA", "hitColor": [0.3, 0.85, 1, 0.55],
             "onTriggered": [{"target": {"find": "EvolutionUnitManager"}, "call": "CollectUnits",
                              "arg": units},
                             {"target": {"ref": name + "/Mesh"}, "call": "SetActive", "arg": False}]}],
            "children": [{"name": "Mesh", "components": [
                {"type": "MeshRenderer", "meshAsset": {"asset": "CrystalMesh"},
                 "materials": [{"baseColor": crystal, "emission": [0.25, 0.25, 0.3, 1]}]}]}]})
    for i, (z, pick, take) in enumerate(balance(lv)):
        p, yaw = place(pts, z)
        kids.append({"name": "Mine%d" % (i + 1), "position": p, "rotation": [0, yaw, 0],
                     "template": "templates/track/mining_gate.json",
                     "overrides": {"MiningGate": {"_pickLvl": pick, "takeIfFailed": take}}})
    groups = lv["shaft"]
    depth = 1.5 * groups
    kids.append({"name": "EndTrigger", "position": [end[0], 1, L - 2], "components": [
        {"type": "BoxCollider", "isTrigger": True, "size": [8, 3, 1]},
        {"type": "TriggerEnterListener", "tags": ["Player"],
         "onEnter": [{"target": {"ref": "Shaft", "component": "EndingManager"}, "call": "EndingTrigger"}]}]})
    shaft_kids = [{"name": "Top", "position": [0, 0, 4]}]
    shaft_kids += [{"name": "B%d" % i, "position": [0, -1.5 * (i + 1), 4],
                    "template": "templates/track/block_group.json"} for i in range(groups)]
    wy = -depth / 2 - 0.3
    wh = depth + 0.8
    shaft_kids += [
        {"name": "WallL", "position": [-2.6, wy, 4], "scale": [0.6, wh, 5], "components": [mr(wall)]},
        {"name": "WallR", "position": [2.6, wy, 4], "scale": [0.6, wh, 5], "components": [mr(wall)]},
        {"name": "WallBack", "position": [0, wy, 6.8], "scale": [5.8, wh, 0.6], "components": [mr(wall)]},
        # The near side too: the camera sinks into the shaft with the runner, and sees walls
        # all round, never the space under the ground.
        {"name": "WallFront", "position": [0, wy, 1.2], "scale": [5.8, wh, 0.6], "components": [mr(wall)]},
        {"name": "Floor", "position": [0, -depth - 0.9, 4], "scale": [5.8, 0.4, 6], "components": [mr(wall)]}]
    kids.append({"name": "Shaft", "position": [end[0], 0, sz], "components": [
        {"type": "EndingManager", "_minePivot": {"ref": "Shaft/Top"},
         "_blocks": [{"ref": "Shaft/B%d" % i} for i in range(groups)],
         "playerEvolutionUnitData": {"asset": "PlayerUnits"}, "losePerMine": lv["lose"]},
        {"type": "ShaftCost", "costPercent": {"asset": "ShaftCostPercent"}}], "children": shaft_kids})
    # Ground all round, open over the shaft (x within ±2.9 of its centre, z from +1.2 to +6.8).
    gx = end[0]
    zA, zB = sz + 1.2, sz + 6.8
    near = zA + 45
    kids += [
        {"name": "Ground", "position": [0, -0.05, (zA - 60) / 2], "scale": [120, 0.1, zA + 60],
         "components": [mr(ground)]},
        {"name": "GroundL", "position": [gx - 2.9 - 30, -0.05, zA + 30], "scale": [60, 0.1, 60],
         "components": [mr(ground)]},
        {"name": "GroundR", "position": [gx + 2.9 + 30, -0.05, zA + 30], "scale": [60, 0.1, 60],
         "components": [mr(ground)]},
        {"name": "GroundFar", "position": [gx, -0.05, (zB + zA + 60) / 2], "scale": [5.8, 0.1, zA + 60 - zB],
         "components": [mr(ground)]}]
    chap = "%d" % lv["chapter"]
    runs = L / SPEED
    doc = {"name": "Level%d" % n,
           "components": [{"type": "Level", "levelSpline": {"ref": "Track"},
                           "startingYear": {"asset": "StartingYear"}, "baseYear": lv["base"]}],
           "children": kids}
    head = "// Level %d (chapter %s, %s): %d m, about %.0f s of running; starts %d years on; written by\n" \
           "// scripts/make_levels.py.\n" % (n, chap, lv["era"], L, runs, lv["base"])
    return head, doc


def dump(path, obj, head=""):
    with open(path, "w") as f:
        f.write(head)
        if obj.get("generator") == "Compound":  # one line a part
            f.write('{ "type": "MeshAsset", "generator": "Compound", "flat": true, "parts": [\n  ')
            f.write(",\n  ".join(json.dumps(q) for q in obj["parts"]))
            f.write(" ] }")
        else:
            f.write(json.dumps(obj, indent=1))
        f.write("\n")


def main():
    chapters = {}
    for n, lv in enumerate(LEVELS, start=1):
        pts, hills = shape(lv)
        head, doc = level(n, lv)
        dump(os.path.join(ROOT, "templates", "levels", "level%d.json" % n), doc, head)
        dump(os.path.join(ROOT, "data", "meshes", "Scenery%d.json" % n), scenery(lv, pts, hills),
             "// Scenery beside level %d, merged into one mesh; written by scripts/make_levels.py.\n" % n)
        dump(os.path.join(ROOT, "data", lv["asset"] + ".json"),
             {"type": "LevelData", "isLooped": lv["looped"],
              "levelPrefab": {"template": "templates/levels/level%d.json" % n}})
        chapters.setdefault(lv["chapter"], []).append(lv["asset"])
    for c, subs in chapters.items():
        dump(os.path.join(ROOT, "data", "Chapter%d.json" % c),
             {"type": "ChapterData", "subLevels": [{"asset": s} for s in subs]})
    dump(os.path.join(ROOT, "data", "Levels.json"),
         {"type": "LevelsBank", "chapters": [{"asset": "Chapter%d" % c} for c in sorted(chapters)]})


if __name__ == "__main__":
    main()

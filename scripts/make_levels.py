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

# One row a sub-level. gates: (kind, z, left, right) with left/right as (action, value), the
# action A(dd), R(emove), X (multiply) or D(ivide); kind "pair" or "bounce" (one sliding gate,
# left used). obstacles: (z, side, malus); the side is moved onto the worse gate's line.
# crystals: (z, x, units). booths: (z, colour), skin booths across the road. mines: z (the
# hardest gate the better line affords) or (z, pickLvl, takeIfFailed). The shaft's depth and
# step cost follow from the level (see shaft()). Chapter 1 teaches one idea a level; each
# chapter after it is an era with one new thing.
A, R, X, D = "ADD", "REMOVE", "MULTIPLY", "DIVIDE"
LEVELS = [
    # Chapter 1: adding gates and one easy mine; removing gates; obstacles; the end shaft.
    dict(asset="Level1_Tutorial", chapter=1, looped=False, era="meadow", length=250, base=0, seed=1,
         curve=0.0, hill=0.0, scenery="trees",
         gates=[("pair", 22, (A, 20), (A, 5)), ("pair", 48, (A, 5), (A, 30)),
                ("pair", 74, (A, 40), (A, 10)), ("pair", 150, (A, 10), (A, 25)),
                ("pair", 190, (A, 30), (A, 15))],
         # Its one mine takes all a runner who missed the big gates has: the lesson is the years.
         mines=[(100, 1, 30)], full_take=True),
    dict(asset="Level1_Gates", chapter=1, looped=True, era="meadow", length=280, base=0, seed=2,
         curve=3.0, hill=1.0, scenery="trees",
         # Two removing gates in a row end the run of one who takes both; then it eases off.
         gates=[("pair", 24, (A, 20), (R, 5)), ("pair", 56, (R, 15), (A, 30)),
                ("pair", 90, (A, 40), (R, 5)), ("pair", 150, (R, 5), (A, 20)),
                ("pair", 190, (A, 30), (R, 10))],
         mines=[(120, 2, 10), (225, 3, 15)]),
    dict(asset="Level1_Obstacles", chapter=1, looped=True, era="meadow", length=300, base=35, seed=3,
         curve=5.0, hill=1.5, scenery="rocks",
         gates=[("pair", 26, (A, 30), (R, 10)), ("pair", 70, (R, 10), (A, 40)),
                ("pair", 160, (A, 50), (R, 15)), ("pair", 220, (R, 10), (A, 30))],
         obstacles=[(45, "LEFT", 5), (100, "RIGHT", 5), (125, "LEFT", 10), (190, "RIGHT", 10)],
         crystals=[(110, -1.6, 10), (200, 1.6, 10)],
         mines=[(140, 2, 50), (250, 3, 60)]),
    dict(asset="Level1_Shaft", chapter=1, looped=True, era="meadow", length=300, base=20, seed=4,
         curve=6.0, hill=2.0, scenery="mixed",
         gates=[("pair", 24, (A, 40), (R, 15)), ("pair", 70, (A, 20), (A, 60)),
                ("pair", 140, (R, 20), (A, 50)), ("pair", 200, (A, 60), (R, 30))],
         obstacles=[(100, "LEFT", 15), (170, "RIGHT", 15)],
         mines=[(120, 2, 50)]),
    dict(asset="Level1_Mine", chapter=1, looped=True, era="meadow", length=330, base=40, seed=5,
         curve=7.0, hill=2.0, scenery="trees",
         gates=[("pair", 24, (A, 30), (R, 10)), ("bounce", 60, (A, 40), None),
                ("pair", 100, (R, 15), (A, 60)), ("pair", 170, (A, 20), (A, 100)),
                ("pair", 240, (R, 20), (A, 50))],
         obstacles=[(80, "RIGHT", 10), (135, "LEFT", 10), (205, "RIGHT", 15)],
         crystals=[(150, 0.0, 15)],
         mines=[(120, 2, 20), (270, 4, 30)]),
    # Chapter 2, the bronze age: multiplying and dividing gates, risk beside reward.
    dict(asset="Level2_Shaft", chapter=2, looped=True, era="desert", length=340, base=30, seed=6,
         curve=9.0, hill=2.5, scenery="rocks",
         gates=[("pair", 24, (A, 20), (R, 5)), ("pair", 65, (A, 25), (X, 2)), ("pair", 106, (A, 40), (R, 5)),
                ("pair", 147, (D, 2), (R, 50)), ("pair", 188, (A, 40), (A, 15)), ("pair", 229, (X, 2), (A, 70)),
                ("pair", 270, (R, 15), (R, 35))],
         obstacles=[(52, "LEFT", 5), (175, "LEFT", 25)],
         crystals=[(171, -1.6, 5)],
         mines=[(85, 11, 5), (208, 11, 5)]),
    dict(asset="Level2_Boss", chapter=2, looped=False, era="desert", length=345, base=44, seed=7,
         curve=9.3, hill=2.6, scenery="mixed",
         gates=[("pair", 24, (X, 2), (A, 25)), ("pair", 65, (A, 35), (R, 10)), ("pair", 107, (R, 45), (D, 2)),
                ("pair", 149, (A, 15), (A, 35)), ("pair", 191, (X, 2), (A, 60)), ("pair", 233, (R, 35), (R, 30)),
                ("pair", 275, (A, 70), (R, 25))],
         obstacles=[(52, "LEFT", 10), (178, "LEFT", 25)],
         crystals=[(174, 1.6, 5)],
         booths=[(38, "#2A9DF4")],
         mines=[(86, 11, 10), (212, 11, 15)]),
    dict(asset="Level2_Canyon", chapter=2, looped=True, era="desert", length=350, base=58, seed=8,
         curve=9.6, hill=2.7, scenery="rocks",
         gates=[("pair", 24, (R, 5), (A, 25)), ("pair", 66, (X, 2), (A, 40)), ("pair", 109, (A, 55), (R, 20)),
                ("pair", 152, (D, 2), (R, 70)), ("pair", 194, (A, 60), (A, 25)), ("pair", 237, (A, 105), (X, 2)),
                ("pair", 280, (R, 60), (R, 55))],
         obstacles=[(53, "LEFT", 10), (181, "LEFT", 40)],
         crystals=[(177, -1.6, 5)],
         mines=[(87, 11, 10), (215, 11, 10)]),
    dict(asset="Level2_Forest", chapter=2, looped=True, era="desert", length=355, base=72, seed=9,
         curve=9.9, hill=2.8, scenery="mixed",
         gates=[("pair", 24, (A, 35), (X, 2)), ("pair", 67, (A, 50), (R, 20)), ("pair", 111, (D, 2), (R, 65)),
                ("pair", 154, (A, 50), (A, 20)), ("pair", 198, (A, 90), (X, 2)), ("pair", 241, (R, 55), (R, 50)),
                ("pair", 285, (R, 40), (A, 95))],
         obstacles=[(53, "LEFT", 15), (184, "LEFT", 40)],
         crystals=[(180, 1.6, 5)],
         booths=[(38, "#7BD389")],
         mines=[(89, 11, 10), (219, 11, 20)]),
    dict(asset="Level2_Peak", chapter=2, looped=True, era="desert", length=360, base=86, seed=10,
         curve=10.2, hill=2.9, scenery="rocks",
         gates=[("pair", 24, (R, 10), (A, 35)), ("pair", 68, (A, 60), (X, 2)), ("pair", 112, (A, 75), (R, 30)),
                ("pair", 157, (R, 100), (D, 2)), ("pair", 201, (A, 35), (A, 85)), ("pair", 245, (X, 2), (A, 145)),
                ("pair", 290, (R, 75), (R, 90))],
         obstacles=[(54, "LEFT", 20), (187, "LEFT", 65)],
         crystals=[(183, -1.6, 10)],
         mines=[(90, 11, 15), (223, 11, 15)]),
    # Chapter 3, the iron age: skin booths (also in chapter 2) among harder choices.
    dict(asset="Level3_Ridge", chapter=3, looped=True, era="autumn", length=365, base=100, seed=11,
         curve=10.5, hill=3.0, scenery="trees",
         gates=[("pair", 24, (A, 40), (R, 10)), ("pair", 69, (A, 70), (X, 2)), ("pair", 114, (D, 2), (R, 90)),
                ("pair", 159, (R, 25), (A, 60)), ("pair", 204, (A, 120), (X, 2)), ("pair", 249, (R, 75), (R, 65)),
                ("pair", 295, (A, 70), (A, 165))],
         obstacles=[(54, "LEFT", 20), (189, "LEFT", 60)],
         crystals=[(185, -1.6, 10)],
         booths=[(38, "#E84A5F")],
         mines=[(91, 11, 15), (226, 11, 30)]),
    dict(asset="Level3_Crystal", chapter=3, looped=True, era="autumn", length=370, base=114, seed=12,
         curve=10.8, hill=3.1, scenery="mixed",
         gates=[("pair", 24, (X, 2), (A, 55)), ("pair", 70, (R, 75), (D, 2)), ("pair", 116, (A, 55), (R, 20)),
                ("pair", 162, (A, 105), (X, 2)), ("pair", 208, (R, 70), (R, 55)), ("pair", 254, (A, 60), (A, 140)),
                ("pair", 300, (R, 65), (A, 145))],
         obstacles=[(55, "LEFT", 25), (147, "LEFT", 55), (239, "LEFT", 95)],
         crystals=[(189, 1.6, 10)],
         mines=[(93, 11, 10), (231, 11, 25)]),
    dict(asset="Level3_Volcano", chapter=3, looped=True, era="autumn", length=375, base=128, seed=13,
         curve=11.1, hill=3.2, scenery="trees",
         gates=[("pair", 24, (R, 15), (A, 45)), ("pair", 70, (X, 2), (A, 80)), ("pair", 117, (D, 2), (R, 110)),
                ("pair", 164, (A, 75), (R, 25)), ("pair", 211, (X, 2), (A, 150)), ("pair", 258, (R, 80), (R, 80)),
                ("pair", 305, (A, 205), (A, 85))],
         obstacles=[(55, "LEFT", 30), (148, "LEFT", 80), (242, "LEFT", 80)],
         crystals=[(191, -1.6, 10)],
         booths=[(38, "#F9C80E")],
         mines=[(93, 11, 15), (234, 11, 30)]),
    dict(asset="Level3_City", chapter=3, looped=True, era="autumn", length=380, base=142, seed=14,
         curve=11.4, hill=3.3, scenery="rocks",
         gates=[("pair", 24, (A, 70), (X, 2)), ("pair", 71, (D, 2), (R, 90)), ("pair", 119, (A, 65), (R, 15)),
                ("pair", 167, (A, 125), (X, 2)), ("pair", 214, (R, 65), (R, 50)), ("pair", 262, (A, 175), (A, 75)),
                ("pair", 310, (A, 175), (R, 45))],
         obstacles=[(55, "LEFT", 35), (151, "LEFT", 70), (246, "LEFT", 130)],
         crystals=[(194, 1.6, 10)],
         mines=[(95, 11, 10), (238, 11, 15)]),
    dict(asset="Level3_Core", chapter=3, looped=True, era="autumn", length=385, base=156, seed=15,
         curve=11.7, hill=3.4, scenery="trees",
         gates=[("pair", 24, (R, 10), (A, 50)), ("pair", 72, (A, 95), (X, 2)), ("pair", 121, (D, 2), (R, 130)),
                ("pair", 169, (R, 20), (A, 85)), ("pair", 218, (X, 2), (A, 175)), ("pair", 266, (R, 65), (R, 95)),
                ("pair", 315, (A, 100), (A, 240))],
         obstacles=[(56, "LEFT", 40), (153, "LEFT", 105), (250, "LEFT", 105)],
         crystals=[(197, -1.6, 15)],
         booths=[(38, "#B56CFF")],
         mines=[(96, 11, 15), (242, 11, 25)]),
    # Chapter 4, the steel age: sliding x and ÷ gates, to chase or to dodge.
    dict(asset="Level4_Pass", chapter=4, looped=True, era="snow", length=390, base=170, seed=16,
         curve=12.0, hill=3.5, scenery="mixed",
         gates=[("pair", 24, (A, 55), (R, 30)), ("pair", 66, (A, 105), (X, 2)), ("bounce", 108, (X, 2), None),
                ("pair", 150, (R, 140), (D, 2)), ("pair", 193, (R, 60), (A, 90)), ("bounce", 235, (D, 2), None),
                ("pair", 277, (R, 50), (R, 100)), ("pair", 320, (X, 2), (A, 165))],
         obstacles=[(53, "LEFT", 45), (137, "LEFT", 120), (222, "LEFT", 120)],
         crystals=[(175, -1.6, 15)],
         mines=[(129, 11, 40), (256, 11, 40)]),
    dict(asset="Level4_Glacier", chapter=4, looped=True, era="snow", length=395, base=184, seed=17,
         curve=12.3, hill=3.6, scenery="rocks",
         gates=[("pair", 24, (X, 2), (A, 85)), ("bounce", 67, (X, 2), None), ("pair", 110, (D, 2), (R, 115)),
                ("pair", 153, (A, 80), (R, 60)), ("bounce", 196, (D, 2), None), ("pair", 239, (R, 105), (R, 40)),
                ("pair", 282, (X, 2), (A, 140)), ("pair", 325, (A, 165), (R, 140))],
         obstacles=[(53, "LEFT", 50), (139, "LEFT", 105), (225, "LEFT", 105)],
         crystals=[(178, 1.6, 15)],
         mines=[(131, 11, 30), (260, 11, 35)]),
    dict(asset="Level4_Pines", chapter=4, looped=True, era="snow", length=400, base=198, seed=18,
         curve=12.6, hill=3.7, scenery="trees",
         gates=[("pair", 24, (R, 25), (A, 60)), ("pair", 67, (A, 120), (X, 2)), ("bounce", 111, (X, 2), None),
                ("pair", 155, (R, 160), (D, 2)), ("pair", 198, (R, 45), (A, 105)), ("bounce", 242, (D, 2), None),
                ("pair", 286, (R, 75), (R, 60)), ("pair", 330, (A, 190), (X, 2))],
         obstacles=[(53, "LEFT", 55), (97, "LEFT", 75), (184, "LEFT", 145), (272, "LEFT", 145)],
         crystals=[(180, -1.6, 15)],
         mines=[(133, 11, 30), (264, 11, 30)]),
    dict(asset="Level4_Summit", chapter=4, looped=True, era="snow", length=405, base=212, seed=19,
         curve=12.9, hill=3.8, scenery="mixed",
         gates=[("pair", 24, (X, 2), (A, 100)), ("bounce", 68, (X, 2), None), ("pair", 112, (R, 135), (D, 2)),
                ("pair", 157, (R, 65), (A, 85)), ("bounce", 201, (D, 2), None), ("pair", 246, (R, 105), (R, 45)),
                ("pair", 290, (X, 2), (A, 155)), ("pair", 335, (R, 140), (A, 185))],
         obstacles=[(54, "LEFT", 65), (98, "LEFT", 125), (187, "LEFT", 125), (276, "LEFT", 125)],
         crystals=[(183, 1.6, 20)],
         mines=[(134, 11, 30), (268, 11, 35)]),
    dict(asset="Level4_Storm", chapter=4, looped=True, era="snow", length=410, base=226, seed=20,
         curve=13.2, hill=3.9, scenery="rocks",
         gates=[("pair", 24, (A, 70), (R, 30)), ("pair", 69, (A, 140), (X, 2)), ("bounce", 114, (X, 2), None),
                ("pair", 159, (D, 2), (R, 185)), ("pair", 204, (A, 115), (R, 50)), ("bounce", 249, (D, 2), None),
                ("pair", 294, (R, 65), (R, 85)), ("pair", 340, (X, 2), (A, 215))],
         obstacles=[(54, "LEFT", 70), (99, "LEFT", 90), (189, "LEFT", 180), (279, "LEFT", 180)],
         crystals=[(185, -1.6, 20)],
         mines=[(136, 11, 35), (271, 11, 30)]),
    # Chapter 5, the power age: two mining gates in a row.
    dict(asset="Level5_Caves", chapter=5, looped=True, era="crystal", length=415, base=240, seed=21,
         curve=13.5, hill=4.0, scenery="crystals",
         gates=[("pair", 24, (A, 70), (R, 15)), ("pair", 69, (A, 145), (X, 2)), ("pair", 115, (D, 2), (R, 190)),
                ("pair", 161, (A, 120), (R, 30)), ("pair", 207, (X, 2), (A, 255)), ("pair", 253, (R, 135), (R, 95)),
                ("pair", 299, (A, 450), (X, 2)), ("pair", 345, (A, 510), (R, 130))],
         obstacles=[(54, "LEFT", 75), (100, "LEFT", 100), (192, "LEFT", 195), (284, "LEFT", 350)],
         crystals=[(188, -1.6, 20)],
         mines=[(124, 11, 15), (152, 11, 15), (276, 11, 30)]),
    dict(asset="Level5_Geode", chapter=5, looped=True, era="crystal", length=420, base=254, seed=22,
         curve=13.8, hill=4.1, scenery="mixed",
         gates=[("pair", 24, (A, 120), (X, 2)), ("pair", 70, (D, 2), (R, 160)), ("pair", 117, (R, 30), (A, 100)),
                ("pair", 163, (X, 2), (A, 210)), ("pair", 210, (R, 110), (R, 90)), ("pair", 256, (X, 2), (A, 370)),
                ("pair", 303, (A, 425), (R, 125)), ("pair", 350, (R, 155), (A, 530))],
         obstacles=[(55, "LEFT", 85), (101, "LEFT", 165), (194, "LEFT", 165), (287, "LEFT", 295)],
         crystals=[(190, 1.6, 20)],
         mines=[(126, 11, 20), (154, 11, 20), (279, 11, 60)]),
    dict(asset="Level5_Prism", chapter=5, looped=True, era="crystal", length=425, base=268, seed=23,
         curve=14.1, hill=4.2, scenery="crystals",
         gates=[("pair", 24, (A, 80), (R, 20)), ("pair", 71, (X, 2), (A, 160)), ("pair", 118, (R, 215), (D, 2)),
                ("pair", 165, (A, 135), (R, 30)), ("pair", 213, (X, 2), (A, 285)), ("pair", 260, (R, 155), (R, 105)),
                ("pair", 307, (A, 505), (X, 2)), ("pair", 355, (A, 570), (R, 145))],
         obstacles=[(55, "LEFT", 90), (102, "LEFT", 115), (197, "LEFT", 235), (291, "LEFT", 415)],
         crystals=[(193, -1.6, 20)],
         mines=[(127, 11, 15), (155, 11, 15), (283, 11, 35)]),
    dict(asset="Level5_Vault", chapter=5, looped=True, era="crystal", length=430, base=282, seed=24,
         curve=14.4, hill=4.3, scenery="rocks",
         gates=[("pair", 24, (A, 130), (X, 2)), ("pair", 72, (R, 175), (D, 2)), ("pair", 120, (R, 20), (A, 110)),
                ("pair", 168, (A, 235), (X, 2)), ("pair", 216, (R, 125), (R, 70)), ("pair", 264, (A, 410), (X, 2)),
                ("pair", 312, (A, 465), (R, 100)), ("pair", 360, (R, 120), (A, 585))],
         obstacles=[(56, "LEFT", 100), (104, "LEFT", 195), (152, "LEFT", 195), (248, "LEFT", 350), (296, "LEFT", 350)],
         crystals=[(196, 1.6, 25)],
         mines=[(130, 11, 15), (158, 11, 15), (288, 11, 50)]),
    dict(asset="Level5_Heart", chapter=5, looped=True, era="crystal", length=435, base=296, seed=25,
         curve=14.7, hill=4.4, scenery="crystals",
         gates=[("pair", 24, (A, 85), (R, 30)), ("pair", 72, (X, 2), (A, 175)), ("pair", 121, (R, 235), (D, 2)),
                ("pair", 170, (A, 145), (R, 50)), ("pair", 218, (A, 310), (X, 2)), ("pair", 267, (R, 165), (R, 170)),
                ("pair", 316, (A, 550), (X, 2)), ("pair", 365, (R, 230), (A, 620))],
         obstacles=[(56, "LEFT", 105), (104, "LEFT", 135), (153, "LEFT", 270), (250, "LEFT", 270), (299, "LEFT", 480)],
         crystals=[(198, -1.6, 25)],
         mines=[(131, 11, 25), (159, 11, 25), (291, 11, 60)]),
    # Chapter 6, the future: x3 and ÷3, a mining gate on the bends of a sliding road.
    dict(asset="Level6_Outskirts", chapter=6, looped=True, era="future", length=440, base=310, seed=26,
         curve=15.0, hill=4.5, scenery="crystals",
         gates=[("pair", 24, (A, 90), (R, 10)), ("pair", 67, (A, 245), (X, 3)), ("pair", 110, (D, 2), (R, 370)),
                ("pair", 153, (R, 25), (A, 225)), ("pair", 197, (X, 2), (A, 490)), ("pair", 240, (R, 85), (R, 260)),
                ("pair", 283, (D, 3), (R, 480)), ("pair", 326, (X, 2), (A, 645)), ("pair", 370, (R, 85), (A, 725))],
         obstacles=[(53, "LEFT", 115), (96, "LEFT", 145), (183, "LEFT", 440), (226, "LEFT", 440), (312, "LEFT", 780)],
         crystals=[(179, -1.6, 25)],
         mines=[(88, 11, 20), (218, 11, 35)]),
    dict(asset="Level6_Tower", chapter=6, looped=True, era="future", length=445, base=324, seed=27,
         curve=15.3, hill=4.6, scenery="mixed",
         gates=[("pair", 24, (X, 3), (A, 200)), ("pair", 67, (D, 2), (R, 300)), ("pair", 111, (R, 40), (A, 185)),
                ("pair", 155, (X, 2), (A, 400)), ("pair", 199, (R, 125), (R, 215)), ("pair", 243, (R, 390), (D, 3)),
                ("pair", 287, (A, 525), (X, 2)), ("pair", 331, (R, 125), (A, 595)), ("pair", 375, (A, 745), (R, 155))],
         obstacles=[(53, "LEFT", 125), (97, "LEFT", 370), (185, "LEFT", 370), (229, "LEFT", 655), (317, "LEFT", 655)],
         crystals=[(181, 1.6, 25)],
         mines=[(89, 11, 20), (221, 11, 40)]),
    dict(asset="Level6_Grid", chapter=6, looped=True, era="future", length=450, base=338, seed=28,
         curve=15.6, hill=4.7, scenery="crystals",
         gates=[("pair", 24, (R, 15), (A, 95)), ("pair", 68, (X, 3), (A, 265)), ("pair", 113, (D, 2), (R, 400)),
                ("pair", 157, (R, 40), (A, 240)), ("pair", 202, (A, 525), (X, 2)), ("pair", 246, (R, 280), (R, 135)),
                ("pair", 291, (R, 515), (D, 3)), ("pair", 335, (A, 695), (X, 2)), ("pair", 380, (A, 780), (R, 135))],
         obstacles=[(54, "LEFT", 130), (98, "LEFT", 170), (187, "LEFT", 505), (232, "LEFT", 505), (321, "LEFT", 885)],
         crystals=[(183, -1.6, 30)],
         mines=[(90, 11, 30), (224, 11, 50)]),
    dict(asset="Level6_Reactor", chapter=6, looped=True, era="future", length=455, base=352, seed=29,
         curve=15.9, hill=4.8, scenery="mixed",
         gates=[("pair", 24, (X, 3), (A, 215)), ("pair", 69, (R, 325), (D, 2)), ("pair", 114, (A, 200), (R, 80)),
                ("pair", 159, (A, 430), (X, 2)), ("pair", 204, (R, 270), (R, 230)), ("pair", 249, (R, 425), (D, 3)),
                ("pair", 294, (X, 2), (A, 570)), ("pair", 339, (R, 275), (A, 645)), ("pair", 385, (A, 805), (R, 340))],
         obstacles=[(54, "LEFT", 140), (99, "LEFT", 425), (189, "LEFT", 425), (234, "LEFT", 750), (324, "LEFT", 750)],
         crystals=[(185, 1.6, 30)],
         mines=[(91, 11, 40), (226, 11, 90)]),
    dict(asset="Level6_Core", chapter=6, looped=True, era="future", length=460, base=366, seed=30,
         curve=16.2, hill=4.9, scenery="crystals",
         gates=[("pair", 24, (A, 105), (R, 55)), ("pair", 69, (X, 3), (A, 290)), ("pair", 115, (R, 435), (D, 2)),
                ("pair", 161, (A, 260), (R, 145)), ("pair", 207, (X, 2), (A, 570)), ("pair", 252, (R, 305), (R, 475)),
                ("pair", 298, (D, 3), (R, 560)), ("pair", 344, (A, 750), (X, 2)), ("pair", 390, (A, 845), (R, 480))],
         obstacles=[(54, "LEFT", 150), (100, "LEFT", 190), (146, "LEFT", 575), (237, "LEFT", 575), (283, "LEFT", 1015), (329, "LEFT", 1015)],
         crystals=[(188, -1.6, 30)],
         mines=[(92, 11, 105), (229, 11, 180)]),
]


THRESHOLDS = [0, 30, 70, 120, 180, 260, 360, 500, 700, 1000, 1400, 2000]  # the timeline's years
START = 10  # the head-start upgrade's value at level 0 (data/player/StartingYear.json)
ADD_PAYS = 0.75  # share of its value an adding gate pays a runner passing straight through
HEAD_START = 60  # what the head-start upgrades a strong run has bought by then may add


def mine_z(mine):
    """Where a mining gate of the table stands: (z, pick, take) or a bare z."""
    return mine if isinstance(mine, int) else mine[0]


def after(units, gate, pays=ADD_PAYS):
    """The units after a gate (action, value), an adding gate paying `pays` of its value."""
    action, value = gate
    if action == A:
        return units + value * pays
    if action == R:
        return units - value
    if action == X:
        return units * value
    return max(0, units // value)


def line(lv, pays=ADD_PAYS, catch=False, head=0):
    """The better line through the level: (z, what, units before it) for every gate row, mining
    gate and the end, with adding gates paying `pays` of their value and no obstacle hit. A
    lone sliding gate may be missed: its gain counts only when `catch`, its loss always."""
    units = START + lv["base"] + head
    events = [(z, "gate", (l, r)) for _, z, l, r in lv["gates"]]
    events += [(mine_z(m), "mine", None) for m in lv["mines"]]
    out = []
    for z, kind, data in sorted(events, key=lambda e: e[0]):
        out.append((z, kind, units))
        if kind == "gate":
            opts = [g for g in data if g]
            best = max(after(units, g, pays) for g in opts)
            if len(opts) > 1:
                units = best
            else:  # caught when it pays and dodged when it costs, or missed and suffered
                units = max(units, best) if catch else min(units, best)
    out.append((lv["length"], "end", units))
    return out


def balance(lv):
    """Holds every mining gate within reach of the better line: its tool level is lowered until
    its year is at most 65 % of the units that line carries there (adding gates paying
    ADD_PAYS of their value, no obstacle hit), so a careful player always passes it. Returns
    the mines as built, each failure taking at most 40 % of the gate's year (unless the level
    asks for full_take)."""
    before = {z: u for z, kind, u in line(lv) if kind == "mine"}
    mines = []
    for mine in lv["mines"]:
        # A bare distance: the hardest gate the better line affords, taking 40 % if failed.
        z, pick, take = (mine, len(THRESHOLDS) - 1, 10 ** 9) if isinstance(mine, int) else mine
        units = before[z]
        pick = min(pick, len(THRESHOLDS) - 1)
        while pick > 1 and THRESHOLDS[pick] > 0.65 * units:
            pick -= 1
        # A failed gate is a setback, not the end: it takes at most 40 % of its year.
        if not lv.get("full_take"):
            take = max(5, min(take, int(0.4 * THRESHOLDS[pick])))
        mines.append((z, pick, take))
    return mines


def step_cost(i, lose):
    """Units the shaft's step i takes at a step cost of `lose` (as the EndingManager counts)."""
    return math.floor((math.log(i + 1) + 1) * lose)


def shaft(lv):
    """Groups and step cost of the level's shaft: the better line's units (sliding gates caught
    or dodged) are spent in about ten steps, and the shaft holds a quarter more than a strong
    run carries (adding gates paying in full, the head start a player may have bought by then),
    so the units run out before the groups do and every unit more at the shaft pays."""
    usual = line(lv, catch=True)[-1][2]
    head = min(HEAD_START, 5 * LEVELS.index(lv))  # about one head-start level bought a level
    strong = line(lv, pays=1.0, catch=True, head=head)[-1][2]
    lose = max(4, int(round(usual / 20.0)))
    groups, spent = 0, 0
    while groups < 8 or spent < 1.25 * strong:
        spent += step_cost(groups, lose)
        groups += 1
    return groups, lose


def guarded(lv):
    """Obstacles stand on the line of the worse gate of the pair that follows them, so the
    better line runs clear of them, with 16 m of room before and after."""
    pairs = sorted((z, l, r) for kind, z, l, r in lv["gates"] if kind == "pair")
    before = {z: u for z, kind, u in line(lv) if kind == "gate"}
    mines = [mine_z(m) for m in lv["mines"]]
    busy = [z for _, z, _, _ in lv["gates"]] + mines + [z for z, _ in lv.get("booths", [])]
    out = []
    for z, side, malus in lv.get("obstacles", []):
        nxt = [(gz, l, r) for gz, l, r in pairs if gz > z]
        if nxt:
            gz, l, r = nxt[0]
            side = "RIGHT" if after(before[gz], l) >= after(before[gz], r) else "LEFT"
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
    for i, (z, colour) in enumerate(lv.get("booths", [])):
        p, yaw = place(pts, z)
        kids.append({"name": "Booth%d" % (i + 1), "position": p, "rotation": [0, yaw, 0],
                     "template": "templates/track/skin_booth.json",
                     "overrides": {"SkinColorCustomisator": {"mcolor": colour},
                                   "PostL:MeshRenderer": {"materials": [{"baseColor": colour}]},
                                   "PostR:MeshRenderer": {"materials": [{"baseColor": colour}]}}})
    for i, (z, pick, take) in enumerate(balance(lv)):
        p, yaw = place(pts, z)
        kids.append({"name": "Mine%d" % (i + 1), "position": p, "rotation": [0, yaw, 0],
                     "template": "templates/track/mining_gate.json",
                     "overrides": {"MiningGate": {"_pickLvl": pick, "takeIfFailed": take}}})
    groups, lose = shaft(lv)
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
         "playerEvolutionUnitData": {"asset": "PlayerUnits"}, "losePerMine": lose},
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

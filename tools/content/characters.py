#!/usr/bin/env python3
"""Writes the character templates and animation controllers under resources/Player/."""
import math
import os

from lib import objects, writing
from lib.skins import SKINS

OUT = writing.resource("Player")


def node(name, mesh=None, color=None, pos=(0, 0, 0), rot=(0, 0, 0), scale=(1, 1, 1), comps=None, children=None,
         skinned=False, tag=None, emission=None):
    n = {"name": name, "transform": {"position": list(pos), "rotation": list(rot), "scale": list(scale)}}
    if tag:
        n["tag"] = tag
    c = list(comps or [])
    if mesh:
        c.insert(0, objects.mesh(mesh, color, emission, skinned=skinned))
    if c:
        n["components"] = c
    if children:
        n["children"] = children
    return n


def write(name, data):
    writing.write_json(os.path.join(OUT, name), data)


def clip(name, length, loop, tracks):
    return {"name": name, "length": length, "loop": loop, "tracks": tracks}


def track(path, prop, keys):
    return {"path": path, "property": prop, "keys": [[k[0], *k[1]] for k in keys]}


# ---- the monster ----
# Five bodies, one per band of life, each with its own outline: a round blob, a tall bean with
# feelers, a broad brute with big fists, a spiky lizard with a tail, a winged king with a crown.
# The eyes sit high on the head and bulge over it, so that the chase camera behind and above
# sees them; the mouth is on the front, where the camera looks while it inhales the girl.
FORMS = [  # colour, size, shape
    ("#8EE06B", 0.85, "blob"),
    ("#4FD1C5", 0.97, "bean"),
    ("#5B8DEF", 1.10, "brute"),
    ("#9B5DE5", 1.24, "spiky"),
    ("#D7263D", 1.40, "king"),
]
DARK = "#2B2D42"
HORN = "#FFE8A3"
BELLY = "#FFF3C4"
MOUTH_SHUT = (0.42, 0.07, 0.14)
MOUTH_OPEN = (0.3, 0.34, 0.16)
MOUTH_GRIN = (0.46, 0.26, 0.15)


def shade(colour, k):
    """The colour darker (k < 1) or lighter (k > 1), for the monster's own accents."""
    rgb = [int(colour[i:i + 2], 16) for i in (1, 3, 5)]
    if k < 1:
        rgb = [round(c * k) for c in rgb]
    else:
        rgb = [round(c + (255 - c) * (k - 1)) for c in rgb]
    return "#%02X%02X%02X" % tuple(rgb)


def monster_eyes(y, z, spread, size):
    """Two bulging eyes; the pupils look up and ahead, so they show from behind and above."""
    def eye(name, x):
        return node(name, "sphere", "#FFFFFF", (x, y, z), scale=(size * 1.15, size * 1.15, size * 1.15), children=[
            node("Pupil", "sphere", DARK, (0, 0.3, 0.26), scale=(0.55, 0.55, 0.55), children=[
                node("Shine", "sphere", "#FFFFFF", (0.18, 0.3, 0.2), scale=(0.35, 0.35, 0.35))])])
    return [eye("EyeL", -spread), eye("EyeR", spread)]


def monster_mouth(y, z, fangs):
    """A dark slit that the inhale opens into a round hole (the clips scale it)."""
    kids = [node("Tongue", "sphere", "#FF6F91", (0, -0.28, 0.1), scale=(0.6, 0.4, 0.6))]
    mouth = node("Mouth", "sphere", "#3A0F1E", (0, y, z), scale=MOUTH_SHUT, children=kids)
    out = [mouth]
    if fangs:
        out += [node("FangL", "cube", "#FFFFFF", (-0.09, y - 0.05, z + 0.01), (0, 0, 45), (0.06, 0.06, 0.05)),
                node("FangR", "cube", "#FFFFFF", (0.09, y - 0.05, z + 0.01), (0, 0, 45), (0.06, 0.06, 0.05))]
    return out


def limbs(colour, arm_x, arm_y, arm_scale, leg_x, leg_y, leg_scale, fists=None):
    arm_l = node("ArmL", "capsule", colour, (-arm_x, arm_y, 0), (0, 0, 20), arm_scale)
    arm_r = node("ArmR", "capsule", colour, (arm_x, arm_y, 0), (0, 0, -20), arm_scale)
    if fists:
        for arm in (arm_l, arm_r):
            arm["children"] = [node("Fist", "sphere", fists, (0, -0.95, 0), scale=(1.5, 0.8, 1.5))]
    feet = shade(colour, 0.7)
    legs = [node(n, "capsule", colour, (x, leg_y, 0), scale=leg_scale, children=[
        node("Foot", "sphere", feet, (0, -0.8, 0.35), scale=(1.3, 0.5, 1.6))]) for n, x in (("LegL", -leg_x), ("LegR", leg_x))]
    return [arm_l, arm_r] + legs


def spikes(colour, count, y0, y1, z, size):
    out = []
    for k in range(count):
        t = k / max(1, count - 1)
        k_size = size * (1 - 0.35 * abs(t - 0.5))
        out.append(node("Spike%d" % k, "cube", colour, (0, y0 + (y1 - y0) * t, z - 0.04 * abs(t - 0.5)), (45, 0, 0),
                        (0.16, k_size, k_size)))
    return out


def form(i, colour=None):
    """Form i in its own colour, or in `colour` (a skin's)."""
    own, s, kind = FORMS[i - 1]
    colour = colour or own
    dark, light = shade(colour, 0.65), shade(colour, 1.35)
    mesh, body_scale = "capsule", (s, s * 0.9, s)
    if kind == "blob":
        # Round as a ball, with a sprout on top.
        mesh, body_scale = "sphere", (s * 1.25, s * 1.15, s * 1.15)
        kids = monster_eyes(0.36, 0.16, 0.17, 0.3) + monster_mouth(-0.02, 0.46, False) + [
            node("Belly", "sphere", BELLY, (0, -0.14, 0.3), scale=(0.55, 0.5, 0.3)),
            node("Sprout", "cylinder", "#3C8D2F", (0, 0.55, -0.05), scale=(0.04, 0.08, 0.04), children=[
                node("LeafL", "sphere", "#56C13C", (-1.6, 1.0, 0), (0, 0, 35), (3.0, 0.6, 1.4)),
                node("LeafR", "sphere", "#56C13C", (1.6, 1.0, 0), (0, 0, -35), (3.0, 0.6, 1.4))]),
        ] + limbs(colour, 0.5, -0.05, (0.17, 0.2, 0.17), 0.2, -0.42, (0.2, 0.16, 0.2))
    elif kind == "bean":
        # Tall, with two feelers ending in bobbles and a curl of tail.
        body_scale = (s * 0.9, s * 1.05, s * 0.9)
        kids = monster_eyes(0.95, 0.14, 0.17, 0.3) + monster_mouth(0.3, 0.47, False) + [
            node("Belly", "sphere", BELLY, (0, -0.15, 0.3), scale=(0.55, 0.7, 0.3)),
            node("FeelerL", "cylinder", dark, (-0.16, 1.12, -0.05), (0, 0, 22), (0.05, 0.25, 0.05), children=[
                node("Bobble", "sphere", "#FFE14F", (0, 1.1, 0), scale=(3.2, 1.0, 3.2))]),
            node("FeelerR", "cylinder", dark, (0.16, 1.12, -0.05), (0, 0, -22), (0.05, 0.25, 0.05), children=[
                node("Bobble", "sphere", "#FFE14F", (0, 1.1, 0), scale=(3.2, 1.0, 3.2))]),
            node("Tail", "sphere", dark, (0, -0.6, -0.5), scale=(0.22, 0.22, 0.3)),
        ] + limbs(colour, 0.5, 0.05, (0.18, 0.35, 0.18), 0.2, -0.55, (0.22, 0.25, 0.22))
    elif kind == "brute":
        # Broad shoulders, long arms with heavy fists, two stubby horns.
        body_scale = (s * 1.3, s * 0.85, s * 1.05)
        kids = monster_eyes(0.93, 0.13, 0.19, 0.28) + monster_mouth(0.3, 0.47, True) + [
            node("Belly", "sphere", BELLY, (0, -0.1, 0.3), scale=(0.6, 0.6, 0.3)),
            node("HornL", "cylinder", HORN, (-0.3, 0.95, 0), (0, 0, 25), (0.1, 0.14, 0.1)),
            node("HornR", "cylinder", HORN, (0.3, 0.95, 0), (0, 0, -25), (0.1, 0.14, 0.1)),
        ] + limbs(colour, 0.55, 0.1, (0.26, 0.45, 0.26), 0.24, -0.55, (0.26, 0.22, 0.26), fists=light)
    elif kind == "spiky":
        # A row of spikes down the back, swept horns and a long tail.
        kids = monster_eyes(0.95, 0.14, 0.17, 0.29) + monster_mouth(0.3, 0.47, True) + [
            node("Belly", "sphere", BELLY, (0, -0.12, 0.28), scale=(0.5, 0.6, 0.3)),
            node("HornL", "cylinder", HORN, (-0.26, 1.02, -0.1), (-30, 0, 30), (0.08, 0.26, 0.08)),
            node("HornR", "cylinder", HORN, (0.26, 1.02, -0.1), (-30, 0, -30), (0.08, 0.26, 0.08)),
            node("Tail", "capsule", colour, (0, -0.55, -0.7), (-60, 0, 0), (0.18, 0.45, 0.18), children=[
                node("Tip", "cube", dark, (0, 1.0, 0), (45, 0, 0), (0.5, 0.5, 0.5))]),
        ] + spikes(HORN, 5, 0.85, -0.35, -0.5, 0.3) + \
            limbs(colour, 0.5, 0.05, (0.2, 0.38, 0.2), 0.2, -0.55, (0.24, 0.25, 0.24))
    else:
        # The king: a crown of horns, bat wings and a spade-tipped tail.
        body_scale = (s * 1.1, s * 0.95, s * 1.05)
        gold = "#FFD23F"
        kids = monster_eyes(0.93, 0.16, 0.18, 0.28) + monster_mouth(0.28, 0.47, True) + [
            node("Belly", "sphere", BELLY, (0, -0.12, 0.3), scale=(0.6, 0.65, 0.3)),
            node("Crown", "cylinder", gold, (0, 1.0, -0.2), scale=(0.42, 0.07, 0.42)),
        ] + [node("Point%d" % k, "cube", gold, (0.19 * math.sin(a), 1.1, -0.2 + 0.19 * math.cos(a)),
                  (0, math.degrees(a), 45), (0.12, 0.12, 0.03))
             for k, a in enumerate(math.radians(d) for d in (0, 72, 144, 216, 288))] + [
            node("HornL", "cylinder", HORN, (-0.36, 0.9, 0), (0, 0, 40), (0.09, 0.24, 0.09)),
            node("HornR", "cylinder", HORN, (0.36, 0.9, 0), (0, 0, -40), (0.09, 0.24, 0.09)),
            node("WingL", "cube", dark, (-0.55, 0.5, -0.45), (0, 30, 30), (0.8, 0.5, 0.05), children=[
                node("Tip", "cube", dark, (-0.45, 0.3, 0), (0, 0, 30), (0.5, 0.6, 1.0))]),
            node("WingR", "cube", dark, (0.55, 0.5, -0.45), (0, -30, -30), (0.8, 0.5, 0.05), children=[
                node("Tip", "cube", dark, (0.45, 0.3, 0), (0, 0, -30), (0.5, 0.6, 1.0))]),
            node("Tail", "capsule", colour, (0, -0.6, -0.65), (-65, 0, 0), (0.16, 0.4, 0.16), children=[
                node("Spade", "cube", dark, (0, 1.05, 0), (0, 45, 0), (0.9, 0.25, 0.9))]),
        ] + spikes(dark, 3, 0.55, 0.0, -0.5, 0.16) + \
            limbs(colour, 0.52, 0.05, (0.22, 0.4, 0.22), 0.22, -0.55, (0.26, 0.25, 0.26))
    return node("GR_Banshee_0%d" % i, mesh, colour, (0, 0.8 * s, 0), scale=body_scale, skinned=True, children=kids)


def monster_controller():
    clips, states = [], []

    def per_form(fn):
        out = []
        for i in range(1, 6):
            out += fn("GR_Banshee_0%d" % i)
        return out

    def run(period, swing, lean):
        def f(p):
            return [
                track(p + "/LegL", "rotation", [(0, (swing, 0, 0)), (period / 2, (-swing, 0, 0)), (period, (swing, 0, 0))]),
                track(p + "/LegR", "rotation", [(0, (-swing, 0, 0)), (period / 2, (swing, 0, 0)), (period, (-swing, 0, 0))]),
                track(p + "/ArmL", "rotation", [(0, (-swing, 0, 20)), (period / 2, (swing, 0, 20)), (period, (-swing, 0, 20))]),
                track(p + "/ArmR", "rotation", [(0, (swing, 0, -20)), (period / 2, (-swing, 0, -20)), (period, (swing, 0, -20))]),
            ]
        return [track("", "rotation", [(0, (lean, 0, 0)), (period, (lean, 0, 0))]),
                track("", "position", [(0, (0, 0, 0)), (period / 4, (0, 0.12, 0)), (period / 2, (0, 0, 0)),
                                       (period * 3 / 4, (0, 0.12, 0)), (period, (0, 0, 0))])] + per_form(f)

    def arms(l, r, length=1.0, loop=True, body=None):
        def f(p):
            return [track(p + "/ArmL", "rotation", l), track(p + "/ArmR", "rotation", r)]
        t = per_form(f)
        t.append(track("", "position", body or [(0, (0, 0, 0)), (length, (0, 0, 0))]))
        t.append(track("", "rotation", [(0, (0, 0, 0)), (length, (0, 0, 0))]))
        return t

    defs = [
        ("Idle", 1.6, True, arms([(0, (0, 0, 20)), (0.8, (0, 0, 30)), (1.6, (0, 0, 20))],
                                 [(0, (0, 0, -20)), (0.8, (0, 0, -30)), (1.6, (0, 0, -20))], 1.6,
                                 [(0, (0, 0, 0)), (0.8, (0, 0.05, 0)), (1.6, (0, 0, 0))])),
        ("TVClimbed", 1.0, False, arms([(0, (-150, 0, 10))], [(0, (-150, 0, -10))], 1.0,
                                       [(0, (0, 0.6, 0)), (1.0, (0, 0, 0))])),
        ("Run", 0.5, True, run(0.5, 35, 8)),
        ("Run2", 0.5, True, run(0.5, 40, 10)),
        ("Run3", 0.46, True, run(0.46, 45, 12)),
        ("Run4", 0.44, True, run(0.44, 50, 14)),
        ("Run5", 0.42, True, run(0.42, 55, 16)),
        ("Grab", 0.4, False, arms([(0, (0, 0, 20))], [(0, (0, 0, -20)), (0.4, (-100, 0, -10))], 0.4)),
        ("Drag", 0.5, True, run(0.5, 35, 6)[:2] + per_form(lambda p: [
            track(p + "/ArmR", "rotation", [(0, (-110, 0, -10)), (0.5, (-110, 0, -10))]),
            track(p + "/LegL", "rotation", [(0, (35, 0, 0)), (0.25, (-35, 0, 0)), (0.5, (35, 0, 0))]),
            track(p + "/LegR", "rotation", [(0, (-35, 0, 0)), (0.25, (35, 0, 0)), (0.5, (-35, 0, 0))])])),
        ("Inhale", 0.6, True, arms([(0, (-80, 0, 40)), (0.3, (-90, 0, 50)), (0.6, (-80, 0, 40))],
                                   [(0, (-80, 0, -40)), (0.3, (-90, 0, -50)), (0.6, (-80, 0, -40))], 0.6,
                                   [(0, (0, 0, 0)), (0.3, (0, 0.05, -0.05)), (0.6, (0, 0, 0))])),
        ("Throw", 0.5, False, arms([(0, (0, 0, 20))], [(0, (60, 0, -20)), (0.2, (-170, 0, -20)), (0.5, (-60, 0, -20))], 0.5)),
        ("Wait", 1.0, True, arms([(0, (0, 0, 25)), (0.5, (0, 0, 35)), (1.0, (0, 0, 25))],
                                 [(0, (0, 0, -25)), (0.5, (0, 0, -35)), (1.0, (0, 0, -25))], 1.0)),
        ("Win", 0.6, True, arms([(0, (-160, 0, 20)), (0.3, (-170, 0, 40)), (0.6, (-160, 0, 20))],
                                [(0, (-160, 0, -20)), (0.3, (-170, 0, -40)), (0.6, (-160, 0, -20))], 0.6,
                                [(0, (0, 0, 0)), (0.3, (0, 0.5, 0)), (0.6, (0, 0, 0))])),
        ("Fail", 1.0, False, [track("", "rotation", [(0, (0, 0, 0)), (1.0, (35, 0, 0))]),
                              track("", "position", [(0, (0, 0, 0)), (1.0, (0, -0.15, 0))])] +
         per_form(lambda p: [track(p + "/ArmL", "rotation", [(0, (0, 0, 20)), (1.0, (20, 0, 5))]),
                             track(p + "/ArmR", "rotation", [(0, (0, 0, -20)), (1.0, (20, 0, -5))])])),
    ]
    # The mouth: shut at rest, wide open and gulping while it inhales the girl, shut again as
    # it throws her, a grin when it wins. Clips without a mouth track leave it as it is.
    def mouth(keys):
        return per_form(lambda p: [track(p + "/Mouth", "scale", keys)])
    gulp = [(0, MOUTH_OPEN), (0.3, (MOUTH_OPEN[0] * 1.15, MOUTH_OPEN[1] * 1.2, MOUTH_OPEN[2])), (0.6, MOUTH_OPEN)]
    mouths = {"Idle": [(0, MOUTH_SHUT)], "Inhale": gulp, "Throw": [(0, MOUTH_OPEN), (0.15, MOUTH_SHUT)],
              "Win": [(0, MOUTH_GRIN)], "Fail": [(0, MOUTH_SHUT)]}
    for name, length, loop, tracks in defs:
        if name in mouths:
            tracks = tracks + mouth(mouths[name])
        clips.append(clip(name, length, loop, tracks))
        states.append({"name": name})
    drag = [{"parameter": "DragState", "mode": "equals", "value": 1}]
    transitions = [{"from": r, "to": "Drag", "conditions": drag, "duration": 0.2}
                   for r in ("Run", "Run2", "Run3", "Run4", "Run5")]
    transitions.append({"from": "Grab", "to": "Drag", "conditions": drag, "exitTime": 1.0, "duration": 0.2})
    transitions.append({"from": "TVClimbed", "to": "Idle", "exitTime": 1.0, "duration": 0.2})
    return {"parameters": [{"name": "DragState", "type": "int", "default": 0}], "clips": clips, "states": states,
            "defaultState": "Idle", "transitions": transitions}


def player():
    model = node("Model", comps=[{"type": "Animator", "controller": "Player/player_1"}],
                 children=[form(i) for i in range(1, 6)] + [node("Mount_R_Hand", pos=(0.75, 0.9, 0.35))])
    return node("player_1", tag="Player", comps=[
        {"type": "Player", "Mount_R_Hand": "Model/Mount_R_Hand"},
        {"type": "CharacterController", "center": [0, 0.8, 0], "radius": 0.45, "height": 1.6},
        {"type": "Rigidbody", "isKinematic": True, "useGravity": True, "mass": 1},
    ], children=[model, node("xishouEffectPos", pos=(0, 1.0, 0.7)), shadow(0.85, "Model")])


# ---- the girl ----
SKIN, DRESS, HAIR = "#FFD9C0", "#FF7EB6", "#6B3E26"
DRESS_DARK, BOW, SHOE = "#E0488E", "#FFD23F", "#C2185B"
GIRL_SMILE, GIRL_OH = (0.14, 0.06, 0.05), (0.11, 0.14, 0.06)


def shadow(radius, follow, level_ground=False):
    """A soft round shadow 2 cm over the ground under `follow`: the ground its parent stands
    on, or the level's ground."""
    return node("Shadow", pos=(0, 0.02, 0), comps=[objects.blob_shadow(radius, follow, level_ground)])


def girl_face():
    """Eyes with a shine, pink cheeks, a smile; a fringe, the back of the hair and two tails
    with yellow bows: the tails and bows are what reads from behind at phone size. Positions
    are on the head, a sphere of diameter 1."""
    def eye(name, x):
        return node(name, "sphere", "#FFFFFF", (x, 0.0, 0.42), scale=(0.16, 0.2, 0.1), children=[
            node("Pupil", "sphere", DARK, (0, -0.05, 0.35), scale=(0.8, 0.8, 0.6), children=[
                node("Shine", "sphere", "#FFFFFF", (0.2, 0.25, 0.4), scale=(0.35, 0.35, 0.35))])])

    def tail(name, x):
        side = -1 if x < 0 else 1
        return node(name, "capsule", HAIR, (x, -0.05, -0.12), (0, 0, -18 * side), (0.2, 0.36, 0.2), children=[
            node("Bow", "cube", BOW, (0, 0.95, 0), (0, 0, 45), (1.4, 0.5, 1.0))])
    return [
        node("Hair", "sphere", HAIR, (0, 0.1, -0.08), scale=(1.1, 1.0, 1.04)),
        node("Fringe", "sphere", HAIR, (0, 0.3, 0.2), (-20, 0, 0), scale=(0.9, 0.35, 0.6)),
        tail("TailL", -0.55), tail("TailR", 0.55),
        eye("EyeL", -0.17), eye("EyeR", 0.17),
        node("CheekL", "sphere", "#FF9AA8", (-0.28, -0.16, 0.38), scale=(0.14, 0.08, 0.06)),
        node("CheekR", "sphere", "#FF9AA8", (0.28, -0.16, 0.38), scale=(0.14, 0.08, 0.06)),
        node("Mouth", "sphere", "#C2185B", (0, -0.22, 0.45), scale=GIRL_SMILE),
    ]


def girl_skirt():
    """An A-line skirt in three widening tiers with a white hem, on a dress of diameter 1."""
    return [node("Tier1", "cylinder", DRESS, (0, 0.45, 0), scale=(0.78, 0.35, 0.78)),
            node("Tier2", "cylinder", DRESS, (0, -0.05, 0), scale=(0.92, 0.35, 0.92)),
            node("Tier3", "cylinder", DRESS_DARK, (0, -0.5, 0), scale=(1.06, 0.3, 1.06)),
            node("Hem", "cylinder", "#FFFFFF", (0, -0.8, 0), scale=(1.1, 0.06, 1.1))]


def girl_body(prefix=""):
    return [
        node("Dress", comps=[], pos=(0, 0.45, 0), scale=(0.42, 0.3, 0.42), children=girl_skirt()),
        node("Torso", "capsule", DRESS, (0, 0.78, 0), scale=(0.28, 0.25, 0.22), children=[
            node("Collar", "cylinder", "#FFFFFF", (0, 0.55, 0), scale=(1.1, 0.08, 1.1)),
            node("SleeveL", "sphere", DRESS, (-0.55, 0.35, 0), scale=(0.55, 0.45, 0.6)),
            node("SleeveR", "sphere", DRESS, (0.55, 0.35, 0), scale=(0.55, 0.45, 0.6))]),
        node("Head", "sphere", SKIN, (0, 1.14, 0), scale=(0.4, 0.4, 0.4), children=girl_face()),
        node("ArmL", "capsule", SKIN, (-0.24, 0.78, 0), (0, 0, 15), (0.09, 0.22, 0.09)),
        node("ArmR", "capsule", SKIN, (0.24, 0.78, 0), (0, 0, -15), (0.09, 0.22, 0.09)),
        node("LegL", "capsule", SKIN, (-0.1, 0.18, 0), scale=(0.1, 0.2, 0.1), children=[
            node("Shoe", "sphere", SHOE, (0, -0.85, 0.3), scale=(1.5, 0.6, 2.0))]),
        node("LegR", "capsule", SKIN, (0.1, 0.18, 0), scale=(0.1, 0.2, 0.1), children=[
            node("Shoe", "sphere", SHOE, (0, -0.85, 0.3), scale=(1.5, 0.6, 2.0))]),
    ]


def girl_controller():
    def run(period, swing):
        return [
            track("LegL", "rotation", [(0, (swing, 0, 0)), (period / 2, (-swing, 0, 0)), (period, (swing, 0, 0))]),
            track("LegR", "rotation", [(0, (-swing, 0, 0)), (period / 2, (swing, 0, 0)), (period, (-swing, 0, 0))]),
            track("ArmL", "rotation", [(0, (-swing, 0, 15)), (period / 2, (swing, 0, 15)), (period, (-swing, 0, 15))]),
            track("ArmR", "rotation", [(0, (swing, 0, -15)), (period / 2, (-swing, 0, -15)), (period, (swing, 0, -15))]),
        ]
    still = [track("", "rotation", [(0, (0, 0, 0))]), track("", "position", [(0, (0, 0, 0))])]
    # Her mouth: a smile at rest, a round "oh!" while the monster holds her.
    smile = [track("Head/Mouth", "scale", [(0, GIRL_SMILE)])]
    scream = [track("Head/Mouth", "scale", [(0, GIRL_SMILE), (0.2, GIRL_OH), (0.8, GIRL_OH)])]
    defs = [
        ("Idle", 1.2, True, still + smile +
         [track("ArmL", "rotation", [(0, (0, 0, 15)), (0.6, (0, 0, 25)), (1.2, (0, 0, 15))])]),
        ("Run_1", 1.0, False, [track("", "rotation", [(0, (0, 0, 0)), (0.3, (0, 180, 0)), (1.0, (0, 180, 0))]),
                               track("", "position", [(0, (0, 0, 0)), (0.3, (0, 0.25, 0)), (1.0, (0, 0, -0.6))])] +
         run(0.5, 50)),
        ("Run_2", 0.4, True, still + run(0.4, 50)),
        ("TurnRound", 0.6, False, [track("", "rotation", [(0, (0, 0, 0)), (0.6, (0, 180, 0))]),
                                   track("", "position", [(0, (0, 0, 0))])]),
        ("Jump", 0.6, False, [track("", "rotation", [(0, (0, 0, 0))]),
                              track("", "position", [(0, (0, 0, 0)), (0.3, (0, 0.9, 0)), (0.6, (0, 0, 0))])] +
         run(0.6, 20)),
        ("GetCaught", 0.8, True, still + scream + [
            track("ArmL", "rotation", [(0, (-150, 0, 30)), (0.4, (-170, 0, 50)), (0.8, (-150, 0, 30))]),
            track("ArmR", "rotation", [(0, (-150, 0, -30)), (0.4, (-170, 0, -50)), (0.8, (-150, 0, -30))]),
            track("LegL", "rotation", [(0, (30, 0, 0)), (0.4, (-30, 0, 0)), (0.8, (30, 0, 0))])]),
        ("Dead", 0.8, False, [track("", "rotation", [(0, (0, 0, 0)), (0.8, (-80, 0, 0))]),
                              track("", "position", [(0, (0, 0, 0)), (0.8, (0, 0.2, 0))])]),
    ]
    return {"parameters": [], "clips": [clip(n, l, lp, t) for n, l, lp, t in defs],
            "states": [{"name": n} for n, *_ in defs], "defaultState": "Idle",
            "transitions": [{"from": "Jump", "to": "Run_2", "exitTime": 1.0, "duration": 0.1}]}


def girl():
    return node("girl", tag="Monster", comps=[
        {"type": "Girl"},
        {"type": "CapsuleCollider", "center": [0, 0.65, 0], "radius": 0.3, "height": 1.3},
        {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
    ], children=[node("Model", comps=[{"type": "Animator", "controller": "Player/girl"}], children=girl_body()),
                 shadow(0.42, "Model")])


def buwawa():
    """The rag doll: a body (dress and chest) with head, arms and legs joined to it at the neck,
    shoulders and hips, so that she dangles, flies and lands as one floppy body."""

    def body(kinematic=False, gravity=True, mass=0.3):
        return {"type": "Rigidbody", "isKinematic": kinematic, "useGravity": gravity, "mass": mass, "drag": 0.5,
                "angularDrag": 2}

    def joint(anchor, swing, twist):
        return {"type": "CharacterJoint", "connectedBody": "Pelvis", "anchor": list(anchor), "axis": [0, 1, 0],
                "swingLimit": swing, "twistLimit": twist}

    def limb(name, pos, rot, scale, anchor, swing, twist, shoe=False):
        n = node(name, "capsule", SKIN, pos, rot, scale, comps=[
            body(), {"type": "CapsuleCollider", "radius": 0.5, "height": 2}, joint(anchor, swing, twist)])
        if shoe:
            n["children"] = [node("Shoe", "sphere", SHOE, (0, -0.85, 0.3), scale=(1.5, 0.6, 2.0))]
        return n

    ground = node("Ground", pos=(0, -0.5, 0), comps=[{"type": "BoxCollider", "size": [20, 1, 20]}])
    return node("girl_buwawa", comps=[{"type": "Girlbuwawa", "RigPelvis": "Pelvis", "RigHead": "Head"}], children=[
        node("Pelvis", comps=[body(mass=0.6), {"type": "BoxCollider", "center": [0, 0.12, 0], "size": [0.4, 0.56, 0.3]}],
             children=[node("Dress", pos=(0, 0.05, 0), scale=(0.42, 0.2, 0.42), children=girl_skirt()),
                       node("Chest", "capsule", DRESS, (0, 0.26, 0), scale=(0.3, 0.18, 0.24), children=[
                           node("Collar", "cylinder", "#FFFFFF", (0, 0.55, 0), scale=(1.1, 0.08, 1.1))])]),
        node("Head", "sphere", SKIN, (0, 0.6, 0), scale=(0.36, 0.36, 0.36), comps=[
            body(kinematic=True), {"type": "SphereCollider", "radius": 0.5}, joint((0, -0.55, 0), 35, 25)],
             children=girl_face()),
        limb("ArmL", (-0.24, 0.24, 0), (0, 0, 10), (0.09, 0.17, 0.09), (0, 1, 0), 80, 30),
        limb("ArmR", (0.24, 0.24, 0), (0, 0, -10), (0.09, 0.17, 0.09), (0, 1, 0), 80, 30),
        limb("LegL", (-0.1, -0.28, 0), (0, 0, 0), (0.1, 0.2, 0.1), (0, 1, 0), 55, 15, shoe=True),
        limb("LegR", (0.1, -0.28, 0), (0, 0, 0), (0.1, 0.2, 0.1), (0, 1, 0), 55, 15, shoe=True),
        # Where she lands there is no floor of the level's own: she brings a patch of ground.
        dict(ground, active=False),
        # Her shadow on the level's ground, under her body in flight and where she lands.
        shadow(0.5, "Pelvis", level_ground=True),
    ])


# ---- animals ----
ANIMALS = {
    1: ("#F4A261", "#FFFFFF", "pig"),     # a pig: round and pink-orange
    2: ("#E9C46A", "#6D4C41", "bear"),
    3: ("#F1FAEE", "#E63946", "rabbit"),
}


def animal(i):
    body, accent, kind = ANIMALS[i]
    ears = {
        "pig": [node("EarL", "cube", accent, (-0.25, 0.45, 0.1), (0, 0, 30), (0.18, 0.18, 0.05)),
                node("EarR", "cube", accent, (0.25, 0.45, 0.1), (0, 0, -30), (0.18, 0.18, 0.05)),
                node("Snout", "cylinder", "#F28482", (0, 0.05, 0.55), (90, 0, 0), (0.3, 0.06, 0.24))],
        "bear": [node("EarL", "sphere", accent, (-0.33, 0.45, 0), scale=(0.22, 0.22, 0.12)),
                 node("EarR", "sphere", accent, (0.33, 0.45, 0), scale=(0.22, 0.22, 0.12)),
                 node("Snout", "sphere", "#FFF3C4", (0, 0.0, 0.5), scale=(0.3, 0.22, 0.2))],
        "rabbit": [node("EarL", "capsule", body, (-0.15, 0.75, 0), (0, 0, 8), (0.12, 0.35, 0.08)),
                   node("EarR", "capsule", body, (0.15, 0.75, 0), (0, 0, -8), (0.12, 0.35, 0.08)),
                   node("Nose", "sphere", accent, (0, 0.05, 0.56), scale=(0.1, 0.08, 0.08))],
    }[kind]
    kids = [
        node("Body", "sphere", body, (0, 0.75, 0), scale=(1.1, 1.0, 1.3), children=[
            node("EyeL", "sphere", "#2B2D42", (-0.18, 0.22, 0.45), scale=(0.1, 0.12, 0.06)),
            node("EyeR", "sphere", "#2B2D42", (0.18, 0.22, 0.45), scale=(0.1, 0.12, 0.06))] + ears),
        node("LegFL", "capsule", body, (-0.3, 0.25, 0.35), scale=(0.2, 0.22, 0.2)),
        node("LegFR", "capsule", body, (0.3, 0.25, 0.35), scale=(0.2, 0.22, 0.2)),
        node("LegBL", "capsule", body, (-0.3, 0.25, -0.35), scale=(0.2, 0.22, 0.2)),
        node("LegBR", "capsule", body, (0.3, 0.25, -0.35), scale=(0.2, 0.22, 0.2)),
    ]
    return node("animal_%d" % i, children=[node("Model", comps=[{"type": "Animator", "controller": "Player/animal"}],
                                                children=kids)])


def animal_controller():
    p = 0.36

    def leg(path, phase):
        a, b = (40, -40) if phase else (-40, 40)
        return track(path, "rotation", [(0, (a, 0, 0)), (p / 2, (b, 0, 0)), (p, (a, 0, 0))])
    run = [leg("LegFL", 0), leg("LegBR", 0), leg("LegFR", 1), leg("LegBL", 1),
           track("Body", "position", [(0, (0, 0.75, 0)), (p / 2, (0, 0.9, 0)), (p, (0, 0.75, 0))])]
    return {"parameters": [], "clips": [clip("run", p, True, run), clip("idle", 1.0, True, [])],
            "states": [{"name": "run"}, {"name": "idle"}], "defaultState": "run", "transitions": []}


# ---- follower ----
def follower():
    colour = "#FFB703"
    return node("follower_1", comps=[{"type": "FollowRole"}], children=[
        node("Model", comps=[{"type": "Animator", "controller": "Player/follower_1"}], children=[
            node("Body", "capsule", colour, (0, 0.4, 0), scale=(0.35, 0.3, 0.35), children=[
                node("EyeL", "sphere", "#2B2D42", (-0.2, 0.4, 0.45), scale=(0.15, 0.2, 0.1)),
                node("EyeR", "sphere", "#2B2D42", (0.2, 0.4, 0.45), scale=(0.15, 0.2, 0.1))]),
            node("LegL", "capsule", colour, (-0.1, 0.1, 0), scale=(0.1, 0.1, 0.1)),
            node("LegR", "capsule", colour, (0.1, 0.1, 0), scale=(0.1, 0.1, 0.1)),
        ]), shadow(0.3, "Model")])


def follower_controller():
    walk = [track("LegL", "rotation", [(0, (30, 0, 0)), (0.2, (-30, 0, 0)), (0.4, (30, 0, 0))]),
            track("LegR", "rotation", [(0, (-30, 0, 0)), (0.2, (30, 0, 0)), (0.4, (-30, 0, 0))])]
    return {"parameters": [{"name": "Attack", "type": "trigger"}],
            "clips": [clip("Walk", 0.4, True, walk),
                      clip("Jump", 0.5, False, [track("Body", "position", [(0, (0, 0.4, 0)), (0.25, (0, 0.9, 0)), (0.5, (0, 0.4, 0))])]),
                      clip("Attack", 0.5, False, [track("Body", "rotation", [(0, (0, 0, 0)), (0.25, (40, 0, 0)), (0.5, (0, 0, 0))])])],
            "states": [{"name": "Walk"}, {"name": "Jump"}, {"name": "Attack"}], "defaultState": "Walk",
            "transitions": [{"from": "*", "to": "Attack", "conditions": [{"parameter": "Attack"}]},
                            {"from": "Attack", "to": "Walk", "exitTime": 1.0}]}


def painted(tree, path=""):
    """The mesh colours of a tree of nodes, by path."""
    here = path + tree["name"]
    out = {}
    for c in tree.get("components", []):
        if "mesh" in c:
            out[here] = c["color"]
    for child in tree.get("children", []):
        names = [k["name"] for k in tree["children"]]
        if names.count(child["name"]) > 1:
            raise ValueError("two children named %s under %s: a skin could not tell them apart" % (child["name"], here))
        out.update(painted(child, here + "/"))
    return out


def skin_table():
    """Each skin's colour for every renderer of the bodies that some skin paints (paths below
    the model, "GR_Banshee_01/ArmL"), so that wearing any skin sets all of them."""
    own = {}
    for i in range(1, 6):
        own.update(painted(form(i)))
    colours = {}
    for sid, _, _, palette in SKINS:
        colours[sid] = {}
        for i in range(1, 6):
            colours[sid].update(painted(form(i, palette[i - 1])))
    paths = sorted(p for p in own if any(colours[sid][p] != own[p] for sid in colours))
    rows = [{"ID": sid, "Name": name, "Price": price, "Paint": [{"Path": p, "Color": colours[sid][p]} for p in paths]}
            for sid, name, price, _ in SKINS]
    return {"tables": rows}


def main():
    writing.write_json(writing.resource("Cfg", "SkinTable.json"), skin_table())
    write("player_1.prefab.json", player())
    write("player_1.controller.json", monster_controller())
    write("girl.prefab.json", girl())
    write("girl.controller.json", girl_controller())
    write("girl_buwawa.prefab.json", buwawa())
    for i in ANIMALS:
        write("animal_%d.prefab.json" % i, animal(i))
    write("animal.controller.json", animal_controller())
    write("follower_1.prefab.json", follower())
    write("follower_1.controller.json", follower_controller())


if __name__ == "__main__":
    writing.run(main)

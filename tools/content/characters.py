#!/usr/bin/env python3
"""Writes the character templates and animation controllers under resources/Player/."""
import json
import os

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "resources", "Player")


def node(name, mesh=None, color=None, pos=(0, 0, 0), rot=(0, 0, 0), scale=(1, 1, 1), comps=None, children=None,
         skinned=False, tag=None, emission=None):
    n = {"name": name, "transform": {"position": list(pos), "rotation": list(rot), "scale": list(scale)}}
    if tag:
        n["tag"] = tag
    c = list(comps or [])
    if mesh:
        r = {"type": "SkinnedMeshRenderer" if skinned else "MeshRenderer", "mesh": mesh, "color": color}
        if emission:
            r["emission"] = emission
        c.insert(0, r)
    if c:
        n["components"] = c
    if children:
        n["children"] = children
    return n


def write(name, data):
    with open(os.path.join(OUT, name), "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1, ensure_ascii=False)
        f.write("\n")


def clip(name, length, loop, tracks):
    return {"name": name, "length": length, "loop": loop, "tracks": tracks}


def track(path, prop, keys):
    return {"path": path, "property": prop, "keys": [[k[0], *k[1]] for k in keys]}


# ---- the monster ----
FORMS = [  # colour, size, horn length, spike
    ("#8EE06B", 0.85, 0.00),
    ("#4FD1C5", 0.97, 0.12),
    ("#5B8DEF", 1.10, 0.22),
    ("#9B5DE5", 1.24, 0.34),
    ("#D7263D", 1.40, 0.48),
]


def form(i):
    colour, s, horn = FORMS[i - 1]
    dark = "#2B2D42"
    kids = [
        node("EyeL", "sphere", "#FFFFFF", (-0.17, 0.32, 0.36), scale=(0.26, 0.28, 0.12),
             children=[node("Pupil", "sphere", dark, (0.05, 0, 0.35), scale=(0.45, 0.45, 0.6))]),
        node("EyeR", "sphere", "#FFFFFF", (0.17, 0.32, 0.36), scale=(0.26, 0.28, 0.12),
             children=[node("Pupil", "sphere", dark, (-0.05, 0, 0.35), scale=(0.45, 0.45, 0.6))]),
        node("Mouth", "cube", dark, (0, 0.08, 0.41), scale=(0.22 + 0.03 * i, 0.05, 0.04)),
        node("Belly", "sphere", "#FFF3C4", (0, -0.12, 0.26), scale=(0.5, 0.5, 0.3)),
        node("ArmL", "capsule", colour, (-0.5, 0.05, 0), (0, 0, 20), (0.2, 0.35, 0.2)),
        node("ArmR", "capsule", colour, (0.5, 0.05, 0), (0, 0, -20), (0.2, 0.35, 0.2)),
        node("LegL", "capsule", colour, (-0.2, -0.55, 0), scale=(0.24, 0.25, 0.24)),
        node("LegR", "capsule", colour, (0.2, -0.55, 0), scale=(0.24, 0.25, 0.24)),
    ]
    if horn > 0:
        kids += [
            node("HornL", "cylinder", "#FFE8A3", (-0.22, 0.55 + horn * 0.5, 0), (0, 0, 18), (0.08, horn, 0.08)),
            node("HornR", "cylinder", "#FFE8A3", (0.22, 0.55 + horn * 0.5, 0), (0, 0, -18), (0.08, horn, 0.08)),
        ]
    if i >= 4:
        kids.append(node("Spikes", "cube", "#2B2D42", (0, 0.25, -0.38), (45, 0, 0), (0.12, 0.25, 0.25)))
    return node("GR_Banshee_0%d" % i, "capsule", colour, (0, 0.8 * s, 0), scale=(s, s * 0.9, s), skinned=True,
                children=kids)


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
    for name, length, loop, tracks in defs:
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
    ], children=[model, node("xishouEffectPos", pos=(0, 1.0, 0.7))])


# ---- the girl ----
def girl_body(prefix=""):
    skin, dress, hair = "#FFD9C0", "#FF7EB6", "#6B3E26"
    return [
        node("Dress", "cylinder", dress, (0, 0.45, 0), scale=(0.42, 0.3, 0.42)),
        node("Torso", "capsule", dress, (0, 0.78, 0), scale=(0.3, 0.25, 0.24)),
        node("Head", "sphere", skin, (0, 1.12, 0), scale=(0.36, 0.36, 0.36), children=[
            node("Hair", "sphere", hair, (0, 0.12, -0.08), scale=(1.08, 0.95, 1.05)),
            node("BunL", "sphere", hair, (-0.5, 0.35, -0.1), scale=(0.4, 0.4, 0.4)),
            node("BunR", "sphere", hair, (0.5, 0.35, -0.1), scale=(0.4, 0.4, 0.4)),
            node("EyeL", "sphere", "#2B2D42", (-0.17, 0.0, 0.46), scale=(0.1, 0.14, 0.06)),
            node("EyeR", "sphere", "#2B2D42", (0.17, 0.0, 0.46), scale=(0.1, 0.14, 0.06)),
        ]),
        node("ArmL", "capsule", skin, (-0.24, 0.78, 0), (0, 0, 15), (0.09, 0.22, 0.09)),
        node("ArmR", "capsule", skin, (0.24, 0.78, 0), (0, 0, -15), (0.09, 0.22, 0.09)),
        node("LegL", "capsule", skin, (-0.1, 0.18, 0), scale=(0.1, 0.2, 0.1)),
        node("LegR", "capsule", skin, (0.1, 0.18, 0), scale=(0.1, 0.2, 0.1)),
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
    defs = [
        ("Idle", 1.2, True, still + [track("ArmL", "rotation", [(0, (0, 0, 15)), (0.6, (0, 0, 25)), (1.2, (0, 0, 15))])]),
        ("Run_1", 1.0, False, [track("", "rotation", [(0, (0, 0, 0)), (0.3, (0, 180, 0)), (1.0, (0, 180, 0))]),
                               track("", "position", [(0, (0, 0, 0)), (0.3, (0, 0.25, 0)), (1.0, (0, 0, -0.6))])] +
         run(0.5, 50)),
        ("Run_2", 0.4, True, still + run(0.4, 50)),
        ("TurnRound", 0.6, False, [track("", "rotation", [(0, (0, 0, 0)), (0.6, (0, 180, 0))]),
                                   track("", "position", [(0, (0, 0, 0))])]),
        ("Jump", 0.6, False, [track("", "rotation", [(0, (0, 0, 0))]),
                              track("", "position", [(0, (0, 0, 0)), (0.3, (0, 0.9, 0)), (0.6, (0, 0, 0))])] +
         run(0.6, 20)),
        ("GetCaught", 0.8, True, still + [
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
    ], children=[node("Model", comps=[{"type": "Animator", "controller": "Player/girl"}], children=girl_body())])


def buwawa():
    """The rag doll: a body (dress and chest) with head, arms and legs joined to it at the neck,
    shoulders and hips, so that she dangles, flies and lands as one floppy body."""
    skin, dress, hair = "#FFD9C0", "#FF7EB6", "#6B3E26"

    def body(kinematic=False, gravity=True, mass=0.3):
        return {"type": "Rigidbody", "isKinematic": kinematic, "useGravity": gravity, "mass": mass, "drag": 0.5,
                "angularDrag": 2}

    def joint(anchor, swing, twist):
        return {"type": "CharacterJoint", "connectedBody": "Pelvis", "anchor": list(anchor), "axis": [0, 1, 0],
                "swingLimit": swing, "twistLimit": twist}

    def limb(name, pos, rot, scale, anchor, swing, twist):
        return node(name, "capsule", skin, pos, rot, scale, comps=[
            body(), {"type": "CapsuleCollider", "radius": 0.5, "height": 2}, joint(anchor, swing, twist)])

    face = [node("Hair", "sphere", hair, (0, 0.12, -0.08), scale=(1.08, 0.95, 1.05)),
            node("BunL", "sphere", hair, (-0.5, 0.35, -0.1), scale=(0.4, 0.4, 0.4)),
            node("BunR", "sphere", hair, (0.5, 0.35, -0.1), scale=(0.4, 0.4, 0.4)),
            node("EyeL", "sphere", "#2B2D42", (-0.17, 0.0, 0.46), scale=(0.1, 0.14, 0.06)),
            node("EyeR", "sphere", "#2B2D42", (0.17, 0.0, 0.46), scale=(0.1, 0.14, 0.06)),
            node("Mouth", "sphere", "#C2185B", (0, -0.2, 0.45), scale=(0.14, 0.06, 0.05))]
    return node("girl_buwawa", comps=[{"type": "Girlbuwawa", "RigPelvis": "Pelvis", "RigHead": "Head"}], children=[
        node("Pelvis", comps=[body(mass=0.6), {"type": "BoxCollider", "center": [0, 0.12, 0], "size": [0.4, 0.56, 0.3]}],
             children=[node("Dress", "cylinder", dress, (0, 0, 0), scale=(0.42, 0.15, 0.42)),
                       node("Chest", "capsule", dress, (0, 0.26, 0), scale=(0.3, 0.18, 0.24))]),
        node("Head", "sphere", skin, (0, 0.6, 0), scale=(0.36, 0.36, 0.36), comps=[
            body(kinematic=True), {"type": "SphereCollider", "radius": 0.5}, joint((0, -0.55, 0), 35, 25)],
             children=face),
        limb("ArmL", (-0.24, 0.24, 0), (0, 0, 10), (0.09, 0.17, 0.09), (0, 1, 0), 80, 30),
        limb("ArmR", (0.24, 0.24, 0), (0, 0, -10), (0.09, 0.17, 0.09), (0, 1, 0), 80, 30),
        limb("LegL", (-0.1, -0.28, 0), (0, 0, 0), (0.1, 0.2, 0.1), (0, 1, 0), 55, 15),
        limb("LegR", (0.1, -0.28, 0), (0, 0, 0), (0.1, 0.2, 0.1), (0, 1, 0), 55, 15),
        # Where she lands there is no floor of the level's own: she brings a patch of ground.
        dict(node("Ground", pos=(0, -0.5, 0), comps=[{"type": "BoxCollider", "size": [20, 1, 20]}]), active=False),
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
        ])])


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


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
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

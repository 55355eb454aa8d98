#!/usr/bin/env python3
"""Writes the level-piece templates (gold, goods, doors, areas, trigger boxes, lottery,
cars, balls, runners, animals, obstacles, video screens, breakable walls) under
resources/LevelPrefab/, built from primitives. Run from anywhere; output is committed."""
import math
import os

from lib import objects, pictures, writing
from lib.objects import box, obj, part, sensor, shape

ROOT = writing.resource("LevelPrefab")
ANIM = "LevelPrefab/Anim/"


def shadow(radius, follow=".", lift=0.02):
    # A soft round shadow on the road under the piece (pieces float over the road), a little
    # over it so that the two never share a depth.
    return obj("shadow", pos=[0, lift, 0], comps=[objects.blob_shadow(radius, follow)])


def write(name, root):
    writing.write_json(os.path.join(ROOT, name + ".prefab.json"), root)


def write_controller(name, ctrl):
    writing.write_json(os.path.join(ROOT, "Anim", name + ".controller.json"), ctrl, ascii=True)


# ---- gold ---------------------------------------------------------------------------

def coin(name, color, glow, s):
    # A standing coin facing the runner, with a bright rim.
    return obj(name, pos=[0, 0.1, 0], children=[
        shape("face", "cylinder", color, [0, 0, 0], [0.7 * s, 0.05 * s, 0.7 * s], rot=[90, 0, 0], glow=glow),
        shape("mark", "cube", "#FFF6B0", [0, 0, -0.06 * s], [0.22 * s, 0.22 * s, 0.02], rot=[0, 0, 45], glow="#806A10"),
        shadow(0.3 * s),
    ])


def gold(name, s):
    write(name, obj(name, comps=[part("PartGold", name, Site=1)], children=[
        coin("common", "#F2B21B", "#5A3C00", s),
        coin("site_1", "#FFD21F", "#8A6400", s),
        obj("site_2", pos=[0, 0.1, 0], children=[
            shape("gem", "cube", "#3FD7FF", [0, 0, 0], [0.42 * s, 0.42 * s, 0.42 * s], rot=[45, 0, 45], glow="#0B5A80"),
            shadow(0.3 * s)]),
        obj("site_3", pos=[0, 0.1, 0], children=[
            shape("gem", "sphere", "#FF5FC8", [0, 0, 0], [0.5 * s, 0.62 * s, 0.5 * s], glow="#7A1056"),
            shape("shine", "sphere", "#FFFFFF", [0.1 * s, 0.15 * s, -0.18 * s], 0.12 * s, glow="#FFFFFF"),
            shadow(0.3 * s)]),
    ]))


# ---- goods --------------------------------------------------------------------------

def goods():
    write("goods_money", obj("goods_money", comps=[part("PartGeneralGoods", "goods_money", GeneralGoods=1, Value=10)], children=[
        shape("bag", "sphere", "#36B24A", [0, 0.45, 0], [0.8, 0.8, 0.7], glow="#0E3A14"),
        shape("knot", "cylinder", "#2A8A3A", [0, 0.92, 0], [0.3, 0.08, 0.3]),
        shape("coin", "cylinder", "#FFD21F", [0, 0.45, -0.36], [0.36, 0.02, 0.36], rot=[90, 0, 0], glow="#8A6400"),
        shadow(0.5),
    ]))
    write("goods_nipple", obj("goods_nipple", comps=[part("PartGeneralGoods", "goods_nipple", GeneralGoods=2, Value=1)], children=[
        shape("bottle", "cylinder", "#E8F6FF", [0, 0.4, 0], [0.36, 0.35, 0.36], glow="#203040"),
        shape("ring", "cylinder", "#4FA8FF", [0, 0.78, 0], [0.4, 0.05, 0.4]),
        shape("teat", "sphere", "#FF9EC4", [0, 0.9, 0], [0.22, 0.28, 0.22], glow="#5A2038"),
        shadow(0.3),
    ]))


# ---- areas --------------------------------------------------------------------------

def area(name, value, speed, color, glow, marks):
    kids = [shape("pad", "cube", color, [0, 0.02, 0], [1.4, 0.04, 8], glow=glow)]
    kids += marks
    write(name, obj(name, comps=[part("PartArea", name, Value=value, Speed=speed, layerEnum=3),
                                 box([0, 1, 0], [1.4, 3, 8]), sensor()], children=kids))


def areas():
    arrows = []
    for i, z in enumerate([-2.5, 0, 2.5]):
        arrows.append(shape("arrow_%d_l" % i, "cube", "#FFFFFF", [-0.22, 0.05, z], [0.12, 0.02, 0.7], rot=[0, 40, 0], glow="#C8FFD8"))
        arrows.append(shape("arrow_%d_r" % i, "cube", "#FFFFFF", [0.22, 0.05, z], [0.12, 0.02, 0.7], rot=[0, -40, 0], glow="#C8FFD8"))
    area("area_speed", 2, 0.3, "#2EE86A", "#0C6E2C", arrows)
    blobs = [shape("blob_%d" % i, "sphere", "#5A3312", [x, 0.04, z], [0.5, 0.06, 0.7])
             for i, (x, z) in enumerate([(-0.35, -2.8), (0.3, -1.2), (-0.2, 0.6), (0.35, 2.2), (-0.3, 3.3)])]
    area("area_mud", -2, -0.3, "#8A5424", "#2A1400", blobs)


# ---- balls --------------------------------------------------------------------------

def ball(name, kind, value, speed, color, glow, extras):
    target = obj("target", pos=[0, 0.6, 0], children=[shape("ball", "sphere", color, [0, 0, 0], 1.0, glow=glow)] + extras)
    write(name, obj(name, comps=[part("PartBall", name, Type=kind, Value=value, Speed=speed),
                                 {"type": "SphereCollider", "center": [0, 0.6, 0], "radius": 0.6, "isTrigger": True},
                                 sensor()], children=[target, shadow(0.6)]))


def balls():
    ball("ball_kulu", 1, 3, 0.2, "#3CE05A", "#10602A",
         [shape("band", "cylinder", "#FFE93B", [0, 0, 0], [1.04, 0.08, 1.04], glow="#6A5A00")])
    ball("ball_shengjing", 4, 3, 0.2, "#3FA0FF", "#0C3A80",
         [shape("star_%d" % i, "sphere", "#FFFFFF", [0.45 * math.cos(a), 0.3 * math.sin(a * 2), 0.45 * math.sin(a)], 0.16, glow="#FFFFFF")
          for i, a in enumerate([0.3, 1.9, 3.5, 5.1])])
    ball("ball_dasuan", 5, 3, 0.2, "#FFFBEA", "#505040",
         [shape("stem", "cylinder", "#9BE07A", [0, 0.55, 0], [0.14, 0.15, 0.14]),
          shape("clove_l", "sphere", "#F4EED2", [-0.3, 0, 0], [0.55, 0.9, 0.7]),
          shape("clove_r", "sphere", "#F4EED2", [0.3, 0, 0], [0.55, 0.9, 0.7])])
    ball("ball_liandao", 2, -3, -0.1, "#E02A2A", "#6A0808",
         [shape("blade_%d" % i, "cube", "#D8D8E0", [0.55 * math.cos(a), 0, 0.55 * math.sin(a)], [0.5, 0.08, 0.16], rot=[0, -math.degrees(a), 0])
          for i, a in enumerate([0, math.pi / 2, math.pi, 3 * math.pi / 2])])
    ball("ball_shizijia", 3, -3, -0.1, "#8E2AD8", "#380A5A",
         [shape("cross_v", "cube", "#FF3B3B", [0, 0, -0.5], [0.16, 0.7, 0.08], glow="#600000"),
          shape("cross_h", "cube", "#FF3B3B", [0, 0.1, -0.5], [0.5, 0.16, 0.08], glow="#600000")])


# ---- standing animals ---------------------------------------------------------------

def animal(value, body, accent):
    name = "animal_stand_%d" % value
    kids = [
        shape("body", "sphere", body, [0, 0.75, 0], [0.9, 0.8, 1.1], glow="#202020"),
        shape("head", "sphere", body, [0, 1.3, 0.45], 0.62),
        shape("eye_l", "sphere", "#111111", [-0.14, 1.4, 0.73], 0.1),
        shape("eye_r", "sphere", "#111111", [0.14, 1.4, 0.73], 0.1),
        shape("leg_fl", "cylinder", accent, [-0.25, 0.25, 0.3], [0.18, 0.25, 0.18]),
        shape("leg_fr", "cylinder", accent, [0.25, 0.25, 0.3], [0.18, 0.25, 0.18]),
        shape("leg_bl", "cylinder", accent, [-0.25, 0.25, -0.3], [0.18, 0.25, 0.18]),
        shape("leg_br", "cylinder", accent, [0.25, 0.25, -0.3], [0.18, 0.25, 0.18]),
    ]
    if value == 1:  # pig: snout and small ears
        kids += [shape("snout", "cylinder", accent, [0, 1.25, 0.78], [0.26, 0.06, 0.22], rot=[90, 0, 0]),
                 shape("ear_l", "cube", accent, [-0.22, 1.62, 0.4], [0.16, 0.16, 0.05], rot=[0, 0, 30]),
                 shape("ear_r", "cube", accent, [0.22, 1.62, 0.4], [0.16, 0.16, 0.05], rot=[0, 0, -30])]
    elif value == 2:  # tiger: stripes and round ears
        kids += [shape("stripe_%d" % i, "cube", "#1A1A1A", [0, 0.8 + 0.05 * (i % 2), -0.3 + 0.3 * i], [0.92, 0.5, 0.08]) for i in range(3)]
        kids += [shape("ear_l", "sphere", accent, [-0.22, 1.62, 0.4], 0.2), shape("ear_r", "sphere", accent, [0.22, 1.62, 0.4], 0.2)]
    else:  # elephant: trunk and big ears
        kids += [shape("trunk", "cylinder", body, [0, 1.05, 0.8], [0.16, 0.3, 0.16], rot=[20, 0, 0]),
                 shape("ear_l", "cube", accent, [-0.36, 1.35, 0.35], [0.1, 0.5, 0.45]),
                 shape("ear_r", "cube", accent, [0.36, 1.35, 0.35], [0.1, 0.5, 0.45])]
    halo = shape("halo", "cylinder", "#FFF27A", [0, 0.02, 0], [1.4, 0.02, 1.4], glow="#807A10")
    write(name, obj(name, comps=[part("PartNPC", name, Value=value), box([0, 1, 0], [1.2, 2, 1.2]), sensor(once=True)],
                    children=[obj("model", children=kids), halo, shadow(0.75, lift=0.03)]))


# ---- trigger boxes ------------------------------------------------------------------

def trigger_boxes():
    write_controller("trigger_box", {
        "parameters": [],
        "clips": [
            {"name": "Idle", "length": 1.0, "loop": True,
             "tracks": [{"path": "lid", "property": "position", "keys": [[0, 0, 1.05, 0], [0.5, 0, 1.1, 0], [1, 0, 1.05, 0]]}]},
            {"name": "Open", "length": 0.5,
             "tracks": [{"path": "lid", "property": "rotation", "keys": [[0, 0, 0, 0], [0.5, -120, 0, 0]]},
                        {"path": "lid", "property": "position", "keys": [[0, 0, 1.05, 0], [0.5, 0, 1.5, 0.4]]},
                        {"path": "surprise", "property": "scale", "keys": [[0, 0.01, 0.01, 0.01], [0.5, 1, 1, 1]]}]},
        ],
        "states": [{"name": "Idle"}, {"name": "Open"}],
        "defaultState": "Idle",
        "transitions": [],
    })
    for name, s in (("trigger_box", 1.0), ("trigger_box_big", 1.5)):
        target = obj("target", comps=[{"type": "Animator", "controller": ANIM + "trigger_box"},
                                      box([0, 0.55, 0], [1.2, 1.2, 1.2]), sensor()], children=[
            shape("box", "cube", "#FF3D6E", [0, 0.5, 0], [1, 1, 1], glow="#5A0A20"),
            shape("ribbon_v", "cube", "#FFD21F", [0, 0.5, 0], [0.18, 1.02, 1.02], glow="#6A5000"),
            shape("ribbon_h", "cube", "#FFD21F", [0, 0.5, 0], [1.02, 1.02, 0.18], glow="#6A5000"),
            obj("lid", pos=[0, 1.05, 0], children=[
                shape("top", "cube", "#FF5C86", [0, 0, 0], [1.1, 0.16, 1.1]),
                shape("bow", "sphere", "#FFD21F", [0, 0.15, 0], [0.4, 0.22, 0.4], glow="#6A5000")]),
            shape("surprise", "sphere", "#7CF0FF", [0, 1.3, 0], 0.01, glow="#1A6070"),
        ])
        trigger = obj("trigger", pos=[0, 0, -4], comps=[box([0, 1, 0], [3.2, 3, 0.6]), sensor(floor=True, once=True, show=False)],
                      children=[shape("marker", "cube", "#FFFFFF", [0, 0.01, 0], [3, 0.02, 0.3])])
        if s != 1.0:
            target["transform"] = {"scale": [s, s, s]}
        write(name, obj(name, comps=[part("PartTriggerBox", name)], children=[target, trigger]))


# ---- cars and crates ----------------------------------------------------------------

def piece(name, mesh, color, pos, scale, rot=None, glow=None):
    return shape(name, mesh, color, pos, scale, rot=rot, glow=glow,
                 extra=[{"type": "MeshCollider", "mesh": mesh, "convex": True}])


def car_like(name, pieces, sensor_size):
    jump = obj("jump", pos=[0, 0, -3], comps=[box([0, 1, 0], [3.2, 3, 0.6]), sensor(floor=True, once=True, tag=1)])
    write(name, obj(name, comps=[part("PartCar", name), box([0, sensor_size[1] / 2, 0], sensor_size), sensor()],
                    children=[obj("target", children=pieces), jump]))


def cars():
    for name, paint, trim in (("car_red", "#F0302A", "#FFD0C8"), ("car_blue", "#2F7BFF", "#CFE2FF")):
        p = [
            piece("body", "cube", paint, [0, 0.55, 0], [1.6, 0.55, 3.0], glow="#300000" if name == "car_red" else "#001040"),
            piece("cabin", "cube", trim, [0, 1.1, -0.2], [1.4, 0.55, 1.6]),
            piece("hood", "cube", paint, [0, 0.86, 1.05], [1.5, 0.08, 0.8]),
            piece("door_l", "cube", paint, [-0.82, 0.6, -0.1], [0.06, 0.45, 1.0]),
            piece("door_r", "cube", paint, [0.82, 0.6, -0.1], [0.06, 0.45, 1.0]),
            piece("bumper", "cube", "#D8D8D8", [0, 0.35, 1.55], [1.6, 0.18, 0.12]),
        ]
        for wx in (-0.8, 0.8):
            for wz in (-1.0, 1.0):
                p.append(piece("wheel_%s%s" % ("l" if wx < 0 else "r", "f" if wz > 0 else "b"), "cylinder", "#222222",
                               [wx, 0.3, wz], [0.55, 0.12, 0.55], rot=[0, 0, 90]))
        car_like(name, p, [1.8, 1.6, 3.2])
    crates = []
    colours = ["#E89A3A", "#F2B04C", "#D9822B"]
    k = 0
    for row, xs in enumerate([[-0.85, 0, 0.85], [-0.42, 0.42], [0]]):
        for x in xs:
            crates.append(piece("crate_%d" % k, "cube", colours[k % 3], [x, 0.4 + 0.8 * row, 0], [0.78, 0.78, 0.78], glow="#201000"))
            k += 1
    car_like("crate_stack", crates, [2.6, 2.4, 1.0])


# ---- running people -----------------------------------------------------------------

def runners():
    write_controller("runner_people", {
        "parameters": [{"name": "Idle_1", "type": "trigger"}, {"name": "Fall", "type": "trigger"}],
        "clips": [
            {"name": "Idle", "length": 1.2, "loop": True,
             "tracks": [{"path": "pose/arm_l", "property": "rotation", "keys": [[0, 0, 0, 10], [0.6, 0, 0, 25], [1.2, 0, 0, 10]]},
                        {"path": "pose/arm_r", "property": "rotation", "keys": [[0, 0, 0, -10], [0.6, 0, 0, -25], [1.2, 0, 0, -10]]}]},
            {"name": "Idle_1", "length": 0.5, "loop": True,
             "tracks": [{"path": "pose/leg_l", "property": "rotation", "keys": [[0, 35, 0, 0], [0.25, -35, 0, 0], [0.5, 35, 0, 0]]},
                        {"path": "pose/leg_r", "property": "rotation", "keys": [[0, -35, 0, 0], [0.25, 35, 0, 0], [0.5, -35, 0, 0]]},
                        {"path": "pose/arm_l", "property": "rotation", "keys": [[0, -40, 0, 0], [0.25, 40, 0, 0], [0.5, -40, 0, 0]]},
                        {"path": "pose/arm_r", "property": "rotation", "keys": [[0, 40, 0, 0], [0.25, -40, 0, 0], [0.5, 40, 0, 0]]}]},
            {"name": "Fall", "length": 0.6,
             "tracks": [{"path": "pose", "property": "rotation", "keys": [[0, 0, 0, 0], [0.6, -85, 0, 0]]},
                        {"path": "pose", "property": "position", "keys": [[0, 0, 0, 0], [0.6, 0, 0.15, -0.3]]}]},
        ],
        "states": [{"name": "Idle"}, {"name": "Idle_1"}, {"name": "Fall"}],
        "defaultState": "Idle",
        "transitions": [
            {"from": "*", "to": "Idle_1", "conditions": [{"parameter": "Idle_1"}], "duration": 0.2},
            {"from": "*", "to": "Fall", "conditions": [{"parameter": "Fall"}], "duration": 0.1},
        ],
    })
    for name, shirt, hair, skirt in (("runner_man", "#2F8CFF", "#3A2210", False), ("runner_woman", "#FF4FA0", "#F2C94C", True)):
        kids = [
            shape("torso", "capsule", shirt, [0, 1.15, 0], [0.5, 0.35, 0.35], glow="#101830"),
            shape("head", "sphere", "#FFD2A8", [0, 1.72, 0], 0.42),
            shape("hair", "sphere", hair, [0, 1.84, -0.04], [0.44, 0.25, 0.44]),
            obj("arm_l", pos=[-0.34, 1.4, 0], children=[shape("m", "capsule", shirt, [0, -0.3, 0], [0.14, 0.3, 0.14])]),
            obj("arm_r", pos=[0.34, 1.4, 0], children=[shape("m", "capsule", shirt, [0, -0.3, 0], [0.14, 0.3, 0.14])]),
            obj("leg_l", pos=[-0.13, 0.8, 0], children=[shape("m", "capsule", "#2A2A3A", [0, -0.38, 0], [0.17, 0.38, 0.17])]),
            obj("leg_r", pos=[0.13, 0.8, 0], children=[shape("m", "capsule", "#2A2A3A", [0, -0.38, 0], [0.17, 0.38, 0.17])]),
        ]
        if skirt:
            kids.append(shape("skirt", "cylinder", "#FFE14F", [0, 0.82, 0], [0.55, 0.14, 0.45]))
        target = obj("target", rot=[0, 180, 0], comps=[{"type": "Animator", "controller": ANIM + "runner_people"},
                                                       box([0, 1, 0], [0.9, 2, 0.9]), sensor(once=True)],
                     children=[obj("pose", children=kids), shadow(0.45, "target/pose")])
        write(name, obj(name, comps=[part("PartRunPeople", name, m_triggerPos=[0, 0, 0], m_targetPos=[0, 0, 0])],
                        children=[target, obj("trigger")]))


# ---- fixed obstacles, doors, video, breakable wall ----------------------------------

def obstacles():
    stripes = [shape("stripe_%d" % i, "cube", "#FFFFFF" if i % 2 else "#FF2E2E", [-0.9 + 0.36 * i, 0.8, 0], [0.36, 0.3, 0.12],
                     glow="#400000" if i % 2 == 0 else None) for i in range(6)]
    write("barrier", obj("barrier", comps=[part("PartFixedObstacle", "barrier"), box([0, 0.55, 0], [2.2, 1.1, 0.4], trigger=False)],
                         children=[shape("post_l", "cube", "#3A3A3A", [-1, 0.45, 0], [0.14, 0.9, 0.14]),
                                   shape("post_r", "cube", "#3A3A3A", [1, 0.45, 0], [0.14, 0.9, 0.14])] + stripes))
    write("cone", obj("cone", comps=[part("PartFixedObstacle", "cone"), box([0, 0.4, 0], [0.6, 0.8, 0.6], trigger=False)],
                      children=[shape("base", "cube", "#FF7A1A", [0, 0.04, 0], [0.65, 0.08, 0.65]),
                                shape("low", "cylinder", "#FF7A1A", [0, 0.25, 0], [0.46, 0.17, 0.46], glow="#501A00"),
                                shape("band", "cylinder", "#FFFFFF", [0, 0.47, 0], [0.36, 0.06, 0.36], glow="#404040"),
                                shape("top", "cylinder", "#FF7A1A", [0, 0.66, 0], [0.24, 0.14, 0.24], glow="#501A00")]))

    def door(name, kind, value, post, panel, extra):
        write(name, obj(name, comps=[part("PartDoor", name, doorType=kind, Value=value), box([0, 1.25, 0], [3.6, 2.5, 0.5]), sensor()],
                        children=[shape("post_l", "cube", post, [-1.9, 1.3, 0], [0.3, 2.6, 0.3], glow="#101010"),
                                  shape("post_r", "cube", post, [1.9, 1.3, 0], [0.3, 2.6, 0.3], glow="#101010"),
                                  shape("beam", "cube", post, [0, 2.6, 0], [4.1, 0.3, 0.3]),
                                  shape("sign", "cube", panel, [0, 3.05, 0], [1.8, 0.6, 0.12], glow="#403000")] + extra))
    door("door_desk", 1, 1, "#2F7BFF", "#FFD21F",
         [shape("desk", "cube", "#A0612E", [0, 0.4, 0.6], [1.2, 0.08, 0.6]),
          shape("desk_leg_l", "cube", "#7A4520", [-0.5, 0.2, 0.6], [0.08, 0.4, 0.5]),
          shape("desk_leg_r", "cube", "#7A4520", [0.5, 0.2, 0.6], [0.08, 0.4, 0.5])])
    door("door_sand", 2, 2, "#E8B050", "#FF8A3D",
         [shape("sand", "sphere", "#F2D28A", [0, 0.0, 0.3], [3.4, 0.35, 1.6])])

    write("video_screen", obj("video_screen", comps=[part("PartVideo", "video_screen")], children=[
        shape("post", "cylinder", "#5A5A66", [0, 1.2, 0], [0.16, 1.2, 0.16]),
        shape("frame", "cube", "#20202A", [0, 2.9, 0], [2.4, 1.5, 0.12]),
        shape("screen", "quad", "#5CF2FF", [0, 2.9, -0.07], [2.2, 1.3, 1], glow="#3AB8D0"),
        shape("play", "cube", "#FFFFFF", [0, 2.9, -0.09], [0.35, 0.35, 0.01], rot=[0, 0, 45], glow="#FFFFFF"),
    ]))

    bricks = []
    k = 0
    for row in range(3):
        for col in range(4):
            x = -1.2 + 0.8 * col + (0.4 if row % 2 else 0)
            if x > 1.3:
                continue
            bricks.append(piece("brick_%d" % k, "cube", ["#FF6B3D", "#FFB23D", "#FF8A5C"][k % 3], [x, 0.3 + 0.6 * row, 0],
                                [0.76, 0.56, 0.5], glow="#301000"))
            k += 1
    wall = obj("wall", comps=[{"type": "Breach"}, box([0, 0.9, 0], [3.2, 1.8, 0.8])], children=bricks)
    write("breach_wall", obj("breach_wall", comps=[part("PartFixedObstacle", "breach_wall")], children=[wall]))


# ---- lottery ------------------------------------------------------------------------

FACE_COLOURS = {1: "#FF3B3B", 2: "#FFD21F", 3: "#3FA0FF", 4: "#3CE05A", 5: "#B05CFF", 6: "#FF8A1A"}


def reel(name, x):
    kids = [shape("drum", "cylinder", "#FFFFFF", [0, 0, 0], [0.72, 0.26, 0.72], rot=[0, 0, 90])]
    r = 0.37
    for k in range(1, 7):
        # A reel told to stop on symbol k comes to rest at face k - 1, Euler(-60(k - 1), 0, 0),
        # so symbol k is drawn there, facing the player (-z).
        a = math.radians(60 * (k - 1))
        pos = [0, round(r * math.sin(a), 4), round(-r * math.cos(a), 4)]
        sym = [shape("plate", "cube", FACE_COLOURS[k], [0, 0, 0], [0.42, 0.28, 0.02], glow="#202020")]
        # Big enough to read from the close-up: one to three dots, or a bar that grows with k.
        for d in range(k if k <= 3 else 0):
            sym.append(shape("dot_%d" % d, "sphere", "#FFFFFF", [-0.13 * (k - 1) / 2 + 0.13 * d, 0, -0.02], 0.11))
        if k > 3:
            sym.append(shape("bar", "cube", "#FFFFFF", [0, 0, -0.02], [0.09 * (k - 2), 0.09, 0.01]))
        kids.append(obj("face_%d" % k, pos=pos, rot=[60 * (k - 1), 0, 0], children=sym))
    return obj(name, pos=[x, 0, 0], children=kids)


TAP_PROMPT = "LevelPrefab/Sprites/lottery_tap"
TAP_PIXELS_PER_UNIT = 128  # the 256 x 128 picture is 2 x 1 units


def tap_prompt():
    """The slot machine's prompt: "TAP!" in dark capitals on a yellow badge, 256 x 128."""
    c = pictures.Canvas(256, 128)
    c.fill(pictures.box(128, 64, 252, 124, 40), pictures.INK)
    c.fill(pictures.box(128, 64, 236, 108, 33), "#FFE033")
    r, top, foot = 8, 38, 90
    seg = pictures.segment
    letters = [
        seg(35, top, 69, top, r), seg(52, top, 52, foot, r),                                # T
        seg(117, top, 97, foot, r), seg(117, top, 137, foot, r), seg(104, 72, 130, 72, r),  # A
        seg(165, top, 165, foot, r), seg(165, top, 181, top, r), seg(165, 68, 181, 68, r),  # P
        pictures.arc(181, 53, 15, -90, 90, 2 * r),
        seg(221, top, 221, 72, r), pictures.circle(221, foot, r + 0.5),                    # !
    ]
    c.fill(pictures.union(*letters), pictures.INK)
    c.png(writing.resource(TAP_PROMPT + ".png"))


def lottery():
    target = obj("target", children=[
        shape("cabinet", "cube", "#E8243C", [0, 1.6, 0.6], [2.6, 3.2, 1.2], glow="#400810"),
        shape("crown", "cube", "#FFD21F", [0, 3.35, 0.6], [2.8, 0.3, 1.3], glow="#6A5000"),
        shape("window", "cube", "#1A1A2A", [0, 1.9, 0.0], [2.2, 0.9, 0.05]),
        shape("tray", "cube", "#FFD21F", [0, 0.6, -0.05], [1.6, 0.25, 0.2], glow="#6A5000"),
        shape("lever", "cylinder", "#C8C8D0", [1.55, 2.2, 0.6], [0.1, 0.6, 0.1]),
        shape("knob", "sphere", "#FF2E2E", [1.55, 2.85, 0.6], 0.3, glow="#500000"),
        obj("InvestMaster_laohuji_01", pos=[0, 1.9, -0.42], children=[
            reel("InvestMaste_laohuji_1", -0.7), reel("InvestMaste_laohuji_2", 0), reel("InvestMaste_laohuji_3", 0.7)]),
        # The prompt above the crown, in the close-up's view and over the runner's head.
        obj("Sprite", pos=[0, 4.25, -0.2],
            comps=[{"type": "SpriteRenderer", "sprite": TAP_PROMPT, "pixelsPerUnit": TAP_PIXELS_PER_UNIT}]),
    ])
    # The close-up: deeper than the main camera and clearing the screen, it takes the view while
    # the machine is played; the whole machine and its prompt at the window's shape and taller.
    camera = obj("Camera", pos=[0, 3.0, -6.6], rot=[4, 0, 0], active=False,
                 comps=[{"type": "Camera", "fieldOfView": 58, "keepWidthBelowAspect": 0.5625, "depth": 5,
                         "clearColor": "#3A2A5A"}])
    write("lottery", obj("lottery", comps=[part("PartLottery", "lottery"), box([0, 1.5, -1.6], [3.8, 3, 0.6]), sensor()],
                         children=[target, camera]))


def main():
    gold("gold", 1.0)
    gold("gold_big", 1.6)
    goods()
    areas()
    balls()
    for v, body, accent in ((1, "#FF9EC4", "#FF6FA8"), (2, "#FF9A2E", "#FFF0D8"), (3, "#9FB8D8", "#7F98C0")):
        animal(v, body, accent)
    trigger_boxes()
    cars()
    runners()
    obstacles()
    tap_prompt()
    lottery()


if __name__ == "__main__":
    writing.run(main)

#!/usr/bin/env python3
"""Writes the level's fixed pieces: the roads named by the level table (with their hidden
waypoint paths), the decorations, the start room "prestart", the end stretch "end_1", the
bridge, steps and tile roads, the pooled effects under Effect/, the "SoundRes" template and
the road textures under Textrues/. Run from anywhere; output is committed."""
import functools
import math
import os
import random

from lib import objects, writing
from lib.objects import box, part, sensor

RES = writing.RESOURCES
PREFAB = os.path.join(RES, "LevelPrefab")
EFFECT = os.path.join(RES, "Effect")
TEX = os.path.join(RES, "Textrues")

ROAD_WIDTH = 4.0
WAYPOINT_GAP = 10.0
WAYPOINTS_PAST_END = 40.0  # the end stretch's sensor sits a few units past the end point

# Positions and rotations along the roads' curves, rounded.
obj = functools.partial(objects.obj, digits=4)
shape = functools.partial(objects.shape, digits=4)


def write(folder, name, root):
    writing.write_json(os.path.join(folder, name + ".prefab.json"), root)


# ---- roads --------------------------------------------------------------------------

def straight(z, length):
    return 0.0


def curve(z, length):
    # One gentle S over the road's length, straight again past the end point.
    if z <= 0 or z >= length:
        return 0.0
    return math.sin(2 * math.pi * z / length)


def road(name, length, path, texture):
    points = []
    z = 0.0
    i = 0
    while z <= length + WAYPOINTS_PAST_END + 1e-6:
        points.append(obj("Point_%03d" % i, pos=[path(z, length), 0, z]))
        z += WAYPOINT_GAP
        i += 1
    segments = []
    seg = 5.0
    z = -10.0
    i = 0
    while z < length + WAYPOINTS_PAST_END + 20:
        x0, x1 = path(z, length), path(z + seg, length)
        yaw = math.degrees(math.atan2(x1 - x0, seg))
        # Neighbouring segments overlap a little; every other one sits 5 mm lower so that the
        # overlap never has two surfaces at one depth.
        mid = [(x0 + x1) / 2, -0.05 - 0.005 * (i % 2), z + seg / 2]
        dlen = math.hypot(x1 - x0, seg) + 0.05
        segments.append(shape("seg_%03d" % i, "cube", "#FFFFFF", mid, [ROAD_WIDTH, 0.1, dlen], rot=[0, yaw, 0],
                              texture="Textrues/" + texture, tiling=[1, dlen / 5.0]))
        z += seg
        i += 1
    total = length + WAYPOINTS_PAST_END + 30
    floor = obj("floor", pos=[0, -0.6, total / 2 - 10], comps=[box([0, 0, 0], [ROAD_WIDTH + 6, 1, total], trigger=False)])
    write(PREFAB, name, obj(name, comps=[part("PartRoad", name, layerEnum=3)], children=[
        obj("Ghost_road", children=points),
        obj("endPoint", pos=[path(length, length), 0, length]),
        obj("surface", children=segments),
        floor,
    ]))


def roads():
    for length in (140, 200, 280, 380):
        road("road_straight_%d" % length, length, straight, "road_1")
        road("road_curve_%d" % length, length, curve, "road_2")


# ---- decorations --------------------------------------------------------------------

def decorate_city():
    rnd = random.Random(11)
    kids = []
    colors = ["#8FA3C8", "#B8C4D8", "#6F86B0", "#C9B79C", "#A0A8B8"]
    i = 0
    for side in (-1, 1):
        z = -20.0
        while z < 410:
            w, d, h = rnd.uniform(4, 7), rnd.uniform(5, 9), rnd.uniform(6, 22)
            x = side * (ROAD_WIDTH / 2 + 5 + w / 2 + rnd.uniform(0, 3))
            kids.append(shape("building_%02d" % i, "cube", rnd.choice(colors), [x, h / 2, z + d / 2], [w, h, d]))
            z += d + rnd.uniform(2, 5)
            i += 1
    kids.append(shape("ground", "plane", "#7C8C6C", [0, -0.12, 195], [8, 1, 45]))
    write(PREFAB, "decorate_city", obj("decorate_city", children=kids))


def decorate_forest():
    rnd = random.Random(23)
    kids = []
    i = 0
    for side in (-1, 1):
        z = -20.0
        while z < 410:
            x = side * (ROAD_WIDTH / 2 + 4 + rnd.uniform(0, 6))
            h = rnd.uniform(1.5, 3.0)
            kids.append(obj("tree_%02d" % i, pos=[x, 0, z], children=[
                shape("trunk", "cylinder", "#7A4E2A", [0, h / 2, 0], [0.4, h / 2, 0.4]),
                shape("crown", "sphere", rnd.choice(["#3E8E3A", "#2F7A38", "#58A043"]), [0, h + 1.0, 0],
                      [2.2, 2.4, 2.2]),
            ]))
            z += rnd.uniform(7, 12)
            i += 1
    kids.append(shape("ground", "plane", "#5E8F4A", [0, -0.12, 195], [8, 1, 45]))
    write(PREFAB, "decorate_forest", obj("decorate_forest", children=kids))


# ---- start room ---------------------------------------------------------------------

def loose(name, color, pos, scale, rot=None):
    return shape(name, "cube", color, pos, scale, rot=rot,
                 extra=[{"type": "MeshCollider", "mesh": "cube", "convex": True}])


def prestart():
    # Local z runs from the back wall (-2) to the door wall (5); the level places it at z -4,
    # so the player (world z -3.2) stands by the TV and the girl (-0.45) by the door. The
    # +x side is open for the intro camera.
    wall = "#E9D8C4"
    room = obj("GR_Kaishifangjian_01", children=[
        shape("floor", "cube", "#B98A5E", [0, -0.04, 1.5], [5, 0.1, 7]),  # 1 cm over the road
        shape("wall_back", "cube", wall, [0, 1.5, -2.05], [5, 3, 0.1]),
        shape("wall_left", "cube", wall, [-2.55, 1.5, 1.5], [0.1, 3, 7.2]),
        shape("wall_front_l", "cube", wall, [-1.8, 1.5, 5.05], [1.5, 3, 0.1]),
        shape("wall_front_r", "cube", wall, [1.8, 1.5, 5.05], [1.5, 3, 0.1]),
        shape("lintel", "cube", wall, [0, 2.6, 5.05], [2.1, 0.8, 0.1]),
        obj("GR_Men_01", pos=[0, 0, 5.05], children=[
            loose("men_l", "#8A5A34", [-0.52, 1.1, 0], [1.0, 2.2, 0.08]),
            loose("men_r", "#8A5A34", [0.52, 1.1, 0], [1.0, 2.2, 0.08]),
            loose("knob", "#F2C94C", [0.1, 1.1, -0.06], [0.08, 0.08, 0.08]),
        ]),
    ])
    sofa = obj("GR_shafa_01", pos=[-1.5, 0, 2.2], rot=[0, 90, 0], children=[
        loose("seat", "#C0392B", [0, 0.25, 0], [1.8, 0.4, 0.8]),
        loose("back", "#A93226", [0, 0.7, -0.35], [1.8, 0.6, 0.15]),
        loose("arm_l", "#A93226", [-0.95, 0.45, 0], [0.15, 0.5, 0.8]),
        loose("arm_r", "#A93226", [0.95, 0.45, 0], [0.15, 0.5, 0.8]),
        loose("cushion", "#F5B041", [0.4, 0.5, -0.1], [0.4, 0.3, 0.15]),
    ])
    tv = obj("TV", pos=[0, 0, -1.2], children=[
        shape("stand", "cube", "#333333", [0, 0.3, 0], [1.4, 0.6, 0.5]),
        shape("screen", "cube", "#111111", [0, 1.05, 0], [1.3, 0.8, 0.08]),
        shape("picture", "cube", "#6FD3FF", [0, 1.05, 0.05], [1.15, 0.65, 0.02], glow="#2A7FA8"),
    ])
    trigger = obj("trigger", pos=[0, 1, 5.6], comps=[box([0, 0, 0], [4, 2, 0.6]), sensor(".", floor=True, tag=2, show=False)],
                  children=[shape("marker", "cube", "#FFFF00", [0, -0.95, 0], [4, 0.02, 0.6])])
    write(PREFAB, "prestart", obj("prestart", comps=[part("PartPreStart", "prestart", layerEnum=0)],
                                  children=[room, sofa, tv, trigger]))


# ---- end stretch --------------------------------------------------------------------

def end_1():
    checks = []
    for i in range(8):
        for j in range(2):
            c = "#FFFFFF" if (i + j) % 2 == 0 else "#222222"
            checks.append(shape("check_%d_%d" % (i, j), "cube", c, [-1.75 + i * 0.5, 0.01, 2.75 + j * 0.5], [0.5, 0.02, 0.5]))
    arch = obj("arch", pos=[0, 0, 3], children=[
        shape("pillar_l", "cube", "#E74C3C", [-2.4, 1.75, 0], [0.3, 3.5, 0.3]),
        shape("pillar_r", "cube", "#E74C3C", [2.4, 1.75, 0], [0.3, 3.5, 0.3]),
        shape("banner", "cube", "#F1C40F", [0, 3.4, 0], [5.1, 0.6, 0.2], glow="#6A5200"),
    ])
    trigger = obj("trigger", pos=[0, 1, 3], comps=[box([0, 0, 0], [6, 2, 0.6]), sensor(".", floor=True, tag=2, show=False)],
                  children=[shape("marker", "cube", "#FFFF00", [0, -0.95, 0], [6, 0.02, 0.6])])
    # The blue end zone lies 2 cm under the road, which runs on across it.
    box_obj = obj("box", pos=[0, -0.07, 12], children=[shape("platform", "cube", "#5DADE2", [0, 0, 0], [8, 0.1, 16])])
    write(PREFAB, "end_1", obj("end_1", comps=[part("PartEnd", "end_1", layerEnum=0)], children=[
        obj("checks", children=checks), arch, trigger, box_obj,
        obj("endPoint", pos=[0, 0, 12]),
        obj("leftPoint", pos=[-7, 0, 20]),
        obj("rightPoint", pos=[7, 0, 20]),
    ]))


# ---- bridge, steps, tiles -----------------------------------------------------------

def bridge():
    planks = [shape(str(i), "cube", "#A0522D" if i % 2 else "#8B4513", [0, 0.05, (i - 1) * 0.3], [2.0, 0.1, 0.26])
              for i in range(1, 21)]
    write(PREFAB, "bridge", obj("bridge", comps=[{"type": "Bridge"}], children=planks))


def steps():
    write(PREFAB, "step_low", obj("step_low", comps=[part("PartStep", "step_low", layerEnum=3)], children=[
        shape("ramp", "cube", "#95A5A6", [0, 0.1, -0.6], [ROAD_WIDTH, 0.2, 1.2], rot=[-8, 0, 0]),
        shape("top", "cube", "#BDC3C7", [0, 0.2, 0.6], [ROAD_WIDTH, 0.2, 1.2]),
    ]))
    write(PREFAB, "step_high", obj("step_high", comps=[part("PartStep", "step_high", layerEnum=3)], children=[
        shape("ramp", "cube", "#7F8C8D", [0, 0.2, -0.9], [ROAD_WIDTH, 0.4, 1.8], rot=[-12, 0, 0]),
        shape("top", "cube", "#95A5A6", [0, 0.4, 0.9], [ROAD_WIDTH, 0.4, 1.8]),
    ]))


def tile_road():
    floor = obj("floor_sensor", pos=[0, 1, -1.4], comps=[box([0, 0, 0], [ROAD_WIDTH, 2, 0.4]),
                                                           sensor(".", floor=True, once=True)])
    write(PREFAB, "tile_road", obj("tile_road", comps=[part("PartTileRoad", "tile_road", layerEnum=3),
                                                       box([0, 1, 0.3], [ROAD_WIDTH, 2, 2.4]), sensor(".", once=True)],
                                   children=[floor, shape("tile", "cube", "#D35400", [0, 0.03, 0], [ROAD_WIDTH, 0.06, 3],
                                                          glow="#401800")]))


# ---- effects ------------------------------------------------------------------------

def burst(n, color, glow, radius, size, y=0.0, seed=1):
    rnd = random.Random(seed)
    kids = []
    for i in range(n):
        a = 2 * math.pi * i / n
        r = radius * rnd.uniform(0.6, 1.0)
        kids.append(shape("p%02d" % i, "sphere", color, [math.cos(a) * r, y + rnd.uniform(0, radius), math.sin(a) * r],
                          size * rnd.uniform(0.7, 1.2), glow=glow))
    return kids


EFFECTS = {
    # name: (duration, particles, colour, glow, radius, size)
    "effect_getgree": (1.0, 8, "#5CFF7A", "#1E8A34", 0.6, 0.15),
    "effect_getred": (1.0, 8, "#FF5C5C", "#8A1E1E", 0.6, 0.15),
    "effect_smoke": (1.5, 10, "#D0D0D0", "#303030", 0.9, 0.45),
    "effect_grab": (1.0, 6, "#FFF27A", "#8A7A10", 0.3, 0.1),
    "effect_absorb": (8.0, 12, "#B07AFF", "#4A1E8A", 0.5, 0.12),
    "effect_victory": (4.0, 16, "#FFD700", "#8A6A00", 1.6, 0.25),
    "effect_change": (1.0, 10, "#FFFFFF", "#808080", 0.9, 0.35),
    "effect_revive": (1.5, 12, "#7AE8FF", "#1E6A8A", 1.0, 0.2),
    "effect_money": (1.2, 8, "#FFD21F", "#8A6400", 0.5, 0.14),
    "effect_bomb": (1.2, 12, "#FF8C1A", "#8A3A00", 1.0, 0.3),
}


def effects():
    for i, (name, (duration, n, color, glow, radius, size)) in enumerate(sorted(EFFECTS.items())):
        write(EFFECT, name, obj(name, comps=[{"type": "EffectParam", "AutoDestroy": True, "Duration": duration}],
                                children=burst(n, color, glow, radius, size, seed=i + 1)))


# ---- sounds -------------------------------------------------------------------------

SOUNDS = ["get1", "get2", "scream", "ernie_1", "ernie_2", "ernie_3", "hit", "laughter", "victory", "fail",
          "coin", "absorb", "crawl", "samsh", "bridge", "bgm1", "bgm2"]


def sound_res():
    root = obj("SoundRes", comps=[{"type": "SoundRes", "clips": ["Sound/" + s for s in SOUNDS]}])
    writing.write_json(os.path.join(RES, "SoundRes.prefab.json"), root, ascii=True)


# ---- textures -----------------------------------------------------------------------

def png(path, w, h, pixel):
    rows = bytearray()
    for y in range(h):
        rows.append(0)
        for x in range(w):
            rows.extend(pixel(x, y))
    writing.write_bytes(path, writing.png(w, h, rows))


def textures():
    rnd = random.Random(5)
    noise = [[rnd.randint(-10, 10) for _ in range(64)] for _ in range(128)]

    def asphalt(x, y):
        g = 78 + noise[y][x]
        if x < 3 or x >= 61:
            return (235, 235, 235, 255)  # edge lines
        if 30 <= x < 34 and (y // 32) % 2 == 0:
            return (250, 214, 60, 255)  # dashed centre line
        return (g, g, g + 6, 255)

    def bricks(x, y):
        row = y // 16
        off = 16 if row % 2 else 0
        mortar = y % 16 == 0 or (x + off) % 32 == 0
        if x < 3 or x >= 61:
            return (240, 240, 240, 255)
        if mortar:
            return (200, 190, 175, 255)
        n = noise[y][x]
        return (176 + n, 92 + n, 64 + n, 255)

    png(os.path.join(TEX, "road_1.png"), 64, 128, asphalt)
    png(os.path.join(TEX, "road_2.png"), 64, 128, bricks)


def main():
    roads()
    decorate_city()
    decorate_forest()
    prestart()
    end_1()
    bridge()
    steps()
    tile_road()
    effects()
    sound_res()
    textures()


if __name__ == "__main__":
    writing.run(main)

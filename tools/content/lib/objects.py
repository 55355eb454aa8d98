"""Scene objects of the levels and the characters: objects, mesh renderers, collider boxes,
sensors and the parts' own components."""


def obj(name, pos=None, rot=None, scale=None, comps=None, children=None, active=None, tag=None, layer=None,
        digits=None):
    """An object; `digits` rounds its position and rotation (computed along a curve)."""
    o = {"name": name}
    if active is not None:
        o["active"] = active
    if tag:
        o["tag"] = tag
    if layer:
        o["layer"] = layer
    tf = {}
    if pos is not None:
        tf["position"] = list(pos) if digits is None else [round(v, digits) for v in pos]
    if rot is not None:
        tf["rotation"] = list(rot) if digits is None else [round(v, digits) for v in rot]
    if scale is not None:
        tf["scale"] = list(scale) if isinstance(scale, (list, tuple)) else [scale] * 3
    if tf:
        o["transform"] = tf
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def mesh(mesh, color, glow=None, texture=None, tiling=None, skinned=False):
    """A mesh renderer: a built-in mesh in one colour, glowing with `glow`."""
    c = {"type": "SkinnedMeshRenderer" if skinned else "MeshRenderer", "mesh": mesh, "color": color}
    if glow:
        c["emission"] = glow
    if texture:
        c["texture"] = texture
    if tiling:
        c["textureScale"] = list(tiling)
    return c


def shape(name, mesh_name, color, pos, scale, rot=None, glow=None, extra=None, digits=None, **kw):
    comps = [mesh(mesh_name, color, glow, **kw)]
    if extra:
        comps += extra
    return obj(name, pos=pos, rot=rot, scale=scale, comps=comps, digits=digits)


def box(center, size, trigger=True):
    return {"type": "BoxCollider", "center": list(center), "size": list(size), "isTrigger": trigger}


def sensor(own=".", floor=False, once=False, tag=0, show=True):
    # tag: 0 player, 1 girl, 2 anything
    return {"type": "ColliderCheck", "Own": own, "CheckOnce": once, "CheckTag": tag,
            "TriggerFloor": floor, "TriggerShow": show}


def part(kind, res, **fields):
    c = {"type": kind, "ResName": res}
    c.update(fields)
    return c


def blob_shadow(radius, follow, level_ground=True):
    """A soft round shadow on the ground under `follow` (the level's ground, or the one its
    parent stands on)."""
    c = {"type": "BlobShadow", "radius": radius, "follow": follow}
    if level_ground:
        c["fixedGround"] = True
    return c

"""The screens' parts: rects, nodes, images, labels, boxes, panels and buttons, and the sprite
recipes they draw with. Layout is in the 720 x 1280 reference units of the UI canvas."""
import os

from lib import writing


WHITE = "#FFFFFF"
GOLD = "#FFD23F"
CYAN = "#3FE0FF"
GREEN = "#2ECC71"
BLUE = "#3D8BFF"
ORANGE = "#FF8A3D"
PURPLE = "#8E5CFF"
PINK = "#FF5FA2"
RED = "#FF4757"
DARK = "#1E2235"


PANEL = "#2B2F55F0"

# The sprite recipes a generator draws with, by name, and the folder they go to: the game
# screens' own, unless a generator takes a folder of its own (sprite_folder).
SPRITES = {}
_folder = "UI/Sprites"


def sprite_folder(folder):
    global _folder
    _folder = folder
    SPRITES.clear()


def sprite(name, **recipe):
    if SPRITES.get(name, recipe) != recipe:
        raise ValueError("two sprites named " + name)
    SPRITES[name] = recipe
    return _folder + "/" + name


def _bordered(name, recipe, border, border_color):
    if border:
        recipe["border"] = border
        recipe["borderColor"] = border_color
        name += "_b%d" % border
    return sprite(name, **recipe)


def roundbox(w, h, color, radius=None, border=0, border_color=None, tag=""):
    r = radius if radius is not None else min(w, h) * 0.3
    name = "rb_%s_%dx%d_r%d%s" % (color.strip("#").lower(), w, h, r, tag)
    return _bordered(name, {"size": [w, h], "shape": "roundbox", "color": color, "radius": r}, border, border_color)


def circle(d, color, border=0, border_color=None):
    name = "circle_%s_%d" % (color.strip("#").lower(), d)
    return _bordered(name, {"size": [d, d], "shape": "circle", "color": color}, border, border_color)


def panel_box(w, h, color=PANEL):
    """The rounded, bordered box a panel of the NFT screens stands on."""
    return roundbox(w, h, color, radius=44, border=6, border_color="#FFFFFF60")


DIAMOND = sprite("diamond", size=[64, 64], shape="roundbox", color=CYAN, radius=8, border=6, borderColor="#E8FDFF")


# The MREC ad, 600 x 500 at the bottom centre, shows from a level's end to the next level: over
# the result screens and the NFT screens opened from the earnings screen. Its top edge lies
# 780 units under the top edge of a 1280-unit screen.
MREC_TOP = 780


def from_top(y):
    """The centred anchored y of a point `y` units under the top edge of the 1280-unit screen."""
    return 640 - y


def over_mrec(h):
    """The centred anchored y of a panel `h` high that stands on the MREC's top edge."""
    return from_top(MREC_TOP - h / 2.0)


def lifted(dy, nodes):
    """The nodes moved `dy` units up (those placed by an anchored position)."""
    for n in nodes:
        r = n.get("rect")
        if r and "anchoredPosition" in r:
            r["anchoredPosition"] = [r["anchoredPosition"][0], r["anchoredPosition"][1] + dy]
    return nodes


def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=None, stretch=False):
    if stretch:
        return {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}
    r = {"anchorMin": list(anchor), "anchorMax": list(anchor), "anchoredPosition": list(pos), "sizeDelta": list(size)}
    if pivot:
        r["pivot"] = list(pivot)
    return r


def node(name, r, components=(), children=(), active=True, rotation=None, scale=None):
    n = {"name": name, "layer": "UI", "rect": r}
    if not active:
        n["active"] = False
    t = {}
    if rotation is not None:
        t["rotation"] = [0, 0, rotation]
    if scale is not None:
        t["scale"] = [scale, scale, 1]
    if t:
        n["transform"] = t
    if components:
        n["components"] = list(components)
    if children:
        n["children"] = list(children)
    return n


def image(sprite_path=None, color=None, raycast=False, **extra):
    c = {"type": "Image"}
    if sprite_path:
        c["sprite"] = sprite_path
    if color:
        c["color"] = color
    if not raycast:
        c["raycastTarget"] = False
    c.update(extra)
    return c


def text(value, size, color=WHITE, bold=True, align=4, **extra):
    c = {"type": "Text", "text": value, "fontSize": size, "color": color, "alignment": align, "bold": bold,
         "raycastTarget": False}
    c.update(extra)
    return c


# A pop-up's body text (every text of it but a button's caption) is drawn at BODY_MIN units or
# more: 18 screen pixels on the smallest screen (540 x 960); content-check reports any smaller.
BODY = 26
BODY_MIN = 24


def body(name, value, pos=(0, 0), box=(560, 80), size=BODY, color=WHITE, bold=False, align=4, anchor=(0.5, 0.5),
         active=True, **extra):
    """A pop-up's body text at one size, wrapped at spaces to its box's width (best fit would not
    wrap, it would shrink the text to one line); the box is made tall enough for its lines."""
    if size < BODY_MIN:
        raise ValueError("body text %r at %d units, under %d" % (value, size, BODY_MIN))
    return node(name, rect(anchor, pos, box), [text(value, size, color, bold, align, **extra)], active=active)


def label(name, value, size, pos=(0, 0), box=(300, 80), color=WHITE, anchor=(0.5, 0.5), active=True, **extra):
    return node(name, rect(anchor, pos, box), [text(value, size, color, **extra)], active=active)


def overlaps(*siblings, children=False):
    """Meant to lie over or under its siblings: those named (a badge, states shown in turn), or
    any of them when none is named and `children` is off (a backdrop); with `children` its
    children are layers of one picture too. The layout check of content-check passes these
    overlaps. The NFT screen generators use this one too."""
    c = {"type": "IntendedOverlap"}
    if siblings:
        c["with"] = list(siblings)
    if children:
        c["children"] = True
    return c


# On a parent whose children are layers of one picture; a mark for its children only, so the
# parent itself may not overlap its siblings.
LAYERS = {"type": "IntendedOverlap", "children": True}


def fit(size, smallest=None):
    """Best fit: drawn at `size` where the text fits its box, else smaller down to `smallest`."""
    return {"resizeTextForBestFit": True, "resizeTextMaxSize": size,
            "resizeTextMinSize": smallest if smallest is not None else max(12, round(size * 0.55))}


def fit_label(name, value, size, pos=(0, 0), box=(300, 80), color=WHITE, anchor=(0.5, 0.5), active=True,
              smallest=None, **extra):
    """A label of the game screens: its text shrinks to fit the box (numbers grow, words are long)."""
    extra.update(fit(size, smallest))
    return label(name, value, size, pos, box, color, anchor, active, **extra)


def gem(name, size, pos=(0, 0), anchor=(0.5, 0.5), active=True, components=()):
    """A diamond: a square on its corner with a bright facet."""
    return node(name, rect(anchor, pos, (size, size)), [image(DIAMOND)] + list(components), active=active,
                rotation=45, children=[
                    node("Shine", rect((0.5, 0.5), (-size * 0.14, size * 0.14), (size * 0.3, size * 0.3)),
                         [image(color="#FFFFFFB0")])])


def button(name, w, h, color, pos=(0, 0), anchor=(0.5, 0.5), children=(), active=True, extra=()):
    return node(name, rect(anchor, pos, (w, h)),
                [image(roundbox(w, h, color, border=4, border_color="#FFFFFF90"), raycast=True), {"type": "Button"}]
                + list(extra), children, active=active)


def nested(path, **head):
    n = {"template": path}
    n.update(head)
    return n


def shrink(size, smallest):
    """Best fit down to `smallest`, for text that changes at run time."""
    return {"resizeTextForBestFit": True, "resizeTextMinSize": smallest, "resizeTextMaxSize": size}


def write_screen(name, tree):
    writing.write_json(writing.resource("UI", name + ".prefab.json"), tree)


def write_sprites(keep=()):
    """The recipes drawn with, one file each; the folder keeps no other (but those in `keep`)."""
    folder = writing.resource(_folder)
    for name, recipe in sorted(SPRITES.items()):
        writing.write_json(os.path.join(folder, name + ".sprite.json"), recipe, compact=True)
    writing.prune(folder, ".sprite.json", keep)

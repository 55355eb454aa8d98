#!/usr/bin/env python3
"""Writes the game screens: resources/UI/*.prefab.json and their sprite recipes under
resources/UI/Sprites/. Sprites are drawn at the size they are shown, so rounded corners keep
their shape. Run from the repository root: python3 tools/content/screens.py"""
import math

from lib import ui, writing
from lib.skins import SKINS
from lib.ui import (BLUE, CYAN, DARK, DIAMOND, GOLD, GREEN, LAYERS, ORANGE, PINK, PURPLE, RED, WHITE,  # noqa: F401
                    button, circle, fit, fit_label, gem, image, label, nested, node, overlaps, rect, roundbox,
                    sprite, text)

write = ui.write_screen


# ---- the HUD ---------------------------------------------------------------------------

def upgrade_button(name, title, color, x):
    at = "Game/Down/" + name + "/"  # references start at the template's root
    # Low at the sides, so that the monster behind the girl stays in sight before the run.
    return button(name, 200, 160, color, pos=(x, 200), anchor=(0.5, 0), extra=[
        {"type": "UpgradeButton", "gold": at + "Gold", "goldText": at + "Gold/Text", "video": at + "Video",
         "max": at + "Max", "progressText": at + "Progress"}], children=[
        fit_label("Title", title, 32, pos=(0, 50), box=(184, 42)),
        fit_label("Progress", "0%", 28, pos=(0, 10), box=(184, 34), color="#FFFFFFD0"),
        node("Gold", rect((0.5, 0.5), (0, -42), (170, 54)), [image(roundbox(170, 54, "#00000055", radius=26))], [
            gem("Icon", 30, pos=(-52, 0)),
            fit_label("Text", "1", 36, pos=(22, 0), box=(104, 50)),
        ]),
        # The price, the video offer and "MAX" take the same place in turn.
        node("Video", rect((0.5, 0.5), (0, -42), (170, 54)),
             [image(roundbox(170, 54, "#00000055", radius=26)), overlaps("Gold", "Max")], [
            fit_label("Txt", "▶ VIDEO", 28, box=(156, 50), color=GOLD),
        ], active=False),
        node("Max", rect((0.5, 0.5), (0, -42), (170, 54)), [text("MAX", 40, GOLD, **fit(40)), overlaps("Gold")],
             active=False),
    ])


def main_ui():
    top = node("Top", rect(stretch=True), children=[
        node("LevelProgress", rect((0.5, 1), (20, -70), (280, 84)),
             [image(roundbox(280, 84, ORANGE, radius=42, border=4, border_color="#FFFFFFA0"))], [
                 # The word ends 16 units before the number starts, so that "LEVEL 1" never runs
                 # together, and a three-digit level shrinks inside the pill.
                 fit_label("Label", "LEVEL", 28, pos=(-62, 0), box=(124, 70), align=5),
                 fit_label("LevelTxt", "1", 54, pos=(72, 0), box=(112, 76), align=3, smallest=28),
             ]),
        node("Diamond", rect((0, 1), (125, -70), (200, 72)), [image(roundbox(200, 72, "#00000070", radius=36))], [
            gem("Icon", 46, pos=(-64, 0)),
            fit_label("Txt", "0", 44, pos=(34, 0), box=(116, 66), align=3, smallest=22),
        ]),
        node("SettingBtn", rect((1, 1), (-70, -70), (92, 92)),
             [image(circle(92, "#00000070"), raycast=True), {"type": "Button"}],
             [label("Txt", "⚙", 58, box=(92, 92))]),
        node("Progress", rect((0.5, 1), (0, -160), (360, 36)), [image(roundbox(360, 36, "#00000070", radius=18))], [
            node("ProgressImg", rect(stretch=True),
                 [image(roundbox(360, 36, "#7CFC5A", radius=18), imageType=3, fillMethod=0, fillAmount=0)]),
            # The two markers ride the bar and pass each other.
            node("Monster", rect((0.5, 0.5), (-160, 0), (44, 44)), [image(circle(44, PINK, 4, WHITE)), overlaps()]),
            node("Player", rect((0.5, 0.5), (-160, 0), (52, 52)), [image(circle(52, PURPLE, 4, WHITE)), overlaps()]),
        ], active=False),
        node("Buff", rect((0.5, 1), (0, -240), (90, 90)), [image(circle(90, "#00000070")), LAYERS], [
            node("BuffImg", rect(stretch=True), [image(circle(90, GOLD), imageType=3, fillMethod=2, fillOrigin=2)]),
            fit_label("Txt", "x2", 34, box=(80, 80)),
        ], active=False),
    ])
    # The energy bar shows during the run, the swipe hint before it.
    left = node("LeftCenter", rect(stretch=True), [overlaps("Down")], children=[
        node("Energy", rect((0, 0.5), (70, 60), (64, 420)), [image(roundbox(64, 420, "#00000070", radius=32))], [
            node("EnergyAmount", rect((0.5, 0.5), (0, 0), (48, 404)),
                 [image(roundbox(48, 404, "#FFC93C", radius=24), imageType=3, fillMethod=1, fillAmount=0)]),
            # The icon caps the bar's top end.
            node("EnergyIcon", rect((0.5, 1), (0, 10), (96, 96)),
                 [image(sprite("energy_0", size=[96, 96], shape="circle", color=ORANGE, border=6, borderColor=WHITE)),
                  overlaps("EnergyAmount"),
                  {"type": "SpriteArray", "SpriteArr": [
                      "UI/Sprites/energy_0",
                      sprite("energy_1", size=[110, 110], shape="circle", color=RED, border=8, borderColor=GOLD)]}],
                 [label("Txt", "⚡", 50, box=(96, 96))]),
        ], active=False, scale=0.7),
    ])
    # The SKIN button lies over the swipe area, which takes the taps that miss it.
    right = node("RightCenter", rect(stretch=True), [overlaps("Down")], children=[
        button("SkinBtn", 130, 130, PURPLE, pos=(-85, 320), anchor=(1, 0.5), children=[
            label("Icon", "★", 54, pos=(0, 16), box=(110, 64), color=GOLD),
            fit_label("Txt", "SKIN", 30, pos=(0, -38), box=(112, 40)),
        ]),
    ])
    down = node("Down", rect(stretch=True), children=[
        # Over the road ahead, clear of the girl and the monster at the door.
        node("Guide_img", rect((0.5, 0), (0, 840), (720, 300)), children=[
            # The whole area takes the swipe, under the hint drawn on it.
            node("StartGo", rect(stretch=True),
                 [image(color="#FFFFFF01", raycast=True), {"type": "Button"}, overlaps()]),
            # The track, the finger and the hint keep between the NFT hub's column on the left
            # (out to 140 units) and its mirror on the right.
            node("Track", rect((0.5, 0.5), (0, 10), (380, 16)), [image(roundbox(380, 16, "#FFFFFF80", radius=8))]),
            # The finger slides along the track (MainUI::Start: 170 units each way).
            node("Finger", rect((0.5, 0.5), (0, 10), (90, 90)), [image(circle(90, "#FFFFFFE0", 6, ORANGE)),
                                                                 overlaps("Track")],
                 [label("Dot", "☝", 54, box=(90, 90), color=ORANGE)]),
            # On a dark pill: the start rooms' walls are light.
            node("HintBack", rect((0.5, 0.5), (0, -90), (420, 76)), [image(roundbox(420, 76, "#000000A8", radius=38))],
                 [fit_label("Hint", "SWIPE TO START", 42, box=(390, 70), color=WHITE)]),
        ]),
        upgrade_button("AddSpeedBtn", "SPEED", GREEN, -240),
        upgrade_button("AddRewardBtn", "REWARD", BLUE, 240),
    ])
    # The NFT hub's buttons lie on the swipe area; the settings row opens before the run, where
    # the run's progress bar shows during it.
    game = node("Game", rect(stretch=True), [overlaps("NFT_Main", "SettingUI")], children=[down, left, right, top])
    # Panels are templates of their own so that their references start at their own roots.
    panels = [nested("UI/" + n) for n in ("SucceedUI", "FailUI", "LotteryUI", "SettingUI", "LookVideoUI", "FlyUI")]
    return node("MainUI", rect(stretch=True), [
        {"type": "MainUI", "succeedUI": "SucceedUI", "failUI": "FailUI", "lotteryUI": "LotteryUI",
         "settingUI": "SettingUI", "lookVideoUI": "LookVideoUI", "NFT_Main": "NFT_Main",
         "m_Progress": "Game/Top/Progress", "m_rectPlayerTF": "Game/Top/Progress/Player",
         "m_rectMonsterTF": "Game/Top/Progress/Monster", "m_ProgressImg": "Game/Top/Progress/ProgressImg",
         "m_LevelProgress": "Game/Top/LevelProgress", "m_LevelTxt": "Game/Top/LevelProgress/LevelTxt",
         "m_Guide_img": "Game/Down/Guide_img", "m_StartGo": "Game/Down/Guide_img/StartGo",
         "m_Finger": "Game/Down/Guide_img/Finger", "m_DiamondTxt": "Game/Top/Diamond/Txt",
         "m_DiamondIcon": "Game/Top/Diamond/Icon", "m_Energy": "Game/LeftCenter/Energy",
         "m_EnergyAmount": "Game/LeftCenter/Energy/EnergyAmount", "m_EnergyIcon": "Game/LeftCenter/Energy/EnergyIcon",
         "m_SettingBtn": "Game/Top/SettingBtn", "m_Buff": "Game/Top/Buff", "m_BuffImg": "Game/Top/Buff/BuffImg",
         "m_skinBtn": "Game/RightCenter/SkinBtn", "m_AddSpeedBtn": "Game/Down/AddSpeedBtn",
         "m_AddRewardBtn": "Game/Down/AddRewardBtn"}],
        [game, nested("UI/NFT_Main")] + panels)


# ---- win and fail ----------------------------------------------------------------------

# The result screens share the screen with the MREC ad (ui.MREC_TOP) and with the HUD's top bar
# (down to 116): everything on them lies between the two, so that the ad covers none of it.
MREC_TOP, from_top = ui.MREC_TOP, ui.from_top


def ribbon(y, w, h, colour, caption, ink):
    # The caption keeps inside the ribbon's rounded ends and shrinks rather than touch them.
    return node("Ribbon", rect((0.5, 0.5), (0, y), (w, h)),
                [image(roundbox(w, h, colour, radius=50, border=6, border_color=WHITE))],
                [fit_label("Txt", caption, 56, box=(w - 80, h - 24), color=ink, smallest=30)])


def multiplier_bar(y):
    # Segments follow the arrow's table: x3 up to -155, x4 to -54, x5 to 50, x4 to 158, x3 beyond.
    edges = [-250, -155, -54, 50, 158, 250]
    colours = [ORANGE, "#FFB23F", GREEN, "#FFB23F", ORANGE]
    factors = [3, 4, 5, 4, 3]
    segs = []
    for i in range(5):
        w = edges[i + 1] - edges[i]
        cx = (edges[i] + edges[i + 1]) / 2.0
        segs.append(node("X%d" % (i + 1), rect((0.5, 0.5), (cx, 0), (w - 4, 70)),
                         [image(roundbox(w - 4, 70, colours[i], radius=14))],
                         [fit_label("Txt", "×%d" % factors[i], 40, box=(w - 16, 60))]))
    # The arrow swings from -220 to 220 at 71 units over the bar's centre (the code puts it there):
    # nothing else lies in that band.
    arrow = node("Arrow", rect((0.5, 0.5), (-220, 71), (60, 60)), [image(circle(60, WHITE, 5, RED))],
                 [label("Tip", "▼", 40, box=(60, 60), color=RED)])
    return node("Multiple", rect((0.5, 0.5), (0, y), (500, 70)), children=segs + [arrow])


def succeed_ui():
    # The diamonds burst from one point and fly over the panel.
    diamonds = [gem("D%d" % i, 44, active=False, components=[overlaps()]) for i in range(1, 11)]
    # The panel reaches from the ribbon's middle down to 20 units over the MREC; its parts lie
    # on it in the order they are read, placed by their distance from the panel's top edge.
    top_y, bottom_y = 210, MREC_TOP - 20

    def at(y):
        return from_top(top_y + y)

    h = bottom_y - top_y
    top = node("Top", rect(stretch=True), children=[
        node("Panel", rect((0.5, 0.5), (0, from_top((top_y + bottom_y) / 2.0)), (640, h)),
             [image(roundbox(640, h, "#2B2F55F0", radius=48, border=6, border_color="#FFFFFF60")), overlaps()]),
        ribbon(at(0), 560, 110, GOLD, "LEVEL CLEAR!", "#7A3B00"),
        # The diamonds burst from the gem; the amount reads beside it.
        node("DiamondImg", rect((0.5, 0.5), (-110, at(112)), (90, 90)), children=[
            gem("Gem", 64),
            fit_label("Txt", "+0", 72, pos=(170, 0), box=(240, 90), color=GOLD, align=3, smallest=36),
        ]),
        multiplier_bar(at(272)),
        fit_label("Hint", "WATCH A VIDEO TO MULTIPLY", 28, pos=(0, at(333)), box=(560, 40), color="#FFFFFFC0"),
        button("LookBtn", 440, 100, GREEN, pos=(0, at(408)), children=[
            label("Icon", "▶", 50, pos=(-160, 0), box=(80, 90)),
            fit_label("Txt", "+0", 60, pos=(10, 0), box=(220, 90), smallest=30),
            gem("Gem", 40, pos=(172, 0)),
        ]),
        node("CancelBtn", rect((0.5, 0.5), (0, at(500)), (300, 56)),
             [image(roundbox(300, 56, "#00000060", radius=28), raycast=True), {"type": "Button"}],
             [fit_label("Txt", "No, thanks", 32, box=(260, 50), color="#FFFFFFD0")], active=False),
        # The diamonds fly to the HUD's counter at the top left.
        node("FlyEndPos", rect((0, 1), (72, -70), (10, 10))),
    ])
    return node("SucceedUI", rect(stretch=True),
                [image(color="#0B0D1ACC", raycast=True), overlaps(),
                 {"type": "SucceedUI", "m_LookBtn": "Top/LookBtn", "m_CancelBtn": "Top/CancelBtn",
                  "m_Diamonds": ["D%d" % i for i in range(1, 11)], "m_DiamondRes": "DiamondRes",
                  "m_DiamondImg": "Top/DiamondImg", "m_ValueTxt": "Top/DiamondImg/Txt", "m_FlyEndPos": "Top/FlyEndPos",
                  "m_arrow": "Top/Multiple/Arrow", "m_LookTxt": "Top/LookBtn/Txt"}],
                [top, gem("DiamondRes", 44, components=[overlaps()])] + diamonds, active=False)


def fail_ui():
    def at(y):
        return from_top(y)

    return node("FailUI", rect(stretch=True), [image(color="#0B0D1ACC", raycast=True), overlaps(),
                                               {"type": "FailUI", "m_RetryBtn": "RetryBtn", "m_LookBtn": "LookBtn"}], [
        ribbon(at(215), 600, 120, RED, "SHE GOT AWAY!", WHITE),
        label("Sad", "☹", 170, pos=(0, at(410)), box=(240, 220), color=GOLD),
        button("LookBtn", 460, 120, ORANGE, pos=(0, at(600)),
               children=[fit_label("Txt", "TRY AGAIN", 56, box=(400, 96), smallest=32)]),
        node("RetryBtn", rect((0.5, 0.5), (0, at(715)), (320, 80)),
             [image(roundbox(320, 80, "#00000060", radius=40), raycast=True), {"type": "Button"}],
             [fit_label("Txt", "Retry", 40, box=(280, 70), color="#FFFFFFD0")]),
    ], active=False)


# ---- lottery, settings, small panels ---------------------------------------------------

def lottery_ui():
    # The prize badges stand on an arc round the needle's hub, at the middles between the stop
    # angles 56, 41, 17.8, -15.4, -40.3, -56 (z turns to the left). The arc is wide enough that
    # even the closest two (19 degrees apart) stay clear of each other, and the needle ends short
    # of the badges, so it points at a prize without hiding it.
    bounds = [56, 41, 17.8, -15.4, -40.3, -56]
    prizes = [3, 4, 5, 4, 3]
    colours = [ORANGE, "#FFB23F", GREEN, "#FFB23F", ORANGE]
    badge, radius, needle = 84, 340, 250
    hub = (0, from_top(680))
    # The dial holds the badges, placed from the hub 175 units under its centre.
    dial_y, hub_in_dial = hub[1] + 175, -175
    fields = []
    for i in range(5):
        a = math.radians((bounds[i] + bounds[i + 1]) / 2.0)
        x, y = -math.sin(a) * radius, math.cos(a) * radius + hub_in_dial
        fields.append(node("Text_%d" % (i + 1), rect((0.5, 0.5), (round(x, 1), round(y, 1)), (badge, badge)),
                           [image(circle(badge, colours[i], 5, WHITE)),
                            text("×%d" % prizes[i], 38, **fit(38, 20))]))
    return node("LotteryUI", rect(stretch=True), [image(color="#0B0D1AAA", raycast=True), overlaps(), {
        "type": "LotteryUI", "m_Arrows": "Arrows", "m_textArr": ["LotteryBtn/Text_%d" % (i + 1) for i in range(5)]}], [
        node("Panel", rect((0.5, 0.5), (0, from_top(460)), (660, 600)),
             [image(roundbox(660, 600, "#2B2F55F0", radius=48, border=6, border_color="#FFFFFF60")), overlaps()]),
        fit_label("Title", "TAP TO STOP!", 54, pos=(0, from_top(220)), box=(600, 80), color=GOLD),
        node("LotteryBtn", rect((0.5, 0.5), (0, dial_y), (620, 450)), children=fields),
        node("Arrows", rect((0.5, 0.5), hub, (24, needle), pivot=(0.5, 0)),
             [image(roundbox(24, needle, WHITE, radius=12, border=3, border_color=RED))],
             # The hub turns with the needle it holds; a circle looks the same at every angle.
             [node("Hub", rect((0.5, 0), (0, 0), (60, 60)), [image(circle(60, RED, 5, WHITE))])]),
    ], active=False)


def switch(name, symbol, x):
    return node(name, rect((0.5, 0.5), (x, 0), (100, 100)), [image(color="#FFFFFF01", raycast=True),
                                                             {"type": "Button"}], [
        node("img_1", rect(stretch=True), [image(circle(100, GREEN, 5, WHITE))], [label("Txt", symbol, 50, box=(100, 100))]),
        # Switched off: shown instead of img_1, its symbol crossed out.
        node("img_2", rect(stretch=True), [image(circle(100, "#7A7F99", 5, "#C8CBD9")), overlaps("img_1", children=True)],
             [label("Txt", symbol, 50, box=(100, 100), color="#C8CBD9"),
              node("Cross", rect((0.5, 0.5), (0, 0), (86, 10)), [image(color=RED)], rotation=45)], active=False),
    ])


def setting_ui():
    # A row that drops from the gear, right-aligned under the top bar: clear of the SKIN button
    # below it and of the level pill beside the gear.
    return node("SettingUI", rect((1, 1), (-135, -186), (250, 116)), [
        image(roundbox(250, 116, "#00000080", radius=40)),
        {"type": "SettingUI", "m_SoundBtn": "TopLeft/Sound", "m_SoundOn": "TopLeft/Sound/img_1",
         "m_SoundOff": "TopLeft/Sound/img_2", "m_ShakeBtn": "TopLeft/Shake", "m_ShakeOn": "TopLeft/Shake/img_1",
         "m_ShakeOff": "TopLeft/Shake/img_2"}], [
        node("TopLeft", rect(stretch=True), children=[switch("Sound", "♪", -60), switch("Shake", "≋", 60)]),
    ], active=False)


def look_video_ui():
    return node("LookVideoUI", rect(stretch=True), [image(color="#0B0D1AAA", raycast=True), overlaps(),
                                                   {"type": "LookVideoUI", "m_Txt": "LookBtn/Txt", "m_LookBtn": "LookBtn",
                                                    "m_CloseBtn": "CloseBtn"}], [
        node("Panel", rect((0.5, 0.5), (0, 60), (600, 420)),
             [image(roundbox(600, 420, "#2B2F55F0", radius=48, border=6, border_color="#FFFFFF60")), overlaps()]),
        # Clear of the close button at the panel's corner.
        fit_label("Title", "FREE DIAMOND", 56, pos=(0, 190), box=(440, 80), color=GOLD),
        gem("Gem", 110, pos=(0, 70)),
        button("LookBtn", 380, 120, GREEN, pos=(0, -70), children=[
            label("Icon", "▶", 50, pos=(-120, 0), box=(80, 110)),
            fit_label("Txt", "+1", 60, pos=(30, 0), box=(220, 110))]),
        button("CloseBtn", 84, 84, RED, pos=(270, 250), children=[label("X", "✕", 44, box=(84, 84))]),
    ], active=False)


def fly_ui():
    return node("FlyUI", rect(stretch=True), [{"type": "FlyUI"}], active=False)


def suck_ui():
    return node("SuckUI", rect(stretch=True), [
        {"type": "SuckUI", "btn": "TapArea", "FillAmountImg": "Gauge/FillAmountImg", "Txt": "Txt"}], [
        # Taps anywhere count, on the gauge and the timer too.
        node("TapArea", rect(stretch=True), [image(color="#FFFFFF01", raycast=True), {"type": "Button"}, overlaps()]),
        label("Title", "TAP FAST!", 80, pos=(0, 260), box=(700, 110), color=GOLD, anchor=(0.5, 0)),
        node("Gauge", rect((0.5, 0), (0, 150), (600, 70)), [image(roundbox(600, 70, "#00000090", radius=35)), LAYERS], [
            node("Colour", rect((0.5, 0.5), (0, 0), (584, 54)),
                 [image(sprite("gauge_colour", size=[584, 54], shape="gradient", color="#FFE14D", to="#FF3B6B",
                               vertical=False))]),
            node("FillAmountImg", rect((0.5, 0.5), (0, 0), (584, 54)),
                 [image(color="#1E2235", imageType=3, fillMethod=0, fillOrigin=1, fillAmount=1)]),
        ]),
        node("Timer", rect((0.5, 0), (0, 410), (150, 150)), [image(circle(150, "#00000090", 6, GOLD))]),
        # The seconds left, on the timer's disc.
        node("Txt", rect((0.5, 0), (0, 410), (150, 150)), [text("3", 96, **fit(96)), overlaps("Timer")]),
    ])


def fly_gold_item():
    return node("FlyGoldItem", rect((0.5, 0.5), (0, 0), (44, 44)), [{"type": "FlyGoldItem"}],
                [gem("Gem", 44)])


# ---- the skin shop ---------------------------------------------------------------------

CARD_W, CARD_H, CARD_GAP = 200, 300, 20
COLUMNS = 3


def monster_face(colour):
    """The card's picture: the monster's round body in the skin's colour, eyes looking up."""
    def eye(name, x):
        return node(name, rect((0.5, 0.5), (x, 18), (36, 36)), [image(circle(36, WHITE))], [
            node("Pupil", rect((0.5, 0.5), (0, 5), (18, 18)), [image(circle(18, DARK))])])
    return node("Skin", rect((0.5, 0.5), (0, 50), (112, 112)), [image(circle(112, colour)), LAYERS, overlaps("Icon")], [
        eye("EyeL", -22), eye("EyeR", 22),
        node("Mouth", rect((0.5, 0.5), (0, -24), (44, 14)), [image(roundbox(44, 14, "#3A0F1E", radius=7))])])


def source_pillar(sid, name, colour, title, at):
    """A card: the whole card takes the tap; the selection frame goes round it, and the gold
    stand lies in the white one and shows when the skin is chosen. The stand says the price,
    OWNED or IN USE. `at` is the card's path in the screen that holds it (references start at
    the screen's root)."""
    kids = [
        node("SelectGo", rect((0.5, 0.5), (0, 0), (196, 296)),
             [image(roundbox(196, 296, "#FFFFFF00", radius=30, border=6, border_color=GOLD)), overlaps()], active=False),
        node("Icon", rect((0.5, 0.5), (0, 50), (130, 130)), [image(circle(130, WHITE, 6, WHITE))]),
        node("Pillar", rect((0.5, 0.5), (0, -60), (170, 50)), [image(roundbox(170, 50, "#FFFFFFB0", radius=25)), LAYERS], [
            node("PillarSelect", rect(stretch=True), [image(roundbox(170, 50, GOLD, radius=25))]),
            fit_label("Txt", "", 30, box=(150, 44), smallest=16, color=DARK)]),
        monster_face(colour),
        fit_label("Name", title, 30, pos=(0, -115), box=(184, 44), smallest=18),
    ]
    return node(name, rect((0, 1), (0, 0), (CARD_W, CARD_H)), [
        {"type": "SourcePillar", "SelectGo": at + "SelectGo", "Txt": at + "Pillar/Txt", "Icon": at + "Icon",
         "Pillar": at + "Pillar", "Btn": at.rstrip("/") or ".", "PillarSelect": at + "Pillar/PillarSelect",
         "skin": sid},
        image(color="#FFFFFF01", raycast=True), {"type": "Button"}], kids)


def shop_ui():
    # One card per skin, the colour of its middle body on the picture.
    cards = [source_pillar(sid, "Pillar_%d" % sid, palette[2], title, "Scroll/Content/Pillar_%d/" % sid)
             for sid, title, _, palette in SKINS]
    rows = (len(cards) + COLUMNS - 1) // COLUMNS
    grid_w = COLUMNS * CARD_W + (COLUMNS - 1) * CARD_GAP + 2 * CARD_GAP
    grid_h = rows * CARD_H + (rows - 1) * CARD_GAP + 2 * 10
    # From the top: the money pill and the close button, the title under them, every card at
    # once in a grid, what is missing when the diamonds are short, and the two ways to get a
    # skin (or the one in use); the banner ad keeps the bottom 100 units.
    return node("ShopUI", rect(stretch=True), [
        image(sprite("shop_bg", size=[8, 256], shape="gradient", color="#5B4BFF", to="#FF6FB5"), raycast=True),
        {"type": "ShopUI", "CloseBtn": "CloseBtn", "Btn1": "Btn1", "Btn2": "Btn2", "sourcePillar": "Scroll/Content/Pillar_1",
         "HorizontalGroup": "Scroll/Content", "ScrollRect": "Scroll", "MoneyTxt": "Money/Txt", "CostTxt": "Btn1/Cost/Txt",
         "CostMaxGO": "CostMax", "VideoGO": "Btn2", "ConvertText1": "Convert/Text1", "ConvertText2": "Convert/Text2",
         "ConvertIcon": "Convert/Icon", "ImgArr": ["UI/Sprites/diamond"]}], [
        fit_label("Title", "SKINS", 84, pos=(0, from_top(200)), box=(460, 110)),
        node("Money", rect((0, 1), (150, -70), (230, 72)), [image(roundbox(230, 72, "#00000070", radius=36))], [
            gem("Icon", 44, pos=(-80, 0)), fit_label("Txt", "0", 44, pos=(30, 0), box=(146, 66), align=3, smallest=22)]),
        button("CloseBtn", 92, 92, RED, pos=(-70, -70), anchor=(1, 1), children=[label("X", "✕", 48, box=(92, 92))]),
        node("Scroll", rect((0.5, 0.5), (0, from_top(280 + grid_h / 2)), (grid_w, grid_h)), [
            image(roundbox(grid_w, grid_h, "#00000040", radius=40), raycast=True), {"type": "Mask"},
            {"type": "ScrollRect", "content": "Scroll/Content", "horizontal": False, "vertical": True}], [
            node("Content", rect((0, 1), (0, 0), (grid_w, grid_h), pivot=(0, 1)), [
                {"type": "GridLayoutGroup", "cellSize": [CARD_W, CARD_H], "spacing": [CARD_GAP, CARD_GAP],
                 "padding": [CARD_GAP, CARD_GAP, 10, 10], "constraint": 1, "constraintCount": COLUMNS}], cards)]),
        # "YOU NEED", the diamond, "40 MORE": the words close up to the diamond from either side.
        node("Convert", rect((0.5, 0.5), (0, from_top(965)), (520, 60)), children=[
            fit_label("Text1", "YOU NEED", 36, pos=(-146, 0), box=(200, 60), align=5),
            node("Icon", rect((0.5, 0.5), (0, 0), (44, 44)), [image(DIAMOND)], rotation=45),
            fit_label("Text2", "0 MORE", 36, pos=(146, 0), box=(200, 60), align=3)], active=False),
        button("Btn1", 300, 130, GREEN, pos=(-165, from_top(1080)), children=[
            fit_label("Txt", "UNLOCK", 44, pos=(0, 24), box=(260, 56)),
            node("Cost", rect((0.5, 0.5), (0, -30), (200, 50)), children=[
                gem("Icon", 32, pos=(-34, 0)), fit_label("Txt", "5", 38, pos=(44, 0), box=(88, 48), align=3)])]),
        button("Btn2", 300, 130, ORANGE, pos=(165, from_top(1080)), children=[
            fit_label("Txt", "▶ VIDEO", 44, box=(260, 100))]),
        # Takes the buttons' place when the skin chosen is the one in use.
        node("CostMax", rect((0.5, 0.5), (0, from_top(1080)), (640, 80)),
             [text("CLASSIC IN USE", 44, GOLD, **fit(44)), overlaps("Btn1", "Btn2")], active=False),
    ], active=False)


def main():
    write("MainUI", main_ui())
    write("SuckUI", suck_ui())
    write("ShopUI", shop_ui())
    write("FlyGoldItem", fly_gold_item())
    write("SucceedUI", succeed_ui())
    write("FailUI", fail_ui())
    write("LotteryUI", lottery_ui())
    write("SettingUI", setting_ui())
    write("LookVideoUI", look_video_ui())
    write("FlyUI", fly_ui())
    ui.write_sprites(keep={"btn_close", "panel_dark"} | {"loading_%d" % i for i in range(10)})


if __name__ == "__main__":
    writing.run(main)

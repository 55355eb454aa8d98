#!/usr/bin/env python3
"""Writes the NFT screens of the hippo collection, the level earnings with the potions, the
exchange, the welcome gift and the community notice: resources/UI/NFT_*.prefab.json and their
sprite recipes under resources/UI/Sprites/NFT/. The node helpers are the game screens' own
(lib/ui.py), so these screens share the game's look; the sprites live in a folder of their own.
Layout is in the 720 x 1280 reference units of the UI canvas (540 x 960 in the window).
Run from the repository root: python3 tools/content/nft_screens_hippo.py"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lib import ui, writing  # noqa: E402
from lib.ui import (BLUE, CYAN, GOLD, GREEN, ORANGE, PANEL, PINK, PURPLE, RED, WHITE,  # noqa: E402
                    circle, image, label as game_label, nested, node, overlaps, rect, roundbox)

# The sprites live in a folder of their own (the game screens keep theirs in UI/Sprites).
ui.sprite_folder("UI/Sprites/NFT")
DIM = "#0B0D1AD8"
SOFT = "#FFFFFFC8"
VXT = "ICON/VXT"
USDC = "ICON/USDC"


def label(name, value, size, pos=(0, 0), box=(300, 80), **extra):
    """A game label that shrinks its text to stay inside its box (amounts and names vary)."""
    extra.setdefault("resizeTextForBestFit", True)
    extra.setdefault("resizeTextMinSize", max(12, int(size * 0.4)))
    extra.setdefault("resizeTextMaxSize", size)
    return game_label(name, value, size, pos=pos, box=box, **extra)


def marked(n, mark):
    n["components"].append(mark)
    return n


def panel(name, w, h, pos=(0, 0), color=PANEL, children=(), active=True, components=()):
    return node(name, rect((0.5, 0.5), pos, (w, h)), [image(ui.panel_box(w, h, color))] + list(components),
                children, active=active)


def button(name, w, h, color, caption, size=40, pos=(0, 0), anchor=(0.5, 0.5), active=True, children=()):
    return node(name, rect(anchor, pos, (w, h)),
                [image(roundbox(w, h, color, border=4, border_color="#FFFFFF90"), raycast=True), {"type": "Button"}],
                [label("Txt", caption, size, box=(w - 24, h - 8))] + list(children), active=active)


def close_button(pos, anchor=(0.5, 0.5)):
    return node("CloseBtn", rect(anchor, pos, (84, 84)),
                [image(circle(84, RED, 5, WHITE), raycast=True), {"type": "Button"}],
                [label("X", "✕", 44, box=(84, 84))])


def icon(name, path, size, pos=(0, 0), anchor=(0.5, 0.5)):
    return node(name, rect(anchor, pos, (size, size)), [image(path, preserveAspect=True)])


def ribbon(caption, pos, w=560, color=GOLD, ink="#7A3B00", size=46):
    """A title ribbon; 480 wide at most where a close button sits in the screen's corner."""
    return node("Ribbon", rect((0.5, 0.5), pos, (w, 100)),
                [image(roundbox(w, 100, color, radius=46, border=6, border_color=WHITE))],
                [label("Txt", caption, size, box=(w - 40, 96), color=ink)])


def bar(name, w, h, fill_color, pos=(0, 0), amount=1.0):
    """A track with a horizontally filled image of the same size on top."""
    return node(name + "Track", rect((0.5, 0.5), pos, (w, h)), [image(roundbox(w, h, "#00000080", radius=h / 2))], [
        node(name, rect(stretch=True),
             [image(roundbox(w, h, fill_color, radius=h / 2), imageType=3, fillMethod=0, fillAmount=amount)])])


write = ui.write_screen


# ---- the picture, the card, the preview tile ----------------------------------------------

def hippo_image():
    # 13 stacked layers, layer 1 at the back; the first also shows a downloaded picture.
    # Empty layers are clear; the code makes an image opaque when it puts a sprite in.
    layers = [node("L%d" % (i + 1), rect(stretch=True), [image(color="#FFFFFF00", preserveAspect=True)])
              for i in range(13)]
    return node("NFT_HipposImage", rect((0.5, 0.5), (0, 0), (320, 320)),
                [{"type": "NFT_HipposImage", "Images": ["L%d" % (i + 1) for i in range(13)]}], layers)


def stat(name, caption, colour, y, x=0, w=230):
    cw = w * 0.55
    return node(name + "Row", rect((0.5, 0.5), (x, y), (w, 44)), children=[
        label("Caption", caption, ui.BODY_MIN, pos=(-(w - cw) / 2, 0), box=(cw, 40), color=colour, align=3),
        label(name, "0", 28, pos=(cw / 2, 0), box=(w - cw, 44), align=5),
    ])


def hippo_card():
    # 460 x 220: the picture on the left, the card's values on the right.
    return node("NFT_HipposCard", rect((0.5, 0.5), (0, 0), (460, 220)), [
        image(roundbox(460, 220, "#3A3F70", radius=34, border=4, border_color="#FFFFFF50")),
        {"type": "NFT_HipposCard", "Icon": "Icon", "TokenText": "Values/TokenText",
         "EfficiencyText": "Values/EfficiencyTextRow/EfficiencyText",
         "HealthText": "Values/HealthTextRow/HealthText", "StaminaText": "Values/StaminaTextRow/StaminaText",
         "AdvTag": "AdvTag"}], [
        nested("UI/NFT_HipposImage", name="Icon", rect=rect((0, 0.5), (110, 0), (196, 196))),
        node("Values", rect((0, 0.5), (340, 0), (230, 200)), children=[
            label("TokenText", "#0", 34, pos=(0, 70), box=(230, 48), color=GOLD),
            stat("EfficiencyText", "EARN", CYAN, 18, w=230),
            stat("HealthText", "HEALTH", PINK, -28, w=230),
            stat("StaminaText", "STAMINA", GREEN, -74, w=230),
        ]),
        node("AdvTag", rect((0, 1), (64, -22), (112, 40)), [image(roundbox(112, 40, ORANGE, radius=20))],
             [label("Txt", "ADV", 24, box=(104, 38))], active=False),
    ])


def hippo_preview_item():
    # A tile of the wallet's strip, which keeps over the MREC.
    # Wide enough for "Hippo 101" at 24 units.
    return node("NFT_HipposPreviewItem", rect((0.5, 0.5), (0, 0), (156, 140)), [
        image(roundbox(156, 140, "#3A3F70", radius=24, border=4, border_color="#FFFFFF50"), raycast=True),
        {"type": "NFT_HipposPreviewItem", "Icon": "Icon", "NameText": "NameText"}], [
        node("Icon", rect((0.5, 1), (0, -54), (96, 96)), [image(color="#FFFFFF00", preserveAspect=True)]),
        label("NameText", "", 24, pos=(0, 20), box=(148, 32), anchor=(0.5, 0)),
    ])


# ---- the hippo list and its item ----------------------------------------------------------

def hippo_item():
    # The "IN USE" mark sits under the use button, so it shows exactly when the button is hidden.
    return node("NFT_HipposItem", rect((0.5, 1), (0, 0), (660, 240)), [
        image(roundbox(660, 240, PANEL, radius=40, border=4, border_color="#FFFFFF50")),
        {"type": "NFT_HipposItem", "Hippo": "Hippo", "UseBtn": "UseBtn", "DetailsBtn": "DetailsBtn"},
        {"type": "LayoutElement", "preferredHeight": 240, "preferredWidth": 660}], [
        nested("UI/NFT_HipposCard", name="Hippo", rect=rect((0, 0.5), (245, 0), (460, 220))),
        node("InUse", rect((1, 0.5), (-90, 50), (160, 70)),
             [image(roundbox(160, 70, "#00000050", radius=35)), overlaps("UseBtn")],
             [label("Txt", "IN USE", 30, box=(150, 66), color=GREEN)]),
        button("UseBtn", 160, 80, GREEN, "USE", 36, pos=(-90, 50), anchor=(1, 0.5)),
        button("DetailsBtn", 160, 80, BLUE, "DETAILS", 30, pos=(-90, -50), anchor=(1, 0.5)),
    ])


def hippos_list():
    return node("NFT_HipposList", rect(stretch=True), [
        image(color=DIM, raycast=True),
        {"type": "NFT_HipposList", "CloseBtn": "CloseBtn", "AbilityListRoot": "Scroll/Content",
         "AbilityListTemplate": "ItemTemplate"}], [
        ribbon("MY HIPPOS", (0, 530), w=480),
        close_button((-70, -70), anchor=(1, 1)),
        node("Scroll", rect((0.5, 0.5), (0, -60), (690, 1000)), [
            image(roundbox(690, 1000, "#00000040", radius=40), raycast=True), {"type": "Mask"},
            {"type": "ScrollRect", "content": "Scroll/Content", "horizontal": False, "vertical": True}], [
            node("Content", rect((0.5, 1), (0, 0), (690, 1000), pivot=(0.5, 1)), [
                {"type": "VerticalLayoutGroup", "spacing": 16, "padding": [15, 15, 15, 15],
                 "childAlignment": 1, "childForceExpandWidth": False, "childForceExpandHeight": False},
                {"type": "ContentSizeFitter", "verticalFit": 2}])]),
        # The row the list is made of, never shown where it sits.
        nested("UI/NFT_HipposItem", name="ItemTemplate", active=False, components=[overlaps()]),
    ], active=False)


# ---- details --------------------------------------------------------------------------------

def details_bar_row(name, caption, colour, y, btn, btn_colour):
    return node(name + "Row", rect((0.5, 0.5), (0, y), (640, 90)), children=[
        label("Caption", caption, 26, pos=(-230, 22), box=(180, 40), color=colour, align=3),
        label(name + "Text", "0", 26, pos=(-30, 22), box=(220, 40), align=5),
        bar(name + "Bar", 420, 28, colour, pos=(-110, -16)),
        button(btn, 84, 84, btn_colour, "+", 48, pos=(268, 0)),
    ])


def hippos_details():
    texts = lambda n: "Info/%sRow/%sText" % (n, n)  # noqa: E731
    return node("NFT_HipposDetails", rect(stretch=True), [
        image(color=DIM, raycast=True),
        {"type": "NFT_HipposDetails", "Image": "Picture/Image",
         "TokenTexts": ["Ribbon/Txt", "Picture/Token"],
         "LevelTexts": ["Picture/Level", "Info/LevelRow/LevelText"],
         "EfficiencyTexts": ["Info/EarnRow/EarnText"],
         "HealthText": [texts("Health")], "StaminaTexts": [texts("Stamina")],
         "HealthBars": ["Info/HealthRow/HealthBarTrack/HealthBar"],
         "StaminaBars": ["Info/StaminaRow/StaminaBarTrack/StaminaBar"],
         "LevelBars": ["Info/LevelRow/LevelBarTrack/LevelBar"],
         "UpBtns": ["Info/LevelRow/UpBtn"], "HealthBtns": ["Info/HealthRow/HealthBtn"],
         "StaminaBtns": ["Info/StaminaRow/StaminaBtn"],
         "UseBtn": "Buttons/UseBtn", "GainMoreBtn": "Buttons/GainMoreBtn", "CloseBtn": "CloseBtn",
         "AdvTag": "Picture/AdvTag", "LeftBtn": "Picture/LeftBtn", "RightBtn": "Picture/RightBtn"}], [
        ribbon("#0", (0, 540), w=480),
        close_button((-70, -70), anchor=(1, 1)),
        node("Picture", rect((0.5, 0.5), (0, 230), (660, 460)),
             [image(roundbox(660, 460, PANEL, radius=44, border=6, border_color="#FFFFFF60"))], [
                 nested("UI/NFT_HipposImage", name="Image", rect=rect((0.5, 0.5), (0, 10), (400, 400))),
                 label("Token", "#0", 30, pos=(-230, 190), box=(180, 44), color=GOLD, align=3),
                 label("Level", "LV.0", 30, pos=(230, 190), box=(180, 44), color=CYAN, align=5),
                 node("AdvTag", rect((0.5, 0.5), (230, -190), (130, 44)),
                      [image(roundbox(130, 44, ORANGE, radius=22))], [label("Txt", "ADV", 26, box=(120, 42))],
                      active=False),
                 node("LeftBtn", rect((0.5, 0.5), (-280, 10), (80, 120)),
                      [image(roundbox(80, 120, "#00000070", radius=30), raycast=True), {"type": "Button"}],
                      [label("Txt", "◀", 50, box=(80, 120))]),
                 node("RightBtn", rect((0.5, 0.5), (280, 10), (80, 120)),
                      [image(roundbox(80, 120, "#00000070", radius=30), raycast=True), {"type": "Button"}],
                      [label("Txt", "▶", 50, box=(80, 120))]),
             ]),
        node("Info", rect((0.5, 0.5), (0, -200), (660, 400)),
             [image(roundbox(660, 400, PANEL, radius=44, border=6, border_color="#FFFFFF60"))], [
                 node("LevelRow", rect((0.5, 0.5), (0, 140), (640, 90)), children=[
                     label("Caption", "LEVEL", 26, pos=(-230, 22), box=(180, 40), color=CYAN, align=3),
                     label("LevelText", "LV.0", 26, pos=(-30, 22), box=(220, 40), align=5),
                     bar("LevelBar", 420, 28, CYAN, pos=(-110, -16), amount=0.0),
                     button("UpBtn", 84, 84, PURPLE, "▲", 40, pos=(268, 0)),
                 ]),
                 node("EarnRow", rect((0.5, 0.5), (0, 60), (640, 50)), children=[
                     label("Caption", "EARN", 26, pos=(-230, 0), box=(180, 40), color=GOLD, align=3),
                     label("EarnText", "0~0", 30, pos=(-30, 0), box=(220, 44), align=5),
                     icon("Coin", VXT, 40, pos=(110, 0)),
                 ]),
                 details_bar_row("Health", "HEALTH", PINK, -30, "HealthBtn", PINK),
                 details_bar_row("Stamina", "STAMINA", GREEN, -130, "StaminaBtn", GREEN),
             ]),
        node("Buttons", rect((0.5, 0.5), (0, -480), (660, 110)), children=[
            node("InUse", rect((0.5, 0.5), (-165, 0), (300, 100)),
                 [image(roundbox(300, 100, "#00000060", radius=50)), overlaps("UseBtn")],
                 [label("Txt", "IN USE", 38, box=(280, 96), color=GREEN)]),
            # One caption size for the row: the longer caption's.
            button("UseBtn", 300, 100, GREEN, "USE", 38, pos=(-165, 0)),
            button("GainMoreBtn", 300, 100, ORANGE, "GET MORE", 38, pos=(165, 0)),
        ]),
    ], active=False)


# ---- level earnings and the potions ---------------------------------------------------------

def outcome(index, title, body, colour, btn=None):
    kids = [label("Title", title, 36, pos=(0, 70), box=(600, 56), color=colour),
            label("Body", body, 26, pos=(0, 5), box=(600, 70), color=SOFT)]
    if btn:
        kids.append(btn)
    # One outcome shows at a time, in the place of the others.
    others = ["Result%d" % i for i in range(OUTCOMES) if i != index]
    return panel("Result%d" % index, 640, 230, pos=(0, 83), color="#232748F0", children=kids, active=False,
                 components=[overlaps(*others)])


OUTCOMES = 7


def nft_result():
    # (title, text, colour, button, button colour, caption) per outcome, in ResultTypes order
    outcomes = [
        ("OUT OF STAMINA", "A stamina potion lets your hippo\nearn again.", GREEN, "ReplenishStaminaBtn", GREEN,
         "BUY STAMINA"),
        ("POTION COOLING DOWN", "Your hippo is resting. Ask the\ncommunity what to do next.", CYAN, "DiscordBtn",
         PURPLE, "COMMUNITY"),
        ("HEALTH RAN OUT", "A health potion brings your\nhippo back to the race.", PINK, "RestoreHealthBtn", PINK,
         "RESTORE"),
        ("NO HIPPO TO EARN", "Join the community to get\na hippo that earns.", ORANGE, "JionDiscordBtn", PURPLE,
         "JOIN"),
        ("GREAT RUN!", "Your hippo earned VXT.\nSee it in your wallet.", GOLD, "WithdrawBtn", BLUE, "WALLET"),
        ("EARN MORE", "An active hippo earns more.\nFind one in the community.", GOLD, "DiscordBtn2", PURPLE,
         "COMMUNITY"),
    ]
    panels = [outcome(i, title, body, colour, button(btn, 340, 80, btn_colour, caption, 32, pos=(0, -70)))
              for i, (title, body, colour, btn, btn_colour, caption) in enumerate(outcomes)]
    # A refusal without a panel of its own: the service's message, in place of the amount.
    panels.append(outcome(len(outcomes), "NOT PAID", "", ORANGE))
    return node("NFT_Result", rect(stretch=True), [
        image(color=DIM, raycast=True),
        {"type": "NFT_Result", "RewardText": "Reward/RewardText", "TopRewardText": "Top/TopRewardText",
         "ResultTypes": ["Result%d" % i for i in range(OUTCOMES)], "SkipBtn": "SkipBtn",
         "RewardPanel": "Reward", "RefusedText": "Result6/Body",
         "ReplenishStaminaBtn": "Result0/ReplenishStaminaBtn", "RestoreHealthBtn": "Result2/RestoreHealthBtn",
         "WithdrawBtn": "Result4/WithdrawBtn", "JionDiscordBtn": "Result3/JionDiscordBtn",
         "DiscordBtn": "Result1/DiscordBtn", "DiscordBtn2": "Result5/DiscordBtn2"}], [
        node("Top", rect((0.5, 1), (0, -140), (480, 76)), [image(roundbox(480, 76, "#00000080", radius=38))], [
            icon("Coin", VXT, 56, pos=(-200, 0)),
            label("TopRewardText", "0=$0", 34, pos=(30, 0), box=(390, 70), color=WHITE),
        ]),
        ribbon("LEVEL EARNINGS", (0, 408), w=600),
        panel("Reward", 520, 150, pos=(0, 278), children=[
            label("Caption", "EARNED", 28, pos=(0, 52), box=(400, 44), color=SOFT),
            icon("Coin", VXT, 80, pos=(-170, -20)),
            label("RewardText", "", 76, pos=(40, -20), box=(320, 100), color=GOLD),
        ]),
    ] + panels + [
        # Over the MREC, which fills the bottom 500 units from the level's end on.
        button("SkipBtn", 360, 84, ORANGE, "CONTINUE", 46, pos=(0, -80), active=False),
    ], active=False)


def potion(colour, pos):
    """A round bottle with a cork and a shine."""
    return node("Potion", rect((0.5, 0.5), pos, (180, 220)), [overlaps(children=True)], children=[
        node("Neck", rect((0.5, 0.5), (0, 62), (56, 70)), [image(roundbox(56, 70, "#DDEBFF", radius=14))]),
        node("Cork", rect((0.5, 0.5), (0, 100), (64, 30)), [image(roundbox(64, 30, "#A0522D", radius=10))]),
        node("Bottle", rect((0.5, 0.5), (0, -20), (170, 170)), [image(circle(170, colour, 8, "#DDEBFF"))]),
        node("Shine", rect((0.5, 0.5), (-40, 10), (36, 56)), [image(roundbox(36, 56, "#FFFFFF90", radius=18))]),
    ])


# The potion screens open over the earnings screen, whose MREC stays up: their panel stands on
# its top edge.
POTION_PANEL_H = 740


def potion_texts(colour, body, body_y, price_pos, price_box, price_align=4):
    """The price, what the potion restores and the cool-down the screen counts down."""
    return [
        label("Price", "Price: ...", 34, pos=price_pos, box=price_box, color=GOLD, align=price_align,
              resizeTextMinSize=24),
        ui.body("Body", body, pos=(0, body_y), box=(560, 96), color=SOFT),
        label("CoolDown", "", 30, pos=(0, body_y - 82), box=(560, 48), color=colour, resizeTextMinSize=24),
    ]


def potion_refs(name, button_name):
    return {"type": name, button_name: "Panel/" + button_name, "CloseBtn": "Panel/CloseBtn",
            "BodyText": "Panel/Body", "PriceText": "Panel/Price", "CoolDownText": "Panel/CoolDown"}


def buy_stamina():
    return node("NFT_BuyStamina", rect(stretch=True), [image(color=DIM, raycast=True), potion_refs("NFT_BuyStamina", "BuyBtn")], [
        panel("Panel", 620, POTION_PANEL_H, pos=(0, ui.over_mrec(POTION_PANEL_H)), children=[
            label("Title", "STAMINA POTION", 44, pos=(0, 310), box=(460, 64), color=GREEN),
            potion(GREEN, (-150, 150)),
        ] + potion_texts(CYAN, "Refills the stamina of the hippo in use\nto full.", -30, (100, 150), (300, 60),
                         price_align=3) + [
            button("BuyBtn", 320, 100, GREEN, "BUY", 46, pos=(0, -260)),
            close_button((290, 340)),
        ]),
    ], active=False)


def renew():
    return node("NFT_Renew", rect(stretch=True), [
        image(color=DIM, raycast=True), dict(potion_refs("NFT_Renew", "RenewBtn"), Hippo="Panel/Hippo")], [
        panel("Panel", 620, POTION_PANEL_H, pos=(0, ui.over_mrec(POTION_PANEL_H)), children=[
            label("Title", "HEALTH POTION", 44, pos=(0, 310), box=(460, 64), color=PINK),
            nested("UI/NFT_HipposCard", name="Hippo", rect=rect((0.5, 0.5), (0, 160), (460, 220))),
        ] + potion_texts(PINK, "Restores the health of the hippo in use.", -75, (0, 20), (460, 52)) + [
            button("RenewBtn", 320, 100, PINK, "RENEW", 46, pos=(0, -260)),
            close_button((290, 340)),
        ]),
    ], active=False)


# ---- exchange, gift, community notice -------------------------------------------------------

def currency_row(name, icon_path, caption, y, value):
    return node(name, rect((0.5, 0.5), (0, y), (560, 110)), [image(roundbox(560, 110, "#00000060", radius=30))], [
        icon("Icon", icon_path, 72, pos=(-225, 0)),
        label("Name", caption, 32, pos=(-115, 0), box=(130, 60), align=3),
    ] + value)


def trade():
    field = node("FormInput", rect((0.5, 0.5), (60, 0), (200, 76)), [
        image(roundbox(200, 76, "#FFFFFF20", radius=20, border=3, border_color="#FFFFFF70"), raycast=True),
        {"type": "InputField", "textComponent": "Panel/From/FormInput/Text",
         "placeholder": "Panel/From/FormInput/Placeholder", "contentType": 3,
         "characterLimit": 18}], [
        marked(label("Placeholder", "0", 34, box=(180, 70), color="#FFFFFF60", align=5), overlaps("Text")),
        label("Text", "", 34, box=(180, 70), align=5),
    ])
    return node("NFT_Trade", rect(stretch=True), [
        image(color=DIM, raycast=True),
        {"type": "NFT_Trade", "FormInput": "Panel/From/FormInput", "FormBlanceText": "Panel/FormBlanceText",
         "BNBText": "Panel/To/BNBText", "RateText": "Panel/RateText", "MaxBtn": "Panel/From/MaxBtn",
         "TradeBtn": "Panel/TradeBtn", "CloseBtn": "Panel/CloseBtn"}], [
        # Opened from the wallet, also while the MREC is up over the earnings screen.
        panel("Panel", 640, 740, pos=(0, ui.over_mrec(740)), children=[
            label("Title", "EXCHANGE", 50, pos=(0, 315), box=(480, 70), color=GOLD),
            label("FromCaption", "FROM", 26, pos=(-200, 246), box=(200, 40), color=SOFT, align=3),
            currency_row("From", VXT, "VXT", 170, [
                field,
                button("MaxBtn", 96, 64, ORANGE, "MAX", 26, pos=(222, 0)),
            ]),
            label("FormBlanceText", "0", 28, pos=(60, 92), box=(440, 44), color=SOFT, align=5),
            node("Arrow", rect((0.5, 0.5), (0, 30), (80, 80)), [image(circle(80, BLUE, 5, WHITE))],
                 [label("Txt", "▼", 40, box=(80, 80))]),
            label("ToCaption", "TO", 26, pos=(-200, -24), box=(200, 40), color=SOFT, align=3),
            currency_row("To", USDC, "USDC", -100, [
                label("BNBText", "0.00", 36, pos=(120, 0), box=(290, 70), align=5, **ui.shrink(36, 20)),
            ]),
            label("RateText", "Exchange Rate Loading...", 28, pos=(0, -185), box=(560, 44), color=CYAN),
            button("TradeBtn", 360, 110, GREEN, "EXCHANGE", 44, pos=(0, -290)),
            close_button((300, 330)),
        ]),
    ], active=False)


def gift():
    return node("NFT_Gift", rect(stretch=True), [
        image(color=DIM, raycast=True), {"type": "NFT_Gift", "CLAIMBtn": "Panel/CLAIMBtn", "Hippos": "Panel/Hippos"}], [
        panel("Panel", 620, 700, pos=(0, 60), children=[
            # A glow behind the card and the words.
            node("Glow", rect((0.5, 0.5), (0, 90), (520, 300)), [image(circle(300, "#FFD23F30")), overlaps()]),
            label("Title", "WELCOME GIFT", 50, pos=(0, 280), box=(560, 70), color=GOLD),
            label("Body", "Your first hippo is here!", 30, pos=(0, 210), box=(560, 50), color=SOFT),
            nested("UI/NFT_HipposCard", name="Hippos", rect=rect((0.5, 0.5), (0, 40), (460, 220))),
            label("Hint", "It earns VXT for every level you win.", 26, pos=(0, -130), box=(560, 44), color=SOFT),
            button("CLAIMBtn", 340, 110, GREEN, "CLAIM", 50, pos=(0, -250)),
        ]),
    ], active=False)


def buy_tips():
    return node("NFT_BuyTips", rect(stretch=True), [
        image(color=DIM, raycast=True), {"type": "NFT_BuyTips", "JoinBtn": "Panel/JoinBtn", "CloseBtn": "Panel/CloseBtn"}], [
        panel("Panel", 600, 520, pos=(0, 60), children=[
            label("Title", "JOIN THE HERD", 46, pos=(0, 190), box=(470, 64), color=GOLD),
            label("Body", "More hippos, news and events\nare waiting in our community.", 30, pos=(0, 60),
                  box=(540, 100), color=SOFT),
            button("JoinBtn", 320, 100, PURPLE, "JOIN", 46, pos=(0, -120)),
            close_button((280, 240)),
        ]),
    ], active=False)


def main():
    # nested templates first: the screens copy them
    write("NFT_HipposImage", hippo_image())
    write("NFT_HipposCard", hippo_card())
    write("NFT_HipposPreviewItem", hippo_preview_item())
    write("NFT_HipposItem", hippo_item())
    write("NFT_HipposList", hippos_list())
    write("NFT_HipposDetails", hippos_details())
    write("NFT_Result", nft_result())
    write("NFT_BuyStamina", buy_stamina())
    write("NFT_Renew", renew())
    write("NFT_Trade", trade())
    write("NFT_Gift", gift())
    write("NFT_BuyTips", buy_tips())
    ui.write_sprites()


if __name__ == "__main__":
    writing.run(main)

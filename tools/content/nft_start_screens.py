#!/usr/bin/env python3
"""Writes the NFT start and onboarding screens (opening screen, notices, wallet creation, import,
registration, backup, key export, the question before a wallet is forgotten, copy tip, tip dialog,
community) as resources/UI/NFT_*.prefab.json,
their sprites under resources/UI/NFTSprites/, the default avatar ICON/touxiang, the guide list with
its icons and the tips table. Built on the screens' helpers (lib/ui.py), in the game screens' style.
Run from the repository root: python3 tools/content/nft_start_screens.py"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lib import ui as s  # noqa: E402
from lib import writing  # noqa: E402

RES = writing.RESOURCES
SPRITE_FOLDER = "UI/NFTSprites"
s.sprite_folder(SPRITE_FOLDER)

node, rect, image, button = s.node, s.rect, s.image, s.button


def fitted(value, size, box, bold=True):
    """The largest size up to `size` at which every line of `value` stays inside `box` as the
    desktop renderer draws it (a bold capital is about one font size wide, a plain letter less)."""
    lines = value.split("\n") if value else [""]
    per_char = 1.0 if bold else 0.85
    longest = max(len(l) for l in lines) or 1
    by_width = int(box[0] / (longest * per_char))
    by_height = int(box[1] / (len(lines) * 1.25))
    return max(10, min(size, by_width, by_height))


def text(value, size, color=s.WHITE, bold=True, align=4, box=None, **extra):
    if box:
        size = fitted(value, size, box, bold)
    return s.text(value, size, color, bold, align, **extra)


def label(name, value, size, pos=(0, 0), box=(300, 80), color=s.WHITE, anchor=(0.5, 0.5), active=True, **extra):
    return node(name, rect(anchor, pos, box), [text(value, size, color, box=box, **extra)], active=active)
TEAL = "#1FC8A9"


overlaps = s.overlaps


def panel(w, h, y=0):
    """The backdrop the screen's parts stand on."""
    return node("Panel", rect((0.5, 0.5), (0, y), (w, h)), [image(s.panel_box(w, h)), overlaps()])


def screen(name, fields, children, shade="#0B0D1ACC", active=True):
    comp = {"type": name}
    comp.update(fields)
    return node(name, rect(stretch=True), [image(color=shade, raycast=True), comp], children, active=active)


def caption_button(name, caption, w, h, color, pos, size=40):
    return button(name, w, h, color, pos=pos, children=[label("Txt", caption, size, box=(w - 20, h - 10))])


def close_button(pos):
    return button("CloseBtn", 80, 80, s.RED, pos=pos, children=[label("X", "✕", 42, box=(80, 80))])


def copy_button(name, pos):
    return button(name, 150, 64, s.BLUE, pos=pos, children=[label("Txt", "COPY", 32, box=(140, 56))])


def field_box(name, y, h, value, size, secret=False, align=4, best_fit=True):
    """A dark box with a label inside it: best fit for short lines, else wrapped by the
    renderer at the box's width (addresses and keys are one long word)."""
    box = node(name + "Box", rect((0.5, 0.5), (0, y), (600, h)),
               [image(s.roundbox(600, h, "#11142AE0", radius=20, border=3, border_color="#FFFFFF40")), overlaps(name)])
    extra = {"secret": True} if secret else {}
    lab = node(name, rect((0.5, 0.5), (0, y), (570, h - 16)),
               [text(value, size, bold=False, align=align, resizeTextForBestFit=best_fit, resizeTextMinSize=14,
                     resizeTextMaxSize=size, **extra)])
    return [box, lab]


# ---- opening screen and notices -------------------------------------------------------

FRAMES = 24


def open_screen():
    frames = []
    for i in range(FRAMES):
        t = i / float(FRAMES - 1)
        d = int(120 + 140 * t)
        frames.append(s.sprite("open_%02d" % i, size=[d, d], shape="ring", color=s.GOLD, thickness=int(6 + 14 * t)))
    return node("NFT_OpenScreen", rect(stretch=True), [
        image(s.sprite("open_bg", size=[8, 256], shape="gradient", color="#1B1F3B", to="#3B2A6B"), raycast=True),
        {"type": "NFT_OpenScreen", "loadImages": frames, "loadingImage": "Logo/Ring"}], [
        node("Logo", rect((0.5, 0.5), (0, 120), (300, 300)), [overlaps(children=True)], children=[
            node("Ring", rect((0.5, 0.5), (0, 0), (260, 260)), [image(frames[0], preserveAspect=True)]),
            node("Core", rect((0.5, 0.5), (0, 0), (150, 150)), [image(s.circle(150, s.PURPLE, 6, s.WHITE))],
                 [label("Txt", "NFT", 52, box=(140, 140), color=s.GOLD)]),
        ]),
        label("Title", "CHASE RUN", 72, pos=(0, 380), box=(680, 110), color=s.WHITE),
        label("Sub", "PLAY · OWN · EARN", 34, pos=(0, -110), box=(600, 60), color="#FFFFFFC0"),
        s.body("Loading", "Connecting to the NFT service…", pos=(0, -420), box=(640, 50), size=28, color="#FFFFFF90"),
    ])


def notice(name, title, body, btn, caption, color):
    return screen(name, {btn: btn}, [
        panel(620, 520, 40),
        node("Ribbon", rect((0.5, 0.5), (0, 280), (480, 100)),
             [image(s.roundbox(480, 100, color, radius=46, border=6, border_color=s.WHITE))],
             [label("Txt", title, 44, box=(460, 96))]),
        s.body("Body", body, pos=(0, 90), box=(560, 200), size=30, color="#FFFFFFE0"),
        caption_button(btn, caption, 360, 110, color, (0, -120)),
    ], shade="#05060DEE")


# ---- onboarding ------------------------------------------------------------------------

def wallet_create():
    return screen("NFT_WalletCreate", {"RegisterBtn": "RegisterBtn", "LoginBtn": "LoginBtn", "LaterBtn": "LaterBtn"}, [
        panel(640, 760, 0),
        node("Icon", rect((0.5, 0.5), (0, 250), (150, 150)), [image(s.circle(150, TEAL, 6, s.WHITE))],
             [label("Txt", "◆", 80, box=(150, 150), color=s.WHITE)]),
        label("Title", "YOUR WALLET", 54, pos=(0, 130), box=(600, 80), color=s.GOLD),
        s.body("Body", "A wallet keeps your hippos and VXT.\nCreate one now, or import yours.", pos=(0, 40),
               box=(580, 100), size=28, color="#FFFFFFD0"),
        caption_button("RegisterBtn", "CREATE WALLET", 460, 110, s.GREEN, (0, -90), 40),
        caption_button("LoginBtn", "I HAVE A WALLET", 460, 90, s.BLUE, (0, -220), 34),
        # The way on when the service cannot make a wallet now: the game without the NFT layer.
        caption_button("LaterBtn", "PLAY WITHOUT A WALLET", 524, 64, "#5A5F7A", (0, -320), 26),
    ])


def wallet_login():
    words = node("WordsInput", rect((0.5, 0.5), (0, 20), (600, 200)), [
        image(s.roundbox(600, 200, "#11142AE0", radius=20, border=3, border_color="#FFFFFF60"), raycast=True),
        {"type": "InputField", "textComponent": "WordsInput/Text", "placeholder": "WordsInput/Placeholder"}], [
        node("Text", rect((0.5, 0.5), (0, 0), (570, 180)),
             [text("", 26, bold=False, **s.shrink(26, 12), secret=True)]),
        node("Placeholder", rect((0.5, 0.5), (0, 0), (570, 180)),
             [text("Type or paste your 12 words", 28, color="#FFFFFF70", bold=False, box=(570, 180)),
              overlaps("Text")]),
    ])
    return screen("NFT_WalletLogin", {"WordsInput": "WordsInput", "ImportBtn": "ImportBtn", "SkipBtn": "SkipBtn"}, [
        panel(660, 720, 20),
        label("Title", "IMPORT WALLET", 54, pos=(0, 300), box=(600, 80), color=s.GOLD),
        s.body("Body", "Your recovery phrase, words split by spaces.", pos=(0, 200), box=(600, 50),
               color="#FFFFFFC0"),
        words,
        caption_button("ImportBtn", "IMPORT", 400, 110, s.GREEN, (0, -170), 42),
        caption_button("SkipBtn", "BACK", 260, 80, "#5A5F7A", (0, -290), 32),
    ])


def wallet_register():
    return screen("NFT_WalletRegister", {
        "AdressText": "AdressText", "SecretText": "SecretText", "AdressCopyBtn": "AdressCopyBtn",
        "SecretCopyBtn": "SecretCopyBtn", "CompleteBtn": "CompleteBtn", "LoginBtn": "LoginBtn"}, [
        panel(680, 960, 0),
        label("Title", "WALLET CREATED", 52, pos=(0, 410), box=(620, 80), color=s.GOLD),
        label("AdressLabel", "ADDRESS", 30, pos=(-200, 324), box=(220, 50), color="#FFFFFFC0"),
        copy_button("AdressCopyBtn", (215, 324)),
    ] + field_box("AdressText", 250, 80, "", s.BODY_MIN, best_fit=False) + [
        label("SecretLabel", "RECOVERY PHRASE", 30, pos=(-110, 164), box=(400, 50), color="#FFFFFFC0"),
        copy_button("SecretCopyBtn", (215, 164)),
    ] + field_box("SecretText", 20, 220, "", 24, secret=True) + [
        s.body("Warn", "Write the words down and keep them safe.\nAnyone with them owns the wallet.",
               pos=(0, -150), box=(600, 80), size=s.BODY_MIN, color=s.ORANGE),
        caption_button("CompleteBtn", "DONE, START PLAYING", 500, 110, s.GREEN, (0, -270), 36),
        caption_button("LoginBtn", "IMPORT ANOTHER WALLET", 540, 76, s.BLUE, (0, -390), 28),
    ])


WORD_LABELS = 12


def backup():
    words = []
    for i in range(WORD_LABELS):
        col, row = i % 3, i // 3
        x, y = -206 + col * 206, 170 - row * 86
        # The word's box takes the widest word of the list ("mushroom") at the full size.
        words.append(node("Word%d" % (i + 1), rect((0.5, 0.5), (x, y), (196, 70)),
                          [image(s.roundbox(196, 70, "#11142AE0", radius=16, border=3, border_color="#FFFFFF40"))],
                          [label("Num", str(i + 1), s.BODY_MIN, pos=(-70, 0), box=(48, 44), color="#FFFFFF80"),
                           node("Text", rect((0.5, 0.5), (26, 0), (140, 50)),
                                [text("", 26, bold=False, **s.shrink(26, s.BODY_MIN), secret=True)])]))
    # Opened from the wallet's settings, also while the MREC is up over the earnings screen.
    return screen("NFT_Backup", {"Texts": ["Words/Word%d/Text" % (i + 1) for i in range(WORD_LABELS)],
                                 "CopyBtn": "CopyBtn", "CloseBtn": "CloseBtn"}, s.lifted(s.over_mrec(740), [
        panel(660, 740, 0),
        label("Title", "BACKUP PHRASE", 50, pos=(0, 310), box=(480, 80), color=s.GOLD),
        node("Words", rect((0.5, 0.5), (0, 0), (620, 400)), children=words),
        caption_button("CopyBtn", "COPY ALL", 340, 100, s.BLUE, (0, -260), 38),
        close_button((290, 330)),
    ]))


def backup_confirm():
    return screen("NFT_BackupConfirm", {"ViewBtn": "ViewBtn", "CloseBtn": "CloseBtn"}, [
        panel(620, 480, 0),
        label("Title", "SHOW YOUR PHRASE?", 44, pos=(0, 160), box=(440, 70), color=s.GOLD),
        s.body("Body", "Make sure nobody can see your screen.", pos=(0, 50), box=(560, 60), size=28,
               color="#FFFFFFD0"),
        caption_button("ViewBtn", "SHOW", 300, 100, s.ORANGE, (0, -100), 40),
        close_button((270, 200)),
    ])


def forget_wallet():
    """Asked before this device forgets its wallet (log-out, or an import over it): first what is
    lost, then a second, explicit yes on another button."""
    return screen("NFT_ForgetWallet", {"TitleText": "TitleText", "BodyText": "BodyText",
                                       "ShowPhraseBtn": "ShowPhraseBtn", "ForgetBtn": "ForgetBtn",
                                       "ForgetText": "ForgetBtn/Txt", "SureBtn": "SureBtn", "SureText": "SureBtn/Txt",
                                       "CloseBtn": "CloseBtn"}, [
        panel(640, 700, 0),
        label("TitleText", "LOG OUT?", 46, pos=(0, 270), box=(480, 70), color=s.GOLD, **s.shrink(46, 24)),
        node("BodyText", rect((0.5, 0.5), (0, 140), (580, 150)),
             [text("Your recovery phrase is the only way\nback to this wallet.", 26, color="#FFFFFFE0", bold=False,
                   **s.shrink(26, s.BODY_MIN))]),
        caption_button("ShowPhraseBtn", "SHOW MY PHRASE", 400, 90, s.BLUE, (0, 0), 34),
        caption_button("ForgetBtn", "LOG OUT", 340, 90, s.RED, (0, -120), 36),
        button("SureBtn", 400, 90, s.RED, pos=(0, -240), active=False,
               children=[label("Txt", "YES, LOG OUT", 34, box=(380, 80))]),
        close_button((280, 310)),
    ])


def export_key():
    # Opened from the wallet's settings, also while the MREC is up over the earnings screen.
    return screen("NFT_ExportPrivateKey", {"KeyText": "KeyText", "CopyBtn": "CopyBtn", "CloseBtn": "CloseBtn"},
                  s.lifted(s.over_mrec(620), [
        panel(660, 620, 0),
        label("Title", "PRIVATE KEY", 50, pos=(0, 220), box=(480, 80), color=s.GOLD),
    ] + field_box("KeyText", 60, 150, "", s.BODY_MIN, secret=True, best_fit=False) + [
        label("Warn", "Never share this key.", 26, pos=(0, -60), box=(560, 50), color=s.ORANGE, bold=False),
        caption_button("CopyBtn", "COPY", 300, 100, s.BLUE, (0, -180), 40),
        close_button((290, 270)),
    ]))


def copy_tips():
    return node("NFT_CopyTips", rect((0.5, 0.5), (0, 0), (220, 70)), [
        image(s.roundbox(220, 70, "#000000C0", radius=34)), {"type": "NFT_CopyTips", "Self": ".", "Text": "Text"}], [
        node("Text", rect((0.5, 0.5), (0, 0), (200, 56)), [
            image(s.roundbox(200, 56, "#2ECC71", radius=28)), text("Copied!", 32, box=(200, 56))]),
    ])


def question_mark_tips():
    # The wallet's help opens it, also while the MREC is up over the earnings screen.
    return screen("NFT_QuestionMarkTips", {"TitelText": "TitelText", "ContextText": "ContextText",
                                           "FuncBtn": "FuncBtn", "CloseBtn": "CloseBtn"}, s.lifted(s.over_mrec(560), [
        panel(640, 560, 0),
        label("TitelText", "", 46, pos=(0, 200), box=(480, 70), color=s.GOLD, **s.shrink(46, 20)),
        node("ContextText", rect((0.5, 0.5), (0, 40), (580, 220)),
             # Best fit does not wrap: a tip longer than a line is drawn at the minimum size and
             # wrapped, so the minimum is the body text's.
             [text("", 28, color="#FFFFFFE0", bold=False, **s.shrink(28, s.BODY_MIN))]),
        caption_button("FuncBtn", "JOIN US", 320, 96, s.PURPLE, (0, -180), 38),
        close_button((280, 240)),
    ]))


def community():
    def link(name, caption, color, y):
        return caption_button(name, caption, 460, 100, color, (0, y), 38)
    # The wallet's HELP opens it, also while the MREC is up over the earnings screen.
    return screen("NFT_Community", {"DiscardBtn": "DiscardBtn", "TelegramBtn": "TelegramBtn",
                                    "TweitterBtn": "TweitterBtn", "CloseBtn": "CloseBtn"}, s.lifted(s.over_mrec(640), [
        panel(640, 640, 0),
        label("Title", "COMMUNITY", 52, pos=(0, 230), box=(480, 80), color=s.GOLD),
        link("DiscardBtn", "DISCORD", "#5865F2", 90),
        link("TelegramBtn", "TELEGRAM", "#2AABEE", -40),
        link("TweitterBtn", "TWITTER", "#1D9BF0", -170),
        close_button((280, 280)),
    ]))


# ---- pictures and tables ---------------------------------------------------------------

TIPS = [
    (1001, "VXT", "VXT is the game's token. Your hippo earns it in won levels; 10000 VXT show as $1 on every "
                  "NFT screen."),
    (1002, "E-MAIL", "Bind an e-mail to your account first: changing your name and some features need one."),
    (1003, "USDC", "USDC counts at face value. Exchange VXT for USDC, then send USDC to a wallet address of your "
                   "own."),
    (1004, "E-MAIL", "No e-mail yet: tap here to bind one"),
]

# The guide's pages are the NFT service's own (/guide/NAME): a link that starts with "/" goes to
# the service the game is set up for.
GUIDES = [
    ("Wallet", "guide_wallet", "/guide/wallet", s.BLUE),
    ("Phrase", "guide_phrase", "/guide/phrase", s.ORANGE),
    ("Hippos", "guide_hippo", "/guide/hippos", s.PURPLE),
    ("Withdraw", "guide_withdraw", "/guide/withdraw", s.GREEN),
]


def write_json(rel, data, compact=False):
    writing.write_json(os.path.join(RES, rel), data, compact=compact)


def main():
    s.write_screen("NFT_OpenScreen", open_screen())
    s.write_screen("NFT_ForceUpdate", notice("NFT_ForceUpdate", "UPDATE", "A newer version of the game is out.\n"
                                      "Update it to play with your hippos.", "UpdateBtn", "OK", s.ORANGE))
    s.write_screen("NFT_ForceStop", notice("NFT_ForceStop", "MAINTENANCE", "The NFT service is resting for now.\n"
                                    "The runner plays on without it.", "DetailsBtn", "OK", s.RED))
    s.write_screen("NFT_WalletCreate", wallet_create())
    s.write_screen("NFT_WalletLogin", wallet_login())
    s.write_screen("NFT_WalletRegister", wallet_register())
    s.write_screen("NFT_Backup", backup())
    s.write_screen("NFT_BackupConfirm", backup_confirm())
    s.write_screen("NFT_ExportPrivateKey", export_key())
    s.write_screen("NFT_ForgetWallet", forget_wallet())
    s.write_screen("NFT_CopyTips", copy_tips())
    s.write_screen("NFT_QuestionMarkTips", question_mark_tips())
    s.write_screen("NFT_Community", community())
    s.write_sprites()
    write_json("ICON/touxiang.sprite.json", {"size": [128, 128], "shape": "circle", "color": "#8E5CFF", "border": 8,
                                             "borderColor": "#FFFFFF"}, compact=True)
    for _, icon, _, color in GUIDES:
        write_json("GUIDEFLOWConfig/%s.sprite.json" % icon, {"size": [120, 120], "shape": "roundbox",
                                                              "color": color, "radius": 28, "border": 6,
                                                              "borderColor": "#FFFFFF"}, compact=True)
    writing.prune(os.path.join(RES, "GUIDEFLOWConfig"), ".sprite.json")
    write_json("GUIDEFLOWConfig/GuideFlowConfig.json",
               {"GameList": [{"name": n, "icon": i, "url": u} for n, i, u, _ in GUIDES]})
    write_json("NFT_Tips.json", {"TipsList": [{"id": i, "titel": t, "context": c} for i, t, c in TIPS]})


if __name__ == "__main__":
    writing.run(main)

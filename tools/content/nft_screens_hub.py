#!/usr/bin/env python3
"""Writes the NFT hub of the main menu and the account, balance, transfer, sign-in and guide
screens: resources/UI/NFT_*.prefab.json, their rows and buttons, their sprites under
resources/UI/NFTHubSprites/. The look and the label
fitting are those of the start screens (nft_start_screens.py), so all NFT screens match.
Layout is in the 720 x 1280 reference units of the UI canvas (540 x 960 in the window).
A list's row template is named after its own template file: the screens copy rows from
"UI/" + that name. Run from the repository root: python3 tools/content/nft_screens_hub.py"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import nft_start_screens as base  # noqa: E402
from lib import ui as s  # noqa: E402
from lib import writing  # noqa: E402

SPRITE_FOLDER = "UI/NFTHubSprites"
s.sprite_folder(SPRITE_FOLDER)

node, rect, image, nested = s.node, s.rect, s.image, s.nested
label, text, screen, panel, overlaps = base.label, base.text, base.screen, base.panel, base.overlaps
caption_button, close_button = base.caption_button, base.close_button
INK = "#FFFFFFE0"
FIELD = "#11142AE0"
DAYS = 7


def fit_label(name, value, size, pos=(0, 0), box=(300, 80), color=s.WHITE, anchor=(0.5, 0.5), align=4, bold=True,
              smallest=None):
    """A label whose text changes at run time: it shrinks to fit its box, down to `smallest`."""
    least = smallest if smallest is not None else max(10, int(size * 0.4))
    return node(name, rect(anchor, pos, box), [s.text(value, size, color, bold, align, **s.shrink(size, least))])


def round_button(name, glyph, caption, color, pos, d=96, anchor=(0, 1), active=True):
    return node(name, rect(anchor, pos, (d, d)),
                [image(s.circle(d, color, 5, s.WHITE), raycast=True), {"type": "Button"}], [
                    label("Icon", glyph, 44, pos=(0, 6), box=(d - 10, d - 30)),
                    node("Caption", rect((0.5, 0), (0, -14), (d + 40, 30)),
                         [image(s.roundbox(d + 40, 30, "#00000090", radius=15))],
                         [label("Txt", caption, 20, box=(d + 30, 28))]),
                ], active=active)


def input_field(name, placeholder, pos, w=560, h=90):
    return node(name, rect((0.5, 0.5), pos, (w, h)), [
        image(s.roundbox(w, h, FIELD, radius=20, border=3, border_color="#FFFFFF60"), raycast=True),
        {"type": "InputField", "textComponent": name + "/Text", "placeholder": name + "/Placeholder"}], [
        node("Text", rect((0.5, 0.5), (0, 0), (w - 40, h - 16)),
             [s.text("", 34, s.WHITE, False, 3, **s.shrink(34, 14))]),
        node("Placeholder", rect((0.5, 0.5), (0, 0), (w - 40, h - 16)),
             [text(placeholder, 30, color="#FFFFFF70", bold=False, align=3, box=(w - 40, h - 16)),
              overlaps("Text")]),
    ])


def row_pattern(path):
    """The switched-off copy of a row that the screen makes its rows from: never shown where it
    sits, so it may lie over anything."""
    return nested(path, active=False, components=[overlaps()])


def scroll(name, w, h, pos, at, spacing=12, horizontal=False):
    """A masked scroll view; its content is `<name>/Content`, laid out in a row or a column; `at` is
    the view's path from the template's root."""
    layout = {"type": "HorizontalLayoutGroup" if horizontal else "VerticalLayoutGroup", "spacing": spacing,
              "padding": [10, 10, 10, 10], "childAlignment": 3 if horizontal else 1,
              "childForceExpandWidth": False, "childForceExpandHeight": False}
    fitter = {"type": "ContentSizeFitter", "horizontalFit" if horizontal else "verticalFit": 2}
    content_rect = rect((0, 0.5), (0, 0), (w, h), pivot=(0, 0.5)) if horizontal else \
        rect((0.5, 1), (0, 0), (w, h), pivot=(0.5, 1))
    return node(name, rect((0.5, 0.5), pos, (w, h)), [
        image(s.roundbox(w, h, "#00000040", radius=24), raycast=True), {"type": "Mask"},
        {"type": "ScrollRect", "content": at + "/Content", "horizontal": horizontal, "vertical": not horizontal}],
        [node("Content", content_rect, [layout, fitter])])


# ---- the hub -------------------------------------------------------------------------------

def hub():
    # A full-screen layer without a picture of its own, so it takes no taps between its parts.
    head = node("HeadBtn", rect((0, 1), (80, -185), (112, 112)),
                [image(s.circle(112, "#3A3F70", 5, s.GOLD), raycast=True), {"type": "Button"}], [
                    node("HeadIcon", rect((0.5, 0.5), (0, 0), (96, 96)), [image(preserveAspect=True)],
                         active=False)])
    coin = node("CoinBtn", rect((0, 1), (250, -160), (210, 60)),
                [image(s.roundbox(210, 60, "#00000090", radius=30, border=3, border_color=s.GOLD), raycast=True),
                 {"type": "Button"}], [
                    node("Dollar", rect((0, 0.5), (30, 0), (48, 48)), [image(s.circle(48, s.GREEN, 3, s.WHITE))],
                         [label("Txt", "$", 32, box=(48, 48))]),
                    fit_label("BlanceText", "0", 34, pos=(20, 0), box=(130, 52), align=3),
                ])
    gold = node("Gold", rect((0, 1), (250, -226), (210, 52)),
                [image(s.roundbox(210, 52, "#00000070", radius=26))], [
                    node("Coin", rect((0, 0.5), (30, 0), (40, 40)), [image(s.circle(40, s.GOLD, 3, "#C07A00"))]),
                    fit_label("GoldText", "0", 30, pos=(20, 0), box=(130, 46), align=3),
                ])
    buttons = [
        round_button("SignInBtn", "✓", "SIGN IN", s.ORANGE, (72, -330)),
        round_button("GuideFlowBtn", "?", "GUIDE", s.BLUE, (72, -470)),
        round_button("CommunityBtn", "♥", "JOIN", s.PURPLE, (72, -610)),
        round_button("EnergyBtn", "⚡", "STAMINA", s.GREEN, (72, -750), active=False),
    ]
    # Without a login (the start-up's failed) the hub shows only this, in the place of the others.
    retry = node("RetryBtn", rect((0, 1), (200, -185), (340, 96)),
                 [image(s.roundbox(340, 96, s.BLUE, radius=30, border=4, border_color="#FFFFFF90"), raycast=True),
                  {"type": "Button"}, overlaps("HeadBtn", "CoinBtn", "Gold")],
                 [label("Txt", "RECONNECT NFT", 30, box=(320, 80))], active=False)
    fields = {"BlanceText": "CoinBtn/BlanceText", "HeadBtn": "HeadBtn", "HeadIcon": "HeadBtn/HeadIcon",
              "GoldText": "Gold/GoldText", "CoinBtn": "CoinBtn", "CommunityBtn": "CommunityBtn",
              "GuideFlowBtn": "GuideFlowBtn", "EnergyBtn": "EnergyBtn", "SignInBtn": "SignInBtn",
              "RetryBtn": "RetryBtn", "Parts": ["HeadBtn", "CoinBtn", "Gold", "SignInBtn", "GuideFlowBtn",
                                                "CommunityBtn"]}
    comp = {"type": "NFT_Main"}
    comp.update(fields)
    return node("NFT_Main", rect(stretch=True), [comp], [head, coin, gold] + buttons + [retry], active=False)


# ---- account ---------------------------------------------------------------------------------

def user():
    return screen("NFT_User", {"UserNameText": "UserNameBtn/UserNameText", "EmailText": "EmailBtn/EmailText",
                               "HeadIcon": "HeadIconBtn/HeadIcon", "EmailBtn": "EmailBtn",
                               "ChangeNameBtn": "ChangeNameBtn", "LogoutBtn": "LogoutBtn",
                               "HeadIconBtn": "HeadIconBtn", "CloseBtn": "CloseBtn", "UserNameBtn": "UserNameBtn"}, [
        panel(640, 820, 0),
        label("Title", "MY ACCOUNT", 52, pos=(0, 330), box=(480, 80), color=s.GOLD),
        node("HeadIconBtn", rect((0.5, 0.5), (0, 170), (180, 180)),
             [image(s.circle(180, "#3A3F70", 6, s.GOLD), raycast=True), {"type": "Button"}], [
                 node("HeadIcon", rect((0.5, 0.5), (0, 0), (156, 156)), [image(preserveAspect=True)], active=False),
                 node("Edit", rect((0.5, 0.5), (62, -62), (52, 52)),
                      [image(s.circle(52, s.BLUE, 3, s.WHITE)), overlaps("HeadIcon")],
                      [label("Txt", "✎", 30, box=(52, 52))])]),
        node("UserNameBtn", rect((0.5, 0.5), (-40, 20), (480, 80)),
             [image(s.roundbox(480, 80, FIELD, radius=20, border=3, border_color="#FFFFFF40"), raycast=True),
              {"type": "Button"}],
             [fit_label("UserNameText", "", 36, box=(440, 70))]),
        caption_button("ChangeNameBtn", "✎", 80, 80, s.BLUE, (260, 20), 40),
        node("EmailBtn", rect((0.5, 0.5), (0, -90), (560, 80)),
             [image(s.roundbox(560, 80, "#FFFFFFE8", radius=20, border=3, border_color=s.GOLD), raycast=True),
              {"type": "Button"}],
             [fit_label("EmailText", "", 30, box=(520, 70), color="#0000FF", bold=False)]),
        caption_button("LogoutBtn", "LOG OUT", 320, 96, s.RED, (0, -280), 38),
        close_button((280, 370)),
    ])


def profile_button():
    return node("NFT_ProfileButton", rect((0.5, 0.5), (0, 0), (150, 150)), [
        image(s.circle(150, "#3A3F70", 5, s.WHITE), raycast=True), {"type": "Button"},
        {"type": "LayoutElement", "preferredWidth": 150, "preferredHeight": 150}], [
        node("Image", rect(stretch=True), children=[
            node("Icon", rect((0.5, 0.5), (0, 0), (128, 128)), [image(s.circle(128, "#8E5CFF"), preserveAspect=True)])
        ])])


def profile():
    grid = node("ButtonsRoot", rect((0.5, 0.5), (0, 20), (600, 520)), [
        {"type": "GridLayoutGroup", "cellSize": [150, 150], "spacing": [40, 40], "padding": [25, 25, 25, 25],
         "childAlignment": 1}])
    return screen("NFT_Profile", {"ButtonsRoot": "ButtonsRoot", "ButtonTemplate": "NFT_ProfileButton",
                                  "CONFIRMBtn": "CONFIRMBtn", "CloseBtn": "CloseBtn"}, [
        panel(640, 860, 0),
        label("Title", "CHOOSE AVATAR", 50, pos=(0, 350), box=(480, 80), color=s.GOLD),
        grid,
        row_pattern("UI/NFT_ProfileButton"),
        caption_button("CONFIRMBtn", "CONFIRM", 320, 96, s.GREEN, (0, -320), 38),
        close_button((280, 390)),
    ])


def bind_email():
    return screen("NFT_BindEmail", {"EmailInput": "EmailInput", "CodeInput": "CodeInput",
                                    "SendCodeBtn": "SendCodeBtn", "BindBtn": "BindBtn", "CloseBtn": "CloseBtn",
                                    "TimingText": "TimingText", "TitelText": "TitelText"}, [
        panel(660, 700, 0),
        label("TitelText", "BIND E-MAIL", 50, pos=(0, 270), box=(480, 80), color=s.GOLD),
        s.body("Body", "A code is mailed to you: type it below.", pos=(0, 190), box=(580, 50), color=INK),
        input_field("EmailInput", "Your e-mail", (0, 90), w=580),
        input_field("CodeInput", "Code", (-100, -40), w=380),
        caption_button("SendCodeBtn", "SEND", 180, 90, s.BLUE, (200, -40), 34),
        node("TimingText", rect((0.5, 0.5), (200, -40), (180, 90)),
             [image(s.roundbox(180, 90, "#5A5F7A", radius=27)), s.text("60", 40), overlaps("SendCodeBtn")],
             active=False),
        caption_button("BindBtn", "BIND", 340, 100, s.GREEN, (0, -200), 42),
        close_button((290, 310)),
    ])


def email_tips():
    return screen("NFT_EmailTips", {"TitelText": "TitelText", "LoginBtn": "LoginBtn", "CloseBtn": "CloseBtn"}, [
        panel(620, 520, 0),
        label("Title", "E-MAIL", 50, pos=(0, 180), box=(460, 80), color=s.GOLD),
        node("TitelText", rect((0.5, 0.5), (0, 40), (540, 160)),
             # A tip of a few lines: drawn wrapped at the minimum size, which still reads well.
             [s.text("", 30, INK, False, 4, **s.shrink(30, s.BODY_MIN))]),
        caption_button("LoginBtn", "BIND NOW", 340, 100, s.GREEN, (0, -160), 40),
        close_button((270, 220)),
    ])


def setting():
    # Opened from the wallet, also while the MREC is up over the earnings screen.
    return screen("NFT_Setting", {"BackupBtn": "BackupBtn", "ExportBtn": "ExportBtn", "CloseBtn": "CloseBtn"},
                  s.lifted(s.over_mrec(520), [
        panel(620, 520, 0),
        label("Title", "WALLET SETTINGS", 46, pos=(0, 180), box=(460, 80), color=s.GOLD),
        caption_button("BackupBtn", "BACK UP PHRASE", 460, 100, s.BLUE, (0, 40), 34),
        caption_button("ExportBtn", "EXPORT KEY", 460, 100, s.ORANGE, (0, -100), 34),
        close_button((270, 220)),
    ]))


# ---- balances, transfer, receive -----------------------------------------------------------

def asset_item():
    # 90 high, so that the wallet's page keeps two rows in sight over the MREC.
    return node("NFT_AssetItem", rect((0.5, 1), (0, 0), (600, 90)), [
        image(s.roundbox(600, 90, "#3A3F70", radius=26, border=3, border_color="#FFFFFF40")),
        {"type": "NFT_AssetItem", "Icon": "Icon", "NameText": "NameText", "FreeText": "FreeText",
         "toUsdText": "toUsdText"},
        {"type": "LayoutElement", "preferredWidth": 600, "preferredHeight": 90}], [
        node("Icon", rect((0, 0.5), (52, 0), (68, 68)), [image(preserveAspect=True)]),
        fit_label("NameText", "", 34, pos=(156, 0), box=(120, 56), anchor=(0, 0.5), align=3),
        # As wide as the name leaves: the chain's own coin shows its wei exactly, 18 places, and
        # 20 characters of it stay at 18 px on the smallest screen.
        fit_label("FreeText", "0", 32, pos=(-194, 16), box=(368, 42), anchor=(1, 0.5), align=5,
                  smallest=s.BODY_MIN),
        fit_label("toUsdText", "≈$0", 24, pos=(-194, -24), box=(368, 32), anchor=(1, 0.5), align=5,
                  color="#FFFFFFA0", bold=False),
    ])


def tab(name, caption, x, y, color):
    # The two tabs share one caption size, one that "SPENDING" fits.
    return caption_button(name, caption, 240, 64, color, (x, y), 27)


def help_button(name, pos):
    return caption_button(name, "?", 64, 64, s.BLUE, pos, 36)


def blance():
    # The earnings screen opens the wallet while the MREC is up, so the panel stands on the ad's
    # top edge and everything on it lies above the ad; y is from the panel's centre.
    h = 760
    at = s.over_mrec(h)

    def y(v):
        return at + v

    # The two tabs' pages, shown in turn.
    spending = node("Centralization", rect(stretch=True), [overlaps("Distributed")], children=[
        label("Title", "SPENDING", 40, pos=(-60, y(268)), box=(360, 56), color=s.GOLD, align=3),
        help_button("SpendingHelpBtn", (260, y(262))),
        scroll("AssetsList", 640, 400, (0, y(28)), "Centralization/AssetsList"),
        row_pattern("UI/NFT_AssetItem"),
        caption_button("SpendingTransferBtn", "WITHDRAW", 290, 90, s.GREEN, (-160, y(-300)), 34),
        caption_button("ExchangeBNBBtn", "EXCHANGE", 290, 90, s.ORANGE, (160, y(-300)), 34),
    ])
    wallet = node("Distributed", rect(stretch=True), children=[
        label("Caption", "TOTAL", 28, pos=(-235, y(268)), box=(150, 56), color=INK, align=3),
        node("Total", rect((0.5, 0.5), (20, y(268)), (360, 56)), children=[
            label("Dollar", "$", 40, pos=(-160, 0), box=(40, 56), color=s.GREEN),
            fit_label("BlanceText", "0", 44, pos=(30, 0), box=(300, 56), align=3)]),
        help_button("WalletHelpBtn", (260, y(262))),
        node("Address", rect((0.5, 0.5), (0, y(200)), (600, 60)),
             [image(s.roundbox(600, 60, FIELD, radius=20, border=3, border_color="#FFFFFF40"))], [
                 fit_label("AdressText", "", 28, pos=(-60, 0), box=(440, 52), bold=False),
                 caption_button("CopyAdressBtn", "COPY", 120, 48, s.BLUE, (230, 0), 26)]),
        scroll("WalletList", 640, 212, (0, y(56)), "Distributed/WalletList"),
        row_pattern("UI/NFT_AssetItem"),
        node("HipposArea", rect((0.5, 0.5), (0, y(-147)), (640, 190)), children=[
            label("Caption", "MY HIPPOS", 24, pos=(0, 80), box=(400, 30), color=INK),
            scroll("Hippos", 640, 160, (0, -15), "Distributed/HipposArea/Hippos", horizontal=True)]),
        row_pattern("UI/NFT_HipposPreviewItem"),
        # Each row's captions at one size, one that its longest caption fits.
        caption_button("TransferBtn", "SEND", 214, 60, s.GREEN, (-220, y(-280)), 26),
        caption_button("ReceiveBtn", "RECEIVE", 214, 60, s.BLUE, (0, y(-280)), 26),
        caption_button("TradeBtn", "TRADE", 214, 60, s.ORANGE, (220, y(-280)), 26),
        caption_button("CopySecretBtn", "COPY KEY", 214, 50, "#5A5F7A", (-220, y(-340)), 24),
        caption_button("SettingBtn", "SETTINGS", 214, 50, "#5A5F7A", (0, y(-340)), 24),
        caption_button("HelpBtn", "HELP", 214, 50, s.PURPLE, (220, y(-340)), 24),
    ], active=False)
    fields = {
        "Centralization": "Centralization", "Distributed": "Distributed",
        "AssetsListRoot": "Centralization/AssetsList/Content", "AssetsListTemplate": "Centralization/NFT_AssetItem",
        "WalletListRoot": "Distributed/WalletList/Content", "WalletListTemplate": "Distributed/NFT_AssetItem",
        "HipposRoot": "Distributed/HipposArea/Hippos/Content", "HipposTemplate": "Distributed/NFT_HipposPreviewItem",
        "BlanceText": "Distributed/Total/BlanceText", "AdressText": "Distributed/Address/AdressText",
        "SpendingBtn": "SpendingBtn", "WalletBtn": "WalletBtn",
        "SpendingHelpBtn": "Centralization/SpendingHelpBtn", "WalletHelpBtn": "Distributed/WalletHelpBtn",
        "HelpBtn": "Distributed/HelpBtn", "SpendingTransferBtn": "Centralization/SpendingTransferBtn",
        "TransferBtn": "Distributed/TransferBtn", "ExchangeBNBBtn": "Centralization/ExchangeBNBBtn",
        "TradeBtn": "Distributed/TradeBtn", "CopyAdressBtn": "Distributed/Address/CopyAdressBtn",
        "CopySecretBtn": "Distributed/CopySecretBtn", "ReceiveBtn": "Distributed/ReceiveBtn",
        "SettingBtn": "Distributed/SettingBtn", "CloseBtn": "CloseBtn"}
    return screen("NFT_Blance", fields, [
        panel(680, h, at),
        tab("SpendingBtn", "SPENDING", -125, y(334), s.ORANGE),
        tab("WalletBtn", "WALLET", 125, y(334), s.BLUE),
        spending, wallet,
        close_button((292, y(336))),
    ], shade="#0B0D1AE8")


def transfer():
    # Opened from the wallet, also while the MREC is up over the earnings screen.
    drop = node("AssetDropDown", rect((0.5, 0.5), (0, 190), (560, 80)),
                [image(s.roundbox(560, 80, FIELD, radius=20, border=3, border_color="#FFFFFF40"))], [
                    node("Icon", rect((0, 0.5), (50, 0), (56, 56)), [image("ICON/USDC", preserveAspect=True)]),
                    label("Txt", "USDC", 34, pos=(-40, 0), box=(300, 70), align=3),
                    label("Arrow", "▼", 28, pos=(240, 0), box=(50, 50), color="#FFFFFF80")])
    return screen("NFT_Transfer", {"AmountInput": "AmountInput", "AvailableText": "Available/AvailableText",
                                   "AllAmountBnt": "AllAmountBnt", "TranferBtn": "TranferBtn", "DirBtn": "DirBtn",
                                   "CloseBtn": "CloseBtn", "AssetDropDown": "AssetDropDown"},
                  s.lifted(s.over_mrec(740), [
        panel(660, 740, 0),
        label("Title", "WITHDRAW", 52, pos=(0, 300), box=(480, 80), color=s.GOLD),
        drop,
        input_field("AmountInput", "Amount", (-70, 80), w=420),
        caption_button("AllAmountBnt", "ALL", 130, 90, s.BLUE, (215, 80), 34),
        node("Available", rect((0.5, 0.5), (0, -5), (560, 50)), children=[
            label("Caption", "Available:", 26, pos=(-170, 0), box=(220, 46), color=INK, bold=False, align=5),
            fit_label("AvailableText", "0", 28, pos=(70, 0), box=(240, 46), align=3),
            label("Unit", "USDC", 26, pos=(245, 0), box=(90, 46), color=INK, bold=False)]),
        caption_button("DirBtn", "TO ANOTHER WALLET", 460, 80, "#5A5F7A", (0, -100), 28),
        caption_button("TranferBtn", "WITHDRAW", 360, 100, s.GREEN, (0, -250), 40),
        close_button((290, 330)),
    ]))


def transfer_confirm():
    # After the withdrawal screen, also while the MREC is up over the earnings screen.
    return screen("NFT_TransferConfirm", {"TransferText": "TransferText", "FeeText": "Fee/FeeText",
                                          "ConfirmBtn": "ConfirmBtn", "CancelBtn": "CancelBtn"},
                  s.lifted(s.over_mrec(560), [
        panel(620, 560, 0),
        label("Title", "CONFIRM", 50, pos=(0, 200), box=(520, 80), color=s.GOLD),
        fit_label("TransferText", "", 46, pos=(0, 90), box=(540, 70)),
        node("Fee", rect((0.5, 0.5), (0, 0), (540, 56)), children=[
            label("Caption", "Fee:", 28, pos=(-190, 0), box=(140, 50), color=INK, bold=False, align=5),
            fit_label("FeeText", "", 30, pos=(70, 0), box=(380, 50), align=3)]),
        # One caption size for the row, one that fits the longer caption.
        caption_button("CancelBtn", "CANCEL", 240, 96, "#5A5F7A", (-140, -170), 30),
        caption_button("ConfirmBtn", "CONFIRM", 240, 96, s.GREEN, (140, -170), 30),
    ]))


def receive():
    # Opened from the wallet, also while the MREC is up over the earnings screen.
    return screen("NFT_Receive", {"AddressText": "AddressText", "ReceivePic": "ReceivePic",
                                  "CopyAddressBtn": "CopyAddressBtn", "CloseBtn": "CloseBtn"},
                  s.lifted(s.over_mrec(760), [
        panel(640, 760, 0),
        label("Title", "RECEIVE", 52, pos=(0, 320), box=(480, 80), color=s.GOLD),
        node("PicFrame", rect((0.5, 0.5), (0, 110), (320, 320)),
             [image(s.roundbox(320, 320, s.WHITE, radius=24)), overlaps("ReceivePic")]),
        # The wallet's QR code, drawn by the screen.
        node("ReceivePic", rect((0.5, 0.5), (0, 110), (280, 280)), [image(color=s.WHITE, preserveAspect=True)]),
        node("AddressBox", rect((0.5, 0.5), (0, -115), (580, 110)),
             [image(s.roundbox(580, 110, FIELD, radius=20, border=3, border_color="#FFFFFF40")),
              overlaps("AddressText")]),
        node("AddressText", rect((0.5, 0.5), (0, -115), (540, 96)),
             [s.text("", 26, s.WHITE, False, 4, **s.shrink(26, s.BODY_MIN))]),
        caption_button("CopyAddressBtn", "COPY ADDRESS", 380, 96, s.BLUE, (0, -265), 34),
        close_button((280, 340)),
    ]))


# ---- sign-in and guide -----------------------------------------------------------------------

def day_strip(w, colour, caption, ink, size=24):
    """The state strip along a day's bottom edge, under its amount."""
    # 24 units and more: 18 pixels and more at 540 x 960.
    return node("Tap", rect((0.5, 0), (0, 22), (w - 12, 34)), [image(s.roundbox(w - 12, 34, colour, radius=17))],
                [label("Txt", caption, size, box=(w - 16, 32), color=ink)])


def day_button(i, pos):
    w, h = (150, 190) if i < DAYS - 1 else (320, 190)
    # The day, its coin and its amount stay in sight in every state: a state is a frame round
    # the day and a strip under the amount.
    return node("Day%d" % (i + 1), rect((0.5, 0.5), pos, (w, h)),
                [image(s.roundbox(w, h, "#3A3F70", radius=26, border=4, border_color="#FFFFFF60"), raycast=True),
                 {"type": "Button"}], [
                    label("DayText", "DAY %d" % (i + 1), 26, pos=(0, 68), box=(w - 20, 36), color=INK),
                    node("Coin", rect((0.5, 0.5), (0, 20), (56, 56)), [image("ICON/VXT", preserveAspect=True)]),
                    fit_label("RewardText", "", 30, pos=(0, -30), box=(w - 20, 40), color=s.GOLD),
                    # Laid over the whole day; its states are shown one at a time.
                    node("State", rect(stretch=True), [overlaps(), overlaps(children=True)], children=[
                        # 0: claimed just now; 1: signed earlier; 2: can be claimed now.
                        node("0", rect(stretch=True), [image(s.roundbox(w, h, "#2ECC7118", radius=26, border=6,
                                                                        border_color=s.GREEN))],
                             [day_strip(w, s.GREEN, "✓", s.WHITE, 30)], active=False),
                        node("1", rect(stretch=True), [image(s.roundbox(w, h, "#2ECC7100", radius=26, border=4,
                                                                        border_color="#2ECC71A0"))],
                             [day_strip(w, "#1E8449", "✓", "#FFFFFFD8", 30)], active=False),
                        node("2", rect(stretch=True), [image(s.roundbox(w, h, "#FFC93C18", radius=26, border=6,
                                                                        border_color=s.GOLD))],
                             [day_strip(w, s.GOLD, "CLAIM", "#7A3B00")], active=False),
                    ]),
                ])


def sign_in():
    # Row of four, row of two and the wide seventh day, each row centred.
    spots = [(-255, 200), (-85, 200), (85, 200), (255, 200), (-85, -20), (85, -20), (0, -240)]
    days = [day_button(i, spots[i]) for i in range(DAYS)]
    return screen("NFT_SignIn", {"SignInBtns": ["Days/Day%d" % (i + 1) for i in range(DAYS)],
                                 "CloseBtn": "CloseBtn"}, [
        panel(700, 920, -20),
        base.label("Ribbon", "DAILY SIGN-IN", 50, pos=(0, 390), box=(540, 80), color=s.GOLD),
        label("Body", "Come back every day for VXT.", 26, pos=(0, 320), box=(580, 44), color=INK, bold=False),
        node("Days", rect(stretch=True), children=days),
        close_button((310, 420)),
    ])


def guide_button():
    # The guide's name (from its config) along the bottom of its icon.
    return node("NFT_GuideFlowButton", rect((0.5, 0.5), (0, 0), (160, 160)), [
        image(s.roundbox(160, 160, s.BLUE, radius=30, border=5, border_color=s.WHITE), raycast=True),
        {"type": "Button"}, {"type": "LayoutElement", "preferredWidth": 160, "preferredHeight": 160}], [
        node("NameBack", rect((0.5, 0), (0, 30), (148, 48)), [image(s.roundbox(148, 48, "#00000090", radius=20))],
             [fit_label("Name", "", 26, box=(140, 44))])])


def guide_flow():
    grid = node("ButtonsRoot", rect((0.5, 0.5), (0, 0), (600, 480)), [
        {"type": "GridLayoutGroup", "cellSize": [160, 160], "spacing": [30, 30], "padding": [20, 20, 20, 20],
         "childAlignment": 1}])
    return screen("NFT_GuideFlow", {"ButtonsRoot": "ButtonsRoot", "ButtonTemplate": "NFT_GuideFlowButton",
                                    "CloseBtn": "CloseBtn"}, [
        panel(640, 720, 0),
        label("Title", "GUIDE", 52, pos=(0, 290), box=(480, 80), color=s.GOLD),
        grid,
        row_pattern("UI/NFT_GuideFlowButton"),
        close_button((280, 320)),
    ])


def main():
    # Row and button templates first: the screens nest them.
    s.write_screen("NFT_AssetItem", asset_item())
    s.write_screen("NFT_ProfileButton", profile_button())
    s.write_screen("NFT_GuideFlowButton", guide_button())
    s.write_screen("NFT_Main", hub())
    s.write_screen("NFT_User", user())
    s.write_screen("NFT_Profile", profile())
    s.write_screen("NFT_BindEmail", bind_email())
    s.write_screen("NFT_EmailTips", email_tips())
    s.write_screen("NFT_Setting", setting())
    s.write_screen("NFT_Blance", blance())
    s.write_screen("NFT_Transfer", transfer())
    s.write_screen("NFT_TransferConfirm", transfer_confirm())
    s.write_screen("NFT_Receive", receive())
    s.write_screen("NFT_SignIn", sign_in())
    s.write_screen("NFT_GuideFlow", guide_flow())
    s.write_sprites()


if __name__ == "__main__":
    writing.run(main)

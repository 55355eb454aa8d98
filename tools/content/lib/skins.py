"""The monster's skins, the one list both the skin table (characters.py, resources/Cfg/SkinTable.json)
and the shop's cards (screens.py, UI/ShopUI) are made from. A skin gives each of the five bodies
its colour; the accents (feet, feelers, wings, fists) are shades of it. The first skin is the
one every player owns from the start; the others cost diamonds."""

# id, name, price in diamonds, the body colours of the five forms (smallest first)
SKINS = [
    (1, "CLASSIC", 0, ["#8EE06B", "#4FD1C5", "#5B8DEF", "#9B5DE5", "#D7263D"]),
    (2, "SLIME", 100, ["#B6F03C", "#7DDB2A", "#4CC21E", "#2E9E1A", "#1F7A17"]),
    (3, "LAVA", 150, ["#FFB03A", "#FF8A1F", "#F2611C", "#D9411A", "#A82514"]),
    (4, "ICE", 200, ["#C8F4FF", "#9CE6FA", "#6FD0F0", "#45B2E3", "#2D86C9"]),
    (5, "CANDY", 300, ["#FFB3D9", "#FF8FC7", "#F26DB4", "#D9509E", "#B23A86"]),
    (6, "SHADOW", 500, ["#8A8FA8", "#6C7190", "#545878", "#3F4260", "#2C2E48"]),
]

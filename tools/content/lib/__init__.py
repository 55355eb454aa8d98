"""Helpers the content generators share: what they write and where (writing), the scene objects
of levels and characters (objects), the screens' boxes, labels and panels (ui)."""

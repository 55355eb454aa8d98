#!/usr/bin/env python3
"""tools/content/all --check on a copy of the tree with one generator: it passes on the committed
content, and fails naming the file when a template is edited by hand, removed, or joined by one
that no generator makes; it never rewrites the content."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
GENERATOR = "screens.py"
TEMPLATE = os.path.join("resources", "UI", "ShopUI.prefab.json")
SPRITE = os.path.join("resources", "UI", "Sprites", "diamond.sprite.json")


def edit(path):
    with open(path, "r+", encoding="utf-8") as f:
        text = f.read().replace('"ShopUI"', '"ShopUl"', 1)
        f.seek(0)
        f.write(text)


def add_stray(path):
    shutil.copy(path, os.path.join(os.path.dirname(path), "stray.sprite.json"))


class CheckTest(unittest.TestCase):
    def setUp(self):
        self.fresh_tree()

    def fresh_tree(self):
        self.tree = tempfile.mkdtemp(prefix="content-check-")
        self.addCleanup(shutil.rmtree, self.tree)
        tools = os.path.join(self.tree, "tools", "content")
        shutil.copytree(os.path.join(ROOT, "tools", "content", "lib"), os.path.join(tools, "lib"),
                        ignore=shutil.ignore_patterns("__pycache__"))
        for f in ("all", GENERATOR):
            shutil.copy(os.path.join(ROOT, "tools", "content", f), tools)
        shutil.copytree(os.path.join(ROOT, "resources", "UI"), os.path.join(self.tree, "resources", "UI"))

    def check(self):
        return subprocess.run([sys.executable, os.path.join(self.tree, "tools", "content", "all"), "--check"],
                              capture_output=True, text=True)

    def snapshot(self):
        files = {}
        for d, _, names in os.walk(os.path.join(self.tree, "resources")):
            for n in names:
                with open(os.path.join(d, n), "rb") as f:
                    files[os.path.join(d, n)] = f.read()
        return files

    def test_committed_content_passes(self):
        r = self.check()
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)

    def test_hand_changes_fail_and_stay(self):
        stray = os.path.join(os.path.dirname(SPRITE), "stray.sprite.json")
        cases = [  # (change, the file it changes, what the report says of which file)
            (edit, TEMPLATE, "differs: " + TEMPLATE),
            (os.remove, TEMPLATE, "missing: " + TEMPLATE),
            (add_stray, SPRITE, "not made (would be removed): " + stray),
        ]
        for change, rel, report in cases:
            with self.subTest(report):
                self.fresh_tree()
                change(os.path.join(self.tree, rel))
                before = self.snapshot()
                r = self.check()
                self.assertNotEqual(r.returncode, 0, r.stdout + r.stderr)
                what, path = report.split(": ")
                self.assertIn("%s: %s: %s" % (GENERATOR, what, os.path.join(self.tree, path)), r.stdout)
                self.assertEqual(self.snapshot(), before, "--check wrote to the content")


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/env python3
"""Tests of the layer check on small trees in a temp folder, against the suite's own table."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402

TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "layers.txt")


class LayerCheck(unittest.TestCase):
    def tree(self, files):
        """A tree of the given files ({path: [included names]}); returns the faults."""
        d = tempfile.TemporaryDirectory()
        self.addCleanup(d.cleanup)
        for path, includes in files.items():
            full = os.path.join(d.name, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write("#pragma once\n")
                for name in includes:
                    f.write(f'#include "{name}"\n' if not name.startswith("<") else f"#include {name}\n")
        return check_layers.check(d.name, TABLE)

    def test_downward_includes_pass(self):
        faults = self.tree(
            {
                "platform/text/cp.h": ["<QString>"],
                "platform/system/clock.h": ["platform/text/cp.h"],
                "platform/engine/d4.h": ["platform/system/clock.h", "platform/text/cp.h"],
                "ui/MV_A.h": ["platform/engine/d4.h"],
                "ui/MV_A.cpp": ["MV_A.h"],
                "data/CB_X.cpp": ["ui/MV_A.h", "platform/engine/d4.h"],
                "programs/towary/main.cpp": ["data/CB_X.cpp", "report/engine/page.h"],
                "report/values/v.h": [],
                "report/model/m.h": ["report/values/v.h"],
                "report/engine/page.h": ["report/model/m.h", "report/values/v.h", "platform/text/cp.h"],
                "tools/demodata/main.cpp": ["programs/towary/main.cpp"],
            }
        )
        self.assertEqual(faults, [])

    def test_upward_include_fails(self):
        faults = self.tree(
            {
                "platform/text/cp.h": [],
                "ui/MV_A.h": [],
                "platform/text/ini.cpp": ["platform/text/cp.h", "ui/MV_A.h"],
            }
        )
        self.assertEqual(len(faults), 1)
        self.assertIn("platform/text/ini.cpp:3: includes ui/MV_A.h", faults[0])
        self.assertIn("platform/text may not use ui", faults[0])

    def test_sideways_includes_fail(self):
        cases = [
            ("platform/dao/dao.cpp", "platform/text/cp.h"),  # dao stands alone
            ("platform/dde/frame.cpp", "platform/system/clock.h"),  # beside system, not on it
            ("uiext/menu.cpp", "trade/doc.h"),
            ("programs/Dokument/main.cpp", "programs/towary/goods.h"),
            ("report/model/page.cpp", "platform/engine/d4.h"),
            ("report/values/v.cpp", "platform/text/cp.h"),
            ("data/x.cpp", "tools/demodata/build.h"),  # nothing uses the top floor
        ]
        for src, header in cases:
            with self.subTest(src=src, header=header):
                faults = self.tree({header: [], src: [header]})
                self.assertEqual(len(faults), 1, faults)
                self.assertIn(f"includes {header}", faults[0])

    def test_test_support_only_for_tests(self):
        files = {
            "platform/forms/form.h": [],
            "platform/forms/testing/formtester.h": ["platform/forms/form.h"],
            "platform/testsupport/peer.h": [],
            "ui/tests/frm_test.cpp": ["platform/forms/testing/formtester.h", "platform/testsupport/peer.h"],
            "platform/engine/tests/share_test.cpp": ["platform/testsupport/peer.h"],
        }
        self.assertEqual(self.tree(files), [])
        # Library code may not, nor a test below the support's own floor.
        faults = self.tree(
            dict(
                files,
                **{
                    "ui/MV_X.cpp": ["platform/testsupport/peer.h"],
                    "platform/text/tests/t.cpp": ["platform/forms/testing/formtester.h"],
                },
            )
        )
        self.assertEqual(len(faults), 2, faults)
        self.assertTrue(any(f.startswith("ui/MV_X.cpp") for f in faults))
        self.assertTrue(any(f.startswith("platform/text/tests/t.cpp") for f in faults))

    def test_folder_without_a_row_fails(self):
        faults = self.tree({"newlayer/x.cpp": []})
        self.assertEqual(len(faults), 1)
        self.assertIn("no row", faults[0])


if __name__ == "__main__":
    unittest.main(verbosity=2)

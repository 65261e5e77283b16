#!/usr/bin/env python3
"""The layer check over small checkouts: what it must refuse, and that a sound tree passes."""

import subprocess
import sys
import tempfile
import textwrap
import unittest
from pathlib import Path

SCRIPT = Path(__file__).resolve().parents[2] / "scripts" / "check_layers.py"

SOUND = {
    "src/domain/CMakeLists.txt": "target_sources(vantro_domain PRIVATE\n  cart.h\n  cart.cpp\n)\n",
    "src/domain/cart.h": "#pragma once\n#include <QString>\n",
    "src/domain/cart.cpp": '#include "domain/cart.h"\n',
    "src/data/CMakeLists.txt": "target_sources(vantro_data PRIVATE\n  store.cpp\n)\n",
    "src/data/store.cpp": '#include "domain/cart.h"\n#include <nlohmann/json.hpp>\n',
    "src/presentation/order/CMakeLists.txt": textwrap.dedent("""\
        target_sources(vantro_logic PRIVATE
          menu_cubit.h
        )
        target_sources(vantro_ui PRIVATE
          order_screen.cpp
        )
        """),
    "src/presentation/order/menu_cubit.h": '#pragma once\n#include "data/store.cpp"\n',
    "src/presentation/order/order_screen.cpp": '#include "presentation/order/menu_cubit.h"\n#include <QWidget>\n',
    "src/app/CMakeLists.txt": "add_executable(vantro main.cpp)\n",
    "src/app/main.cpp": '#include "presentation/order/menu_cubit.h"\n',
    "tests/CMakeLists.txt": "vantro_add_test(cart_test SOURCES cart_test.cpp)\n",
    "tests/cart_test.cpp": "\n",
}


def run_check(changes: dict) -> subprocess.CompletedProcess:
    with tempfile.TemporaryDirectory() as root:
        for name, text in {**SOUND, **changes}.items():
            if text is None:
                continue
            path = Path(root) / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text, encoding="utf-8")
        return subprocess.run([sys.executable, str(SCRIPT), "--root", root], capture_output=True, text=True)


class CheckLayersTest(unittest.TestCase):
    def test_a_sound_tree_passes(self):
        result = run_check({})
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_each_fault_fails_with_the_offending_line(self):
        cases = [
            ("an include pointing up",
             {"src/domain/cart.cpp": '#include "domain/cart.h"\n#include "data/store.cpp"\n'},
             'src/domain/cart.cpp:2: a domain file includes a data file: #include "data/store.cpp"'),
            ("a controller reaching for a widget",
             {"src/presentation/order/menu_cubit.h": '#pragma once\n#include "presentation/order/order_screen.cpp"\n'},
             "menu_cubit.h:2: a logic file includes a ui file"),
            ("the JSON library in the domain",
             {"src/domain/cart.h": "#pragma once\n#include <nlohmann/json.hpp>\n"},
             "src/domain/cart.h:2: a domain file may not include <nlohmann/json.hpp>"),
            ("QtWidgets by its module path below the widgets",
             {"src/presentation/order/menu_cubit.h": "#pragma once\n#include <QtWidgets/QWidget>\n"},
             "may not include <QtWidgets/QWidget>"),
            ("a source no list names",
             {"src/domain/extra.cpp": "\n"},
             "src/domain/extra.cpp: not listed in any CMakeLists.txt"),
            ("a listed file that is gone",
             {"src/domain/cart.cpp": None},
             "cart.cpp does not exist"),
            ("a layer in the wrong folder",
             {"src/domain/CMakeLists.txt": "target_sources(vantro_ui PRIVATE\n  cart.h\n  cart.cpp\n)\n"},
             "src/domain/cart.h: a ui file in a folder that holds domain"),
            ("a test file no list names",
             {"tests/orphan_test.cpp": "\n"},
             "tests/orphan_test.cpp: not named by any CMakeLists.txt"),
        ]
        for name, changes, expected in cases:
            with self.subTest(name):
                result = run_check(changes)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(expected, result.stdout)


if __name__ == "__main__":
    unittest.main()

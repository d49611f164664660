#!/usr/bin/env python3
"""Tests of the include-direction check on a copy of the source tree with a fault planted."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "include_directions.py")
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)
import include_directions  # noqa: E402


def run_check(root):
    result = subprocess.run([sys.executable, CHECK, "--root", root], capture_output=True, text=True, check=False)
    return result.returncode, result.stdout


def copy_of_the_tree():
    copy = tempfile.mkdtemp(prefix="include-directions-")
    for path in include_directions.source_files(ROOT):
        os.makedirs(os.path.join(copy, os.path.dirname(path)), exist_ok=True)
        shutil.copyfile(os.path.join(ROOT, path), os.path.join(copy, path))
    return copy


class IncludeDirections(unittest.TestCase):
    def setUp(self):
        self.copy = copy_of_the_tree()

    def tearDown(self):
        shutil.rmtree(self.copy)

    def plant(self, path, line_number, text):
        full = os.path.join(self.copy, path)
        lines = open(full, encoding="utf-8").read().splitlines(keepends=True) if os.path.exists(full) else []
        lines.insert(line_number - 1, text + "\n")
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as out:
            out.writelines(lines)

    def test_the_copied_tree_passes(self):
        self.assertEqual(run_check(self.copy)[0], 0)

    def test_upward_includes_fail_naming_file_and_line(self):
        cases = [
            ("board/rules/board.cpp", '#include "game/game_manager.h"', "rules may not include game/game_manager.h"),
            ("content/tsv_table.cpp", '#include "platform/ui/node.h"', "content may not include platform/ui/node.h"),
            ("platform/ui/node.cpp", '#include "platform/sdl/sdl_host.h"', "ui may not include platform/sdl/sdl_host.h"),
            ("pet/moods.cpp", '#include "platform/http/http_backend_client.h"',
             "pet may not include platform/http/http_backend_client.h"),
            ("server/core/config.cpp", '#include "game/game_manager.h"', "server core may not include game/game_manager.h"),
            ("server/storage/sql_storage.cpp", '#include "server/service/service.h"',
             "storage may not include server/service/service.h"),
            ("server/storage/sqlite/sqlite_engine.cpp", '#include "server/storage/postgres/postgres_engine.h"',
             "sqlite storage may not include server/storage/postgres/postgres_engine.h"),
            ("server/http/service_host.cpp", '#include "server/open_storage.h"',
             "front end may not include server/open_storage.h"),
            ("app/main.cpp", '#include "server/storage/postgres/postgres_storage.h"',
             "desktop game binary may not include server/storage/postgres/postgres_storage.h"),
            ("board/tokyo_manager.cpp", '#include "game/game_scene.h"', "board may not include game/game_scene.h"),
            ("context/scene_hub.h", '#include "game/game_manager.h"', "context may not include game/game_manager.h"),
        ]
        for path, include, message in cases:
            with self.subTest(path=path):
                self.plant(path, 2, include)
                code, output = run_check(self.copy)
                self.assertEqual(code, 1, output)
                self.assertIn(f"{path}:2: {message}", output)
                shutil.rmtree(self.copy)
                self.copy = copy_of_the_tree()

    def test_sibling_controller_includes_fail(self):
        # The pairs that once included each other in circles.
        cases = [
            ("board/gui_manager.cpp", "book/sushi_book.h"),
            ("book/sushi_book.cpp", "board/tokyo_manager.h"),
            ("pet/bobblepip.cpp", "shell/settings_page.h"),
            ("shell/settings_page.cpp", "pet/pet_mode.h"),
            ("ads/ad_controller.cpp", "board/tokyo_manager.h"),
            ("board/gui_manager.cpp", "ads/ad_controller.h"),
            ("online/backend_controller.cpp", "shell/name_entry.h"),
        ]
        for path, target in cases:
            with self.subTest(path=path, target=target):
                self.plant(path, 2, f'#include "{target}"')
                code, output = run_check(self.copy)
                self.assertEqual(code, 1, output)
                folder = path.split("/")[0]
                self.assertIn(f"{path}:2: controller folder {folder} may not include its sibling {target}", output)
                shutil.rmtree(self.copy)
                self.copy = copy_of_the_tree()

    def test_a_file_in_no_layer_and_an_include_of_no_file_fail(self):
        self.plant("gadgets/gadget.cpp", 1, "int gadget();")
        self.plant("board/gui_manager.cpp", 3, '#include "board/no_such_file.h"')
        code, output = run_check(self.copy)
        self.assertEqual(code, 1, output)
        self.assertIn("gadgets/gadget.cpp:1: the file is in no layer", output)
        self.assertIn('board/gui_manager.cpp:3: includes "board/no_such_file.h", which is not in the tree', output)


if __name__ == "__main__":
    unittest.main()

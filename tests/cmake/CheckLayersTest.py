"""The layering check on small trees: each case plants one include or link
into a tree that passes, and names what the check must print."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake", "CheckLayers.py")

# A tree that follows its links: a nested library (engine/audio/sound), a
# header internal to its library, a game library with its own include root, a
# program and a test suite that may reach its library's internals.
TREE = {
    "engine/CMakeLists.txt": "add_subdirectory(foundation)\n",
    "engine/foundation/CMakeLists.txt": "vost_add_library(foundation DEPENDS ZLIB::ZLIB)\n",
    "engine/foundation/Types.h": "#pragma once\n\n#include <cstdint>\n",
    "engine/database/CMakeLists.txt": "vost_add_library(database DEPENDS vost::foundation)\n",
    "engine/database/Node.h": '#pragma once\n\n#include "foundation/Types.h"\n#include <zlib.h>\n#include "Generated.h"\n',
    "engine/database/Grammar.h": "#pragma once\n\n// The parser's rules.\n//\n// Internal to the database library.\n",
    "engine/database/Parser.cpp": '#include "database/Grammar.h"\n#include "Node.h"\n',
    "engine/audio/CMakeLists.txt": "vost_add_library(audio DEPENDS vost::foundation)\n",
    "engine/audio/Audio.h": '#pragma once\n\n#include "foundation/Types.h"\n',
    "engine/audio/sound/CMakeLists.txt": "# nested: a library of its own\nvost_add_library(sound\n  DEPENDS vost::audio\n          vost::database)\n",
    "engine/audio/sound/Sound.h": '#pragma once\n\n#include "audio/Audio.h"\n#include "database/Node.h"\n',
    "src/CMakeLists.txt": 'vost_add_library(game ROOT "${PROJECT_SOURCE_DIR}/src" DEPENDS vost::sound)\n',
    "src/Game.h": '#pragma once\n\n#include "audio/sound/Sound.h"\n',
    "src/main/CMakeLists.txt": "add_executable(game main.cpp)\ntarget_link_libraries(game PRIVATE vost::game)\n",
    "src/main/main.cpp": '#include "Game.h"\n#include "foundation/Types.h"\n',
    "tests/database/CMakeLists.txt": "vost_add_test_suite(database DEPENDS vost::database)\n",
    "tests/database/GrammarTest.cpp": '#include "database/Grammar.h"\n',
}

# (what is planted, file -> text appended, or replaced when it is a build file; expected line)
CASES = [
    ("upward include",
     {"engine/foundation/Types.h": '#include "database/Node.h"\n'},
     'engine/foundation/Types.h:4: foundation includes "database/Node.h" of database, which foundation does not link'),
    ("a parent including its nested library",
     {"engine/audio/Audio.h": '#include "audio/sound/Sound.h"\n'},
     'engine/audio/Audio.h:4: audio includes "audio/sound/Sound.h" of sound, which audio does not link'),
    ("a sibling reached through no link",
     {"engine/audio/Audio.cpp": '#include "audio/Audio.h"\n#include "database/Node.h"\n'},
     'engine/audio/Audio.cpp:2: audio includes "database/Node.h" of database, which audio does not link'),
    ("an internal header from another library",
     {"engine/audio/sound/Sound.cpp": '#include "database/Grammar.h"\n'},
     'engine/audio/sound/Sound.cpp:1: sound includes "database/Grammar.h", which is internal to database'),
    ("an internal header from another library's tests",
     {"tests/game/CMakeLists.txt": "vost_add_test_suite(game DEPENDS vost::game)\n",
      "tests/game/GameTest.cpp": '#include "Game.h"\n#include "database/Grammar.h"\n'},
     'tests/game/GameTest.cpp:2: game_tests includes "database/Grammar.h", which is internal to database'),
    ("a program including a library it does not link",
     {"tools/pack/CMakeLists.txt": "add_executable(barpack main.cpp)\ntarget_link_libraries(barpack PRIVATE vost::audio)\n",
      "tools/pack/main.cpp": '#include <cstdio>\n#include "audio/sound/Sound.h"\n'},
     'tools/pack/main.cpp:2: barpack includes "audio/sound/Sound.h" of sound, which barpack does not link'),
    ("a link that goes round",
     {"engine/database/CMakeLists.txt": "vost_add_library(database DEPENDS vost::foundation vost::game)\n"},
     "engine/database/CMakeLists.txt: database links itself through its dependencies"),
]


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for name, text in files.items():
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "a", encoding="utf-8") as f:
                f.write(text)
        result = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return result.returncode, result.stdout.splitlines()


def planted(extra):
    files = dict(TREE)
    for name, text in extra.items():
        files[name] = text if name.endswith("CMakeLists.txt") else files.get(name, "") + text
    return files


class CheckLayersTest(unittest.TestCase):
    def test_tree_that_follows_its_links_passes(self):
        self.assertEqual(run(TREE), (0, []))

    def test_planted_faults_name_file_line_and_libraries(self):
        for what, extra, expected in CASES:
            with self.subTest(what):
                code, lines = run(planted(extra))
                self.assertEqual(code, 1)
                self.assertIn(expected, lines)


if __name__ == "__main__":
    unittest.main()

"""The layering check on small trees: each case plants one include, link or
table row into a tree that passes, and names what the check must print."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake", "CheckLayers.py")

README = """# tree

## Layout

| Layer | Folder | What is there |
|---|---|---|
| 1 | `engine/foundation/` | types |
| 2 | `engine/database/` | nodes and the parser |
| 3 | `engine/audio/` | the device |
| 3 | `engine/net/` | the network |
| 4 | `engine/sound/` | sounds |
| 5 | `src/` | the game |
| 5.1 | `src/services/` | the application's face |
| 5.2 | `src/gameworld/` | the world |
| 5.2 | `src/characters/` | the characters |
| 5.3 | `src/hud/` | the HUD |
| 5.4 | `src/gameapp/` | the application |
| 5.5 | `src/main/` | the program |
| — | `tests/` | suites |
"""

ARCHITECTURE = """# Layers

| layer | library (folder) | holds | uses |
|---|---|---|---|
| 1 | `foundation` | types | zlib |
| 2 | `database` | nodes | 1 |
| 3 | `audio`, `net` | the device, the network | 1 |
| 4 | `audio/sound` | sounds | 1-3 |
| 5 | `ui` | a library the tree does not have | 1-4 |
| — | `src/` | the game | everything above |
"""

# A tree that follows its layers and links: a header internal to its library
# with its test suites, a game library with its own include root and its
# folders in an order (two of them in one row, including each other) and
# the folders handed their services (which name the global accessors only in
# comments and texts, while the application calls them), a program, a fuzz
# target and a benchmark, a generated .inc file, and the README's table with
# the architecture notes beside the tree.
TREE = {
    "README.md": README,
    "../shared/architecture.md": ARCHITECTURE,
    "engine/CMakeLists.txt": "add_subdirectory(foundation)\n",
    "engine/foundation/CMakeLists.txt": "vost_add_library(foundation LAYER 1 DEPENDS ZLIB::ZLIB)\n",
    "engine/foundation/Types.h": "#pragma once\n\n#include <cstdint>\n",
    "engine/database/CMakeLists.txt": "vost_add_library(database LAYER 2 DEPENDS vost::foundation)\n",
    "engine/database/Node.h": '#pragma once\n\n#include "foundation/Types.h"\n#include <zlib.h>\n#include "Generated.h"\n',
    "engine/database/Grammar.h": "#pragma once\n\n// The parser's rules.\n//\n// Internal to the database library.\n",
    "engine/database/Parser.cpp": '#include "database/Grammar.h"\n#include "Node.h"\n',
    "engine/database/Rows.inc": '#include "foundation/Types.h"\n',
    "engine/audio/CMakeLists.txt": "vost_add_library(audio LAYER 3 DEPENDS vost::foundation)\n",
    "engine/audio/Audio.h": '#pragma once\n\n#include "foundation/Types.h"\n',
    "engine/net/CMakeLists.txt": "vost_add_library(net LAYER 3 DEPENDS vost::database)\n",
    "engine/net/Net.h": '#pragma once\n\n#include "database/Node.h"\n',
    "engine/sound/CMakeLists.txt": "# a comment\nvost_add_library(sound LAYER 4\n  DEPENDS vost::audio\n          vost::database)\n",
    "engine/sound/Sound.h": '#pragma once\n\n#include "audio/Audio.h"\n#include "database/Node.h"\n',
    "src/CMakeLists.txt": ('set(VOST_FOLDER_ORDER\n    "services"\n    "gameworld characters"\n    "hud"\n'
                           '    "gameapp"\n    "main")\n'
                           'set(VOST_HANDED_FOLDERS "gameworld characters" "hud")\n'
                           'vost_add_library(game LAYER 5 ROOT "${PROJECT_SOURCE_DIR}/src" DEPENDS vost::sound)\n'),
    "src/services/Services.h": '#pragma once\n\n#include "sound/Sound.h"\n',
    "src/gameworld/World.h": '#pragma once\n\n#include "services/Services.h"\n',
    "src/gameworld/World.cpp": '#include "gameworld/World.h"\n#include "characters/Character.h"\n',
    "src/characters/Character.h": '#pragma once\n\n#include "gameworld/World.h"\n',
    "src/hud/Hud.h": '#pragma once\n\n#include "characters/Character.h"\n',
    "src/hud/Hud.cpp": ('#include "hud/Hud.h"\n\n// Handed, never IGameServices::Get().\n'
                        'const char* kNote = "CEngineGameApp::Get()";\n/* IGameServices::Get() */\n'),
    "src/gameapp/App.h": '#pragma once\n\n#include "hud/Hud.h"\n',
    "src/gameapp/App.cpp": '#include "gameapp/App.h"\n\nIGameServices* IGameServices::Get() { return CApp::Get(); }\n',
    "src/main/CMakeLists.txt": "add_executable(game main.cpp)\ntarget_link_libraries(game PRIVATE vost::game)\n",
    "src/main/main.cpp": '#include "gameapp/App.h"\n#include "foundation/Types.h"\n',
    "tests/database/CMakeLists.txt": "vost_add_test_suite(database DEPENDS vost::database)\nadd_subdirectory(gles)\n",
    "tests/database/GrammarTest.cpp": '#include "database/Grammar.h"\n',
    "tests/database/gles/CMakeLists.txt": "vost_add_test_suite(database_gles DEPENDS vost::database)\n",
    "tests/database/gles/DrawTest.cpp": '#include "database/Grammar.h"\n',
    "fuzz/CMakeLists.txt": ("set(VOST_FUZZ_LIBS vost::game vost::database)\n"
                            "add_library(vost_fuzz_driver STATIC driver/Driver.cpp)\n"
                            "foreach(source ${fuzz_sources})\n  add_executable(fuzz_${name} \"${source}\")\n"
                            "  target_link_libraries(fuzz_${name} PRIVATE ${VOST_FUZZ_LIBS})\nendforeach()\n"),
    "fuzz/TextParser.cpp": '#include "database/Node.h"\n',
    "fuzz/driver/Driver.cpp": "#include <cstdio>\n",
    "bench/CMakeLists.txt": "add_library(vost_bench_main STATIC common/Main.cpp)\nadd_subdirectory(sound)\n",
    "bench/common/Main.cpp": "#include <cstdio>\n",
    "bench/sound/CMakeLists.txt": "vost_add_benchmark(sound DEPENDS vost::sound)\n",
    "bench/sound/SoundBench.cpp": '#include "sound/Sound.h"\n',
}

# (what is planted, file -> text appended, or replaced when it is a build file,
# the README or the notes; expected line)
CASES = [
    ("an upward link that forms no cycle",
     {"engine/database/CMakeLists.txt": "vost_add_library(database LAYER 2 DEPENDS vost::foundation vost::audio)\n"},
     "engine/database/CMakeLists.txt:1: database (layer 2) depends on audio (layer 3), which is not below it"),
    ("a link within one layer",
     {"engine/net/CMakeLists.txt": "vost_add_library(net LAYER 3\n  DEPENDS vost::database\n  vost::audio)\n"},
     "engine/net/CMakeLists.txt:3: net (layer 3) depends on audio (layer 3), which is not below it"),
    ("a link from target_link_libraries",
     {"engine/audio/CMakeLists.txt": ("vost_add_library(audio LAYER 3 DEPENDS vost::foundation)\n"
                                      "target_link_libraries(vost_audio PRIVATE vost::game)\n")},
     "engine/audio/CMakeLists.txt:2: audio (layer 3) depends on game (layer 5), which is not below it"),
    ("a library without a layer",
     {"engine/audio/CMakeLists.txt": "vost_add_library(audio DEPENDS vost::foundation)\n"},
     "engine/audio/CMakeLists.txt:1: audio states no layer (LAYER n)"),
    ("a link that goes round",
     {"engine/database/CMakeLists.txt": "vost_add_library(database LAYER 2 DEPENDS vost::foundation vost::game)\n"},
     "engine/database/CMakeLists.txt: database links itself through its dependencies"),
    ("upward include",
     {"engine/foundation/Types.h": '#include "database/Node.h"\n'},
     'engine/foundation/Types.h:4: foundation includes "database/Node.h" of database, which foundation does not link'),
    ("a sibling reached through no link",
     {"engine/audio/Audio.cpp": '#include "audio/Audio.h"\n#include "database/Node.h"\n'},
     'engine/audio/Audio.cpp:2: audio includes "database/Node.h" of database, which audio does not link'),
    ("an include in an .inc file",
     {"engine/database/Rows.inc": '#include "sound/Sound.h"\n'},
     'engine/database/Rows.inc:2: database includes "sound/Sound.h" of sound, which database does not link'),
    ("an include through a macro",
     {"engine/audio/Audio.cpp": '#define SOUND_HEADER "sound/Sound.h"\n#include SOUND_HEADER\n'},
     'engine/audio/Audio.cpp:2: audio includes "sound/Sound.h" of sound through the macro SOUND_HEADER; '
     "include a quoted or bracketed path"),
    ("an include through a macro defined elsewhere",
     {"engine/audio/Audio.cpp": "#include AUDIO_CONFIG_H\n"},
     "engine/audio/Audio.cpp:1: audio includes through the macro AUDIO_CONFIG_H, which the check cannot follow; "
     "include a quoted or bracketed path"),
    ("an internal header from another library",
     {"engine/sound/Sound.cpp": '#include "database/Grammar.h"\n'},
     'engine/sound/Sound.cpp:1: sound includes "database/Grammar.h", which is internal to database'),
    ("an internal header from another library's tests",
     {"tests/game/CMakeLists.txt": "vost_add_test_suite(game DEPENDS vost::game)\n",
      "tests/game/GameTest.cpp": '#include "gameworld/World.h"\n#include "database/Grammar.h"\n'},
     'tests/game/GameTest.cpp:2: game_tests includes "database/Grammar.h", which is internal to database'),
    ("an internal header from fuzz/",
     {"fuzz/TextParser.cpp": '#include "database/Grammar.h"\n'},
     'fuzz/TextParser.cpp:2: fuzz includes "database/Grammar.h", which is internal to database'),
    ("an internal header from bench/",
     {"bench/sound/SoundBench.cpp": '#include "database/Grammar.h"\n'},
     'bench/sound/SoundBench.cpp:2: sound_bench includes "database/Grammar.h", which is internal to database'),
    ("a fuzz target including a library it does not link",
     {"fuzz/TextParser.cpp": '#include "net/Net.h"\n'},
     'fuzz/TextParser.cpp:2: fuzz includes "net/Net.h" of net, which fuzz does not link'),
    ("a program including a library it does not link",
     {"tools/pack/CMakeLists.txt": "add_executable(barpack main.cpp)\ntarget_link_libraries(barpack PRIVATE vost::audio)\n",
      "tools/pack/main.cpp": '#include <cstdio>\n#include "sound/Sound.h"\n'},
     'tools/pack/main.cpp:2: barpack includes "sound/Sound.h" of sound, which barpack does not link'),
    ("a README layer that differs from the build file",
     {"README.md": README.replace("| 4 | `engine/sound/`", "| 6 | `engine/sound/`")},
     "README.md:11: the layout table puts sound at layer 6, engine/sound/CMakeLists.txt at layer 4"),
    ("a library the README leaves out",
     {"README.md": README.replace("| 3 | `engine/net/` | the network |\n", "")},
     "README.md: the layout table has no row for net (`engine/net/`, layer 3 in engine/net/CMakeLists.txt)"),
    ("a README table out of order",
     {"README.md": README.replace("| 3 | `engine/net/` | the network |\n", "").replace(
         "| 5 | `src/` | the game |\n", "| 5 | `src/` | the game |\n| 3 | `engine/net/` | the network |\n")},
     "README.md:12: the layout table lists net (layer 3) after layer 5; it lists the libraries lowest first"),
    ("the application included from a play folder's file",
     {"src/gameworld/World.cpp": '#include "gameapp/App.h"\n'},
     'src/gameworld/World.cpp:3: gameworld (row 2) includes "gameapp/App.h" of gameapp (row 4), which is above it '
     "in the order of src/CMakeLists.txt"),
    ("a HUD header included from a play folder's header",
     {"src/characters/Character.h": '#include "hud/Hud.h"\n'},
     'src/characters/Character.h:4: characters (row 2) includes "hud/Hud.h" of hud (row 3), which is above it '
     "in the order of src/CMakeLists.txt"),
    ("a global accessor called in a screen's file",
     {"src/hud/Hud.cpp": "void Draw() { Draw2D(IGameServices::Get()); }\n"},
     "src/hud/Hud.cpp:6: hud fetches its services through IGameServices::Get(); its files are handed them "
     "(VOST_HANDED_FOLDERS in src/CMakeLists.txt)"),
    ("the engine application's accessor in a play folder's header",
     {"src/characters/Character.h": "inline int Frame() { return vost::CEngineGameApp::Get ( )->Frame(); }\n"},
     "src/characters/Character.h:4: characters fetches its services through CEngineGameApp::Get(); its files are "
     "handed them (VOST_HANDED_FOLDERS in src/CMakeLists.txt)"),
    ("a folder the order leaves out",
     {"src/social/Social.h": "#pragma once\n"},
     "src/social/: a folder of game that its order leaves out (VOST_FOLDER_ORDER in src/CMakeLists.txt)"),
    ("a loose file of an ordered library",
     {"src/Loose.cpp": '#include "gameapp/App.h"\n'},
     "src/Loose.cpp: a loose file of game; every file lies in a folder of its order "
     "(VOST_FOLDER_ORDER in src/CMakeLists.txt)"),
    ("a game folder the README leaves out",
     {"README.md": README.replace("| 5.3 | `src/hud/` | the HUD |\n", "")},
     "README.md: the layout table has no row for `src/hud/` (5.3, row 3 of src/CMakeLists.txt's order)"),
    ("a game folder numbered apart from its row",
     {"README.md": README.replace("| 5.3 | `src/hud/`", "| 5.2 | `src/hud/`")},
     "README.md:16: the layout table numbers `src/hud/` 5.2, its row of src/CMakeLists.txt's order is 5.3"),
    ("game folders out of order",
     {"README.md": README.replace("| 5.1 | `src/services/` | the application's face |\n", "").replace(
         "| 5.3 | `src/hud/` | the HUD |\n", "| 5.3 | `src/hud/` | the HUD |\n| 5.1 | `src/services/` | the face |\n")},
     "README.md:16: the layout table lists `src/services/` (row 1) after row 3; it lists the folders in their order"),
    ("an architecture table that differs from the build files",
     {"../shared/architecture.md": ARCHITECTURE.replace("| 4 | `audio/sound`", "| 11 | `audio/sound`")},
     "../shared/architecture.md:8: the architecture table puts audio/sound at layer 11, "
     "engine/sound/CMakeLists.txt puts sound at layer 4"),
]


def run(files):
    with tempfile.TemporaryDirectory() as top:
        root = os.path.join(top, "repo")
        for name, text in files.items():
            path = os.path.normpath(os.path.join(root, name))
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "a", encoding="utf-8") as f:
                f.write(text)
        result = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        lines = [line.replace(os.path.join(top, "shared"), "../shared") for line in result.stdout.splitlines()]
        return result.returncode, lines


def planted(extra):
    files = dict(TREE)
    for name, text in extra.items():
        whole = name.endswith(("CMakeLists.txt", ".md"))
        files[name] = text if whole else files.get(name, "") + text
    return files


class CheckLayersTest(unittest.TestCase):
    def test_tree_that_follows_its_layers_passes(self):
        self.assertEqual(run(TREE), (0, []))

    def test_planted_faults_name_file_line_and_libraries(self):
        for what, extra, expected in CASES:
            with self.subTest(what):
                code, lines = run(planted(extra))
                self.assertEqual(code, 1)
                self.assertIn(expected, lines)

    def test_missing_notes_are_not_compared(self):
        files = dict(TREE)
        del files["../shared/architecture.md"]
        self.assertEqual(run(files), (0, []))


if __name__ == "__main__":
    unittest.main()

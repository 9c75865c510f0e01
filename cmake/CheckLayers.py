#!/usr/bin/python3
"""Checks the order of the project's libraries, from the build files.

Layers. Every library's build file states its layer:
vost_add_library(draw2d LAYER 10 DEPENDS ...). A library may depend only on
libraries of lower layers: a dependency (DEPENDS, PRIVATE_DEPENDS or
target_link_libraries) on a library of the same or a higher layer is a fault,
named with the build file's line and both libraries, whether or not it closes
a cycle. The README's layout table has a "Layer" column that must give every
library, lowest first, the layer of its build file; where the architecture
notes lie beside the source root (../shared/architecture.md), the libraries
their table lists must have its numbers too (a library is matched by the last
component of its folder, so their "audio/sound" is our engine/sound).

Includes. A library is a folder whose CMakeLists.txt calls vost_add_library;
its files are those in the folder and in subfolders that own no target of
their own. Programs (add_executable), benchmarks (vost_add_benchmark), test
suites (vost_add_test_suite) and helper libraries (add_library) own their
folders the same way; where a folder makes several targets, a library owns it
before a test suite, a test suite before a program, a program before a helper. Every .h, .cpp and .inc
file under engine/, platform/, src/, tools/, tests/, fuzz/ and bench/ is read.
An include names a quoted or bracketed path; one through a macro is a fault.
It is resolved as the compiler does: the including file's folder, then the
engine root, then the include folders of the target and of the libraries it
links. One that resolves to no file of the tree (the C and C++ libraries, the
OS, zlib and the like) is outside and not checked. One that resolves into a
library must name a library the including target links, directly or through
what that links. A header whose banner says "Internal to the <name> library"
is that library's own: only its files and its test suites (those under
tests/<name>/) include it; fuzz targets, benchmarks and tools use faces only.

Folder order. A library whose folders are not libraries of their own (the
game) declares their order in its build file, lowest first, a row a word:
set(VOST_FOLDER_ORDER "services" "input" ... "gameworld characters" ...).
Every source file under the library's folder lies in a folder the order
names (its first folder below the library's); a file includes headers of its
own row and of lower rows only. A loose file, a folder the order leaves out
and an include of a higher row are faults. The README's layout table gives
every folder of the order that exists and is not a library of its own a row,
numbered <layer>.<row> ("16.3"), in the order's sequence.

Handed services. The same build file may name the folders of the order whose
files are handed the application's services rather than fetching them:
set(VOST_HANDED_FOLDERS "gameworld characters" "hud"). A call of a global
accessor (IGameServices::Get(), CEngineGameApp::Get()) in code of such a
folder is a fault; comments and string literals do not count.

Usage: CheckLayers.py [source root] [--architecture FILE]
  (default root: the folder above this one; default notes:
  <root>/../shared/architecture.md, compared only when the file exists)
Prints one line per fault, "file:line: ...", and exits 1 when there is any.
"""

import os
import re
import sys

SCANNED = ("engine", "platform", "src", "tools", "tests", "fuzz", "bench")
SOURCE_SUFFIXES = (".h", ".hpp", ".inl", ".inc", ".c", ".cc", ".cpp")
KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "DEPENDS", "PRIVATE_DEPENDS", "ROOT", "LAYER", "RECURSE",
            "STATIC", "SHARED", "OBJECT", "SYSTEM", "BEFORE", "AFTER", "UNITY"}
# A test suite's lists of sub-folders (vost_add_test_suite's FOLDERS and
# EXCEPT), which run to the next keyword.
FOLDER_LISTS = {"FOLDERS", "EXCEPT"}

COMMAND = re.compile(r"\b(vost_add_library|vost_add_test_suite|vost_add_benchmark|add_executable|add_library|"
                     r"target_link_libraries|target_include_directories|set)\s*\(")
DIRECTIVE = re.compile(r"^\s*#\s*include\b\s*(.*)")
INCLUDE = re.compile(r'^([<"])([^>"]+)[>"]')
DEFINE = re.compile(r'^\s*#\s*define\s+(\w+)\s+([<"])([^>"]+)[>"]')
INTERNAL = re.compile(r"Internal to the [\w/]+ library")
# The CMake target each helper makes of its first argument: draw2d becomes
# vost_draw2d, draw2d_tests or draw2d_bench.
NAMING = {"vost_add_library": ("vost_", ""), "vost_add_test_suite": ("", "_tests"),
          "vost_add_benchmark": ("", "_bench")}
# Which kind of target owns a folder when several are made there.
PRECEDENCE = {"library": 0, "tests": 1, "program": 2, "helper": 3}


ORDER_VARIABLE = "VOST_FOLDER_ORDER"
HANDED_VARIABLE = "VOST_HANDED_FOLDERS"
# The accessors that fetch the application's services from anywhere.
GLOBAL_ACCESSORS = ("IGameServices::Get()", "CEngineGameApp::Get()")
ACCESSOR = re.compile(r"\b(" + "|".join(re.escape(a[:-2]) for a in GLOBAL_ACCESSORS) + r")\s*\(\s*\)")
# A string or character literal, a line comment or a block comment, in the
# order the compiler reads them.
NOT_CODE = re.compile(r'"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'|//[^\n]*|/\*.*?\*/', re.S)


class FolderOrder:
    """The declared order of the folders below one library's folder."""

    def __init__(self, folder, build, rows):
        self.folder = folder  # the library's folder, relative to the source root
        self.build = build  # the build file that declares it
        self.rows = {name: number for number, row in enumerate(rows, 1) for name in row.split()}
        self.handed = set()  # the folders whose files are handed their services

    def folder_of(self, rel):
        """The first folder below the library's of the file `rel`; "" for a loose file, None outside."""
        prefix = self.folder + "/"
        if not rel.startswith(prefix):
            return None
        rest = rel[len(prefix):]
        return rest.split("/")[0] if "/" in rest else ""


class Target:
    def __init__(self, name, kind, folder, line):
        self.name = name  # the CMake target: vost_files, files_tests, dbtool
        self.kind = kind  # "library", "tests", "program" or "helper"
        self.folder = folder  # relative to the source root
        self.build = f"{folder}/CMakeLists.txt"
        self.line = line  # of the command that makes it
        self.layer = None
        self.links = []  # (CMake name as written, build file, line)
        self.roots = []  # extra include folders, absolute

    def label(self):
        if self.kind == "library":
            return self.name[len("vost_"):]
        return re.sub(r"_?\$\{[^}]*\}", "", self.name) or self.name


def strip_comments(text):
    return "\n".join(re.sub(r'#(?=(?:[^"]*"[^"]*")*[^"]*$).*', "", line) for line in text.split("\n"))


def commands(text):
    """(command, [(argument, line)]) for each command of interest, arguments split as CMake does."""
    text = strip_comments(text)
    for match in COMMAND.finditer(text):
        depth, end = 1, match.end()
        while end < len(text) and depth:
            depth += {"(": 1, ")": -1}.get(text[end], 0)
            end += 1
        words = [(m.group().strip('"'), text.count("\n", 0, match.end() + m.start()) + 1)
                 for m in re.finditer(r'"[^"]*"|[^\s"]+', text[match.end():end - 1])]
        yield match.group(1), words


def expand(word, root, folder, variables):
    """The words a CMake argument stands for: a list variable of the same file becomes its words."""
    whole = re.fullmatch(r"\$\{(\w+)\}", word)
    if whole and whole.group(1) in variables:
        return list(variables[whole.group(1)])
    return [word.replace("${PROJECT_SOURCE_DIR}", root).replace("${CMAKE_CURRENT_SOURCE_DIR}",
                                                                os.path.join(root, folder))]


def read_targets(root):
    """Targets by CMake name, and the target owning each folder that has one."""
    targets, owners, extra, orders, handed = {}, {}, [], [], {}
    for top in SCANNED:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            if "CMakeLists.txt" not in files:
                continue
            rel = os.path.relpath(folder, root)
            with open(os.path.join(folder, "CMakeLists.txt"), encoding="utf-8") as f:
                text = f.read()
            variables = {}
            for command, args in commands(text):
                words = [(w, line) for word, line in args for w in expand(word, root, rel, variables)]
                if not words:
                    continue
                name, line = words[0]
                rest = words[1:]
                if command == "set":
                    variables[name] = [w for w, _ in rest]
                    if name == ORDER_VARIABLE:
                        orders.append(FolderOrder(rel, f"{rel}/CMakeLists.txt", variables[name]))
                    elif name == HANDED_VARIABLE:
                        handed.setdefault(rel, set()).update(f for w in variables[name] for f in w.split())
                    continue
                if command in ("target_link_libraries", "target_include_directories"):
                    extra.append((command, name, rel, rest))
                    continue
                if command == "add_library" and rest and rest[0][0] in ("ALIAS", "IMPORTED"):
                    continue
                kind = {"vost_add_library": "library", "vost_add_test_suite": "tests",
                        "add_library": "helper"}.get(command, "program")
                prefix, suffix = NAMING.get(command, ("", ""))
                name = prefix + name + suffix
                target = Target(name, kind, rel, line)
                read_arguments(target, command, rest, root, rel)
                if command == "vost_add_benchmark":
                    target.links.append(("vost_bench_main", target.build, line))
                targets[name] = target
                current = owners.get(rel)
                if current is None or PRECEDENCE[kind] < PRECEDENCE[current.kind]:
                    owners[rel] = target
    for order in orders:
        order.handed = handed.get(order.folder, set())
    for command, name, rel, words in extra:
        if name not in targets:
            continue
        if command == "target_link_libraries":
            targets[name].links += [(w, f"{rel}/CMakeLists.txt", line) for w, line in words if w not in KEYWORDS]
        else:
            targets[name].roots += [os.path.normpath(os.path.join(root, rel, w)) for w, _ in words
                                    if w not in KEYWORDS and "$" not in w]
    return targets, owners, orders


def read_arguments(target, command, words, root, rel):
    """Links, include roots and the layer of one target-making command."""
    folders = False
    for i, (word, line) in enumerate(words):
        if word == "ALONE":
            break  # a test suite's list of GoogleTest suites, not links
        if word in FOLDER_LISTS or word in KEYWORDS:
            folders = word in FOLDER_LISTS
            if folders:
                continue
        if folders:
            continue
        previous = words[i - 1][0] if i else None
        if previous == "ROOT":
            target.roots.append(os.path.normpath(os.path.join(root, rel, word)))
        elif previous == "LAYER":
            target.layer = int(word) if word.isdigit() else None
        elif word not in KEYWORDS and command not in ("add_executable", "add_library"):
            target.links.append((word, target.build, line))


def link_name(word):
    """The CMake target a link word names: vost::files and vost_files are vost_files."""
    return "vost_" + word[len("vost::"):] if word.startswith("vost::") else word


def closure(targets, name):
    """Every target `name` links, directly or through what those link."""
    seen, stack = set(), [w for w, _, _ in targets[name].links]
    while stack:
        linked = link_name(stack.pop())
        if linked in targets and linked not in seen:
            seen.add(linked)
            stack += [w for w, _, _ in targets[linked].links]
    return seen


def owner_of(path, owners, root):
    folder = os.path.relpath(os.path.dirname(path), root)
    while folder and folder != ".":
        if folder in owners:
            return owners[folder]
        folder = os.path.dirname(folder)
    return None


def is_internal(path):
    """The header's opening comment calls it internal to its library."""
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.strip()
            if line.startswith("#pragma") or not line:
                continue
            if not line.startswith("//"):
                return False
            if INTERNAL.search(line):
                return True
    return False


def may_include_internal(target, library):
    """A library's own files, and its test suites, reach its internal headers."""
    if target is library:
        return True
    own = f"tests/{library.label()}"
    return target.kind == "tests" and (target.folder == own or target.folder.startswith(own + "/"))


def check_layers(targets):
    faults = []
    for name, target in sorted(targets.items()):
        if target.kind != "library":
            continue
        if target.layer is None:
            faults.append(f"{target.build}:{target.line}: {target.label()} states no layer (LAYER n)")
            continue
        for word, build, line in target.links:
            used = targets.get(link_name(word))
            if used is None or used.kind != "library" or used.layer is None:
                continue
            if used.layer >= target.layer:
                faults.append(f"{build}:{line}: {target.label()} (layer {target.layer}) depends on "
                              f"{used.label()} (layer {used.layer}), which is not below it")
    return faults


def order_of(path, orders, root):
    """The folder order the file lies under and its folder there; (None, None) outside every order."""
    rel = os.path.relpath(path, root)
    for order in orders:
        folder = order.folder_of(rel)
        if folder is not None:
            return order, folder
    return None, None


def check_order_place(rel, order, folder, owners, reported):
    """A file of an ordered library lies in a folder of the order."""
    label = owners[order.folder].label() if order.folder in owners else order.folder
    if folder == "":
        return [f"{rel}: a loose file of {label}; every file lies in a folder of its order "
                f"({ORDER_VARIABLE} in {order.build})"]
    if folder not in order.rows and (order.folder, folder) not in reported:
        reported.add((order.folder, folder))
        return [f"{order.folder}/{folder}/: a folder of {label} that its order leaves out "
                f"({ORDER_VARIABLE} in {order.build})"]
    return []


def check_includes(root, targets, owners, orders=()):
    linked = {name: closure(targets, name) for name in targets}
    faults, reported = [], set()
    for name, target in sorted(targets.items()):
        if target.kind == "library" and name in linked[name]:
            faults.append(f"{target.build}: {target.label()} links itself through its dependencies")

    internal = {}
    for top in SCANNED:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for file in sorted(files):
                if not file.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(folder, file)
                target = owner_of(path, owners, root)
                if target is None:
                    continue
                roots = [os.path.join(root, "engine")] + target.roots
                for other in sorted(linked[target.name]):
                    roots += targets[other].roots
                order, own = order_of(path, orders, root)
                if order is not None:
                    faults += check_order_place(os.path.relpath(path, root), order, own, owners, reported)
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                lines = text.split("\n")
                if order is not None and own in order.handed:
                    faults += check_accessors(os.path.relpath(path, root), text, own, order)
                macros = {m.group(1): (m.group(2), m.group(3)) for m in map(DEFINE.match, lines) if m}
                for number, line in enumerate(lines, 1):
                    directive = DIRECTIVE.match(line)
                    if not directive:
                        continue
                    where = f"{os.path.relpath(path, root)}:{number}"
                    match = INCLUDE.match(directive.group(1))
                    macro = None
                    if not match:
                        macro = directive.group(1).split()[0] if directive.group(1).split() else ""
                        if macro not in macros:
                            faults.append(f"{where}: {target.label()} includes through the macro {macro}, "
                                          "which the check cannot follow; include a quoted or bracketed path")
                            continue
                    bracket, name = match.groups() if match else macros[macro]
                    places = ([folder] if bracket == '"' else []) + roots
                    found = next((os.path.normpath(os.path.join(p, name)) for p in places
                                  if os.path.isfile(os.path.join(p, name))), None)
                    included = owner_of(found, owners, root) if found else None
                    label = f" of {included.label()}" if included and included.kind == "library" else ""
                    if macro is not None:
                        faults.append(f'{where}: {target.label()} includes "{name}"{label} through the macro '
                                      f"{macro}; include a quoted or bracketed path")
                        continue
                    if order is not None and own in order.rows and found:
                        other = order.folder_of(os.path.relpath(found, root))
                        if order.rows.get(other, 0) > order.rows[own]:
                            faults.append(f'{where}: {own} (row {order.rows[own]}) includes "{name}" of {other} '
                                          f"(row {order.rows[other]}), which is above it in the order of "
                                          f"{order.build}")
                    if included is None or included is target or included.kind != "library":
                        continue
                    if included.name not in linked[target.name]:
                        faults.append(f'{where}: {target.label()} includes "{name}" of {included.label()}, '
                                      f"which {target.label()} does not link")
                        continue
                    if found not in internal:
                        internal[found] = is_internal(found)
                    if internal[found] and not may_include_internal(target, included):
                        faults.append(f'{where}: {target.label()} includes "{name}", which is internal to '
                                      f"{included.label()}")
    return faults


def check_accessors(rel, text, folder, order):
    """Each call of a global accessor in the code of a file whose folder is handed its services."""
    code = NOT_CODE.sub(lambda m: "\n" * m.group().count("\n") if m.group()[0] == "/" else '""', text)
    faults = []
    for match in ACCESSOR.finditer(code):
        line = code.count("\n", 0, match.start()) + 1
        faults.append(f"{rel}:{line}: {folder} fetches its services through {match.group(1)}(); its files are "
                      f"handed them ({HANDED_VARIABLE} in {order.build})")
    return faults


def table_rows(path, first, second):
    """(line, first cell, second cell) of the Markdown table whose header starts with `first | second`."""
    rows, inside = [], False
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            cells = [c.strip() for c in line.strip().strip("|").split("|")] if line.startswith("|") else []
            if len(cells) < 2:
                inside = False
            elif cells[0].lower() == first and cells[1].lower() == second:
                inside = True
            elif inside and not set(cells[0]) <= set("-: "):
                rows.append((number, cells[0], cells[1]))
    return rows


def check_readme(root, libraries, orders=()):
    """The README's layout table gives every library its build file's layer, lowest first, and the
    folders of a library's order their rows, numbered <layer>.<row>, in the order's sequence."""
    path = os.path.join(root, "README.md")
    if not os.path.isfile(path):
        return ["README.md: missing; its layout table lists the libraries' layers"]
    by_folder = {lib.folder: lib for lib in libraries}
    ordered = {}
    for order in orders:
        lib = by_folder.get(order.folder)
        for name, row in order.rows.items():
            folder = f"{order.folder}/{name}"
            if lib is not None and folder not in by_folder and os.path.isdir(os.path.join(root, folder)):
                ordered[folder] = (order, lib, row)
    faults, seen, last, rows_seen = [], set(), 0, {}
    rows = table_rows(path, "layer", "folder")
    if not rows:
        return ["README.md: no layout table with a Layer column (| Layer | Folder | ...)"]
    for number, layer, cell in rows:
        folder = cell.strip("`").rstrip("/")
        if folder in ordered:
            order, lib, row = ordered[folder]
            seen.add(folder)
            if layer != f"{lib.layer}.{row}":
                faults.append(f"README.md:{number}: the layout table numbers {cell} {layer}, "
                              f"its row of {order.build}'s order is {lib.layer}.{row}")
            elif row < rows_seen.get(order.folder, 0):
                faults.append(f"README.md:{number}: the layout table lists {cell} (row {row}) after row "
                              f"{rows_seen[order.folder]}; it lists the folders in their order")
            rows_seen[order.folder] = max(rows_seen.get(order.folder, 0), row)
            continue
        lib = by_folder.get(folder)
        if lib is None:
            if layer.isdigit():
                faults.append(f"README.md:{number}: the layout table gives {cell} layer {layer}, "
                              "but no library is built there")
            continue
        seen.add(lib.name)
        if layer != str(lib.layer):
            faults.append(f"README.md:{number}: the layout table puts {lib.label()} at layer {layer}, "
                          f"{lib.build} at layer {lib.layer}")
        elif lib.layer < last:
            faults.append(f"README.md:{number}: the layout table lists {lib.label()} (layer {lib.layer}) after "
                          f"layer {last}; it lists the libraries lowest first")
        last = max(last, lib.layer or 0)
    for lib in libraries:
        if lib.name not in seen:
            faults.append(f"README.md: the layout table has no row for {lib.label()} "
                          f"(`{lib.folder}/`, layer {lib.layer} in {lib.build})")
    for folder, (order, lib, row) in sorted(ordered.items(), key=lambda item: (item[1][2], item[0])):
        if folder not in seen:
            faults.append(f"README.md: the layout table has no row for `{folder}/` "
                          f"({lib.layer}.{row}, row {row} of {order.build}'s order)")
    return faults


def check_architecture(path, libraries):
    """The architecture notes' numbers for the libraries they list, matched by their folders' last names."""
    by_name = {os.path.basename(lib.folder): lib for lib in libraries}
    faults = []
    for number, layer, cell in table_rows(path, "layer", "library (folder)"):
        if not layer.isdigit():
            continue
        for listed in re.findall(r"`([^`]+)`", cell):
            lib = by_name.get(os.path.basename(listed.rstrip("/")))
            if lib is not None and lib.layer != int(layer):
                faults.append(f"{path}:{number}: the architecture table puts {listed} at layer {layer}, "
                              f"{lib.build} puts {lib.label()} at layer {lib.layer}")
    return faults


def check(root, architecture=None):
    root = os.path.abspath(root)
    targets, owners, orders = read_targets(root)
    libraries = sorted((t for t in targets.values() if t.kind == "library"), key=lambda t: t.folder)
    faults = (check_layers(targets) + check_includes(root, targets, owners, orders) +
              check_readme(root, libraries, orders))
    if architecture is None:
        architecture = os.path.join(root, "..", "shared", "architecture.md")
    if os.path.isfile(architecture):
        faults += check_architecture(os.path.normpath(architecture), libraries)
    return faults


def main():
    args = sys.argv[1:]
    architecture = None
    if "--architecture" in args:
        at = args.index("--architecture")
        architecture = args[at + 1]
        del args[at:at + 2]
    root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    faults = check(root, architecture)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} fault(s) in the library order", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

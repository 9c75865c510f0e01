#!/usr/bin/python3
"""Checks that every #include between the project's libraries follows the links.

A library is a folder whose CMakeLists.txt calls vost_add_library; its files
are those in the folder and in subfolders that are no target of their own, so
a nested library folder (engine/render/gles) belongs to itself. Programs
(add_executable) and test suites (vost_add_test_suite) own their folders the
same way. What each target links comes from the same build files: DEPENDS and
PRIVATE_DEPENDS, and target_link_libraries.

An include is resolved as the compiler does: the including file's folder,
then the engine root, then the ROOT folders of the target and of the
libraries it links. One that resolves to no file of the tree (the C and C++
libraries, the OS, zlib and the like) is outside and not checked. One that
resolves into a library must name a library the including target links,
directly or through what that links. A header whose banner says "Internal to
the <name> library" is that library's own: only its files and its test suite
(the suite of the same name) include it. A library that links itself through
its dependencies is reported too.

Usage: CheckLayers.py [source root]   (default: the folder above this one)
Prints one line per fault, "file:line: ...", and exits 1 when there is any.
"""

import os
import re
import sys

SCANNED = ("engine", "platform", "src", "tools", "tests")
SOURCE_SUFFIXES = (".h", ".hpp", ".inl", ".c", ".cc", ".cpp")
LINK_KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "DEPENDS", "PRIVATE_DEPENDS", "ROOT"}

COMMAND = re.compile(r"\b(vost_add_library|vost_add_test_suite|add_executable|target_link_libraries)\s*\(")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
INTERNAL = re.compile(r"Internal to the [\w/]+ library")


class Target:
    def __init__(self, name, kind, folder):
        self.name = name  # the CMake target: vost_files, files_tests, dbtool
        self.kind = kind  # "library", "program" or "tests"
        self.folder = folder  # relative to the source root
        self.links = []  # CMake names as written
        self.roots = []  # extra include roots, absolute

    def label(self):
        return self.name[len("vost_"):] if self.kind == "library" else self.name


def strip_comments(text):
    return "\n".join(re.sub(r'#(?=(?:[^"]*"[^"]*")*[^"]*$).*', "", line) for line in text.split("\n"))


def commands(text):
    """(command, arguments) for each command of interest, arguments split as CMake does."""
    text = strip_comments(text)
    for match in COMMAND.finditer(text):
        depth, end = 1, match.end()
        while end < len(text) and depth:
            depth += {"(": 1, ")": -1}.get(text[end], 0)
            end += 1
        body = text[match.end():end - 1]
        yield match.group(1), [a.strip('"') for a in re.findall(r'"[^"]*"|[^\s"]+', body)]


def expand(word, root, folder):
    return word.replace("${PROJECT_SOURCE_DIR}", root).replace("${CMAKE_CURRENT_SOURCE_DIR}", os.path.join(root, folder))


def read_targets(root):
    """Targets by CMake name, and the target owning each folder that has one."""
    targets, owners, links = {}, {}, []
    for top in SCANNED:
        for folder, _, files in os.walk(os.path.join(root, top)):
            if "CMakeLists.txt" not in files:
                continue
            rel = os.path.relpath(folder, root)
            with open(os.path.join(folder, "CMakeLists.txt"), encoding="utf-8") as f:
                for command, args in commands(f.read()):
                    if not args:
                        continue
                    if command == "target_link_libraries":
                        links.append((args[0], args[1:]))
                        continue
                    if command == "vost_add_library":
                        target = Target("vost_" + args[0], "library", rel)
                    elif command == "vost_add_test_suite":
                        target = Target(args[0] + "_tests", "tests", rel)
                    else:
                        target = Target(args[0], "program", rel)
                    words = args[1:]
                    for i, word in enumerate(words):
                        if i and words[i - 1] == "ROOT":
                            target.roots.append(os.path.normpath(expand(word, root, rel)))
                        elif command != "add_executable" and word not in LINK_KEYWORDS:
                            target.links.append(word)
                    targets[target.name] = target
                    owners.setdefault(rel, target)
    for name, words in links:
        if name in targets:
            targets[name].links += [w for w in words if w not in LINK_KEYWORDS]
    return targets, owners


def link_name(word):
    """The CMake target a link word names: vost::files and vost_files are vost_files."""
    return "vost_" + word[len("vost::"):] if word.startswith("vost::") else word


def closure(targets, name):
    """Every target `name` links, directly or through what those link."""
    seen, stack = set(), list(targets[name].links)
    while stack:
        linked = link_name(stack.pop())
        if linked in targets and linked not in seen:
            seen.add(linked)
            stack += targets[linked].links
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


def check(root):
    root = os.path.abspath(root)
    targets, owners = read_targets(root)
    linked = {name: closure(targets, name) for name in targets}
    faults = []
    for name, target in sorted(targets.items()):
        if target.kind == "library" and name in linked[name]:
            faults.append(f"{target.folder}/CMakeLists.txt: {target.label()} links itself through its dependencies")

    internal = {}
    for top in SCANNED:
        for folder, _, files in os.walk(os.path.join(root, top)):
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
                with open(path, encoding="utf-8", errors="replace") as f:
                    lines = f.read().split("\n")
                for number, line in enumerate(lines, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    bracket, name = match.groups()
                    places = ([folder] if bracket == '"' else []) + roots
                    found = next((os.path.normpath(os.path.join(p, name)) for p in places
                                  if os.path.isfile(os.path.join(p, name))), None)
                    if found is None:
                        continue  # outside the tree
                    included = owner_of(found, owners, root)
                    if included is None or included is target or included.kind != "library":
                        continue
                    where = f"{os.path.relpath(path, root)}:{number}"
                    if included.name not in linked[target.name]:
                        faults.append(f'{where}: {target.label()} includes "{name}" of {included.label()}, '
                                      f"which {target.label()} does not link")
                        continue
                    if found not in internal:
                        internal[found] = is_internal(found)
                    if internal[found] and target.name != included.label() + "_tests":
                        faults.append(f'{where}: {target.label()} includes "{name}", which is internal to '
                                      f"{included.label()}")
    return faults


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    faults = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) break the library order", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""A model of the level generator, written from its description alone: the
floor difficulty's layout values, the slab catalogue, the creature mix, the
seeded layout with its attempts, the classification and the slab
assignment. It prints what
tools/levelgen prints, so that the two can be compared line for line.

  levelgen_model.py CATALOGUE --chapter NAME --floor N (--seed S | --seeds A-B)

CATALOGUE is a database text source in the plain form the tests use (one
statement per line; braces on lines of their own). Read are "/game.chapters"
(chapter_def nodes: "difficulty", "stage_count"), "/game.slabs"
(game_slab_def nodes: "slab_type", "slab_special", "first_shaft",
"last_shaft", "final_floor_only"), "/game.difficulty.type_weights" (tiers:
"start_difficulty", "weight_a" .. "weight_nest") and "/game.actor"
("min_difficulty", "max_difficulty").

Single precision is kept with struct, as the game computes in float.
"""

import struct
import sys

MAX_ATTEMPTS = 10000
TYPES = ["nothing", "dead_end", "turn", "straight", "split", "cross"]
STEP = [(0, -1), (1, 0), (0, 1), (-1, 0)]  # north, east, south, west


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def nearest(v):
    v = f32(v)
    return int(f32(v - 0.5) if v < 0 else f32(v + 0.5))


# --- The catalogue --------------------------------------------------------------------------


def read_nodes(path):
    """Every node of the source in order: (path of names, kind, values)."""
    nodes, stack, pending = [], [], None
    with open(path, encoding="ascii") as f:
        for raw in f:
            line = raw.split("//")[0].strip()
            if not line:
                continue
            if line == "{":
                stack.append(pending)
                nodes.append((tuple(name for _, name in stack), pending[0], {}))
                continue
            if line == "}":
                stack.pop()
                continue
            words = line.split()
            if "=" in words:
                kind, key = words[0], words[1]
                value = line.split("=", 1)[1].strip()
                values = [n for n in nodes if n[0] == tuple(name for _, name in stack)][-1][2]
                if kind == "string":
                    values[key] = value.strip('"')
                elif kind == "bool":
                    values[key] = value == "true"
                elif kind in ("int", "uint"):
                    values[key] = int(value, 0)
                elif kind == "real":
                    values[key] = f32(float(value))
                continue
            pending = (words[0], words[-1]) if len(words) == 2 else ("node", words[0])
    return nodes


def children(nodes, parent, kind=None):
    return [(p[-1], k, v) for p, k, v in nodes if p[:-1] == parent and (kind is None or k == kind)]


def read_catalogue(path):
    """The chapters, slab definitions, creature tiers and actors, in order."""
    nodes = read_nodes(path)
    chapters = [dict({"name": n, "difficulty": 0, "stage_count": 20}, **v)
                for n, k, v in children(nodes, ("game", "chapters"), "chapter_def")]
    slabs = [dict({"name": n, "slab_type": "", "slab_special": "", "first_shaft": 0, "last_shaft": 2,
                   "final_floor_only": False}, **v)
             for n, k, v in children(nodes, ("game", "slabs"), "game_slab_def")]
    tiers = [v for n, k, v in children(nodes, ("game", "difficulty", "type_weights"))]
    actors = [dict(v, name=n) for n, k, v in children(nodes, ("game", "actor"))]
    return chapters, slabs, tiers, actors


# --- The creature mix ---------------------------------------------------------------------


def tent(t):
    t = min(max(t, 0.0), 1.0)
    return f32(1.0 - abs(f32(f32(2.0 * t) - 1.0)))


def creature_mix(d, tiers, actors):
    """The caps of B, C, D and nests, the five kind weights and the five
    kinds' (name, weight) lists."""
    caps = [d // 5 + 1, d // 5 + 1, d // 15 + 1, 1]  # d >= 0: // cuts toward zero
    weights = [0.0] * 5
    keys = ["weight_a", "weight_b", "weight_c", "weight_d", "weight_nest"]
    if tiers:
        start = [t.get("start_difficulty", 0) for t in tiers]
        cur = 0
        while cur < len(tiers) and start[cur] <= d:
            cur += 1
        cur = min(cur, len(tiers) - 1)
        prev = cur - 1 if cur > 0 else cur
        span = start[cur] - start[prev]
        f = 0.0 if span < 1 else tent(f32(f32(d - start[prev]) / f32(span)))
        for kind, key in enumerate(keys):
            a, b = tiers[prev].get(key, 0.0), tiers[cur].get(key, 0.0)
            weights[kind] = f32(f32(a + f32(f * f32(b - a))) * f32(0.01))
    lists = [[] for _ in range(5)]
    for actor in actors:
        name = actor["name"]
        if len(name) <= 6 or not name.startswith("gorran_"):
            continue
        low, high = f32(actor.get("min_difficulty", 0)), f32(actor.get("max_difficulty", 50))
        span = f32(high - low)
        weight = 0.0 if span <= f32(0.0001) else tent(f32(f32(f32(d) - low) / span))
        kind = next((k for k, mark in enumerate(["_A", "_B", "_C", "_D"]) if mark in name), 4)
        lists[kind].append([name, weight])
    for entries in lists:
        total = 0.0
        for entry in entries:
            total = f32(total + entry[1])
        if total >= f32(0.0001):
            scale = f32(1.0 / total)
            for entry in entries:
                entry[1] = f32(entry[1] * scale)
        elif entries:
            entries[0][1] = 1.0
    return caps, weights, lists


def bits(x):
    return "%08x" % struct.unpack("<I", struct.pack("<f", x))[0]


def mix_text(d, tiers, actors):
    caps, weights, lists = creature_mix(d, tiers, actors)
    lines = ["mix d %d caps %d %d %d %d weights %s" % (d, caps[0], caps[1], caps[2], caps[3],
                                                         " ".join(bits(w) for w in weights))]
    for kind, entries in zip(["A", "B", "C", "D", "nest"], lists):
        lines += ["  %s %s %s" % (kind, name, bits(weight)) for name, weight in entries]
    return "\n".join(lines) + "\n"


def build_catalogue(slabs, shaft, final_floor):
    """Per set (ordinary, entry, exit, objective): per type the slab names."""
    groups = [[[] for _ in TYPES] for _ in range(4)]
    sets = {"entry": 1, "exit": 2, "objective": 3}
    for slab in slabs:
        if not slab["first_shaft"] <= shaft <= slab["last_shaft"]:
            continue
        special = slab["slab_special"]
        if special == "objective" and slab["final_floor_only"] != final_floor:
            continue
        if slab["slab_type"] not in TYPES:
            continue
        if special == "nothing":
            continue
        groups[sets.get(special, 0)][TYPES.index(slab["slab_type"])].append(slab["name"])
    return groups


# --- The floor --------------------------------------------------------------------------------


class Floor:
    def __init__(self, seed, groups):
        self.state = seed
        self.groups = groups

    def draw(self):
        self.state = (self.state * 214013 + 2531011) & 0xFFFFFFFF
        return (self.state >> 16) & 0x7FFF

    def fraction(self):
        return self.draw() / 32768.0

    def coin(self):
        return self.fraction() <= 0.5

    def classify(self, mask):
        mask &= 0xF
        if mask == 0:
            return 0, 0
        if mask == 5:
            return 3, 2 if self.fraction() > 0.5 else 0
        if mask == 10:
            return 3, 3 if self.fraction() > 0.5 else 1
        if mask == 15:
            return 5, self.draw() & 3
        links = [d for d in range(4) if mask & (1 << d)]
        if len(links) == 1:
            return 1, links[0]
        if len(links) == 3:
            return 4, [d for d in range(4) if not mask & (1 << d)][0]
        turns = {3: 0, 6: 1, 12: 2, 9: 3}
        return 2, turns[mask]

    def border_link(self, top_or_bottom, x, y):
        w, h = self.w, self.h
        if self.coin():
            if top_or_bottom:
                return 1 if y > 0 else 4
            return 8 if x > 0 else 2
        if top_or_bottom:
            if x == 0:
                return 2
            if x >= w - 1:
                return 8
            return 8 if self.fraction() > 0.5 else 2
        if y == 0:
            return 4
        if y >= h - 1:
            return 1
        return 1 if self.fraction() > 0.5 else 4

    def place_entry(self):
        w, h = self.w, self.h
        if h < w:
            top_or_bottom = False
        elif h > w:
            top_or_bottom = True
        else:
            top_or_bottom = self.coin()
        if top_or_bottom:
            x = self.draw() % w
            y = 0 if self.coin() else h - 1
        else:
            x = 0 if self.coin() else w - 1
            y = self.draw() % h
        self.entry_link = self.border_link(top_or_bottom, x, y)
        self.entry = (x, y)

    def place_exit(self):
        w, h = self.w, self.h
        ex, ey = self.entry
        left_or_right = h < w or (h == w and 0 < ey < h - 1)
        if left_or_right:
            x = 0 if ex > 0 else w - 1
            y = self.draw() % h
        else:
            x = self.draw() % w
            y = 0 if ey > 0 else h - 1
        self.exit_link = self.border_link(not left_or_right, x, y)
        self.exit = (x, y)

    def inside(self, x, y):
        return 0 <= x < self.w and 0 <= y < self.h

    def visit(self, cell):
        if cell == self.exit:
            self.exit_reached = True
            return
        if cell in self.done or cell in self.queued:
            return
        self.stack.append(cell)
        self.queued.add(cell)
        self.expand(cell)

    def expand(self, cell):
        x, y = cell
        mask = 0
        for d, (dx, dy) in enumerate(STEP):
            n = (x + dx, y + dy)
            if not self.inside(*n):
                continue
            if self.layout.get(n, 0) & (1 << ((d + 2) % 4)):
                mask |= 1 << d
                continue
            if self.coin() and n not in self.queued and n not in self.done:
                mask |= 1 << d
        if self.layout.get(cell, 0) == 0 and mask != 0:
            self.cells += 1
        self.layout[cell] = mask
        kind, _ = self.classify(mask)
        if self.groups[3][kind]:
            self.candidates.append(cell)

    def attempt(self, objectives):
        self.place_entry()
        self.place_exit()
        self.layout = {}
        self.cells = 0
        self.exit_reached = False
        self.candidates = []
        self.layout[self.entry] = self.entry_link + 0x100
        self.layout[self.exit] = self.exit_link + 0x200
        self.cells = 2
        self.stack, self.queued, self.done = [self.entry], {self.entry}, {self.exit}
        while self.stack:
            cell = self.stack.pop()
            self.queued.discard(cell)
            self.done.add(cell)
            for d, (dx, dy) in enumerate(STEP):
                if self.layout.get(cell, 0) & (1 << d):
                    self.visit((cell[0] + dx, cell[1] + dy))
        return self.exit_reached and len(self.candidates) >= objectives and self.cells >= self.target

    def build(self, a, b, objectives):
        if self.coin():
            self.w, self.h = a, b
        else:
            self.w, self.h = b, a
        self.target = int(f32(f32(self.w * self.h) * f32(0.7)))
        self.attempts = 0
        if objectives > 0 and not any(self.groups[3]):
            return False
        accepted = False
        while not accepted and self.attempts < MAX_ATTEMPTS:
            self.attempts += 1
            accepted = self.attempt(objectives)
        if not accepted:
            return False
        for i in range(1, objectives + 1):
            cell = self.candidates[len(self.candidates) - i]
            if self.layout.get(cell, 0) == 0:
                self.cells += 1
            self.layout[cell] = self.layout.get(cell, 0) + 0x300
        self.slab = {}
        for x in range(self.w):
            for y in range(self.h):
                value = self.layout.get((x, y), 0)
                kind, rotation = self.classify(value)
                self.slab[(x, y)] = (value & 0xF00) + rotation * 16 + kind
        return True

    def assign(self, d):
        self.names = {}
        remaining = [[[] for _ in TYPES] for _ in range(4)]
        for x in range(self.w):
            for y in range(self.h):
                value = self.slab[(x, y)]
                kind = value & 0xF
                if kind == 0:
                    continue
                group = (value >> 8) & 0xF
                bucket = self.groups[group][kind]
                if not bucket:
                    continue
                left = remaining[group][kind]
                if not left:
                    left.extend(bucket)
                index = self.draw() % len(left) if group == 0 else (d & 0xFFFFFFFF) % len(left)
                self.names[(x, y)] = left.pop(index)


def floor_text(seed, floor):
    if floor is None:
        return None
    lines = ["seed %d attempts %d size %dx%d cells %d target %d entry %d,%d exit %d,%d" % (
        seed, floor.attempts, floor.w, floor.h, floor.cells, floor.target, floor.entry[0], floor.entry[1],
        floor.exit[0], floor.exit[1])]
    for x in range(floor.w):
        for y in range(floor.h):
            value = floor.layout.get((x, y), 0)
            slab = floor.slab[(x, y)]
            lines.append("  %d,%d links %x special %x type %d rot %d %s" % (
                x, y, value & 0xF, (value >> 8) & 0xF, slab & 0xF, (slab >> 4) & 0xF, floor.names.get((x, y), "-")))
    return "\n".join(lines) + "\n"


def difficulty_index(chapters, chapter_name, floor_index):
    names = [c["name"].lower() for c in chapters]
    return chapters[names.index(chapter_name.lower())]["difficulty"] + floor_index


def generate(chapters, slabs, chapter_name, floor_index, seed):
    names = [c["name"].lower() for c in chapters]
    shaft = names.index(chapter_name.lower())
    chapter = chapters[shaft]
    d = chapter["difficulty"] + floor_index
    fd = f32(d)
    last = floor_index == chapter["stage_count"] - 1
    width = min(nearest(f32(fd * f32(0.036))) + 3, 5)
    height = min(nearest(f32(fd * f32(0.08))) + 3, 5)
    objectives = nearest(f32(fd * f32(0.015))) + 1 + shaft + (1 if last else 0)
    floor = Floor(seed, build_catalogue(slabs, shaft, last))
    if not floor.build(width, height, objectives):
        return "seed %d failed attempts %d\n" % (seed, floor.attempts)
    floor.assign(d)
    return floor_text(seed, floor)


def main(argv):
    args = argv[1:]
    if not args:
        sys.exit(__doc__)
    catalogue, options = args[0], dict(zip(args[1::2], args[2::2]))
    if "--seed" in options:
        first = last = int(options["--seed"])
    else:
        first, last = (int(part) for part in options["--seeds"].split("-"))
    chapters, slabs, tiers, actors = read_catalogue(catalogue)
    out = sys.stdout
    out.write(mix_text(difficulty_index(chapters, options["--chapter"], int(options["--floor"])), tiers, actors))
    for seed in range(first, last + 1):
        out.write(generate(chapters, slabs, options["--chapter"], int(options["--floor"]), seed))


if __name__ == "__main__":
    main(sys.argv)

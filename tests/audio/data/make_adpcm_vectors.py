#!/usr/bin/python3
"""Writes adpcm_vectors.txt: IMA ADPCM decodes by Python's audioop.adpcm2lin,
the public reference the engine's decoder is tested against.

    make_adpcm_vectors.py > adpcm_vectors.txt

Needs Debian's /usr/bin/python3 (3.11): audioop left Python in 3.13. Each case
is four lines: "case <name>", "in <predictor> <index> <hex bytes>", "out
<decoded samples>", "final <predictor> <index>". The cases: random bytes from
the start state (0, 0), random bytes continuing from random states, bytes
that drive the predictor into both clamps, and a long stream cut in two
calls (the second continuing from the first's final state).
"""

import random
import warnings

with warnings.catch_warnings():
    warnings.simplefilter("ignore", DeprecationWarning)
    import audioop


def emit(name, data, state):
    pcm, final = audioop.adpcm2lin(bytes(data), 2, state)
    samples = [int.from_bytes(pcm[i:i + 2], "little", signed=True) for i in range(0, len(pcm), 2)]
    start = state or (0, 0)
    print(f"case {name}")
    print(f"in {start[0]} {start[1]} {bytes(data).hex()}")
    print("out " + " ".join(str(s) for s in samples))
    print(f"final {final[0]} {final[1]}")
    return final


def main():
    rng = random.Random(20240611)
    for n in (1, 2, 7, 64, 257):
        emit(f"random_{n}_from_start", [rng.randrange(256) for _ in range(n)], None)
    for i in range(6):
        state = (rng.randrange(-32768, 32768), rng.randrange(89))
        emit(f"random_from_state_{i}", [rng.randrange(256) for _ in range(100)], state)
    emit("clamp_high", [0x77] * 40, (32000, 60))
    emit("clamp_low", [0xFF] * 40, (-32000, 60))
    emit("index_floor", [0x00, 0x11, 0x22, 0x33] * 8, None)
    emit("index_ceiling", [0x77, 0xFF] * 30, None)
    stream = [rng.randrange(256) for _ in range(600)]
    state = emit("split_first", stream[:333], None)
    emit("split_second", stream[333:], state)


if __name__ == "__main__":
    main()

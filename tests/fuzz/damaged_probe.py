#!/usr/bin/env python3
"""Damaged modules through the program: mutants of the seed modules (bytes changed, cut short,
bytes inserted or removed, header fields set to extremes), each rendered with --render and
described with --info. Every run must end by itself with either a clean render (exit 0, at most
one warning line) or one error line and exit code 2: never a crash, a hang or a second line.

    tests/fuzz/damaged_probe.py KORVEX SEED_CORPUS_TOOL [COUNT]

SEED_CORPUS_TOOL writes the seed modules into a folder: build-fuzz/tests/fuzz/module_seed_corpus,
or built alone with
    c++ -std=c++20 -I. -Iinclude tests/fuzz/module_seed_corpus.cpp module/xm_writer.cpp -o seeds
A mutant that fails is kept in the current folder as damaged-N.xm."""
import os
import random
import subprocess
import sys
import tempfile


def mutants(seed, rng):
    data = bytearray(seed)
    kind = rng.randrange(5)
    if kind == 0 and data:  # a few bytes changed
        for _ in range(rng.randint(1, 8)):
            data[rng.randrange(len(data))] = rng.randrange(256)
    elif kind == 1 and data:  # cut short
        del data[rng.randrange(len(data)):]
    elif kind == 2:  # bytes inserted
        at = rng.randrange(len(data) + 1)
        data[at:at] = bytes(rng.randrange(256) for _ in range(rng.randint(1, 64)))
    elif kind == 3 and data:  # bytes removed
        at = rng.randrange(len(data))
        del data[at:at + rng.randint(1, 64)]
    else:  # a header field (16 or 32 bits) set to an extreme
        at = rng.randrange(60, min(len(data), 340)) if len(data) > 64 else 0
        value = rng.choice([0, 1, 0x7F, 0x80, 0xFF, 0xFFFF, 0xFFFFFFFF, 0x7FFFFFFF])
        width = rng.choice([2, 4])
        data[at:at + width] = value.to_bytes(4, "little")[:width]
    return bytes(data)


def check(korvex, args):
    try:
        run = subprocess.run([korvex] + args, capture_output=True, timeout=60,
                             env=dict(os.environ, SDL_AUDIODRIVER="dummy"))
    except subprocess.TimeoutExpired:
        return "hung"
    errors = [line for line in run.stderr.decode("utf-8", "replace").replace("\r", "\n").split("\n")
              if line and not line.startswith("Rendering:") and not line.startswith("Rendered ")]
    if run.returncode == 2:
        return None if len(errors) == 1 and errors[0].startswith("korvex: ") else \
            "exit 2 with %r" % errors
    if run.returncode == 0:
        return None if len(errors) <= 1 else "exit 0 with %r" % errors
    return "exit %d with %r" % (run.returncode, errors)


def main():
    korvex, seed_tool = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 2000
    rng = random.Random(20261214)
    with tempfile.TemporaryDirectory() as work:
        seeds_dir = os.path.join(work, "seeds")
        os.mkdir(seeds_dir)
        subprocess.run([seed_tool, seeds_dir], check=True, capture_output=True)
        seeds = [open(os.path.join(seeds_dir, name), "rb").read()
                 for name in sorted(os.listdir(seeds_dir))]
        path = os.path.join(work, "mutant.xm")
        out = os.path.join(work, "out.wav")
        failures = 0
        for k in range(count):
            with open(path, "wb") as f:
                f.write(mutants(rng.choice(seeds), rng))
            for what, command in (("--render", [path, "--render", out, "--seconds", "5"]),
                                  ("--info", ["--info", path])):
                fault = check(korvex, command)
                if fault:
                    failures += 1
                    keep = os.path.join(os.getcwd(), "damaged-%d.xm" % k)
                    with open(keep, "wb") as f:
                        f.write(open(path, "rb").read())
                    print("damaged probe: mutant %d (%s) %s: %s" % (k, keep, what, fault))
        print("damaged probe: %d mutants, %d faults" % (count, failures))
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Runs a program with a terminal as its standard input and types keys as a person would: each
step waits for its pattern to appear in the program's standard output (a pipe, kept apart from
the terminal) after the previous step's keys, then types its own keys.

    type_keys.py OUTPUT TIMEOUT_SECONDS PATTERN KEYS [PATTERN KEYS...] -- COMMAND...

PATTERN is a Python regular expression, matched with CR LF line ends read as LF; KEYS may hold
escapes such as \\x1b ('--' as KEYS is two keys: only a PATTERN's place ends the steps).
Standard output is written to OUTPUT. The exit code is the program's; 124 when the steps or the
program do not finish in time (the program is then ended), with the step waited for on
standard error.
"""
import os
import pty
import re
import select
import subprocess
import sys
import time


def main():
    args = sys.argv[1:]
    split = 2
    while split < len(args) and args[split] != "--":
        split += 2
    if split >= len(args) - 1:
        sys.exit(__doc__)
    output_path, timeout = args[0], float(args[1])
    pairs = args[2:split]
    command = args[split + 1:]
    steps = [(re.compile(pairs[i]), pairs[i + 1].encode().decode("unicode_escape").encode("latin-1"))
             for i in range(0, len(pairs), 2)]

    terminal, program_side = pty.openpty()
    program = subprocess.Popen(command, stdin=program_side, stdout=subprocess.PIPE,
                               start_new_session=True)
    os.close(program_side)
    output = b""
    since = 0  # where the current step's pattern is looked for
    deadline = time.monotonic() + timeout
    open_streams = [program.stdout.fileno(), terminal]
    while time.monotonic() < deadline:
        ready, _, _ = select.select(open_streams, [], [], 0.1)
        for stream in ready:
            try:
                data = os.read(stream, 4096)
            except OSError:
                data = b""
            if stream == terminal:
                # What the program draws on the terminal itself is not its output; an ended
                # terminal is read no more.
                if not data:
                    open_streams.remove(terminal)
                continue
            if not data:
                open_streams.remove(stream)
            output += data
        text = output[since:].decode("utf-8", "replace").replace("\r\n", "\n")
        if steps and steps[0][0].search(text):
            os.write(terminal, steps[0][1])
            since = len(output)
            steps.pop(0)
        if program.poll() is not None and program.stdout.fileno() not in open_streams:
            break
    code = program.poll()
    if code is None:
        program.kill()
        program.wait()
        code = 124
    if steps:
        print(f"type_keys: still waiting for '{steps[0][0].pattern}'", file=sys.stderr)
        code = 124 if code == 0 else code
    with open(output_path, "wb") as file:
        file.write(output)
    os.close(terminal)
    sys.exit(code)


main()

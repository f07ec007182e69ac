#!/usr/bin/env python3
"""Whole vortelia-render processes side by side with the float brute-force yardstick.

Builds the yardstick from its source (../shared/yardstick/yardstick.cpp next to the
repository unless --yardstick says otherwise), then for each of its five views runs
the yardstick and vortelia-render in turn, several rounds, and prints the best CPU
seconds of each (user + system, whole processes) with their ratio and the executed
steps of both. Only the processes' own times are compared, on one machine in one run.

    python3 bench/yardstick.py [--rounds 5] [--threads 1 2] [--kernel avx512 avx2]

Every kernel this processor has and one and two threads, unless told otherwise.
"""

import argparse
import os
import re
import resource
import subprocess
import sys
import tempfile

VIEWS = [  # name, Re from, Re to, Im from, Im to, limit
    ("(a) default, M 512", "-2", "1.25", "-1.25", "1.25", "512"),
    ("(b) default, M 32767", "-2", "1.25", "-1.25", "1.25", "32767"),
    ("(c) inside the cardioid, M 32767", "-0.5", "-0.1", "-0.2", "0.2", "32767"),
    ("(d) seahorse valley, M 4096", "-0.7485", "-0.7445", "0.1", "0.104", "4096"),
    ("(e) nearly all escape at once, M 512", "0.5", "2", "0.5", "1.5", "512"),
]


def timed(command):
    """Runs a command; returns (CPU seconds of the process, wall seconds, stdout + stderr)."""
    import time

    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    done = subprocess.run(command, capture_output=True, text=True, check=True)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime
    return cpu, wall, done.stdout + done.stderr


def available_kernels():
    flags = open("/proc/cpuinfo").read().split()
    kernels = []
    if "avx512f" in flags:
        kernels.append("avx512")
    if "avx2" in flags and "fma" in flags:
        kernels.append("avx2")
    return kernels


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--renderer", default=os.path.join(root, "build/src/render/vortelia-render"))
    parser.add_argument("--yardstick", default=os.path.join(root, "../shared/yardstick/yardstick.cpp"))
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--threads", type=int, nargs="+", default=[1, 2])
    parser.add_argument("--kernel", nargs="+", choices=["avx512", "avx2"], default=available_kernels(),
                        help="the kernels to compare (default: every one this processor has)")
    parser.add_argument("--output", default="ppm", choices=["ppm", "png"],
                        help="the picture vortelia-render writes (into a temporary folder)")
    args = parser.parse_args()

    if not os.path.exists(args.yardstick):
        sys.exit(f"no yardstick source at {args.yardstick}")
    with tempfile.TemporaryDirectory() as folder:
        yardstick = os.path.join(folder, "yardstick")
        subprocess.run(["g++", "-O3", "-march=native", "-ffp-contract=off", "-std=c++17", "-pthread", "-o",
                        yardstick, args.yardstick], check=True)
        picture = os.path.join(folder, "picture." + args.output)
        print(f"best of {args.rounds} interleaved rounds; CPU and wall seconds of whole processes")
        print("| view | kernel | threads | yardstick CPU | wall | executed | vortelia-render CPU | wall "
              "| executed | CPU ratio |")
        print("| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |")
        for name, x0, x1, y0, y1, limit in VIEWS:
            for kernel in args.kernel:
                for threads in args.threads:
                    ours = [9e9, 0, ""]
                    theirs = [9e9, 0, ""]
                    for _ in range(args.rounds):
                        cpu, wall, text = timed([args.renderer, "--xmin", x0, "--xmax", x1, "--ymin", y0, "--ymax",
                                                 y1, "--limit", limit, "--size", "1920x1080", "--threads",
                                                 str(threads), "--kernel", kernel, "--stats", "-o", picture])
                        if cpu < ours[0]:
                            ours = [cpu, wall, text]
                        cpu, wall, text = timed([yardstick, kernel, str(threads), x0, x1, y0, y1, "1920", "1080",
                                                 limit, "1", "1"])
                        if cpu < theirs[0]:
                            theirs = [cpu, wall, text]
                    ourSteps = re.search(r"executed steps: (\d+)", ours[2])
                    theirSteps = re.search(r"executed=(\d+)", theirs[2])
                    print(f"| {name} | {kernel} | {threads} | {theirs[0]:.3f} | {theirs[1]:.3f} | "
                          f"{int(theirSteps.group(1)) / 1e6:.0f} M | {ours[0]:.3f} | {ours[1]:.3f} | "
                          f"{int(ourSteps.group(1)) / 1e6:.0f} M | {ours[0] / theirs[0]:.2f}x |", flush=True)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""One table of every kernel next to its floor and its peers.

Runs the peer benchmarks of a build tree (bench/peers/peers_*): the median
CPU time per sample over repetitions from Google Benchmark's JSON output, and
the instructions per sample from callgrind (two fixed runs of each case,
N and 2N calls, differenced so that set-up and start-up cancel out). Prints a
Markdown table with the ratios of each contender to the floor and to the best
peer of its kernel.

usage: peer_table.py TREE [--min-time S] [--repetitions N] [--no-callgrind]
                          [--out FILE]
"""
import argparse
import datetime
import glob
import json
import os
import platform
import re
import shutil
import subprocess
import sys

COUNT_SAMPLES = 32768  # samples per callgrind run (the longer run does twice as many)


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, check=False, **kw)


def list_cases(exe):
    out = run([exe, "--list"]).stdout
    cases = []
    for line in out.splitlines():
        name, kernel, role, who, samples = line.split("\t")
        cases.append(dict(exe=exe, name=name, kernel=kernel, role=role, who=who,
                          samples=int(samples)))
    return cases


def time_cases(exe, cases, min_time, repetitions):
    proc = run([exe, "--benchmark_format=json", f"--benchmark_min_time={min_time}",
                f"--benchmark_repetitions={repetitions}",
                "--benchmark_report_aggregates_only=true"])
    if proc.returncode != 0:
        sys.exit(f"{exe} failed:\n{proc.stderr}")
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
    medians = {}
    for b in json.loads(proc.stdout)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            medians[b["run_name"]] = b["cpu_time"] * scale[b["time_unit"]]
    for c in cases:
        ns = medians.get(c["name"])
        # Kernels per sample; a whole build per call.
        c["ns"] = None if ns is None else (ns / c["samples"] if c["samples"] else ns)


def instructions(exe, name, calls):
    proc = run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                exe, "--count", name, str(calls)])
    m = re.search(r"Collected : (\d+)", proc.stderr)
    if proc.returncode != 0 or not m:
        return None
    return int(m.group(1))


def count_cases(cases):
    for c in cases:
        per_call = max(c["samples"], 1)
        calls = max(1, COUNT_SAMPLES // per_call) if c["samples"] else 1
        one = instructions(c["exe"], c["name"], calls)
        two = instructions(c["exe"], c["name"], 2 * calls)
        c["instr"] = None if one is None or two is None else (two - one) / (calls * per_call)


def pitch_ratios(cases):
    """Our per-sample pitch kernels against our block-pitch one, timed in
    alternating slices by the benchmark's --pair mode: far steadier than the
    ratio of two medians taken apart."""
    base = next((c for c in cases if c["role"] == "ours" and c["kernel"] == "saw, block pitch"),
                None)
    if base is None:
        return ""
    lines = ["", "", "Our per-sample pitch against our block pitch, timed in alternating slices "
             "(quartiles of the slices' ratios):", ""]
    for c in cases:
        if c["role"] != "ours" or not c["kernel"].startswith("saw, per-sample pitch"):
            continue
        out = run([c["exe"], "--pair", base["name"], c["name"]]).stdout.split()
        if len(out) == 3:
            lines.append(f"- {c['kernel']}: {out[0]} / **{out[1]}** / {out[2]}")
    return "\n".join(lines)


def machine():
    model = "unknown CPU"
    lscpu = run(["lscpu"]).stdout if shutil.which("lscpu") else ""
    m = re.search(r"Model name:\s*(.+)", lscpu)
    if m:
        model = m.group(1).strip()
    here = os.path.dirname(os.path.abspath(__file__))
    native = run(["bash", os.path.join(here, "can-run-i386")]).returncode == 0
    emulated = os.path.exists("/proc/sys/fs/binfmt_misc/qemu-i386")
    if native and not emulated:
        mode = "i386 programs run natively"
    else:
        mode = ("i386 programs run through qemu: absolute figures are the emulator's, "
                "compare only the ratios")
    today = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    return f"{model}, Linux {platform.release()}, {today}; {mode}"


def fmt(value, digits=2):
    return "-" if value is None else f"{value:.{digits}f}"


def ratio(a, b):
    if a is None or b is None or b == 0:
        return "-"
    return f"{a / b:.2f}"


def table(cases):
    lines = ["| kernel | contender | ns/sample | instr/sample | time vs floor | time vs best peer "
             "| instr vs floor |",
             "|---|---|---:|---:|---:|---:|---:|"]
    kernels = []
    for c in cases:
        if c["kernel"] not in kernels:
            kernels.append(c["kernel"])
    for kernel in kernels:
        rows = [c for c in cases if c["kernel"] == kernel]
        floor = next((c for c in rows if c["role"] == "floor"), None)
        peers = [c for c in rows if c["role"] == "peer" and c["ns"] is not None]
        best = min(peers, key=lambda c: c["ns"]) if peers else None
        per = "ms/build" if rows[0]["samples"] == 0 else ""
        for c in rows:
            who = {"ours": "**ours**", "floor": f"floor: {c['who']}"}.get(c["role"], c["who"])
            ns = fmt(c["ns"] / 1e6, 2) + " " + per if per and c["ns"] else fmt(c["ns"])
            instr = fmt(c.get("instr"), 1)
            if per and c.get("instr"):
                instr = f"{c['instr'] / 1e6:.1f} M/build"
            lines.append(
                f"| {kernel} | {who} | {ns} | {instr} | "
                f"{ratio(c['ns'], floor['ns'] if floor else None)} | "
                f"{ratio(c['ns'], best['ns'] if best else None)} | "
                f"{ratio(c.get('instr'), floor.get('instr') if floor else None)} |")
    return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("tree")
    ap.add_argument("--min-time", default="0.2")
    ap.add_argument("--repetitions", type=int, default=5)
    ap.add_argument("--no-callgrind", action="store_true")
    ap.add_argument("--out")
    args = ap.parse_args()

    exes = sorted(glob.glob(os.path.join(args.tree, "bench", "peers", "peers_*")))
    exes = [e for e in exes if os.access(e, os.X_OK) and not e.endswith(".a")]
    if not exes:
        sys.exit(f"no peer benchmarks built in {args.tree}")
    cases = []
    for exe in exes:
        found = list_cases(exe)
        time_cases(exe, found, args.min_time, args.repetitions)
        cases.extend(found)
    if args.no_callgrind or not shutil.which("valgrind"):
        for c in cases:
            c["instr"] = None
    else:
        count_cases(cases)
    text = (f"Machine: {machine()}.\n"
            f"Median of {args.repetitions} repetitions (CPU time); instructions from callgrind. "
            "Ratios above 1 mean slower than the floor or the best peer. "
            "Callgrind runs no AVX in 32-bit programs, so the instructions are those of the "
            "SSE2 build where a kernel has both.\n\n" + table(cases) + pitch_ratios(cases))
    print(text)
    if args.out:
        with open(args.out, "w") as f:
            f.write(text + "\n")


if __name__ == "__main__":
    main()

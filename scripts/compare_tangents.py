#!/usr/bin/env python3
"""Runs decks with both cap tangents and compares the converged answers.

    scripts/compare_tangents.py KESTRA_BINARY DECK.dat [DECK.dat ...]
        [--threads N] [--rel R] [--keep DIR]

Every deck is run twice (KESTRA_TANGENT=differences and =consistent) in a
scratch directory. For every analysis (load case or combination) of the
results file it prints the outcome, the load fraction reached and the cap
iterations of both runs, and the largest difference of

  - the cap displacement: translations against the largest translation of
    the cap, rotations against the largest rotation or, when larger, the
    largest translation over the length of the longest pile;
  - the pile-head forces and moments (global axes): forces against the
    largest head force of the analysis, moments against the largest head
    moment or, when larger, the largest head force times that length.

A deck agrees when both runs end with the same status, every analysis
reaches the same outcome and fraction, and every relative difference is
within R (default 1e-3). Exits 1 when a deck does not agree.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile


def run(kestra, deck, tangent, threads, where):
    os.makedirs(where, exist_ok=True)
    shutil.copy(deck, where)
    env = dict(os.environ, KESTRA_TANGENT=tangent, KESTRA_THREADS=str(threads))
    name = os.path.basename(deck)
    proc = subprocess.run([kestra, "run", name, "--out", "run", "--no-plots"], cwd=where, env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    results = os.path.join(where, "run", os.path.splitext(name)[0] + ".json")
    data = None
    if os.path.exists(results):
        with open(results) as f:
            data = json.load(f)
    return proc.returncode, data


def scale(values):
    return max((abs(v) for v in values), default=0.0)


def rel(a, b, ref):
    d = max((abs(x - y) for x, y in zip(a, b)), default=0.0)
    if d == 0.0:
        return 0.0
    return d / ref if ref > 0.0 else float("inf")


def compare_analysis(a, b, length):
    """Largest relative differences (displacement, head force) of one analysis.

    Rotations are measured against the largest rotation, but never against
    less than the largest translation over length (the longest pile); moments
    against the largest moment, but never less than the largest force times
    length. A group loaded only vertically, or piles with pinned heads, have
    rotations and moments that are zero but for the noise of the pile
    solutions: against each other they would differ wholly.
    """
    ua, ub = a.get("displacement") or [], b.get("displacement") or []
    worst_u = 0.0
    if ua and ub:
        t_ref = scale(ua[:3])
        r_ref = max(scale(ua[3:]), t_ref / length if length > 0.0 else 0.0)
        worst_u = max(rel(ua[:3], ub[:3], t_ref), rel(ua[3:], ub[3:], r_ref))
    worst_f = 0.0
    pa, pb = a.get("piles") or [], b.get("piles") or []
    if len(pa) != len(pb):
        return worst_u, float("inf")
    forces = [p["head"]["global"]["force"] for p in pa]
    f_ref = scale([v for f in forces for v in f[:3]])
    m_ref = max(scale([v for f in forces for v in f[3:]]), f_ref * length)
    for x, y in zip(pa, pb):
        fx, fy = x["head"]["global"]["force"], y["head"]["global"]["force"]
        worst_f = max(worst_f, rel(fx[:3], fy[:3], f_ref), rel(fx[3:], fy[3:], m_ref))
    return worst_u, worst_f


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("kestra")
    ap.add_argument("decks", nargs="+")
    ap.add_argument("--threads", type=int, default=1)
    ap.add_argument("--rel", type=float, default=1e-3)
    ap.add_argument("--keep")
    args = ap.parse_args()
    kestra = os.path.abspath(args.kestra)
    root = args.keep or tempfile.mkdtemp(prefix="kestra-tangents-")
    all_ok = True
    print("| deck | analysis | outcome | fraction | iterations (differences / consistent) | cap displacement | head forces |")
    print("|---|---|---|---|---|---|---|")
    for deck in args.decks:
        stem = os.path.splitext(os.path.basename(deck))[0]
        rc_d, d = run(kestra, deck, "differences", args.threads, os.path.join(root, stem, "differences"))
        rc_c, c = run(kestra, deck, "consistent", args.threads, os.path.join(root, stem, "consistent"))
        if rc_d != rc_c or (d is None) != (c is None):
            print(f"| {stem} | - | exit {rc_d} / {rc_c} | | | | DIFFERENT |")
            all_ok = False
            continue
        if d is None:
            print(f"| {stem} | (no results file, exit {rc_d} / {rc_c}) | | | | | |")
            continue
        if not d["analyses"] and not c["analyses"]:
            print(f"| {stem} | (no analysis, exit {rc_d} / {rc_c}) | | | | | |")
        length = max((float(p.get("length") or 0.0) for p in d.get("piles") or []), default=0.0)
        for x, y in zip(d["analyses"], c["analyses"]):
            label = f"{x['kind']} {x['number']}"
            du, df = compare_analysis(x, y, length)
            same = (x["outcome"]["code"] == y["outcome"]["code"] and x["fraction"] == y["fraction"])
            ok = same and du <= args.rel and df <= args.rel
            all_ok &= ok
            print(f"| {stem} | {label} | {x['outcome']['code']} / {y['outcome']['code']} | "
                  f"{x['fraction']} / {y['fraction']} | {x['iterations_total']} / {y['iterations_total']} | "
                  f"{du:.1e} | {df:.1e}{'' if ok else ' DIFFERENT'} |")
        if len(d["analyses"]) != len(c["analyses"]):
            print(f"| {stem} | analyses {len(d['analyses'])} / {len(c['analyses'])} | | | | | DIFFERENT |")
            all_ok = False
    if not args.keep:
        shutil.rmtree(root, ignore_errors=True)
    return 0 if all_ok else 1


if __name__ == "__main__":
    sys.exit(main())

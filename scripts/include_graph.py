#!/usr/bin/env python3
"""Include graph between the engine's source folders.

Prints, for each pair of folders (from -> to), how many includes go that
way, and lists each include that points from a lower layer to a higher one
in the order given by --order (default: the intended layering).
Usage: scripts/include_graph.py [--order base,input,...] [--detail]
"""
import os, re, sys, collections

ORDER = "base,input,soil,pile,slab,group,output,engine".split(",")
args = sys.argv[1:]
if "--order" in args:
    ORDER = args[args.index("--order") + 1].split(",")
detail = "--detail" in args
root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
rank = {f: i for i, f in enumerate(ORDER)}
# slab sits beside group: slab may not include group (it ranks below it),
# and group may include of slab only its face header.
SLAB_FACE = {"slab.h"}
inc = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/([^"]+)"')
pairs = collections.Counter()
back = []
for folder in ORDER:
    d = os.path.join(root, folder)
    if not os.path.isdir(d):
        continue
    for name in sorted(os.listdir(d)):
        with open(os.path.join(d, name), encoding="utf-8") as fh:
            for line in fh:
                m = inc.match(line)
                if not m or m.group(1) not in rank:
                    continue
                to = m.group(1)
                if to == folder:
                    continue
                pairs[(folder, to)] += 1
                if rank[to] > rank[folder]:
                    back.append(f"{folder}/{name} -> {to}/{m.group(2)}")
                elif folder == "group" and to == "slab" and m.group(2) not in SLAB_FACE:
                    back.append(f"{folder}/{name} -> {to}/{m.group(2)} (not slab's face)")
for (a, b), n in sorted(pairs.items(), key=lambda x: (rank[x[0][0]], rank[x[0][1]])):
    mark = "  BACKWARD" if rank[b] > rank[a] else ""
    print(f"{a:7s} -> {b:7s} {n:3d}{mark}")
print(f"backward includes: {len(back)}")
if detail:
    for b in back:
        print("  " + b)
sys.exit(0)

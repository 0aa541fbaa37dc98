#!/usr/bin/env python3
"""Results files of the example decks: the JSON file validates against
docs/results.schema.json, its numbers agree with the report (Table L, the pile
heads, the tables along the piles) and with the case results file, and the
CSV tables hold the JSON's values.

usage: results_check.py KESTRA SOURCE_DIR WORK_DIR
"""
import csv
import json
import math
import os
import re
import shutil
import subprocess
import sys

NUMBER = re.compile(r"[-+]?\d*\.\d+(?:[ED][-+]?\d+)?")

failures = []


def fail(msg):
    failures.append(msg)
    print("FAIL:", msg)


def close_to_printed(value, text):
    """value agrees with its printed text to the text's last digit."""
    t = text.replace("D", "E")
    if "E" in t:
        mant, exp = t.split("E")
        digits = len(mant.split(".")[1]) if "." in mant else 0
        ulp = 10.0 ** (int(exp) - digits)
    else:
        digits = len(t.split(".")[1]) if "." in t else 0
        ulp = 10.0 ** (-digits)
    return abs(value - float(t)) <= 0.51 * ulp + 1e-12 * abs(value)


def numbers(line):
    return NUMBER.findall(line)


def is_numeric_line(line):
    s = line.strip()
    return bool(s) and NUMBER.sub("", s).strip() == ""


# ---- The report ---------------------------------------------------------


def parse_report(path, three_d):
    """Per analysis (kind, number): load, displacement, iterations, and per
    pile its head rows and the rows of the table along the pile."""
    lines = open(path, encoding="latin-1").read().split("\n")
    start = next(i for i, l in enumerate(lines) if "*****     COMPUTATION RESULTS" in l)
    analyses = {}
    cur = pile = None
    i = start
    n_slots = 6 if three_d else 3

    def take(i, count):
        """The next 'count' numbers of numeric lines from line i."""
        vals = []
        while len(vals) < count and i < len(lines):
            if is_numeric_line(lines[i]):
                vals += numbers(lines[i])
            i += 1
        return vals, i

    while i < len(lines):
        l = lines[i]
        m = re.match(r"^\s+LOAD (CASE|COMB\.) :\s+(\d+)\s*$", l)
        if m:
            kind = "case" if m.group(1) == "CASE" else "combination"
            cur = {"piles": {}}
            analyses[(kind, int(m.group(2)))] = cur
            pile = None
        elif cur is not None and "* EQUIVALENT CONC. LOAD AT ORIGIN *" in l:
            cur["load"], i = take(i + 1, n_slots)
            continue
        elif cur is not None and "* DISPLACEMENT OF GROUPED PILE FOUNDATION AT ORIGIN *" in l:
            cur["displacement"], i = take(i + 1, n_slots)
            continue
        elif cur is not None and "ITERATIONS =" in l:
            cur["iterations"] = int(l.split("=")[1])
        elif cur is not None and "* PILE GROUP *" in l:
            pile = {"rows": []}
            cur["piles"][int(l.split("*")[-1])] = pile
        elif pile is not None and ("THE GLOBAL STRUCTURAL" in l or "THE PILE COORDINATE SYSTEM" in l):
            which = "global" if "GLOBAL" in l else "local"
            vals, i = take(i + 1, 13 if three_d else 7)
            pile[which] = vals
            continue
        elif pile is not None and "* EFFECTS FOR LATERALLY LOADED PILE *" in l:
            # Heading lines 1 and 2, units, asterisks, then the rows.
            j = i + 1
            while not lines[j].strip():
                j += 1
            h1, h2 = lines[j], lines[j + 1]
            j += 4
            heads = []
            for k in range(13, max(len(h1), len(h2)), 12):
                heads.append((h1[k:k + 12].strip(), h2[k:k + 12].strip()))
            rows = []
            while j < len(lines) and is_numeric_line(lines[j]):
                rows.append(numbers(lines[j]))
                j += 1
            pile["heads"] = heads
            pile["rows"] = rows
            i = j
            continue
        elif "* TABLE N *" in l or "ENVELOPE" in l:
            cur = pile = None
        i += 1
    return analyses


PROFILE_3D = {
    "deflection_y": ("DISPL.", "y-DIR"), "deflection_z": ("DISPL.", "z-DIR"),
    "moment_y": ("MOMENT", "z-DIR"), "moment_z": ("MOMENT", "y-DIR"),
    "shear_y": ("SHEAR", "y-DIR"), "shear_z": ("SHEAR", "z-DIR"),
    "soil_reaction_y": ("SOIL REACT", "y-DIR"), "soil_reaction_z": ("SOIL REACT", "z-DIR"),
    "axial_force": ("AXIAL F.", "x-DIR"), "stress": ("TOTAL", "STRESS"),
}
PROFILE_2D = {
    "deflection_y": ("DISPL.", "y-DIR"), "moment_y": ("BENDING", "MOMENT"),
    "shear_y": ("SHEAR", "FORCE"), "soil_reaction_y": ("SOIL", "REACTION"),
    "stress": ("TOTAL", "STRESS"),
}


def compare(label, json_values, printed):
    if len(json_values) < len(printed):
        fail(f"{label}: {len(json_values)} values in the JSON, {len(printed)} printed")
        return 0
    n = 0
    for k, (v, t) in enumerate(zip(json_values, printed)):
        if not close_to_printed(v, t):
            fail(f"{label}[{k}]: JSON {v!r}, report {t}")
        n += 1
    return n


def check_against_report(data, report):
    three_d = data["analysis_type"] == 3
    printed = parse_report(report, three_d)
    checked = 0
    keys = [(a["kind"], a["number"]) for a in data["analyses"]]
    for key in printed:
        if "load" in printed[key] and key not in keys:
            fail(f"{key}: in the report, not in the JSON")
    for a in data["analyses"]:
        key = (a["kind"], a["number"])
        rep = printed.get(key)
        if rep is None:
            fail(f"{key}: in the JSON, not in the report")
            continue
        if a["outcome"]["code"] in (1, 2):
            checked += compare(f"{key} load", a["load"], rep.get("load", []))
            checked += compare(f"{key} displacement", a["displacement"], rep.get("displacement", []))
            if a["iterations"] != rep.get("iterations"):
                fail(f"{key} iterations: JSON {a['iterations']}, report {rep.get('iterations')}")
        if rep["piles"] and len(a["piles"]) != len(rep["piles"]):
            fail(f"{key}: {len(a['piles'])} piles in the JSON, {len(rep['piles'])} in the report")
        for p in a["piles"]:
            rp = rep["piles"].get(p["number"])
            if rp is None:
                fail(f"{key} pile {p['number']}: not in the report")
                continue
            for which in ("global", "local"):
                h = p["head"][which]
                vals = h["displacement"] + h["force"] + [p["head"]["stress"]]
                checked += compare(f"{key} pile {p['number']} {which}", vals, rp.get(which, []))
            prof = p.get("profile")
            if bool(prof) != bool(rp["rows"]):
                fail(f"{key} pile {p['number']}: profile in the JSON {bool(prof)}, table in the report {bool(rp['rows'])}")
            if not prof:
                continue
            h = prof["depth"][1] - prof["depth"][0]
            columns = {}
            for name, head in (PROFILE_3D if three_d else PROFILE_2D).items():
                if head in rp["heads"]:
                    columns[name] = 1 + rp["heads"].index(head)
            if "deflection_y" not in columns or "moment_y" not in columns:
                fail(f"{key} pile {p['number']}: report columns not found: {rp['heads']}")
            for row in rp["rows"]:
                m = round(float(row[0]) / h)
                if not close_to_printed(prof["depth"][m], row[0]):
                    fail(f"{key} pile {p['number']} depth {row[0]}: JSON {prof['depth'][m]}")
                for name, col in columns.items():
                    if name not in prof:
                        fail(f"{key} pile {p['number']}: no {name} in the JSON profile")
                        continue
                    v = prof[name][m]
                    if not close_to_printed(v, row[col]):
                        fail(f"{key} pile {p['number']} {name} at {row[0]}: JSON {v!r}, report {row[col]}")
                    checked += 1
    return checked


def check_case_results(data, cas):
    """The outcome codes and texts are those of the case results file."""
    lines = [l for l in open(cas, encoding="latin-1").read().split("\n")]
    found = []
    kind = None
    for l in lines:
        m = re.match(r"^LOAD (CASE|COMB\.) :\s+(\d+)", l)
        if m:
            kind = ("case" if m.group(1) == "CASE" else "combination", int(m.group(2)))
        m = re.match(r"^\s+(\d) (.*\S)\s*$", l)
        if m and kind and m.group(1) != "9":
            found.append((kind, int(m.group(1)), " ".join(m.group(2).split())))
    got = [((a["kind"], a["number"]), a["outcome"]["code"], " ".join(a["outcome"]["text"].split()))
           for a in data["analyses"]]
    if got != found:
        fail(f"outcomes: JSON {got}, case results file {found}")


def check_csv(data, out_dir, stem):
    three_d = data["analysis_type"] == 3
    n = 6 if three_d else 3
    for a in data["analyses"]:
        prefix = os.path.join(out_dir, f"{stem}_{'case' if a['kind'] == 'case' else 'comb'}{a['number']}")
        heads = prefix + "_heads.csv"
        if not a["piles"]:
            continue
        with open(heads, newline="") as f:
            rows = list(csv.reader(f))
        if len(rows[0]) != 2 + 4 * n or not rows[0][1].startswith("global_disp_X ("):
            fail(f"{heads}: heading {rows[0]}")
        for p, row in zip(a["piles"], rows[1:]):
            h = p["head"]
            want = [p["number"]] + h["global"]["displacement"] + h["global"]["force"] + \
                h["local"]["displacement"] + h["local"]["force"] + [h["stress"]]
            if [float(x) for x in row] != [float(x) for x in want]:
                fail(f"{heads}: pile {p['number']} row differs from the JSON")
        if len(rows) != 1 + len(a["piles"]):
            fail(f"{heads}: {len(rows) - 1} rows for {len(a['piles'])} piles")
        with_profile = [p for p in a["piles"] if "profile" in p]
        profiles = prefix + "_profiles.csv"
        if not with_profile:
            if os.path.exists(profiles):
                fail(f"{profiles}: written without any table along the piles")
            continue
        with open(profiles, newline="") as f:
            rows = list(csv.reader(f))
        names = [c.split(" (")[0] for c in rows[0]]
        if names[:2] != ["pile", "depth"]:
            fail(f"{profiles}: heading {rows[0]}")
        k = 1
        for p in with_profile:
            prof = p["profile"]
            for m in range(len(prof["depth"])):
                row = rows[k]
                k += 1
                for name, text in zip(names, row):
                    want = p["number"] if name == "pile" else prof[name][m]
                    if float(text) != float(want):
                        fail(f"{profiles}: pile {p['number']} node {m} {name}: {text} vs JSON {want}")
                        break
        if k != len(rows):
            fail(f"{profiles}: {len(rows) - k} rows more than the JSON profiles")


def check_numbers_are_finite(obj, where="$"):
    if isinstance(obj, float) and not math.isfinite(obj):
        fail(f"{where}: non-finite number")
    elif isinstance(obj, dict):
        for k, v in obj.items():
            check_numbers_are_finite(v, f"{where}.{k}")
    elif isinstance(obj, list):
        for k, v in enumerate(obj):
            check_numbers_are_finite(v, f"{where}[{k}]")


def main():
    kestra, src, work = sys.argv[1:4]
    try:
        import jsonschema
    except ImportError:
        print("python3-jsonschema is missing: run scripts/setup.sh")
        return 1
    schema = json.load(open(os.path.join(src, "docs", "results.schema.json")))
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    decks = sorted(f for f in os.listdir(os.path.join(src, "examples")) if f.endswith(".dat"))
    if not decks:
        fail("no example decks")
    for deck in decks:
        stem = deck[:-4]
        out_dir = os.path.join(work, stem)
        run = subprocess.run([kestra, "run", os.path.join(src, "examples", deck), "--out", out_dir],
                             capture_output=True, text=True)
        json_path = os.path.join(out_dir, stem + ".json")
        if not os.path.exists(json_path):
            fail(f"{deck}: no results file {json_path}\n{run.stdout}\n{run.stderr}")
            continue
        raw = open(json_path, "rb").read()
        raw.decode("utf-8")  # UTF-8 throughout
        data = json.loads(raw, parse_constant=lambda c: fail(f"{deck}: {c} in the JSON"))
        errors = sorted(validator.iter_errors(data), key=lambda e: list(e.path))
        for e in errors[:10]:
            fail(f"{deck}: schema: {list(e.path)}: {e.message}")
        check_numbers_are_finite(data)
        if data["status"] != run.returncode:
            fail(f"{deck}: status {data['status']} in the JSON, exit status {run.returncode}")
        if not data["analyses"] or not data["piles"]:
            fail(f"{deck}: no analyses or no piles")
        checked = check_against_report(data, os.path.join(out_dir, stem + ".out"))
        if checked < 50:
            fail(f"{deck}: only {checked} numbers compared with the report")
        check_case_results(data, os.path.join(out_dir, stem + ".cas"))
        check_csv(data, out_dir, stem)
        print(f"{deck}: schema valid, {checked} numbers agree with the report")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The labels and timeouts of the registered tests, as CTest itself reads them.

Usage: check_labels.py CTEST BUILD_DIR

Every test of a program named *_window carries the "window" label and every test of a program
named *_slow the "slow" label (and no other test does); every test found in a test program keeps
the 300-second timeout; "ctest -L window" and "ctest -L slow" select exactly those tests. Prints
one line for each test that breaks a rule and exits 1 when there is any.
"""
import json
import os
import subprocess
import sys

ctest, build = sys.argv[1], sys.argv[2]


def ctest_json(*args):
    out = subprocess.run([ctest, "--show-only=json-v1", *args], cwd=build, check=True,
                         capture_output=True, text=True).stdout
    return json.loads(out)["tests"]


def properties(test):
    return {p["name"]: p["value"] for p in test.get("properties", [])}


faults = []
expected = {"window": set(), "slow": set()}
for test in ctest_json():
    command = test.get("command") or []
    if not any(arg.startswith("--gtest_filter=") for arg in command):
        continue  # not found in a test program (the layering checks, this one)
    program = os.path.basename(command[0])
    props = properties(test)
    labels = props.get("LABELS", [])
    for label in expected:
        wanted = program.endswith("_" + label)
        if wanted:
            expected[label].add(test["name"])
        if wanted != (label in labels):
            faults.append(f"{test['name']} ({program}): labels {labels}, "
                          f"{'missing' if wanted else 'unexpected'} \"{label}\"")
    if props.get("TIMEOUT") != 300:
        faults.append(f"{test['name']} ({program}): timeout {props.get('TIMEOUT')}, not 300")

for label, names in expected.items():
    if not names:
        faults.append(f"no test program is named *_{label}")
    selected = {t["name"] for t in ctest_json("-L", f"^{label}$")}
    for name in sorted(selected ^ names):
        faults.append(f"ctest -L {label} {'selects' if name in selected else 'leaves out'} {name}")

for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)

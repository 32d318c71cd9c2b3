#!/usr/bin/env python3
"""Prints the benchmark results as a table: each figure beside its reference, the ratio and the goal.

Times are CPU times of the measuring thread, which other load on a shared machine disturbs less.

Reads Google Benchmark JSON files. A benchmark named ".../engine/..." is paired with the one named
".../reference/..." (direction and command words mapped as the pairing table says), and
"lv2/run/..." (the LV2 edition) with "lv2/vst2/..." (the VST 2 plug-in on the same work);
"lv2/notify/..." holds run() with its reports and without in one entry.
"ui/redraw/..." (the LV2 face's redraw of a frame) stands against an absolute budget.
"""
import json
import sys


def load(paths):
    results = {}
    for path in paths:
        with open(path) as handle:
            for entry in json.load(handle)["benchmarks"]:
                if entry.get("run_type") == "aggregate" and entry.get("aggregate_name") != "median":
                    continue
                name = entry.get("run_name", entry["name"])
                results[name] = entry
    return results


def figure(entry, counter):
    if isinstance(counter, tuple):
        return entry[counter[0]]
    if counter:
        return entry[counter] * 1e9 if entry[counter] < 1e-3 else entry[counter]
    return entry["cpu_time"]


def rows(results):
    # (group, name of the figure, name of its reference, counter, unit, goal)
    for name, entry in results.items():
        parts = name.split("/")
        if parts[0] == "audio" and parts[1] == "engine":
            caller, channels, mode, direction, block = parts[2:7]
            reference = "/".join(["audio", "reference", channels, mode, "forward", block])
            # A caller that flushes subnormals spares the engine its mode switch. At 32 frames
            # the figure is reported, with no goal.
            goal = None if block == "32" else (1.3 if caller == "flushing" else 2.0)
            yield name, reference, "ns_per_channel_frame", "ns/ch-frame", goal
        elif parts[0] == "lv2" and parts[1] == "run":
            # Both figures in one entry: the LV2 edition's and the VST 2 plug-in's.
            yield name, name, ("lv2_ns_per_channel_frame", "vst2_ns_per_channel_frame"), "ns/ch-frame", 1.05
        elif parts[0] == "lv2" and parts[1] == "save" and parts[2] == "longest-run":
            # The longest run() call while a save copies the largest loop: within 100 us.
            yield name, None, "longest_run_us", "us", 100.0
        elif parts[0] == "lv2" and parts[1] == "save" and parts[2] == "audio-stopped":
            # A save of an instance whose audio has stopped: well under the second it once waited.
            yield name, None, ("real_time",), entry["time_unit"], 500.0
        elif parts[0] == "lv2" and parts[1] == "notify":
            # Both in one entry too: run() with its reports and without.
            yield name, name, ("notify_ns_per_channel_frame", "none_ns_per_channel_frame"), "ns/ch-frame", 1.05
        elif parts[0] == "subnormal" and parts[1] == "loop":
            yield name, "subnormal/reference", None, entry["time_unit"], 1.1
        elif parts[0] == "ui" and parts[1] == "redraw":
            yield name, None, None, entry["time_unit"], 2000.0  # 2 ms a frame, in us
        elif parts[0] == "command" and parts[1] != "memcpy":
            yield name, "command/memcpy/" + parts[2], None, entry["time_unit"], 3.0
            yield name, None, None, entry["time_unit"], 480.0  # a third of a 64-frame block


def order(row):
    """Groups as the table shows them: audio by caller, channels, mode, direction and block size."""
    parts = row[0].split("/")
    rank = {"audio": 0, "command": 1, "subnormal": 2}.get(parts[0], 3)
    block = int(parts[-1]) if parts[-1].isdigit() else 0
    return (rank, parts[:-1] if block else parts, block, row[1] is None)


def main(paths):
    results = load(paths)
    print(f"| {'figure':44} | {'value':>10} | {'reference':>10} | {'ratio':>6} | {'goal':>5} | met |")
    print(f"|{'-' * 46}|{'-' * 12}|{'-' * 12}|{'-' * 8}|{'-' * 7}|-----|")
    missed = 0
    for name, reference, counter, unit, goal in sorted(rows(results), key=order):
        value = figure(results[name], counter)
        if reference is None:
            # An absolute budget: the figure itself, in its unit, against the goal.
            met = value <= goal
            missed += 0 if met else 1
            print(f"| {name + f' ({unit})':44} | {value:10.3f} | {'':>10} | {'':>6} | {goal:5.0f} | {'yes' if met else 'NO':3} |")
            continue
        if reference not in results:
            continue
        base = (results[reference][counter[1]] if isinstance(counter, tuple)
                else figure(results[reference], counter))
        ratio = value / base
        if goal is None:
            print(f"| {name:44} | {value:10.3f} | {base:10.3f} | {ratio:6.2f} | {'-':>5} | {'-':3} |")
            continue
        met = ratio <= goal
        missed += 0 if met else 1
        print(f"| {name:44} | {value:10.3f} | {base:10.3f} | {ratio:6.2f} | {goal:5.2f} | {'yes' if met else 'NO':3} |")
    for name, entry in results.items():
        if "subnormals_left" in entry and entry["subnormals_left"] != 0:
            print(f"{name}: {entry['subnormals_left']:.0f} subnormal values left")
    print(f"\n{missed} of the figures above are over their goal")


if __name__ == "__main__":
    main(sys.argv[1:])

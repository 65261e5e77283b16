#!/usr/bin/env python3
"""Reads the outputs bench/run_all.sh left in a folder and prints the table of figures and goals."""
import json
import re
import sys
from pathlib import Path

out = Path(sys.argv[1])
rows = []  # (figure, now, goal, met)


def bench_json(name):
    path = out / f"{name}.json"
    if not path.exists():
        return None
    return json.loads(path.read_text())["benchmarks"]


def first_run(name):
    runs = bench_json(name)
    if not runs:
        return None
    plain = [r for r in runs if r.get("run_type", "iteration") == "iteration"]
    return (plain or runs)[0]


def text(name):
    path = out / f"{name}.txt"
    return path.read_text() if path.exists() else ""


def add(figure, value, goal, met):
    if value is None:
        rows.append((figure, "not measured", goal, "?"))
    else:
        rows.append((figure, value, goal, "yes" if met else "NO"))


def catalog_rows(suffix, label, sync_goal, load_goal, memory_goal):
    sync = first_run("sync" + suffix)
    if sync:
        add(f"full sync (decode + apply) vs raw insert floor{label}",
            f"{sync['ours_ms'] / 1000:.2f} s vs {sync['floor_ms'] / 1000:.2f} s = {sync['ratio']:.2f}x "
            f"(decode {sync['decode_ms'] / 1000:.2f} s, apply {sync['apply_ms'] / 1000:.2f} s; cpu {sync['cpu_ratio']:.2f}x)",
            sync_goal[0], sync_goal[1](sync))
    else:
        add(f"full sync vs raw insert floor{label}", None, sync_goal[0], False)
    load = first_run("load" + suffix)
    if load:
        add(f"catalog load vs raw SELECT floor{label}",
            f"{load['ours_ms']:.0f} ms vs {load['floor_ms']:.0f} ms = {load['ratio']:.2f}x", load_goal[0], load_goal[1](load))
    else:
        add(f"catalog load vs raw SELECT floor{label}", None, load_goal[0], False)
    for name, what in (("load_peak", "load"), ("sync_peak", "sync")):
        peak = first_run(name + suffix)
        add(f"peak memory of the {what} benchmark{label}", f"{peak['peak_MB']:.0f} MB" if peak else None,
            f"<= {memory_goal} MB", bool(peak) and peak["peak_MB"] <= memory_goal)


catalog_rows("", "", ("<= 1.5x", lambda r: r["ratio"] <= 1.5), ("<= 2.0x", lambda r: r["ratio"] <= 2.0), 250)

client = re.search(r"figures register_to_home_ms=(\S+) rss_MB=(\S+) hwm_MB=(\S+)", text("client"))
add("client resident memory after signing in, 20,000 products",
    f"{float(client.group(2)):.0f} MB (peak {float(client.group(3)):.0f} MB)" if client else None, "<= 250 MB",
    bool(client) and float(client.group(2)) <= 250)


def panel_figures(name):
    t = text(name)
    key = re.search(r"search: key typed\s+\d+ steps \| wall median\s+(\S+) p95\s+(\S+) max\s+(\S+) ms", t)
    longest = re.search(r"longest step: wall (\S+) ms", t)
    return key, longest


queries = [r for r in (bench_json("index") or []) if r["name"].startswith("BM_FilteredProductsQuery")]
if queries:
    times = [r["real_time"] / 1000 for r in queries]  # microseconds
    add("search per keystroke (filter with the index, en and ar queries)", f"{min(times):.2f}-{max(times):.2f} ms",
        "<= 2 ms", max(times) <= 2)
else:
    add("search per keystroke", None, "<= 2 ms", False)
key, longest = panel_figures("menu_panel")
add("search keystroke in the menu panel, typed to painted (median / p95 wall)",
    f"{float(key.group(1)):.2f} / {float(key.group(2)):.2f} ms" if key else None, "<= 16.7 ms (one frame)",
    bool(key) and float(key.group(2)) <= 16.7)
add("longest menu-panel step", f"{float(longest.group(1)):.1f} ms" if longest else None, "<= 50 ms",
    bool(longest) and float(longest.group(1)) <= 50)

index = next((r for r in (bench_json("index") or []) if r["name"].startswith("BM_BuildSearchIndex")), None)
index_stall = re.search(r"search index ready \S+ ms later; longest event-loop pass (\S+) ms", text("menu_panel"))
if index_stall:
    add("search index build / longest event-loop pass while it builds",
        f"{index['real_time']:.0f} ms / {float(index_stall.group(1)):.0f} ms" if index else f"? / {index_stall.group(1)} ms",
        "off the UI thread (stall <= 50 ms)", float(index_stall.group(1)) <= 50)
else:
    add("search index build", f"{index['real_time']:.0f} ms (where it runs: not measured)" if index else None,
        "off the UI thread", False)

add('"Register" to the home screen, 20,000 products over loopback',
    f"{float(client.group(1)) / 1000:.2f} s" if client else None, "<= 1.5 s", bool(client) and float(client.group(1)) <= 1500)

ticket_runs = [r for r in (bench_json("ticket") or []) if r.get("run_type") == "iteration"]
if ticket_runs:
    times = [r["cpu_time"] for r in ticket_runs]
    add("kitchen ticket to raster bytes (each of 10 runs)", f"{min(times):.1f}-{max(times):.1f} ms", "<= 15 ms every run",
        max(times) <= 15)
else:
    add("kitchen ticket to raster bytes", None, "<= 15 ms every run", False)

cc = re.search(r"median (\S+) ms, p95 (\S+) ms, max (\S+) ms \(goal < 2 ms\)", text("call_center"))
add("call-center list update per live event (median / max CPU)", f"{cc.group(1)} / {cc.group(3)} ms" if cc else None,
    "< 2 ms", bool(cc) and float(cc.group(3)) < 2)

if (out / "sync_100k.json").exists():
    catalog_rows("_100k", ", 100,000 products", ("sync <= 10 s", lambda r: r["ours_ms"] <= 10000),
                 ("load <= 1.5 s", lambda r: r["ours_ms"] <= 1500), 600)
    key, longest = panel_figures("menu_panel_100k")
    big_queries = [r for r in (bench_json("index_100k") or []) if r["name"].startswith("BM_FilteredProductsQuery")]
    if big_queries:
        times = [r["real_time"] / 1000 for r in big_queries]
        add("search per keystroke, 100,000 products (filter with the index)", f"{min(times):.2f}-{max(times):.2f} ms",
            "<= 10 ms", max(times) <= 10)
    add("search keystroke in the menu panel, 100,000 products, typed to painted (p95)",
        f"{float(key.group(2)):.2f} ms" if key else None, "<= 16.7 ms (one frame)",
        bool(key) and float(key.group(2)) <= 16.7)
    add("longest menu-panel step, 100,000 products", f"{float(longest.group(1)):.1f} ms" if longest else None,
        "<= 50 ms", bool(longest) and float(longest.group(1)) <= 50)
    big = re.search(r"figures register_to_home_ms=(\S+) rss_MB=(\S+) hwm_MB=(\S+)", text("client_100k"))
    add("client resident memory after signing in, 100,000 products", f"{float(big.group(2)):.0f} MB" if big else None,
        "<= 600 MB", bool(big) and float(big.group(2)) <= 600)

print()
print(text("load").strip())
width = max(len(r[0]) for r in rows)
now_width = max(len(r[1]) for r in rows)
goal_width = max(len(r[2]) for r in rows)
print(f"| {'figure'.ljust(width)} | {'now'.ljust(now_width)} | {'goal'.ljust(goal_width)} | met |")
print(f"|-{'-' * width}-|-{'-' * now_width}-|-{'-' * goal_width}-|-----|")
for figure, now, goal, met in rows:
    print(f"| {figure.ljust(width)} | {now.ljust(now_width)} | {goal.ljust(goal_width)} | {met.ljust(3)} |")

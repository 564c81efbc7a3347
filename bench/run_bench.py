#!/usr/bin/env python3
"""Runs the application and the bare window in interleaved sessions and prints the table.

Started by scripts/bench inside a throwaway session bus and keyring. Each session gets a fresh
fake service (1,005 ads) on a free port and a fresh cache folder; the program measures itself
(bench/driver) and prints one BENCH_RESULT line; the fake service's request log gives the
connections. Medians over the runs, ratios to the bare window.
"""

import argparse
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import time

TOTAL_ADS = 1005
SESSION_TIMEOUT_S = 600

REQUEST_LINE = re.compile(r"^(GET|POST|PUT|DELETE|HEAD|PATCH) (\S+) #(\d+)$")


def make_fixtures(source, target):
    """The sample data with the ads list grown to TOTAL_ADS by copies under new ids."""
    shutil.copytree(source, target)
    path = os.path.join(target, "ads_catalog.json")
    with open(path, encoding="utf-8") as f:
        catalog = json.load(f)
    ads = catalog["ads"]
    originals = list(ads)
    k = 0
    while len(ads) < TOTAL_ADS:
        copy = json.loads(json.dumps(originals[k % len(originals)]))
        copy["id"] = 100000 + k
        copy["is_pinned"] = 0
        if copy.get("image_seed"):
            copy["image_seed"] = "%s-%d" % (copy["image_seed"], k)
        ads.append(copy)
        k += 1
    with open(path, "w", encoding="utf-8") as f:
        json.dump(catalog, f, ensure_ascii=False)


def start_xvfb():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            raise SystemExit("Xvfb did not start")
        number += chunk
    os.close(read_end)
    return server, ":" + number.decode().strip()


def start_fake_service(build, fixtures, log_path):
    log = open(log_path, "w")
    service = subprocess.Popen(
        [os.path.join(build, "bin", "velmora-fake-service"), "--port", "0", "--data", fixtures],
        stdout=subprocess.PIPE, stderr=log, text=True)
    line = service.stdout.readline()
    match = re.search(r"http://127\.0\.0\.1:\d+", line)
    if not match:
        service.kill()
        raise SystemExit("the fake service did not start: " + line)
    return service, match.group(0)


def read_connections(log_path):
    api, pictures = [], []
    with open(log_path, encoding="utf-8", errors="replace") as f:
        for line in f:
            match = REQUEST_LINE.match(line.strip())
            if not match:
                continue
            path, connection = match.group(2), int(match.group(3))
            if path.startswith("/api/v1/"):
                api.append(connection)
            elif path.startswith("/img/"):
                pictures.append((connection, path))
    return {
        "api_requests": len(api),
        "api_connections": len(set(api)),
        "picture_requests": len(pictures),
        "picture_connections": len({c for c, _ in pictures}),
        "distinct_pictures": len({p for _, p in pictures}),
        "connections": len(set(api) | {c for c, _ in pictures}),
    }


def run_session(kind, args, fixtures, display, index, extra_env=None):
    work = os.path.join(args.scratch, "%s-%s" % (kind, index))
    os.makedirs(os.path.join(work, "cache"))
    # Qt keeps its linked shader programs in the cache folder: those of the first session are
    # shared by the later ones, like the driver's compiled shaders below.
    programs = os.path.join(args.scratch, "programs-" + kind)
    for name in (os.listdir(programs) if os.path.isdir(programs) else []):
        os.symlink(os.path.join(programs, name), os.path.join(work, "cache", name))
    service_log = os.path.join(work, "service.log")
    service, origin = start_fake_service(args.build, fixtures, service_log)

    env = dict(os.environ)
    env.update({
        "DISPLAY": display,
        "QT_QPA_PLATFORM": "xcb",
        "VELMORA_API_HOST": origin,
        "XDG_CACHE_HOME": os.path.join(work, "cache"),
        # An ad with one picture: its page has no gallery that advances by itself.
        "BENCH_AD_ID": "1013",
        # Compiled shaders are kept between sessions, as on a user's machine after the first
        # start; pictures and everything else start cold in every session.
        "MESA_SHADER_CACHE_DIR": os.path.join(args.scratch, "shaders-" + kind),
    })
    env.update(extra_env or {})
    if kind == "app":
        command = [os.path.join(args.build, "bin", "velmora")]
        env["VELMORA_APP_LIBRARY"] = os.path.join(args.build, "bench", "libvelmora-bench-app-shim.so")
        env["BENCH_APP_LIBRARY"] = os.path.join(args.build, "bin", "libApp.so")
    else:
        command = [os.path.join(args.build, "bench", "velmora-bench-bare")]

    result = None
    program = None
    try:
        with open(os.path.join(work, "program.log"), "w") as program_log:
            env["BENCH_T0_NS"] = str(time.monotonic_ns())
            program = subprocess.Popen(command, env=env, stdout=subprocess.PIPE,
                                       stderr=program_log, text=True)
            deadline = time.monotonic() + SESSION_TIMEOUT_S
            for line in program.stdout:
                if line.startswith("BENCH_RESULT "):
                    result = json.loads(line[len("BENCH_RESULT "):])
                    break
                if time.monotonic() > deadline:
                    break
            program.wait(timeout=30)
    except subprocess.TimeoutExpired:
        pass
    finally:
        if program and program.poll() is None:
            program.kill()
            program.wait()
        service.terminate()
        service.wait()
    if result is None:
        raise SystemExit("%s session %s gave no result; logs in %s" % (kind, index, work))
    if not os.path.isdir(programs):
        os.makedirs(programs)
        for name in os.listdir(os.path.join(work, "cache")):
            if name.startswith("qtshadercache"):
                shutil.move(os.path.join(work, "cache", name), programs)
    result.update(read_connections(service_log))
    return result


def median(runs, key):
    values = [r[key] for r in runs if isinstance(r.get(key), (int, float)) and r[key] >= 0]
    return statistics.median(values) if values else None


def fmt(value, digits=2):
    if value is None:
        return "-"
    if isinstance(value, int) or float(value).is_integer() and digits == 0:
        return str(int(value))
    return "%.*f" % (digits, value)


def ratio(a, b):
    if a is None or b is None or b == 0:
        return "-"
    return "%.2f" % (a / b)


def print_table(app, bare, load_before, load_after, runs):
    rows = []

    def compare(label, key, digits=2):
        a, b = median(app, key), median(bare, key)
        rows.append((label, fmt(a, digits), fmt(b, digits), ratio(a, b)))

    compare("start to first frame (s)", "first_frame_s")
    compare("CPU in the first 6 s (s)", "cpu_first_6s")
    compare("RSS with 15 ads (MB)", "rss_15_mb", 0)
    compare("RSS with %d ads (MB)" % TOTAL_ADS, "rss_all_mb", 0)
    bare_cpu, bare_frames = median(bare, "rest_tab0_cpu30"), median(bare, "rest_tab0_frames")
    for key, label in (("rest_tab0", "ads tab"), ("rest_tab1", "chat tab"),
                       ("rest_tab2", "post-an-ad tab"), ("rest_tab3", "network tab"),
                       ("rest_tab4", "settings tab"), ("rest_ad", "an ad page, one picture"),
                       ("rest_ad_gallery", "an ad page, 4 pictures")):
        rows.append(("at rest 10 s, %s: CPU per 30 s (s)" % label,
                     fmt(median(app, key + "_cpu30"), 3), fmt(bare_cpu, 3), "-"))
        rows.append(("at rest 10 s, %s: frames" % label,
                     fmt(median(app, key + "_frames"), 0), fmt(bare_frames, 0), "-"))
    compare("CPU per appended page of 15, scrolling (s)", "scroll_cpu_per_page", 3)
    compare("pages appended while scrolling", "scroll_pages", 0)
    compare("API requests per session", "api_requests", 0)
    compare("API connections per session", "api_connections", 0)
    compare("picture requests per session", "picture_requests", 0)
    compare("distinct pictures per session", "distinct_pictures", 0)
    compare("picture connections per session", "picture_connections", 0)

    width = max(len(r[0]) for r in rows)
    print()
    print("runs: %d of each, interleaved; medians; the bare window's at-rest figures are its "
          "list at rest" % runs)
    print("load average before: %s; after: %s" % (load_before, load_after))
    print()
    print("| %-*s | application | bare window | ratio |" % (width, "what"))
    print("|%s|-------------|-------------|-------|" % ("-" * (width + 2)))
    for label, a, b, r in rows:
        print("| %-*s | %11s | %11s | %5s |" % (width, label, a, b, r))
    notes = {r.get("notes") for r in app + bare if r.get("notes")}
    for note in notes:
        print("note:", note)


def load_text():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def main():
    # A stopped benchmark still takes its X server, services and programs with it.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--scratch", required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--only", choices=("app", "bare"))
    parser.add_argument("--no-build", action="store_true")
    parser.add_argument("--json", help="also write every run's figures to this file")
    args = parser.parse_args()

    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    fixtures = os.path.join(args.scratch, "fixtures")
    make_fixtures(os.path.join(root, "fake_service", "fixtures"), fixtures)

    xvfb, display = start_xvfb()
    load_before = load_text()
    runs = {"app": [], "bare": []}
    try:
        # One short session of each first, not counted, so both start with compiled shaders.
        for kind in ("app", "bare"):
            if not args.only or kind == args.only:
                run_session(kind, args, fixtures, display, "warm-up", {"BENCH_STOP_AFTER": "rest_tab0"})
        for index in range(args.runs):
            # Alternating which goes first spreads a change of the machine's load over both.
            order = ["app", "bare"] if index % 2 == 0 else ["bare", "app"]
            for kind in order:
                if args.only and kind != args.only:
                    continue
                result = run_session(kind, args, fixtures, display, index)
                runs[kind].append(result)
                print("[bench] %s run %d: first frame %.2f s, load %s" % (
                    kind, index + 1, result.get("first_frame_s", -1), load_text()),
                    file=sys.stderr, flush=True)
    finally:
        xvfb.terminate()
        xvfb.wait()
    if args.json:
        with open(args.json, "w") as f:
            json.dump(runs, f, indent=1)
    print_table(runs["app"], runs["bare"], load_before, load_text(), args.runs)


if __name__ == "__main__":
    main()

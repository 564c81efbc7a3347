#!/usr/bin/env python3
"""Runs the application and the bare window in interleaved pairs of sessions and prints the table.

Started by scripts/bench inside a throwaway session bus and keyring. Each session gets a fresh
fake service (1,005 ads) on a free port and a fresh cache folder; the program measures itself
(bench/driver) and prints one BENCH_RESULT line; the fake service's request log gives the
connections and the pictures fetched while the gallery runs. Each pair gives the application's
figures as ratios to (memory: differences from) the bare window's of the same pair; the table
shows their medians and spread over the pairs, and each pair's line shows the machine's load.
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


def count_lines(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return sum(1 for _ in f)


def start_api_connections(log_path, to_line):
    """The API connections opened before the list was filled (the start's own)."""
    connections = set()
    with open(log_path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f):
            if number >= to_line:
                break
            match = REQUEST_LINE.match(line.strip())
            if match and match.group(2).startswith("/api/v1/"):
                connections.add(int(match.group(3)))
    return len(connections)


def gallery_picture_requests(log_path, from_line):
    count = 0
    with open(log_path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f):
            match = REQUEST_LINE.match(line.strip())
            if number >= from_line and match and match.group(2).startswith("/img/"):
                count += 1
    return count


def start_keyring_beside(work, env):
    """A session bus of its own and a keyring daemon started on it at the same moment as the
    program, as at a desktop's log-in: the program may ask before the keyring answers."""
    runtime = os.path.join(work, "runtime")
    os.makedirs(runtime, mode=0o700)
    env["XDG_RUNTIME_DIR"] = runtime
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=env)
    env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
    env.pop("GNOME_KEYRING_CONTROL", None)
    keyring = subprocess.Popen(["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
                               stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               env=env)
    keyring.stdin.write(b"velmora-bench")
    keyring.stdin.close()
    return [keyring, bus]


def run_session(kind, args, fixtures, display, index, extra_env=None, start="running",
                warm_cache=None, keep_cache=False):
    """One session of `kind` ("app" or "bare"). `start`: "running" (the keyring has long been
    up) or "beside" (a new session bus and keyring started with the program). `warm_cache`: the
    cache folder of an earlier session to start from (pictures and all on disk already);
    `keep_cache`: the session's cache folder is left for such a later session (its path is
    returned in the result as "_cache")."""
    work = os.path.join(args.scratch, "%s-%s" % (kind, index))
    if warm_cache:
        shutil.copytree(warm_cache, os.path.join(work, "cache"), symlinks=True)
    else:
        os.makedirs(os.path.join(work, "cache"))
    # Qt keeps its linked shader programs in the cache folder: those of the first session are
    # shared by the later ones, like the driver's compiled shaders below.
    programs = os.path.join(args.scratch, "programs-" + kind)
    for name in (os.listdir(programs) if os.path.isdir(programs) and not warm_cache else []):
        os.symlink(os.path.join(programs, name), os.path.join(work, "cache", name))
    service_log = os.path.join(work, "service.log")
    service, origin = start_fake_service(args.build, fixtures, service_log)

    env = dict(os.environ)
    env.update({
        "DISPLAY": display,
        "QT_QPA_PLATFORM": "xcb",
        "VELMORA_API_HOST": origin,
        "XDG_CACHE_HOME": os.path.join(work, "cache"),
        # An ad with one picture (at rest), and one whose gallery of four advances by itself.
        "BENCH_AD_ID": "1013",
        "BENCH_GALLERY_AD_ID": "1001",
        "BENCH_SCROLL_PAGES": str(args.scroll_pages),
        # The bare window's first screen shows the application's first picture.
        "BENCH_INTRO_IMAGE": os.path.join(args.build, "app", "assets", "assets", "images", "robots", "1.webp"),
        # Every frame moves the animations by one step of 1/60 s: a gallery's slide or a wheel's
        # flick is drawn in the same frames by both programs, however busy the machine is.
        "QSG_FIXED_ANIMATION_STEP": "1",
        # Compiled shaders are kept between sessions, as on a user's machine after the first
        # start; pictures and everything else start cold in every session.
        "MESA_SHADER_CACHE_DIR": os.path.join(args.scratch, "shaders-" + kind),
    })
    env.update(extra_env or {})
    if kind == "app":
        command = [os.path.join(args.app_build, "bin", "velmora")]
        env["VELMORA_APP_LIBRARY"] = os.path.join(args.build, "bench", "libvelmora-bench-app-shim.so")
        env["BENCH_APP_LIBRARY"] = os.path.join(args.app_build, "bin", "libApp.so")
    else:
        command = [os.path.join(args.build, "bench", "velmora-bench-bare")]

    result = None
    program = None
    beside = start_keyring_beside(work, env) if start == "beside" else []
    gallery_from = None
    listed_at = None
    try:
        with open(os.path.join(work, "program.log"), "w") as program_log:
            env["BENCH_T0_NS"] = str(time.monotonic_ns())
            program = subprocess.Popen(command, env=env, stdout=subprocess.PIPE,
                                       stderr=program_log, text=True)
            deadline = time.monotonic() + SESSION_TIMEOUT_S
            for line in program.stdout:
                if line.startswith("BENCH_MARK gallery"):
                    gallery_from = count_lines(service_log)
                if line.startswith("BENCH_MARK listed"):
                    listed_at = count_lines(service_log)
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
        for helper in beside:
            helper.terminate()
            helper.wait()
    if result is None:
        raise SystemExit("%s session %s gave no result; logs in %s" % (kind, index, work))
    if not os.path.isdir(programs):
        os.makedirs(programs)
        for name in os.listdir(os.path.join(work, "cache")):
            if name.startswith("qtshadercache"):
                shutil.move(os.path.join(work, "cache", name), programs)
    result.update(read_connections(service_log))
    if listed_at is not None:
        result["start_api_connections"] = start_api_connections(service_log, listed_at)
    if gallery_from is not None:
        result["gallery_picture_requests"] = gallery_picture_requests(service_log, gallery_from)
    if keep_cache:
        result["_cache"] = os.path.join(work, "cache")
    elif not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    return result


def number(run, key):
    value = run.get(key)
    return value if isinstance(value, (int, float)) and value >= 0 else None


def fmt(value, digits=2):
    if value is None:
        return "-"
    return "%.*f" % (digits, value)


# What is compared, as the ratio of the application to the bare window (or, for memory, as
# the difference), with the goal it is held to. The second field names the session the figure
# comes from: "" the full session (fresh caches, keyring long running), "_beside" a start with
# the keyring started beside the program, "_warm" a session on the caches the full one left.
RATIOS = (
    ("first content, s from start", "", "first_content_s", 1.1),
    ("first content, CPU s", "", "cpu_to_first_content", 1.1),
    ("first content, keyring started beside, s", "_beside", "first_content_s", 1.1),
    ("first content, keyring started beside, CPU s", "_beside", "cpu_to_first_content", 1.1),
    ("scrolling at a reader's pace, CPU s per appended page", "", "scroll_cpu_per_page", 1.25),
    ("ad page with its gallery advancing, CPU s per 30 s", "", "gallery_cpu30", 1.25),
)
DIFFERENCES = (
    ("RSS with 15 ads, fresh caches, MB", "", "rss_15_mb", 30),
    ("RSS with %d ads, fresh caches, MB" % TOTAL_ADS, "", "rss_all_mb", 30),
    ("RSS with 15 ads, warm caches, MB", "_warm", "rss_15_mb", 30),
    ("RSS with %d ads, warm caches, MB" % TOTAL_ADS, "_warm", "rss_all_mb", 30),
)
FIGURES = (
    ("CPU from start to the first screen at rest, s", "cpu_start_at_rest", 2),
    ("scrolling: seconds per appended page", "scroll_s_per_page", 2),
    ("scrolling: frames per second", "scroll_fps", 1),
    ("gallery: frames per 30 s", "gallery_frames", 0),
    ("gallery: picture requests per 30 s", "gallery_picture_requests", 0),
    ("ads loaded", "ads_loaded", 0),
    ("API requests per session", "api_requests", 0),
    ("API connections at start (to the filled list)", "start_api_connections", 0),
    ("API connections per session", "api_connections", 0),
    ("picture requests per session", "picture_requests", 0),
    ("distinct pictures per session", "distinct_pictures", 0),
)
REST_PLACES = (("rest_tab0", "ads tab"), ("rest_tab1", "chat tab"), ("rest_tab2", "post-an-ad tab"),
               ("rest_tab3", "network tab"), ("rest_tab4", "settings tab"),
               ("rest_ad", "an ad page, one picture"))
REST_GOAL_CPU30 = 0.05


def pair_figures(pair):
    """One pair's ratios and differences, by session suffix and key."""
    out = {}
    for _, suffix, key, _ in RATIOS:
        a, b = number(pair.get("app" + suffix) or {}, key), number(pair.get("bare" + suffix) or {}, key)
        out[suffix + key] = a / b if a is not None and b else None
    for _, suffix, key, _ in DIFFERENCES:
        a, b = number(pair.get("app" + suffix) or {}, key), number(pair.get("bare" + suffix) or {}, key)
        out[suffix + key] = a - b if a is not None and b is not None else None
    return out


def summary(values):
    values = [v for v in values if v is not None]
    if not values:
        return None, None, None
    return statistics.median(values), min(values), max(values)


def loads_of(pairs):
    return [float(v) for p in pairs for v in p.get("load", ()) if v]


def print_report(pairs, warm_app, warm_bare):
    print()
    loads = loads_of(pairs)
    print("%d pairs, interleaved (the order alternates); each figure of the application is "
          "taken against the bare window's of the same pair; medians over the pairs, spread "
          "= lowest..highest pair; load (1 min) %s..%s, median %s" % (
              len(pairs), fmt(min(loads), 1) if loads else "-", fmt(max(loads), 1) if loads else "-",
              fmt(statistics.median(loads), 1) if loads else "-"))
    print()
    rows = [("what", "application", "bare window", "app/bare", "spread", "goal", "", "load")]

    def load_range(suffix):
        values = [float(v) for p in pairs for v in p.get("load" + suffix, p.get("load", ())) if v]
        return "%s..%s" % (fmt(min(values), 1), fmt(max(values), 1)) if values else "-"

    for label, suffix, key, goal in RATIOS:
        med, lo, hi = summary([p["figures"].get(suffix + key) for p in pairs])
        app_med = summary([number(p.get("app" + suffix) or {}, key) for p in pairs])[0]
        bare_med = summary([number(p.get("bare" + suffix) or {}, key) for p in pairs])[0]
        rows.append((label, fmt(app_med, 3), fmt(bare_med, 3), fmt(med),
                     "%s..%s" % (fmt(lo), fmt(hi)), "<= %.2f" % goal,
                     "" if med is None else ("met" if med <= goal else "NOT MET"), load_range(suffix)))
    for label, suffix, key, goal in DIFFERENCES:
        med, lo, hi = summary([p["figures"].get(suffix + key) for p in pairs])
        app_med = summary([number(p.get("app" + suffix) or {}, key) for p in pairs])[0]
        bare_med = summary([number(p.get("bare" + suffix) or {}, key) for p in pairs])[0]
        rows.append((label, fmt(app_med, 0), fmt(bare_med, 0), "%+.0f MB" % med if med is not None else "-",
                     "%+.0f..%+.0f" % (lo, hi) if lo is not None else "-", "<= +%d MB" % goal,
                     "" if med is None else ("met" if med <= goal else "NOT MET"), load_range(suffix)))
    for label, key, digits in FIGURES:
        app_med = summary([number(p["app"], key) for p in pairs])[0]
        bare_med = summary([number(p["bare"], key) for p in pairs])[0]
        rows.append((label, fmt(app_med, digits), fmt(bare_med, digits), "", "", "", "", ""))
    print_table(rows)

    # At rest: every pair's full sessions walk the tabs (and an ad page) with nobody touching
    # anything, kRestMs each; the warm-up's walk is shown beside them.
    print()
    print("at rest, 5 s each, CPU given per 30 s; medians over the pairs (spread), and the warm-up")
    rest_rows = [("where", "frames", "CPU per 30 s", "spread", "goal", "", "warm-up CPU")]
    for key, label in REST_PLACES:
        frames = summary([number(p["app"], key + "_frames") for p in pairs])
        cpu = summary([number(p["app"], key + "_cpu30") for p in pairs])
        rest_rows.append((label, fmt(frames[2], 0) + " max", fmt(cpu[0], 3),
                          "%s..%s" % (fmt(cpu[1], 3), fmt(cpu[2], 3)), "< %.2f, 0 frames" % REST_GOAL_CPU30,
                          "" if cpu[0] is None else ("met" if cpu[0] < REST_GOAL_CPU30 and not frames[2] else "NOT MET"),
                          fmt(number(warm_app or {}, key + "_cpu30"), 3)))
    for key, label in (("rest_tab0", "bare window, its list"), ("rest_ad", "bare window, an ad page")):
        frames = summary([number(p["bare"], key + "_frames") for p in pairs])
        cpu = summary([number(p["bare"], key + "_cpu30") for p in pairs])
        rest_rows.append((label, fmt(frames[2], 0) + " max", fmt(cpu[0], 3),
                          "%s..%s" % (fmt(cpu[1], 3), fmt(cpu[2], 3)), "", "",
                          fmt(number(warm_bare or {}, key + "_cpu30"), 3)))
    print_table(rest_rows)
    notes = {r.get("notes") for p in pairs for k, r in p.items()
             if isinstance(r, dict) and k.startswith(("app", "bare")) and r.get("notes")}
    for note in notes:
        print("note:", note)


def print_table(rows):
    widths = [max(len(str(r[i])) for r in rows) for i in range(len(rows[0]))]
    for n, r in enumerate(rows):
        print("| " + " | ".join(str(c).ljust(widths[i]) if i == 0 else str(c).rjust(widths[i])
                                for i, c in enumerate(r)) + " |")
        if n == 0:
            print("|" + "|".join("-" * (w + 2) for w in widths) + "|")


def load_text():
    with open("/proc/loadavg") as f:
        return f.read().split()[0]


def main():
    # A stopped benchmark still takes its X server, services and programs with it.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    parser = argparse.ArgumentParser()
    parser.add_argument("--build")
    parser.add_argument("--app-build", help="the build folder of the application measured (velmora "
                        "and libApp.so), when not --build: an older build, for the table before a change")
    parser.add_argument("--scratch")
    parser.add_argument("--pairs", "--runs", dest="pairs", type=int, default=7)
    parser.add_argument("--scroll-pages", type=int, default=6)
    parser.add_argument("--no-build", action="store_true")
    parser.add_argument("--keep", action="store_true", help="keep every session's logs")
    parser.add_argument("--json", help="also write every run's figures to this file")
    parser.add_argument("--one", choices=("app", "bare"),
                        help="for a look into one program: one session of it alone, its logs kept "
                             "and its figures printed (--env adds to its environment, such as "
                             "QSG_RENDERER_DEBUG=render or BENCH_STOP_AFTER=scroll)")
    parser.add_argument("--env", action="append", default=[], metavar="NAME=VALUE")
    parser.add_argument("--report", metavar="FILE", help="print the table of a run kept with --json")
    args = parser.parse_args()
    args.app_build = args.app_build or args.build
    if args.report:
        with open(args.report) as f:
            kept = json.load(f)
        for pair in kept["pairs"]:
            pair["figures"] = pair_figures(pair)
        print_report(kept["pairs"], kept["warm_up"].get("app"), kept["warm_up"].get("bare"))
        return

    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    fixtures = os.path.join(args.scratch, "fixtures")
    make_fixtures(os.path.join(root, "fake_service", "fixtures"), fixtures)

    xvfb, display = start_xvfb()
    if args.one:
        args.keep = True
        try:
            extra = dict(item.split("=", 1) for item in args.env)
            result = run_session(args.one, args, fixtures, display, "one", extra)
        finally:
            xvfb.terminate()
            xvfb.wait()
        print(json.dumps(result, indent=1))
        print("logs in", os.path.join(args.scratch, "%s-one" % args.one))
        return
    pairs = []
    warm = {}
    try:
        # One session of each first, not counted: both then start with compiled shaders and
        # warm files. The application's also walks every tab and an ad page at rest.
        for kind in ("app", "bare"):
            warm[kind] = run_session(kind, args, fixtures, display, "warm-up", {"BENCH_REST": "1"})
            print("[bench] warm-up %s done, load %s" % (kind, load_text()), file=sys.stderr, flush=True)
        for index in range(args.pairs):
            # Alternating which goes first spreads a change of the machine's load over both.
            order = ["app", "bare"] if index % 2 == 0 else ["bare", "app"]
            pair = {}
            # The full session: fresh caches (only compiled shaders kept), the keyring long
            # running; it walks the tabs at rest too.
            load_before = load_text()
            for kind in order:
                pair[kind] = run_session(kind, args, fixtures, display, index,
                                         {"BENCH_REST": "1"}, keep_cache=True)
            pair["load"] = (load_before, load_text())
            # On the caches it left, up to the whole list: RSS with warm caches.
            load_before = load_text()
            for kind in order:
                cache = pair[kind].pop("_cache")
                pair[kind + "_warm"] = run_session(kind, args, fixtures, display, "%d-warm" % index,
                                                   {"BENCH_STOP_AFTER": "rss_all"}, warm_cache=cache)
                if not args.keep:
                    shutil.rmtree(os.path.dirname(cache), ignore_errors=True)
            pair["load_warm"] = (load_before, load_text())
            # The keyring started beside the program, up to the first content.
            load_before = load_text()
            for kind in order:
                pair[kind + "_beside"] = run_session(kind, args, fixtures, display, "%d-beside" % index,
                                                     {"BENCH_STOP_AFTER": "first_content"}, start="beside")
            pair["load_beside"] = (load_before, load_text())
            pair["figures"] = pair_figures(pair)
            pairs.append(pair)
            f = pair["figures"]

            def show(key, digits=2):
                return fmt(f.get(key), digits)

            print("[bench] pair %d (%s first), load %s -> %s: first content x%s (CPU x%s), keyring "
                  "beside x%s (CPU x%s), scrolling x%s, gallery x%s, RSS 15 ads %s MB, RSS %d ads %s MB, "
                  "warm %s / %s MB, ads tab at rest %s s per 30 s, start connections %s" % (
                      index + 1, order[0], pair["load"][0], pair["load_beside"][1],
                      show("first_content_s"), show("cpu_to_first_content"),
                      show("_besidefirst_content_s"), show("_besidecpu_to_first_content"),
                      show("scroll_cpu_per_page"), show("gallery_cpu30"),
                      show("rss_15_mb", 0), TOTAL_ADS, show("rss_all_mb", 0),
                      show("_warmrss_15_mb", 0), show("_warmrss_all_mb", 0),
                      fmt(number(pair["app"], "rest_tab0_cpu30"), 3),
                      fmt(number(pair["app"], "start_api_connections"), 0)),
                  file=sys.stderr, flush=True)
            if args.json:
                with open(args.json, "w") as out:
                    json.dump({"warm_up": warm, "pairs": pairs}, out, indent=1)
    finally:
        xvfb.terminate()
        xvfb.wait()
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"warm_up": warm, "pairs": pairs}, f, indent=1)
    print_report(pairs, warm.get("app"), warm.get("bare"))


if __name__ == "__main__":
    main()

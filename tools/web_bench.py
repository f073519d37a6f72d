#!/usr/bin/env python3
"""Measures the browser build on a phone-class CPU: headless Chromium with the CPU slowed 4x
(the DevTools protocol's Emulation.setCPUThrottlingRate), a phone screen with touch, a saved
world of 20,000 blocks loaded from the menu, then a walk with the on-screen joystick.

    tools/web_bench.py [--blocks N] [--throttle R] [--seconds S] [--binary NATIVE] [BUILD_WEB_DIR]

The saved world is made with the native game (kill_test's recipe, build/src/blockyard by default)
and put into the page's IndexedDB before the game starts, as a save an earlier visit left. While
the figure walks, every animation frame's callback (the game's whole frame: input, update, physics,
drawing calls) is timed on the page, and a PerformanceObserver collects the long tasks (over 50 ms);
Performance.getMetrics' TaskDuration gives all of the main thread's work, per frame. Prints the
median, 90th percentile and worst frame, the long tasks while walking, and the download size.
Goals: <= 8 ms median main-thread time a frame, no long task over 50 ms while walking, download
<= 1.5 MB compressed. A measurement, not a test: it fails only when the page cannot be played.
"""
import argparse
import base64
import os
import sqlite3
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import kill_test  # noqa: E402
import web_test  # noqa: E402
from web_test import PHONE, Failure, Game  # noqa: E402

FOLDER = "/home/web_user/.local/share/blockyard"  # the game's data folder on the page (pre.js)

# Before the page's scripts: times every animation frame's callback and keeps the long tasks.
PROBE = """
(() => {
  const probe = window.blockyardProbe = {frames: [], longTasks: [], on: false};
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => raf((t) => {
    const start = performance.now();
    try {
      callback(t);
    } finally {
      if (probe.on) probe.frames.push(performance.now() - start);
    }
  });
  new PerformanceObserver((list) => {
    if (!probe.on) return;
    for (const e of list.getEntries()) probe.longTasks.push(e.duration);
  }).observe({type: "longtask", buffered: false});
})();
"""

# Writes the store into the page's IndexedDB as pre.js lays it out (IDBFS's layout).
PUT_STORE = """
new Promise((resolve, reject) => {
  const request = indexedDB.open(%(folder)s, 21);
  request.onupgradeneeded = () => {
    const files = request.result.createObjectStore("FILE_DATA");
    files.createIndex("timestamp", "timestamp", {unique: false});
  };
  request.onerror = () => reject(request.error);
  request.onsuccess = () => {
    const db = request.result;
    const bytes = Uint8Array.from(atob(%(data)s), (c) => c.charCodeAt(0));
    const tx = db.transaction(["FILE_DATA"], "readwrite");
    tx.objectStore("FILE_DATA").put({timestamp: new Date(), mode: 0o100644, contents: bytes},
                                    %(path)s);
    tx.oncomplete = () => { db.close(); resolve(bytes.length); };
    tx.onabort = () => reject(tx.error);
  };
})
"""


def make_store(binary, blocks, scratch):
    """A store of `blocks` blocks in a rollback journal, as the browser's SQLite keeps it."""
    path = os.path.join(scratch, "settings.db")
    kill_test.base_store(binary, path, blocks)
    db = sqlite3.connect(path)
    mode = db.execute("PRAGMA journal_mode=DELETE").fetchone()[0]
    db.close()
    if mode != "delete":
        raise Failure(f"the store keeps a {mode} journal, the browser's SQLite reads none")
    with open(path, "rb") as f:
        return f.read()


def metric(page, name):
    metrics = page.call("Performance.getMetrics")["metrics"]
    return next(m["value"] for m in metrics if m["name"] == name)


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(p / 100 * len(ordered)))]


def run(page, url, store, args):
    page.call("Performance.enable")
    page.call("Page.addScriptToEvaluateOnNewDocument", source=PROBE)
    # Any page of the origin may write its database: a missing one opens no game.
    page.call("Page.navigate", url=url.replace("index.html", "no-such-page"))
    time.sleep(0.5)
    page.evaluate(PUT_STORE % {"folder": repr(FOLDER), "path": repr(FOLDER + "/settings.db"),
                               "data": repr(base64.b64encode(store).decode())})

    page.call("Emulation.setDeviceMetricsOverride", width=PHONE["width"], height=PHONE["height"],
              deviceScaleFactor=PHONE["scale"], mobile=True,
              screenOrientation={"type": "landscapePrimary", "angle": 90})
    page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    page.call("Emulation.setCPUThrottlingRate", rate=args.throttle)
    page.call("Page.navigate", url=url + "?platform=android")
    web_test.first_frame(page, timeout=120)
    game = Game(page, touch=True)
    game.wait_shown("LoadButton", timeout=60)
    time.sleep(2)
    # The level is built and the save restored in one frame: its joystick is there once it is
    # (asked of the page cheaply; a state dump of the whole world would cost more than the load).
    x, y = game.object_point("LoadButton")
    game.touches("touchStart", [(x, y)])
    time.sleep(0.1)
    started = time.monotonic()
    game.touches("touchEnd", [])  # a button acts as it is let go
    page.wait_for("!!Module.blockyardQuery('object Joystick')", "the loaded level", 120,
                  interval=0.01)
    loaded = time.monotonic() - started
    time.sleep(3)  # the loading cover lifts; the first seconds settle
    blocks = len(web_test.world_blocks(game.dump()))

    start = web_test.player(game.dump())
    jx, jy = game.object_point("Joystick")
    game.touches("touchStart", [(jx, jy)])
    for step in range(1, 11):
        game.touches("touchMove", [(jx + 4 * step, jy)])
        time.sleep(0.03)
    time.sleep(0.5)  # up to speed
    page.evaluate("blockyardProbe.frames = []; blockyardProbe.longTasks = [];"
                  " blockyardProbe.on = true")
    task_before = metric(page, "TaskDuration")
    time.sleep(args.seconds)
    task_after = metric(page, "TaskDuration")
    probe = page.evaluate("blockyardProbe.on = false, blockyardProbe")
    game.touches("touchEnd", [])
    walked = web_test.player(game.dump())
    if not walked["x"] > start["x"] + 0.5:
        raise Failure(f"the figure did not walk: x {start['x']} -> {walked['x']}")
    frames = probe["frames"]
    if not frames:
        raise Failure("no animation frame ran while walking")
    return {
        "blocks": blocks, "load": loaded, "frames": frames, "long": probe["longTasks"],
        "task": (task_after - task_before) * 1000 / len(frames),
        "walked": walked["x"] - start["x"],
    }


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--blocks", type=int, default=20000)
    parser.add_argument("--throttle", type=float, default=4)
    parser.add_argument("--seconds", type=float, default=8)
    parser.add_argument("--binary", default=os.path.join(web_test.ROOT, "build", "src", "blockyard"))
    parser.add_argument("folder", nargs="?", default=os.path.join(web_test.ROOT, "build-web"))
    args = parser.parse_args()
    folder = os.path.abspath(args.folder)
    web_test.require_build(folder)
    with tempfile.TemporaryDirectory(prefix="blockyard-web-bench-") as scratch:
        store = make_store(args.binary, args.blocks, scratch)
        server = web_test.Server(folder)
        url = f"http://127.0.0.1:{server.port}/index.html"
        profile = tempfile.mkdtemp(prefix="blockyard-chromium-")
        process = None
        try:
            process, port = web_test.start_chromium(profile)
            page = web_test.open_page(port)
            page.call("Page.enable")
            page.call("Runtime.enable")
            page.call("Network.enable")
            try:
                r = run(page, url, store, args)
                # What came over the network, compressed as served.
                size = sum(n for _, n in web_test.arrivals(page).values())
            except Failure:
                web_test.print_console(page)
                raise
        finally:
            web_test.stop(process, server, profile)
    frames = r["frames"]
    over = [d for d in r["long"] if d > 50]
    print(f"web_bench: {r['blocks']} blocks loaded in {r['load']:.2f} s (from the tap's release), CPU slowed "
          f"{args.throttle:g}x, {len(frames)} frames in {args.seconds:g} s of walking "
          f"({r['walked']:.1f} m)")
    print(f"  main thread a frame (animation frame callback): median "
          f"{statistics.median(frames):.2f} ms, p90 {percentile(frames, 90):.2f} ms, worst "
          f"{max(frames):.2f} ms (goal: median <= 8 ms)")
    print(f"  all main-thread tasks (TaskDuration) a frame: {r['task']:.2f} ms")
    print(f"  long tasks while walking: {len(over)} over 50 ms"
          + (f" (longest {max(over):.0f} ms)" if over else "") + " (goal: none)")
    print(f"  download {size / 1e6:.3f} MB (as served, compressed; goal <= 1.5 MB)")


if __name__ == "__main__":
    try:
        main()
    except Failure as e:
        print(f"web_bench: FAILED: {e}", file=sys.stderr)
        sys.exit(1)

#!/usr/bin/env python3
"""Plays the browser build in headless Chromium, as a phone would, and checks that a save
survives a reload.

    tools/web_test.py [BUILD_WEB_DIR]      (default build-web/, made by tools/web.sh)

Serves the folder on a free localhost port, starts Chromium headless with a fresh profile and
drives it through its DevTools protocol (a small WebSocket client, standard library only), served
as tools/web.sh --serve serves it (tools/web_serve.py): a 20:9 phone screen in landscape (800x360
CSS pixels, twice as many device pixels) with touch. The page must be installable by Chromium's
own check, its files must arrive compressed, and after that first load it must start with the
server stopped (its service worker); a new build deployed into the served copy is played at the
next load, and its cache replaces the old one. Then the menu, PLAY, a walk with the on-screen joystick, a
block broken by a tap, the autosave, a reload, LOAD, and the loaded world compared with the saved
one; hiding the page and turning the phone upright pause the game; EXPORT downloads the saved
world, a damaged file given to IMPORT's file picker changes nothing, and the exported file
imported over another world brings back the very same store. Then the same phone with a notch's
safe-area insets (every button inside the safe area) and a tablet held upright (it plays as it
is). Finally a desktop-sized page without touch is played with the mouse and the keyboard. The game's state comes from the page's
Module.blockyardDump() (the state dump of the headless runs); screenshots of every step go to
BUILD_WEB_DIR/artefacts/. Prints the download size (the bytes that came over the network for the
first load) and the time to the first frame.
"""
import base64
import json
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import web_serve  # noqa: E402  (beside this file)
PHONE = {"width": 800, "height": 360, "scale": 2}  # CSS pixels, 20:9 landscape


class Failure(Exception):
    pass


# ------------------------------------------------------------------ a minimal WebSocket client


class WebSocket:
    """Text frames only, client side (masked), as the DevTools protocol needs."""

    def __init__(self, url, timeout):
        assert url.startswith("ws://")
        hostport, _, path = url[5:].partition("/")
        host, _, port = hostport.partition(":")
        self.sock = socket.create_connection((host, int(port)), timeout=timeout)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall(
            (f"GET /{path} HTTP/1.1\r\nHost: {hostport}\r\nUpgrade: websocket\r\n"
             f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
             "Sec-WebSocket-Version: 13\r\n\r\n").encode())
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise Failure("the browser closed the DevTools connection at the handshake")
            head += chunk
        head, _, self.buffer = head.partition(b"\r\n\r\n")
        if b" 101 " not in head.split(b"\r\n")[0]:
            raise Failure(f"DevTools handshake refused: {head[:200]!r}")

    def send(self, text):
        data = text.encode()
        header = bytes([0x81])
        n = len(data)
        if n < 126:
            header += bytes([0x80 | n])
        elif n < 65536:
            header += bytes([0x80 | 126]) + struct.pack(">H", n)
        else:
            header += bytes([0x80 | 127]) + struct.pack(">Q", n)
        mask = os.urandom(4)
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(data))
        self.sock.sendall(header + mask + masked)

    def _read(self, n):
        while len(self.buffer) < n:
            chunk = self.sock.recv(1 << 20)
            if not chunk:
                raise Failure("the browser closed the DevTools connection")
            self.buffer += chunk
        out, self.buffer = self.buffer[:n], self.buffer[n:]
        return out

    def receive(self):
        """The next whole text message (fragments joined; pings answered)."""
        message = b""
        while True:
            b0, b1 = self._read(2)
            n = b1 & 0x7F
            if n == 126:
                n = struct.unpack(">H", self._read(2))[0]
            elif n == 127:
                n = struct.unpack(">Q", self._read(8))[0]
            mask = self._read(4) if b1 & 0x80 else None
            payload = self._read(n)
            if mask:
                payload = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
            opcode = b0 & 0x0F
            if opcode == 0x8:
                raise Failure("the browser closed the DevTools connection")
            if opcode == 0x9:  # ping: pong
                self.sock.sendall(bytes([0x8A, 0x80 | len(payload)]) + b"\0\0\0\0" + payload)
                continue
            if opcode in (0x0, 0x1, 0x2):
                message += payload
                if b0 & 0x80:
                    return message.decode()


# ------------------------------------------------------------------ DevTools


class Page:
    def __init__(self, ws_url, timeout=30):
        self.ws = WebSocket(ws_url, timeout)
        self.next_id = 0
        self.events = []

    def call(self, method, **params):
        self.next_id += 1
        my_id = self.next_id
        self.ws.send(json.dumps({"id": my_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.receive())
            if message.get("id") == my_id:
                if "error" in message:
                    raise Failure(f"{method}: {message['error']}")
                return message.get("result", {})
            self.events.append(message)

    def wait_event(self, method, timeout):
        """The next event of that method (one already received first)."""
        end = time.monotonic() + timeout
        while True:
            for i, e in enumerate(self.events):
                if e.get("method") == method:
                    return self.events.pop(i)["params"]
            if time.monotonic() > end:
                raise Failure(f"timed out after {timeout} s waiting for {method}")
            self.call("Runtime.evaluate", expression="1")  # takes in what has arrived

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=True)
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            text = details.get("exception", {}).get("description") or details.get("text")
            raise Failure(f"the page could not evaluate {expression!r}: {text}")
        return result["result"].get("value")

    def wait_for(self, expression, what, timeout, interval=0.05):
        """Polls until the expression is truthy; returns its value."""
        end = time.monotonic() + timeout
        while True:
            try:
                value = self.evaluate(expression)
            except Failure:
                value = None
            if value:
                return value
            if time.monotonic() > end:
                raise Failure(f"timed out after {timeout} s waiting for {what}")
            time.sleep(interval)

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))
        print(f"  screenshot {os.path.relpath(path, ROOT)}")


# ------------------------------------------------------------------ the game on the page


class Game:
    def __init__(self, page, touch):
        self.page = page
        self.touch = touch

    def dump(self):
        text = self.page.evaluate("Module.blockyardDump()")
        return json.loads(text)

    def css_point(self, query, what):
        """The game's answer in canvas pixels, as CSS pixels of the page."""
        answer = self.page.evaluate(
            "(() => { const a = Module.blockyardQuery(%s); if (!a) return null;"
            " const c = Module.canvas, r = c.getBoundingClientRect(); const [x, y] ="
            " a.split(' ').map(Number); return [r.left + x * r.width / c.width,"
            " r.top + y * r.height / c.height]; })()" % json.dumps(query))
        if not answer:
            raise Failure(f"the game shows no {what}")
        return answer

    def object_point(self, name):
        return self.css_point("object " + name, f"object named {name!r}")

    def world_point(self, x, y):
        return self.css_point(f"world {x} {y}", f"world point {x} {y}")

    def touches(self, kind, points):
        self.page.call("Input.dispatchTouchEvent", type=kind,
                       touchPoints=[{"x": x, "y": y, "id": 1} for x, y in points])

    def tap(self, x, y):
        if self.touch:
            self.touches("touchStart", [(x, y)])
            time.sleep(0.1)
            self.touches("touchEnd", [])
        else:
            for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
                self.page.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left",
                               clickCount=1)
                time.sleep(0.05)
        time.sleep(0.1)

    def tap_object(self, name):
        self.tap(*self.object_point(name))

    def wait_scene(self, scene, timeout=20):
        self.page.wait_for(
            "(() => { try { return JSON.parse(Module.blockyardDump()).scene === %s; }"
            " catch (e) { return false; } })()" % json.dumps(scene),
            f"the scene {scene!r}", timeout)

    def wait_shown(self, name, timeout=10):
        self.page.wait_for("!!(Module.blockyardQuery && Module.blockyardQuery(%s))"
                           % json.dumps("object " + name), f"the object {name!r}", timeout)


def first_frame(page, timeout=30):
    """Waits for the game's first frame; returns the milliseconds since the navigation."""
    return page.wait_for(
        "(() => { try { return JSON.parse(Module.blockyardDump()).frame > 0 &&"
        " performance.now(); } catch (e) { return false; } })()",
        "the first frame of the game (the page, its script or the game did not start)",
        timeout, interval=0.01)


def player(dump):
    return dump["game"]["player"]


def world_blocks(dump):
    """The saved world, without what moves by itself: (name, x, y) of each block."""
    return sorted((b["name"], round(b["x"], 2), round(b["y"], 2))
                  for b in dump["game"]["world"]
                  if "chicken" not in b["name"].lower())


# ------------------------------------------------------------------ the run


class Server:
    """The build served as tools/web.sh --serve serves it, which can be stopped and started again
    on its port (the network gone and back)."""

    def __init__(self, folder):
        self.folder = folder
        self.server = web_serve.serve(folder)
        self.port = self.server.server_address[1]

    def stop(self):
        if self.server:
            self.server.shutdown()
            self.server.server_close()
            self.server = None

    def start(self):
        if not self.server:
            self.server = web_serve.serve(self.folder, self.port)


def start_chromium(profile):
    exe = shutil.which("chromium") or shutil.which("chromium-browser")
    if not exe:
        raise Failure("chromium is not installed (tools/web.sh installs it)")
    process = subprocess.Popen(
        [exe, "--headless=new", "--no-sandbox", "--remote-debugging-port=0",
         f"--user-data-dir={profile}", "--no-first-run", "--no-default-browser-check",
         "--disable-gpu-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
         "--autoplay-policy=no-user-gesture-required", "about:blank"],
        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    port_file = os.path.join(profile, "DevToolsActivePort")
    end = time.monotonic() + 30
    while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
        if process.poll() is not None:
            raise Failure("chromium stopped at start: " + process.stderr.read().decode()[-2000:])
        if time.monotonic() > end:
            raise Failure("timed out after 30 s waiting for chromium's DevTools port")
        time.sleep(0.05)
    with open(port_file) as f:
        port = int(f.readline())
    return process, port


def open_page(port):
    with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=10) as r:
        targets = json.load(r)
    page = next(t for t in targets if t["type"] == "page")
    return Page(page["webSocketDebuggerUrl"])


def arrivals(page):
    """What came over the network so far: {url: (content-encoding, bytes)}."""
    encodings, sizes, urls = {}, {}, {}
    for e in page.events:
        params = e.get("params", {})
        if e.get("method") == "Network.responseReceived":
            response = params["response"]
            headers = {k.lower(): v for k, v in response.get("headers", {}).items()}
            urls[params["requestId"]] = response["url"]
            encodings[params["requestId"]] = headers.get("content-encoding", "")
        elif e.get("method") == "Network.loadingFinished":
            sizes[params["requestId"]] = params.get("encodedDataLength", 0)
    return {urls[r]: (encodings.get(r, ""), sizes.get(r, 0)) for r in urls}


def check_first_load(page):
    """The page is installable and its large files came compressed; returns the bytes that came."""
    got = arrivals(page)
    for kind in (".wasm", ".data", ".js"):
        files = [(u, v) for u, v in got.items() if "/blockyard." in u and u.endswith(kind)]
        if not files:
            raise Failure(f"no blockyard*{kind} was downloaded: {sorted(got)}")
        for url, (encoding, size) in files:
            if encoding not in ("br", "gzip"):
                raise Failure(f"{url} came uncompressed ({size} bytes, encoding {encoding!r})")
            print(f"  {url.rsplit('/', 1)[1]}: {size} bytes, {encoding}")
    end = time.monotonic() + 15
    while True:
        errors = page.call("Page.getInstallabilityErrors").get("installabilityErrors", [])
        if not errors:
            break
        if time.monotonic() > end:
            raise Failure(f"the page is not installable: {errors}")
        time.sleep(0.5)
    manifest = page.call("Page.getAppManifest")
    if manifest.get("errors"):
        raise Failure(f"the manifest has errors: {manifest['errors']}")
    print("  installable: Chromium reports no installability errors")
    return sum(size for _, size in got.values())


def check_offline(page, url, server, shots):
    """Once the service worker keeps the build, the page starts with the server stopped."""
    page.wait_for(
        "(async () => { const r = await navigator.serviceWorker.ready; if (!r.active) return 0;"
        " const names = (await caches.keys()).filter(n => n.startsWith('blockyard-'));"
        " if (names.length !== 1) return 0;"
        " return (await (await caches.open(names[0])).keys()).length >= 6; })()",
        "the service worker to keep the build's files", 30, interval=0.5)
    server.stop()
    try:
        page.call("Page.navigate", url=url + "?platform=android")
        ms = first_frame(page)
        Game(page, touch=True).wait_shown("PlayButton")
        page.screenshot(shots + "/0-offline-menu.png")
        print(f"  with the server stopped the game starts from the service worker's copy: first "
              f"frame after {ms:.0f} ms")
    finally:
        server.start()


def check_update(page, url, server, shots):
    """A new build deployed (its data under a new name, a new version) is played at the next
    load, its service worker keeps it in a cache of its own, the old build's cache goes, and the
    new build starts with the server stopped."""
    folder = server.folder
    old = page.evaluate("build.version")
    (data,) = [f for f in os.listdir(folder) if re.fullmatch(r"blockyard\.[0-9a-f]{10}\.data", f)]
    new_data = "blockyard.0123456789.data" if data != "blockyard.0123456789.data" else \
        "blockyard.9876543210.data"
    new = old[::-1] if old[::-1] != old else "0" * len(old)
    for suffix in ("", ".br", ".gz"):
        if os.path.exists(os.path.join(folder, data + suffix)):
            os.rename(os.path.join(folder, data + suffix), os.path.join(folder, new_data + suffix))
    for name in ("index.html", "sw.js"):
        path = os.path.join(folder, name)
        with open(path) as f:
            text = f.read()
        with open(path, "w") as f:
            f.write(text.replace(old, new).replace(data, new_data))
        for suffix in (".br", ".gz"):
            if os.path.exists(path + suffix):
                os.remove(path + suffix)
    page.call("Page.reload", ignoreCache=False)
    first_frame(page)
    if page.evaluate("build.version") != new:
        raise Failure("after a new build was deployed the page still plays the old one")
    page.wait_for("(async () => JSON.stringify(await caches.keys()) === %s)()"
                  % json.dumps(json.dumps(["blockyard-" + new])),
                  "the new build's cache to be the only one", 30, interval=0.5)
    server.stop()
    try:
        page.call("Page.reload", ignoreCache=False)
        first_frame(page)
        Game(page, touch=True).wait_shown("PlayButton")
        if page.evaluate("build.version") != new:
            raise Failure("offline, the page is the old build's")
    finally:
        server.start()
    print(f"  a new build ({old} -> {new}) played at the next load; its cache replaced the old "
          "one, and it starts offline")


def paused(game):
    return game.dump()["game"]["panels"].get("pauseUI") is True


def check_paused_while_unseen(game, hide, show, what):
    """hide() pauses the game as the pause button would; it stays paused after show()."""
    page = game.page
    if paused(game):
        raise Failure(f"the game is paused before {what}")
    hide()
    page.wait_for("JSON.parse(Module.blockyardDump()).game.panels.pauseUI === true",
                  f"the pause panel after {what}", 5)
    before = game.dump()["gameTime"]
    time.sleep(1)
    if game.dump()["gameTime"] != before:
        raise Failure(f"game time went on after {what}")
    show()
    time.sleep(0.5)
    if not paused(game):
        raise Failure(f"the game played on by itself after {what} ended")
    print(f"  {what}: paused, game time stands; still paused when it is seen again")


def set_visibility(page, state):
    page.evaluate("Object.defineProperty(document, 'visibilityState', {value: %s,"
                  " configurable: true}); document.dispatchEvent(new Event('visibilitychange')), 1"
                  % json.dumps(state))


def wait_download(folder, name, timeout=15):
    path = os.path.join(folder, name)
    end = time.monotonic() + timeout
    while not (os.path.exists(path) and not any(f.endswith(".crdownload")
                                                 for f in os.listdir(folder))):
        if time.monotonic() > end:
            raise Failure(f"no download {name} after {timeout} s: {os.listdir(folder)}")
        time.sleep(0.1)
    time.sleep(0.2)
    with open(path, "rb") as f:
        data = f.read()
    os.remove(path)
    return data


def status_line(game):
    return game.dump()["texts"].get("SaveFileStatus", "")


def export_world(game, downloads):
    game.tap_object("ExportSaveButton")
    return wait_download(downloads, "blockyard-world.json")


def import_file(game, path, expected):
    page = game.page
    page.call("Page.setInterceptFileChooserDialog", enabled=True)
    game.tap_object("ImportSaveButton")
    chooser = page.wait_event("Page.fileChooserOpened", 10)
    page.call("DOM.setFileInputFiles", files=[path], backendNodeId=chooser["backendNodeId"])
    page.wait_for("(JSON.parse(Module.blockyardDump()).texts.SaveFileStatus || '')"
                  ".startsWith(%s)" % json.dumps(expected), f"IMPORT to say {expected!r}", 10)


def save_file_run(page, browser, url, shots, saved):
    """EXPORT, a damaged IMPORT that changes nothing, and the export imported over another world
    giving the very same store back; LOAD then plays the exported world."""
    downloads = tempfile.mkdtemp(prefix="blockyard-downloads-")
    try:
        browser.call("Browser.setDownloadBehavior", behavior="allow", downloadPath=downloads)
        game = Game(page, touch=True)
        game.tap_object("SettingsButton")
        game.wait_shown("ExportSaveButton")
        exported = export_world(game, downloads)
        keys = {k["key"]: k for k in json.loads(exported)}
        if not keys.get("saveData", {}).get("value"):
            raise Failure("the exported file holds no saved world")
        page.screenshot(shots + "/11-exported.png")
        print(f"  EXPORT downloaded the saved world ({len(exported)} bytes, "
              f"{len(keys)} store keys)")

        damaged = json.loads(exported)
        for k in damaged:
            if k["key"] == "saveData":
                k["value"] += "/6|4.8|x1.6"
        damaged_path = os.path.join(downloads, "damaged.json")
        with open(damaged_path, "w") as f:
            json.dump(damaged, f)
        import_file(game, damaged_path, "NOT IMPORTED")
        page.screenshot(shots + "/12-damaged-import.png")
        refused = status_line(game)
        if export_world(game, downloads) != exported:
            raise Failure("a refused import changed the store")
        print(f"  a damaged file: {refused!r}, the store unchanged")

        # Another world in its place: a new game, saved.
        game.tap_object("ExitSettingsButton")
        time.sleep(0.3)
        game.tap_object("PlayButton")
        game.wait_scene("Level")
        time.sleep(1.5)
        writes = storage_writes(page)
        game.tap_object("SaveButton")
        wait_stored(page, writes, "the new game's save")
        game.tap_object("PauseButton")
        game.wait_shown("BackButton")
        game.tap_object("BackButton")
        game.wait_scene("Menu")
        game.wait_shown("SettingsButton")
        time.sleep(1.5)
        game.tap_object("SettingsButton")
        game.wait_shown("ImportSaveButton")
        if export_world(game, downloads) == exported:
            raise Failure("the new game's save did not replace the saved world")
        good_path = os.path.join(downloads, "world.json")
        with open(good_path, "wb") as f:
            f.write(exported)
        writes = storage_writes(page)
        import_file(game, good_path, "SAVED WORLD IMPORTED")
        wait_stored(page, writes, "the imported world")
        if export_world(game, downloads) != exported:
            raise Failure("the imported store differs from the exported one")
        page.screenshot(shots + "/13-imported.png")
        print("  the exported file, imported over a new game's save, gives the very same store")
        game.tap_object("ExitSettingsButton")
        time.sleep(0.3)
        game.tap_object("LoadButton")
        game.wait_scene("Level")
        time.sleep(1.5)
        check_same_world(game.dump(), saved, "the import")
        print("  LOAD plays the imported world, block for block")
    finally:
        shutil.rmtree(downloads, ignore_errors=True)


def has_block(dump, block):
    return any(b["name"] == block["name"] and abs(b["x"] - block["x"]) < 0.01 and
               abs(b["y"] - block["y"]) < 0.01 for b in dump["game"]["world"])


def break_block_under_figure(game):
    """Taps the block the figure stands on; returns it once it is gone."""
    game.page.wait_for(
        "(() => { const p = JSON.parse(Module.blockyardDump()).game.player; return p.grounded &&"
        " Math.abs(p.velocity[0]) < 0.01 && Math.abs(p.velocity[1]) < 0.01; })()",
        "the figure to stand still on the ground", 10, interval=0.2)
    dump = game.dump()
    me = player(dump)
    # Solid blocks only: the figure may stand in front of a passable one (a tree's trunk).
    below = [b for b in dump["game"]["world"] if abs(b["x"] - me["x"]) < 0.8 and
             b["y"] < me["y"] and not b.get("trigger") and "chicken" not in b["name"].lower()]
    if not below:
        raise Failure(f"no block under the figure at x {me['x']}")
    block = max(below, key=lambda b: b["y"])
    game.tap(*game.world_point(block["x"], block["y"]))
    game.page.wait_for(
        "(() => { const w = JSON.parse(Module.blockyardDump()).game.world; return !w.some(b =>"
        " b.name === %s && Math.abs(b.x - %r) < 0.01 && Math.abs(b.y - %r) < 0.01); })()"
        % (json.dumps(block["name"]), block["x"], block["y"]),
        f"the tapped block {block['name']} at {block['x']}, {block['y']} to break", 5)
    print(f"  broke {block['name']} at {block['x']}, {block['y']}")
    time.sleep(0.5)
    return block


def storage_writes(page):
    return page.evaluate("Module.blockyardStorage ? Module.blockyardStorage.writes : 0")


def wait_stored(page, writes, what):
    page.wait_for("Module.blockyardStorage.writes > %d && !Module.blockyardStorage.busy" % writes,
                  f"{what} to reach the browser's storage", 20)


def reload_and_load(game, shots, name):
    """Reloads the page, taps LOAD; returns the dump of the loaded game and the first frame's
    milliseconds."""
    page = game.page
    page.call("Page.reload", ignoreCache=False)
    ms = first_frame(page)
    game.wait_shown("LoadButton")
    time.sleep(2)
    if name:
        page.screenshot(shots + f"/{name}-menu-after-reload.png")
    game.tap_object("LoadButton")
    game.wait_scene("Level")
    time.sleep(1.5)
    return game.dump(), ms


def check_same_world(loaded, saved, what):
    if world_blocks(loaded) != world_blocks(saved):
        a, b = set(world_blocks(saved)), set(world_blocks(loaded))
        raise Failure(f"the world loaded after {what} differs from the saved one: {len(a)} "
                      f"blocks saved, {len(b)} loaded; missing {sorted(a - b)[:5]}, "
                      f"new {sorted(b - a)[:5]}")
    if abs(player(loaded)["x"] - player(saved)["x"]) > 0.5:
        raise Failure(f"after {what} the figure came back at x {player(loaded)['x']}, "
                      f"saved at {player(saved)['x']}")


def phone_run(page, url, shots, server):
    page.call("Emulation.setDeviceMetricsOverride", width=PHONE["width"], height=PHONE["height"],
              deviceScaleFactor=PHONE["scale"], mobile=True,
              screenOrientation={"type": "landscapePrimary", "angle": 90})
    page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    page.call("Page.navigate", url=url + "?platform=android")
    ms = first_frame(page)
    game = Game(page, touch=True)
    game.wait_shown("PlayButton")
    dump = game.dump()
    if dump["platform"] != "android":
        raise Failure(f"the page runs as {dump['platform']!r}, not as a phone")
    canvas = page.evaluate("[Module.canvas.width, Module.canvas.height]")
    expected = [PHONE["width"] * PHONE["scale"], PHONE["height"] * PHONE["scale"]]
    if canvas != expected:
        raise Failure(f"the canvas is {canvas} pixels, not the screen's {expected}")
    print(f"  first frame after {ms:.0f} ms; menu on a {canvas[0]}x{canvas[1]} canvas")
    size = check_first_load(page)
    print(f"  the first load downloaded {size / 1e6:.2f} MB")
    check_offline(page, url, server, shots)
    check_update(page, url, server, shots)
    time.sleep(2)  # the menu's opening animation
    page.screenshot(shots + "/1-menu.png")

    print("- PLAY, by touch")
    game.tap_object("PlayButton")
    game.wait_scene("Level")
    game.wait_shown("Joystick")
    time.sleep(1.5)  # the loading cover lifts after a second
    start = player(game.dump())
    page.screenshot(shots + "/2-level.png")

    print("- a walk to the right with the on-screen joystick")
    jx, jy = game.object_point("Joystick")
    game.touches("touchStart", [(jx, jy)])
    for step in range(1, 11):
        game.touches("touchMove", [(jx + 4 * step, jy)])
        time.sleep(0.03)
    time.sleep(1.2)
    walked = player(game.dump())
    page.screenshot(shots + "/3-walking.png")
    game.touches("touchEnd", [])
    time.sleep(0.5)
    if not walked["x"] > start["x"] + 0.5:
        raise Failure(f"the figure did not walk right: x {start['x']} -> {walked['x']}")
    print(f"  the figure walked from x {start['x']:.2f} to {walked['x']:.2f}")

    print("- a tap breaks the block under the figure")
    block = break_block_under_figure(game)
    page.screenshot(shots + "/4-block-broken.png")

    print("- the autosave (80 s of game time after the start)")
    writes = storage_writes(page)
    page.wait_for(
        "JSON.parse(Module.blockyardDump()).game.notifications.some(n => n.message === "
        "'GAME SAVED')", "the autosave's GAME SAVED", 120, interval=0.5)
    wait_stored(page, writes, "the autosave")
    saved = game.dump()
    page.screenshot(shots + "/5-saved.png")
    if has_block(saved, block):
        raise Failure("the broken block is back in the world before the save")

    print("- reload, LOAD")
    loaded, ms_reload = reload_and_load(game, shots, "6")
    page.screenshot(shots + "/7-loaded.png")
    check_same_world(loaded, saved, "the autosave")
    print(f"  {len(world_blocks(loaded))} blocks came back as saved, the broken one still gone; "
          f"first frame after the reload in {ms_reload:.0f} ms")

    print("- the page hidden (another app in front): paused as the pause button would")
    check_paused_while_unseen(game, lambda: set_visibility(page, "hidden"),
                              lambda: set_visibility(page, "visible"), "hiding the page")
    page.screenshot(shots + "/7b-paused-after-hidden.png")
    game.tap_object("BG")
    page.wait_for("JSON.parse(Module.blockyardDump()).game.panels.pauseUI === false",
                  "a tap outside the panel to play on", 5)

    print("- another block, then the page is hidden (as when the tab closes): it saves first")
    second = break_block_under_figure(game)
    writes = storage_writes(page)
    page.evaluate("window.dispatchEvent(new PageTransitionEvent('pagehide')), 1")
    wait_stored(page, writes, "the save at pagehide")
    hidden = game.dump()
    loaded, _ = reload_and_load(game, shots, "")
    page.screenshot(shots + "/8-loaded-after-pagehide.png")
    if has_block(loaded, second):
        raise Failure("the block broken before the page was hidden is back after the reload")
    check_same_world(loaded, hidden, "the page was hidden")
    print("  the world saved at pagehide came back")

    print("- the phone held upright: the page asks to turn it, and the game pauses")
    def upright():
        page.call("Emulation.setDeviceMetricsOverride", width=PHONE["height"],
                  height=PHONE["width"], deviceScaleFactor=PHONE["scale"], mobile=True,
                  screenOrientation={"type": "portraitPrimary", "angle": 0})
        page.wait_for("getComputedStyle(document.getElementById('rotate')).display === 'flex'",
                      "the request to turn the phone", 5)
        page.screenshot(shots + "/9-upright.png")

    def sideways():
        page.call("Emulation.setDeviceMetricsOverride", width=PHONE["width"],
                  height=PHONE["height"], deviceScaleFactor=PHONE["scale"], mobile=True,
                  screenOrientation={"type": "landscapePrimary", "angle": 90})
        page.wait_for("getComputedStyle(document.getElementById('rotate')).display === 'none'",
                      "the request to turn the phone to go", 5)

    check_paused_while_unseen(game, upright, sideways, "turning the phone upright")
    page.screenshot(shots + "/9b-paused-after-upright.png")

    print("- without ?platform, a touch screen makes it a phone")
    page.call("Emulation.setDeviceMetricsOverride", width=PHONE["width"], height=PHONE["height"],
              deviceScaleFactor=PHONE["scale"], mobile=True,
              screenOrientation={"type": "landscapePrimary", "angle": 90})
    page.call("Page.navigate", url=url)
    first_frame(page)
    if game.dump()["platform"] != "android":
        raise Failure(f"a touch screen runs as {game.dump()['platform']!r}, not as a phone")
    game.wait_shown("SettingsButton")
    time.sleep(1.5)
    return ms, size, hidden


def shown_buttons(game):
    """The game's safe area and its shown controls, each (name, x, y, w, h) in canvas pixels."""
    rows = [line.split() for line in game.page.evaluate("Module.blockyardQuery('buttons')")
            .splitlines() if line]
    boxes = [(r[0], *map(float, r[1:])) for r in rows]
    return boxes[0][1:], boxes[1:]


def check_inside(game, safe, what, at_least):
    safe_area, buttons = shown_buttons(game)
    if [round(v) for v in safe_area] != [round(v) for v in safe]:
        raise Failure(f"{what}: the game's safe area is {safe_area}, not the page's {safe}")
    x0, y0, w, h = safe
    outside = [b[0] for b in buttons
               if b[1] < x0 - 0.5 or b[2] < y0 - 0.5 or b[1] + b[3] > x0 + w + 0.5 or
               b[2] + b[4] > y0 + h + 0.5]
    if len(buttons) < at_least or outside:
        raise Failure(f"{what}: {len(buttons)} buttons, outside the safe area: {outside}")
    return len(buttons)


def notch_run(page, url, shots):
    """A phone with a notch on its side, then a tablet held upright: the buttons keep to the safe
    area, and the tablet plays upright."""
    # The notch on the left, rounded corners on the right, the home bar below (CSS pixels).
    insets = {"left": 47, "top": 0, "right": 47, "bottom": 21}
    page.call("Emulation.setDeviceMetricsOverride", width=PHONE["width"], height=PHONE["height"],
              deviceScaleFactor=PHONE["scale"], mobile=True,
              screenOrientation={"type": "landscapePrimary", "angle": 90})
    page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    query = "?platform=android"
    try:  # the browser's own env(safe-area-inset-*), where DevTools can set it
        page.call("Emulation.setSafeAreaInsetsOverride", insets=insets)
        how = "env(safe-area-inset-*)"
    except Failure:
        query += "&insets=%d,%d,%d,%d" % (insets["left"], insets["top"], insets["right"],
                                          insets["bottom"])
        how = "?insets="
    page.call("Page.navigate", url=url + query)
    first_frame(page)
    game = Game(page, touch=True)
    game.wait_shown("PlayButton")
    k = PHONE["scale"]
    safe = [insets["left"] * k, insets["top"] * k,
            (PHONE["width"] - insets["left"] - insets["right"]) * k,
            (PHONE["height"] - insets["top"] - insets["bottom"]) * k]
    time.sleep(1)
    menu = check_inside(game, safe, "the menu with a notch", 5)  # play, load, settings, skin, exit
    game.tap_object("PlayButton")
    game.wait_scene("Level")
    game.wait_shown("Joystick")
    time.sleep(1.5)
    level = check_inside(game, safe, "play with a notch", 7)  # stick, jump, ladder, drop, ...
    page.screenshot(shots + "/9a-notch.png")
    print(f"  insets by {how}: {menu} menu buttons and {level} in play inside the safe area")
    if how != "?insets=":
        page.call("Emulation.setSafeAreaInsetsOverride", insets={})

    print("- a tablet held upright (768x1024): it plays as it is")
    page.call("Emulation.setDeviceMetricsOverride", width=768, height=1024, deviceScaleFactor=2,
              mobile=True, screenOrientation={"type": "portraitPrimary", "angle": 0})
    page.call("Page.navigate", url=url + "?platform=android")
    first_frame(page)
    game.wait_shown("PlayButton")
    if page.evaluate("getComputedStyle(document.getElementById('rotate')).display") != "none":
        raise Failure("an upright tablet is asked to turn")
    time.sleep(1)
    game.tap_object("PlayButton")
    game.wait_scene("Level")
    game.wait_shown("Joystick")
    time.sleep(1.5)
    check_inside(game, [0, 0, 768 * 2, 1024 * 2], "an upright tablet", 7)
    page.screenshot(shots + "/9b-tablet-upright.png")


def desktop_run(page, url, shots):
    page.call("Emulation.setTouchEmulationEnabled", enabled=False)
    page.call("Emulation.setDeviceMetricsOverride", width=1280, height=720, deviceScaleFactor=1,
              mobile=False)
    page.call("Page.navigate", url=url)
    first_frame(page)
    game = Game(page, touch=False)
    game.wait_shown("PlayButton")
    time.sleep(2)
    dump = game.dump()
    if dump["platform"] != "desktop":
        raise Failure(f"a page without touch runs as {dump['platform']!r}, not as desktop")
    game.tap_object("PlayButton")  # a click
    game.wait_scene("Level")
    time.sleep(1.5)
    start = player(game.dump())
    page.call("Input.dispatchKeyEvent", type="keyDown", key="ArrowRight", code="ArrowRight",
              windowsVirtualKeyCode=39)
    time.sleep(1.2)
    page.call("Input.dispatchKeyEvent", type="keyUp", key="ArrowRight", code="ArrowRight",
              windowsVirtualKeyCode=39)
    walked = player(game.dump())
    page.screenshot(shots + "/10-desktop.png")
    if not walked["x"] > start["x"] + 0.5:
        raise Failure(f"the Right key did not walk the figure: x {start['x']} -> {walked['x']}")
    print(f"  mouse click on PLAY, Right key: the figure walked from x {start['x']:.2f} "
          f"to {walked['x']:.2f}")


def print_console(page):
    """The page's last console lines and exceptions, for a failure's story."""
    lines = []
    for e in page.events:
        if e.get("method") == "Runtime.consoleAPICalled":
            args = e["params"]["args"]
            lines.append(" ".join(str(a.get("value", a.get("description", ""))) for a in args))
        elif e.get("method") == "Runtime.exceptionThrown":
            d = e["params"]["exceptionDetails"]
            lines.append("exception: " + str(d.get("exception", {}).get("description", d)))
    for line in lines[-30:]:
        print("  page: " + line[:500], file=sys.stderr)



def require_build(folder):
    """Stops with a message when the folder holds no browser build."""
    for name in ("index.html", "blockyard.js", "blockyard.wasm", "blockyard.data"):
        if not os.path.exists(os.path.join(folder, name)):
            raise Failure(f"{folder}/{name} is missing: run tools/web.sh first")


def stop(process, server, profile):
    """Ends Chromium, the server and the scratch profile of a run."""
    if process:
        process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
    server.stop()
    shutil.rmtree(profile, ignore_errors=True)

def main():
    folder = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-web"))
    require_build(folder)
    shots = os.path.join(folder, "artefacts")
    shutil.rmtree(shots, ignore_errors=True)  # only this run's screenshots
    os.makedirs(shots)
    started = time.monotonic()
    # A copy is served, which the test deploys a new build into.
    served = tempfile.mkdtemp(prefix="blockyard-served-")
    shutil.copytree(folder, served, dirs_exist_ok=True,
                    ignore=shutil.ignore_patterns("artefacts", "cmake", "deps"))
    server = Server(served)
    url = f"http://127.0.0.1:{server.port}/index.html"
    profile = tempfile.mkdtemp(prefix="blockyard-chromium-")
    process = None
    try:
        process, port = start_chromium(profile)
        page = open_page(port)
        page.call("Page.enable")
        page.call("Runtime.enable")
        page.call("Network.enable")
        with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/version", timeout=10) as r:
            browser = Page(json.load(r)["webSocketDebuggerUrl"])
        print(f"- a phone, {PHONE['width']}x{PHONE['height']} CSS pixels, touch: {url}")
        try:
            ms, size, saved = phone_run(page, url, shots, server)
            print("- EXPORT and IMPORT of the saved world (a download and a file picker)")
            save_file_run(page, browser, url, shots, saved)
            print("- a phone with a notch: the buttons keep to the safe area")
            notch_run(page, url, shots)
            print("- a desktop browser: mouse and keyboard")
            desktop_run(page, url, shots)
        except Failure:
            print_console(page)
            raise
        errors = [e for e in page.events if e.get("method") == "Runtime.exceptionThrown"]
        if errors:
            raise Failure("the page threw: " +
                          json.dumps(errors[0]["params"]["exceptionDetails"])[:1000])
    finally:
        stop(process, server, profile)
        shutil.rmtree(served, ignore_errors=True)
    print(f"web_test: passed in {time.monotonic() - started:.0f} s; download {size / 1e6:.2f} MB "
          f"(as served, compressed); first frame after {ms:.0f} ms")


if __name__ == "__main__":
    try:
        main()
    except Failure as e:
        print(f"web_test: FAILED: {e}", file=sys.stderr)
        sys.exit(1)

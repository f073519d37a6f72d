#!/usr/bin/env python3
"""Plays the browser build in headless Chromium while the browser's storage fails or is shared
with another tab, and checks what the player is told and that the saved world survives.

    tools/web_storage_test.py [BUILD_WEB_DIR]      (default build-web/, made by tools/web.sh)

One Chromium with one profile, so that each case finds the saves the one before it left, driven
as tools/web_test.py drives it. Faults are put into the page before its scripts run
(Page.addScriptToEvaluateOnNewDocument) and switched from the test: IndexedDB's put throwing
QuotaExceededError or aborting its transaction, indexedDB.open refused (thrown, or failed as a
request) or slow, window.indexedDB deleted, navigator.locks deleted; the site's IndexedDB is
cleared mid-game with Storage.clearDataForOrigin; a second tab opens the same page. What the
player sees comes from the game's notifications (Module.blockyardDump()) and from the page's own
messages. Whether a save survived is seen by reloading and pressing LOAD, with put failing during
the reload, so that the save the game makes when the page is hidden cannot land in place of the
one under test. Prints each case's seconds; screenshots go to BUILD_WEB_DIR/artefacts/storage-*.
"""
import json
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_test  # noqa: E402  (the browser driver)
from web_test import Failure, Game, Page  # noqa: E402

# Wraps the browser's storage before the page's scripts run; window.blockyardFault switches it.
FAULTS = r"""
(() => {
  const fault = window.blockyardFault =
      Object.assign({put: false, open: "", openDelayMs: 0, noIndexedDB: false, noLocks: false,
                     persistCalls: 0}, %s);
  if (fault.noLocks) Object.defineProperty(navigator, "locks", {value: undefined});
  if (fault.noIndexedDB) {
    delete window.indexedDB;
    if (typeof indexedDB !== "undefined") {
      Object.defineProperty(window, "indexedDB", {value: undefined});
    }
  }
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function () {
    if (fault.put === "abort") {  // the put is taken, and its transaction then fails
      const request = put.apply(this, arguments);
      this.transaction.abort();
      return request;
    }
    if (fault.put) throw new DOMException("the quota is exceeded (injected)", "QuotaExceededError");
    return put.apply(this, arguments);
  };
  const open = IDBFactory.prototype.open;
  IDBFactory.prototype.open = function () {
    if (fault.open === "throw") {
      throw new DOMException("storage is blocked (injected)", "SecurityError");
    }
    if (fault.open === "error") {  // a request that fails, as a damaged or full disk makes it
      const request =
          {error: new DOMException("the database cannot be opened (injected)", "UnknownError")};
      setTimeout(() => request.onerror && request.onerror({preventDefault() {}}), 0);
      return request;
    }
    const request = open.apply(this, arguments);
    if (fault.openDelayMs) {  // a slow disk: the database answers late
      const delay = fault.openDelayMs;
      let handler = null;
      Object.defineProperty(request, "onsuccess",
                            {get: () => handler, set: (h) => { handler = h; }});
      request.addEventListener(
          "success", (e) => setTimeout(() => handler && handler.call(request, e), delay));
    }
    return request;
  };
  if (navigator.storage && navigator.storage.persist) {
    const persist = navigator.storage.persist.bind(navigator.storage);
    navigator.storage.persist = () => { ++fault.persistCalls; return persist(); };
  }
})();
"""

SAVED, NOT_SAVED = "GAME SAVED", "GAME NOT SAVED"
OFF = "SAVING IS OFF - THIS BROWSER KEEPS NO SAVES"


class Tab:
    """One page of the browser: its DevTools connection, the game on it and its fault script."""

    def __init__(self, browser_port, target_id, url):
        self.target_id = target_id
        self.page = Page(target_url(browser_port, target_id))
        page = self.page
        self.url = url
        self.game = Game(page, touch=False)
        self.script = None
        page.call("Page.enable")
        page.call("Runtime.enable")
        page.call("Emulation.setDeviceMetricsOverride", width=1280, height=720,
                  deviceScaleFactor=1, mobile=False)

    def faults(self, **start):
        """The faults every later document of this tab starts with."""
        if self.script:
            self.page.call("Page.removeScriptToEvaluateOnNewDocument", identifier=self.script)
        self.script = self.page.call("Page.addScriptToEvaluateOnNewDocument",
                                     source=FAULTS % json.dumps(start))["identifier"]

    def fault(self, **now):
        self.page.evaluate("Object.assign(window.blockyardFault, %s), 1" % json.dumps(now))

    def storage(self, field):
        return self.page.evaluate("Module.blockyardStorage.%s" % field)

    def frame(self):
        return self.game.dump()["frame"]

    def notes_since(self, frame):
        return [n["message"] for n in self.game.dump()["game"]["notifications"]
                if n["frame"] >= frame]

    def wait_note(self, message, since, timeout=10):
        self.page.wait_for(
            "JSON.parse(Module.blockyardDump()).game.notifications.some(n => n.frame >= %d &&"
            " n.message === %s)" % (since, json.dumps(message)),
            f"{message!r} on the screen", timeout, interval=0.1)

    def notice(self):
        return self.page.evaluate(
            "(() => { const n = document.getElementById('notice');"
            " return n.style.display === 'none' ? '' : n.textContent; })()")

    def message(self):
        return self.page.evaluate(
            "(() => { const n = document.getElementById('message');"
            " return n && n.style.display !== 'none' ? n.textContent : ''; })()")

    def start(self, navigate=False):
        """Loads the page (again); waits for the menu."""
        if navigate:
            self.page.call("Page.navigate", url=self.url)
        else:
            self.page.call("Page.reload", ignoreCache=False)
        web_test.first_frame(self.page)
        self.game.wait_shown("PlayButton")
        time.sleep(1.5)  # the menu's opening animation

    def play(self):
        self.game.tap_object("PlayButton")
        self.game.wait_scene("Level")
        time.sleep(1.5)  # the loading cover lifts after a second

    def load(self):
        self.game.tap_object("LoadButton")
        self.game.wait_scene("Level")
        time.sleep(1.5)
        return self.game.dump()

    def save(self, expect, tapped=None):
        """Taps the save button (unless `tapped` gives the frame and the writes of a tap already
        made); returns the dump once `expect` is on the screen, after checking that the other
        answer never came."""
        if tapped:
            since, writes = tapped
        else:
            since, writes = self.frame(), self.storage("writes")
            self.game.tap_object("SaveButton")
        self.wait_note(expect, since)
        time.sleep(0.3)
        dump = self.game.dump()
        other = SAVED if expect == NOT_SAVED else NOT_SAVED
        if other in self.notes_since(since):
            raise Failure(f"the save showed {other!r} as well as {expect!r}: "
                          f"{self.notes_since(since)}")
        if expect == SAVED and self.storage("writes") <= writes:
            raise Failure("GAME SAVED was shown before the browser's database had the save")
        return dump

    def hide_and_show(self):
        """The page hidden and shown again, as when another tab comes in front: the autosave's
        save (and the pause, played on from). Returns the frame it was hidden in."""
        since = self.frame()
        self.page.evaluate("window.dispatchEvent(new PageTransitionEvent('pagehide')), 1")
        time.sleep(0.1)
        self.page.evaluate("window.dispatchEvent(new PageTransitionEvent('pageshow')), 1")
        self.play_on()
        return since

    def play_on(self):
        """A game back in front waits paused, as after its pause button: a tap outside the panel
        plays on."""
        time.sleep(0.2)
        if self.game.dump()["game"]["panels"].get("pauseUI"):
            self.game.tap_object("BG")
            self.page.wait_for("JSON.parse(Module.blockyardDump()).game.panels.pauseUI === false",
                               "a tap outside the pause panel to play on", 5)

    def restart(self, **faults):
        """A new session on this tab, whose page starts with these faults. Put fails while the
        page goes, so that its save when hidden cannot land in place of the one under test."""
        self.fault(put=True)
        self.faults(**faults)
        self.start()

    def reload_and_load(self):
        """What the browser's database holds, as the next session finds it."""
        self.restart()
        if self.storage("off"):
            raise Failure("saving is off after the reload: " + self.storage("off"))
        return self.load()


def check_off(tab, what, shots):
    """A session whose browser keeps nothing: it says so, plays, and every save fails."""
    off = tab.storage("off")
    if not off:
        raise Failure(f"{what}: the page did not turn saving off")
    if "Saving is off" not in tab.notice():
        raise Failure(f"{what}: the page does not say that saving is off: {tab.notice()!r}")
    tab.play()
    tab.wait_note(OFF, 0)
    tab.page.screenshot(shots + f"/storage-{what.replace(' ', '-')}.png")
    web_test.break_block_under_figure(tab.game)
    tab.save(NOT_SAVED)
    since = tab.hide_and_show()
    tab.wait_note(NOT_SAVED, since + 1)
    if SAVED in tab.notes_since(since):
        raise Failure(f"{what}: the save when hidden showed GAME SAVED")
    # The database working again later changes nothing: this session never read the save there.
    tab.fault(open="")
    tab.save(NOT_SAVED)
    if tab.storage("writes") != 0:
        raise Failure(f"{what}: {tab.storage('writes')} writes reached a database it could "
                      "not read")
    print(f"  the page says {tab.notice()!r}; the game shows {OFF!r}, and GAME NOT SAVED at each "
          f"save ({off})")


def targets(browser_port):
    with web_test.urllib.request.urlopen(f"http://127.0.0.1:{browser_port}/json/list",
                                         timeout=10) as r:
        return json.load(r)


def target_url(browser_port, target_id):
    """The DevTools address of a tab, once the browser lists it."""
    end = time.monotonic() + 10
    while time.monotonic() < end:
        for t in targets(browser_port):
            if t["id"] == target_id:
                return t["webSocketDebuggerUrl"]
        time.sleep(0.1)
    raise Failure(f"the tab {target_id} did not appear")


def run(browser_port, url, shots):
    first = next(t for t in targets(browser_port) if t["type"] == "page")
    tab = Tab(browser_port, first["id"], url)
    try:
        return cases(tab, browser_port, url, shots)
    except Failure:
        web_test.print_console(tab.page)
        raise


def cases(tab, browser_port, url, shots):
    origin = url.rsplit("/", 1)[0]
    timings = []

    def case(title):
        timings.append((title, time.monotonic()))
        print("- " + title)

    case("a save reaches the browser's database; the first save asks to keep the storage")
    tab.faults()
    tab.start(navigate=True)
    if tab.page.evaluate("blockyardFault.persistCalls") != 0:
        raise Failure("the page asked for persistent storage before any save")
    tab.play()
    web_test.break_block_under_figure(tab.game)
    saved = tab.save(SAVED)
    tab.save(SAVED)
    calls = tab.page.evaluate("blockyardFault.persistCalls")
    if calls != 1:
        raise Failure(f"two saves asked for persistent storage {calls} times, not once")
    print(f"  GAME SAVED after the write; persistent storage asked once "
          f"(granted: {tab.storage('persistent')})")

    case("put throws QuotaExceededError, or its transaction aborts: GAME NOT SAVED, never GAME "
         "SAVED; the last save stays")
    tab.fault(put=True)
    web_test.break_block_under_figure(tab.game)
    tab.save(NOT_SAVED)
    since = tab.hide_and_show()  # the autosave's path
    tab.wait_note(NOT_SAVED, since + 1)
    if SAVED in tab.notes_since(since):
        raise Failure("the save when hidden showed GAME SAVED while put failed")
    tab.fault(put="abort")  # where a full disk shows in most browsers: the transaction aborts
    tab.save(NOT_SAVED)
    failures = tab.storage("failures")
    tab.page.screenshot(shots + "/storage-put-fails.png")
    loaded = tab.reload_and_load()
    web_test.check_same_world(loaded, saved, "saves whose put failed")
    print(f"  {failures} writes failed; the world of the last good save came back")

    case("a failed write is tried again: it lands once put works")
    web_test.break_block_under_figure(tab.game)
    tab.fault(put=True)
    saved = tab.save(NOT_SAVED)
    writes = tab.storage("writes")
    tab.fault(put=False)
    tab.page.wait_for("Module.blockyardStorage.writes > %d" % writes,
                      "the failed write to be tried again", 10, interval=0.1)
    loaded = tab.reload_and_load()
    web_test.check_same_world(loaded, saved, "a write tried again")
    print("  the retry wrote the save that had failed")

    case("the site's data cleared mid-game: the database is opened again at the next save")
    web_test.break_block_under_figure(tab.game)
    tab.page.call("Storage.clearDataForOrigin", origin=origin, storageTypes="indexeddb")
    names = tab.page.evaluate("indexedDB.databases().then(d => d.map(x => x.name))")
    if names:
        raise Failure(f"the site's databases are still there after clearing: {names}")
    tab.fault(openDelayMs=1500)  # the announcement must wait for the database's answer
    since, writes = tab.frame(), tab.storage("writes")
    tab.game.tap_object("SaveButton")
    time.sleep(0.8)
    if tab.notes_since(since):
        raise Failure(f"the save showed {tab.notes_since(since)} before the database answered")
    saved = tab.save(SAVED, tapped=(since, writes))
    loaded = tab.reload_and_load()
    web_test.check_same_world(loaded, saved, "the site's data was cleared")
    print("  nothing shown while the database was opened again, then GAME SAVED; the world "
          "came back")

    case("cleared while indexedDB.open fails: GAME NOT SAVED, then the retry opens it")
    web_test.break_block_under_figure(tab.game)
    tab.fault(open="error")
    tab.page.call("Storage.clearDataForOrigin", origin=origin, storageTypes="indexeddb")
    saved = tab.save(NOT_SAVED)
    writes = tab.storage("writes")
    tab.fault(open="")
    tab.page.wait_for("Module.blockyardStorage.writes > %d" % writes,
                      "the write to be tried again once the database opens", 10, interval=0.1)
    loaded = tab.reload_and_load()
    web_test.check_same_world(loaded, saved, "the database was opened again")
    print("  the retry opened the database again and wrote the save")
    kept = saved

    case("indexedDB.open refused at the start: plays without saving; the save stays")
    tab.restart(open="throw")
    check_off(tab, "open refused", shots)
    loaded = tab.reload_and_load()
    web_test.check_same_world(loaded, kept, "a session whose storage was refused")
    print("  the next session loaded the save from before")

    case("no IndexedDB at all: plays without saving, says so; the save stays")
    tab.restart(noIndexedDB=True)
    if tab.page.evaluate("typeof indexedDB") != "undefined":
        raise Failure("the page still has indexedDB")
    check_off(tab, "no IndexedDB", shots)
    loaded = tab.reload_and_load()
    web_test.check_same_world(loaded, kept, "a session without IndexedDB")
    print("  the next session loaded the save from before")

    case("two tabs: the second says the game is open in the first and waits; it never writes")
    second = two_tabs(tab, browser_port, url, shots)

    case("two tabs without Web Locks (http on a local network): the tabs ask each other")
    second.restart(noLocks=True)
    second.load()
    two_tabs(second, browser_port, url, "", noLocks=True)

    timings.append(("end", time.monotonic()))
    return [(title, end - start) for (title, start), (_, end) in zip(timings, timings[1:])]


def two_tabs(first, browser_port, url, shots, **faults):
    """A second tab opens the page while the first plays; the first saves on and closes; the
    second then starts and loads that save. Returns the second."""
    target = first.page.call("Target.createTarget", url="about:blank")["targetId"]
    second = Tab(browser_port, target, url)
    second.faults(**faults)
    second.page.call("Page.navigate", url=url)
    second.page.wait_for("document.getElementById('message').style.display === 'flex'",
                         "the second tab's message", 10)
    time.sleep(2)  # time for it to have started, were it going to
    if "open in another tab" not in second.message():
        raise Failure(f"the second tab says {second.message()!r}")
    if second.page.evaluate("typeof Module.blockyardDump") != "undefined" or \
            second.storage("asked") != 0:
        raise Failure("the second tab started the game or wrote the store")
    first.page.wait_for("document.getElementById('notice').textContent.includes('another tab')",
                        "the first tab's notice of the second", 5)
    if shots:
        second.page.screenshot(shots + "/storage-second-tab.png")
        first.page.screenshot(shots + "/storage-first-tab.png")
    print(f"  second tab: {second.message()!r}; first tab: {first.notice()!r}")
    # The player goes back to the first tab, which plays and saves on.
    first.page.call("Target.activateTarget", targetId=first.target_id)
    first.page.wait_for("document.visibilityState === 'visible'", "the first tab in front", 5)
    first.play_on()
    web_test.break_block_under_figure(first.game)
    kept = first.save(SAVED)
    first.fault(put=True)  # nothing it writes while closing may stand in for the save
    first.page.call("Target.closeTarget", targetId=first.target_id)
    web_test.first_frame(second.page)
    second.game.wait_shown("LoadButton")
    if second.message():
        raise Failure(f"the second tab still says {second.message()!r} after the first closed")
    time.sleep(1.5)
    loaded = second.load()
    web_test.check_same_world(loaded, kept, "the first tab closed")
    print("  once the first tab closed, the second started and loaded its last save")
    return second


def main():
    folder = os.path.abspath(sys.argv[1] if len(sys.argv) > 1
                             else os.path.join(web_test.ROOT, "build-web"))
    web_test.require_build(folder)
    shots = os.path.join(folder, "artefacts")
    os.makedirs(shots, exist_ok=True)
    started = time.monotonic()
    server = web_test.Server(folder)
    url = f"http://127.0.0.1:{server.port}/index.html"
    profile = tempfile.mkdtemp(prefix="blockyard-chromium-")
    process = None
    try:
        process, port = web_test.start_chromium(profile)
        timings = run(port, url, shots)
    finally:
        web_test.stop(process, server, profile)
    print("\n| case | seconds |\n|---|---|")
    for title, seconds in timings:
        print(f"| {title} | {seconds:.0f} |")
    print(f"web_storage_test: passed in {time.monotonic() - started:.0f} s")


if __name__ == "__main__":
    try:
        main()
    except Failure as e:
        print(f"web_storage_test: FAILED: {e}", file=sys.stderr)
        sys.exit(1)

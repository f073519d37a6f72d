// Runs before the program starts. The data folder (the settings store with the saved game,
// screenshots, recordings) lives in memory and is kept in the browser's IndexedDB: read from it
// before main() runs, and written back after every commit through Module.blockyardStorage
// (web_page.cpp). One tab plays a store at a time: another waits, saying so, until it closes.
//
// The database keeps the layout of Emscripten's IDBFS (a database named by the folder, version 21,
// an object store FILE_DATA of {timestamp, mode, contents} keyed by path), so the saves of earlier
// builds load. It is written here rather than by IDBFS so that every failure is seen and none
// lands halfway: IDBFS reports a failed request as a success (its error handlers pass on an
// undefined error), never answers after an aborted transaction, and commits the rest of a write
// whose first put threw. Here a write is one transaction, aborted on any error and reported so.
(function () {
  var folder = "/home/web_user/.local/share/blockyard";
  var FILES = "FILE_DATA";
  var VERSION = 21;
  var READ_TIMEOUT_MS = 20000, WRITE_TIMEOUT_MS = 10000;  // unanswered by then: failed
  var RETRY_FIRST_MS = 1000, RETRY_LAST_MS = 60000;

  // The state of the browser's storage, also for a test: the counts of writes that reached the
  // database and of those that did not; `asked` numbers each write asked for (one per commit),
  // and every one up to `written` is in the database, every one after it up to `failed` has
  // failed (and is tried again). `off` says why nothing is read or written at all.
  var storage = Module["blockyardStorage"] = {
    busy: false, writes: 0, failures: 0, asked: 0, written: 0, failed: 0, off: "", error: "",
    persistAsked: false, persistent: null,
  };

  function tell(kind, text, seconds) {
    if (typeof Module[kind] === "function") Module[kind](text, seconds);
  }

  function describe(error) {
    if (!error) return "no reason given";
    return error.name && error.message ? error.name + ": " + error.message : String(error);
  }

  // ---------------------------------------------------------------- one tab holds the world

  // The tab that holds the store's lock plays it, for as long as it lives; the browser lets go
  // when the tab closes or crashes. Another tab says so, tells the holder, and starts once the
  // lock is free. Without Web Locks (an insecure page: http on a local network) the tabs ask each
  // other over a BroadcastChannel instead.
  function holdTheWorld(start) {
    var name = "blockyard " + folder;
    var channel = typeof BroadcastChannel === "function" ? new BroadcastChannel(name) : null;
    var waiting = false, holding = false;
    function wait() {
      if (waiting) return;
      waiting = true;
      tell("pageMessage",
           "Blockyard is open in another tab.\nIt starts here when that tab is closed.");
      if (channel) channel.postMessage("waiting");
    }
    function go() {
      holding = true;
      if (waiting) tell("pageMessage", "");
      waiting = false;
      start();
    }
    if (channel) {
      channel.addEventListener("message", function (event) {
        if (event.data === "waiting" && holding) {
          tell("pageNotice", "Blockyard was opened in another tab too: it waits there until " +
                             "this tab is closed.", 10);
        }
      });
    }
    if (navigator.locks && navigator.locks.request) {
      // A tab reloading this one lets go a moment after the new page asks: only a lock still
      // held after that is another tab's.
      var shown = setTimeout(wait, 500);
      navigator.locks.request(name, function () {
        clearTimeout(shown);
        go();
        return new Promise(function () {});  // held until the page goes
      });
      return;
    }
    if (!channel) {
      go();  // nothing to ask: this browser cannot tell tabs apart
      return;
    }
    // The holder answers every "who"; a tab asks every second and starts once nobody answers.
    // (Two tabs opening in the same moment may both start, and a tab the browser has frozen
    // does not answer: Web Locks have neither gap.)
    var answered = false;
    channel.addEventListener("message", function (event) {
      if (event.data === "who" && holding) channel.postMessage("mine");
      else if (event.data === "mine" && !holding) answered = true;
    });
    (function ask() {
      answered = false;
      channel.postMessage("who");
      setTimeout(function () {
        if (!answered) return go();
        wait();
        setTimeout(ask, 1000);
      }, 500);
    })();
  }

  // ---------------------------------------------------------------- the database

  var db = null;  // the open database; null: the next write opens it

  function openDatabase(callback) {
    var request;
    try {
      request = indexedDB.open(folder, VERSION);
    } catch (e) {
      return callback(e);
    }
    request.onupgradeneeded = function () {
      var opened = request.result;
      var files = opened.objectStoreNames.contains(FILES) ? request.transaction.objectStore(FILES)
                                                          : opened.createObjectStore(FILES);
      if (!files.indexNames.contains("timestamp")) {
        files.createIndex("timestamp", "timestamp", {unique: false});
      }
    };
    request.onsuccess = function () {
      var opened = request.result;
      // The browser closes it when the site's data is cleared; another page deleting it asks
      // for it to be closed. Either way the next write opens it afresh and writes every file.
      opened.onclose = function () {
        if (db === opened) db = null;
      };
      opened.onversionchange = function () {
        opened.close();
        if (db === opened) db = null;
      };
      db = opened;
      callback(null, opened);
    };
    request.onerror = function (event) {
      event.preventDefault();
      callback(request.error || new Error("the browser refused to open its database"));
    };
  }

  function useDatabase(callback) {
    if (db) return callback(null, db);
    openDatabase(callback);
  }

  function forgetDatabase() {
    if (!db) return;
    try {
      db.close();
    } catch (e) {}
    db = null;
  }

  // Nothing is written for the rest of the session: a save that could not be read must not be
  // replaced by this session's world.
  function turnOff(reason) {
    storage.off = reason;
    storage.error = reason;
    storage.failed = storage.asked;
    console.error("blockyard: saving is off: " + reason);
    tell("pageNotice", "Saving is off: " + reason + ". The game plays, but nothing is saved.");
  }

  // Fills the folder from the database; done() when the game may start.
  function readStorage(done) {
    var finished = false;
    function finish(problem) {
      if (finished) return;
      finished = true;
      clearTimeout(timer);
      if (problem) {
        forgetDatabase();
        turnOff(problem);
      }
      done();
    }
    var timer = setTimeout(function () {
      finish("the browser's storage did not answer");
    }, READ_TIMEOUT_MS);
    var available = null;
    try {
      available = typeof indexedDB !== "undefined" ? indexedDB : null;
    } catch (e) {}
    if (!available) return finish("this browser gives the page no storage (no IndexedDB)");
    useDatabase(function (error, opened) {
      if (finished) return;
      if (error) {
        return finish("the browser's storage could not be opened (" + describe(error) + ")");
      }
      var entries = [], tx;
      try {
        tx = opened.transaction([FILES], "readonly");
        var cursorRequest = tx.objectStore(FILES).openCursor();
        cursorRequest.onsuccess = function () {
          var cursor = cursorRequest.result;
          if (!cursor) return;
          entries.push([cursor.primaryKey, cursor.value]);
          cursor.continue();
        };
      } catch (e) {
        return finish("the browser's storage could not be read (" + describe(e) + ")");
      }
      tx.onabort = function () {
        finish("the browser's storage could not be read (" + describe(tx.error) + ")");
      };
      tx.oncomplete = function () {
        if (finished) return;
        restore(entries);
        lastWriteAt = Date.now();  // what was just read is in the database
        finish("");
      };
    });
  }

  // Folders before the files in them (the keys sort so).
  function restore(entries) {
    entries.sort(function (a, b) {
      return a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0;
    });
    entries.forEach(function (item) {
      var path = item[0], entry = item[1];
      if (typeof path !== "string" || path.indexOf(folder + "/") !== 0 || !entry) return;
      try {
        if (FS.isDir(entry.mode)) {
          FS.mkdirTree(path, entry.mode);
        } else if (FS.isFile(entry.mode)) {
          FS.writeFile(path, entry.contents, {canOwn: true});
        } else {
          return;
        }
        FS.chmod(path, entry.mode);
        var time = +entry.timestamp;
        FS.utime(path, time, time);
      } catch (e) {
        console.error("blockyard: " + path + " could not be read from the browser's storage: " +
                      describe(e));
      }
    });
  }

  // ---------------------------------------------------------------- writing

  var again = false;         // a write was asked for while one ran
  var retryTimer = null;
  var retryMs = RETRY_FIRST_MS;
  var lastWriteAt = 0;       // when the last write that succeeded read the folder (Date.now())

  // One write: the files that changed since the database last had them, and the removal of
  // those that are gone, in one transaction. A file whose time is that of the last write's
  // reading may have changed again within that millisecond, and is written again.
  function write() {
    storage.busy = true;
    again = false;
    // The writes asked for that this one answers: those before it, and once it has read the
    // folder, those before that.
    var finished = false, covering = storage.asked, readAt = 0, tx = null, thrown = null;
    var timer = setTimeout(function () {
      finish(new Error("the browser's storage did not answer"));
    }, WRITE_TIMEOUT_MS);
    function finish(error) {
      if (finished) return;
      finished = true;
      clearTimeout(timer);
      if (error) {
        if (tx) {
          try {
            tx.abort();
          } catch (e) {}
        }
        ++storage.failures;
        storage.failed = Math.max(storage.failed, covering);
        storage.error = describe(error);
        console.error("blockyard: the browser storage was not written: " + storage.error);
        forgetDatabase();  // the next try opens it afresh
        retryTimer = setTimeout(function () {
          retryTimer = null;
          write();
        }, again ? 0 : retryMs);
        retryMs = Math.min(retryMs * 2, RETRY_LAST_MS);
        storage.busy = false;
        return;
      }
      ++storage.writes;
      storage.written = Math.max(storage.written, covering);
      storage.error = "";
      lastWriteAt = readAt;
      retryMs = RETRY_FIRST_MS;
      if (again) {
        write();
      } else {
        storage.busy = false;
      }
    }
    useDatabase(function (error, opened) {
      if (finished) return;
      if (error) return finish(error);
      try {
        tx = opened.transaction([FILES], "readwrite");
      } catch (e) {
        return finish(e);
      }
      var files = tx.objectStore(FILES), stored = {};
      tx.oncomplete = function () {
        finish(null);
      };
      tx.onabort = function () {
        finish(thrown || tx.error || new Error("the write was abandoned"));
      };
      try {
        var cursorRequest = files.index("timestamp").openKeyCursor();
        cursorRequest.onsuccess = function () {
          var cursor = cursorRequest.result;
          if (cursor) {
            stored[cursor.primaryKey] = +cursor.key;
            cursor.continue();
            return;
          }
          try {
            readAt = Date.now();
            covering = storage.asked;
            putChanged(files, stored);
          } catch (e) {
            thrown = e;
            finish(e);
          }
        };
      } catch (e) {
        thrown = e;
        finish(e);
      }
    });
  }

  function putChanged(files, stored) {
    var present = {}, check = [folder];
    while (check.length) {
      var dir = check.pop();
      FS.readdir(dir).forEach(function (name) {
        if (name === "." || name === "..") return;
        var path = dir + "/" + name, stat = FS.stat(path), time = stat.mtime.getTime();
        var isDir = FS.isDir(stat.mode);
        if (isDir) check.push(path);
        else if (!FS.isFile(stat.mode)) return;
        present[path] = true;
        if (stored[path] === time && time < lastWriteAt) return;
        var entry = {timestamp: stat.mtime, mode: stat.mode};
        if (!isDir) entry.contents = FS.readFile(path);
        files.put(entry, path);
      });
    }
    Object.keys(stored).forEach(function (path) {
      if (!present[path]) files.delete(path);
    });
  }

  // Asks for a write of the folder as it is now; returns its number for result().
  storage.request = function () {
    var number = ++storage.asked;
    if (storage.off) {
      storage.failed = number;
    } else if (storage.busy) {
      again = true;
    } else {
      // A new commit is tried at once, whatever a retry waited for.
      if (retryTimer !== null) clearTimeout(retryTimer);
      retryTimer = null;
      write();
    }
    return number;
  };

  // 1 when the write `number` asked for is in the database, -1 when it failed, 0 while unknown.
  storage.result = function (number) {
    if (number <= storage.written) return 1;
    if (number <= storage.failed) return -1;
    return 0;
  };

  // The first save asks the browser to keep the page's storage rather than clear it when space
  // runs short.
  storage.keep = function () {
    if (storage.persistAsked || storage.off) return;
    storage.persistAsked = true;
    if (!navigator.storage || !navigator.storage.persist) return;
    navigator.storage.persist().then(function (granted) {
      storage.persistent = !!granted;
    }, function () {
      storage.persistent = false;
    });
  };

  Module["preRun"] = Module["preRun"] || [];
  Module["preRun"].push(function () {
    FS.mkdirTree(folder);
    addRunDependency("blockyard-storage");
    holdTheWorld(function () {
      readStorage(function () {
        removeRunDependency("blockyard-storage");
      });
    });
  });
})();

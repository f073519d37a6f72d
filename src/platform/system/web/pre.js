// Runs before the program starts: the data folder (where the settings store and the saved game
// live) is the browser's persistent storage, IndexedDB through Emscripten's IDBFS, and it is read
// back from the browser's database before main() runs, so the game starts with its saves.
Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function () {
  var folder = "/home/web_user/.local/share/blockyard";
  FS.mkdirTree(folder);
  FS.mount(IDBFS, {}, folder);
  addRunDependency("blockyard-storage");
  FS.syncfs(true, function (error) {
    if (error) console.error("blockyard: the browser storage could not be read: " + error);
    removeRunDependency("blockyard-storage");
  });
});

// A saved world is never lost to what happens around the game: a second game on the same store, a
// store another program keeps busy or that is read-only, an output aimed at the store, a crafted
// save, a damaged save started again, a killed writer's leftovers, chickens outside the world.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "support/headless_run.h"

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The part of a store export that is the saved game: every key but the ones a start writes.
nlohmann::json SavedPart(const std::string& exported) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& e : nlohmann::json::parse(exported))
    if (e["key"] != "globalLoaded") out.push_back(e);
  return out;
}

class StoreSafety : public HeadlessRun {
 protected:
  StoreSafety() { prefix_ = "blockyard-safety-"; }

  // Imports a saved game of these world records (29 inventory slots, the figure above the origin,
  // autosave on) into s.db.
  void MakeSave(const std::string& world, const std::string& store = "s.db") {
    std::string inventory = "apple|4|58";
    for (int k = 1; k < 29; ++k) inventory += "/|0|0";
    const nlohmann::json keys = {
        {{"key", "saveData"}, {"type", "text"}, {"value", world}},
        {{"key", "saveInventory"}, {"type", "text"}, {"value", inventory}},
        {{"key", "savePlayer"}, {"type", "text"}, {"value", "0|2.4"}},
        // A figure that cannot starve: a long run would end the game and delete the save.
        {{"key", "playerHealth"}, {"type", "float"}, {"value", 1e9}},
        {{"key", "globalAutoSave"}, {"type", "int"}, {"value", 1}}};
    Write("save.json", keys.dump());
    const auto r = RunGame("store --store " + Path(store) + " import " + Path("save.json"));
    ASSERT_EQ(r.status, 0) << r.output;
  }
  // A flat strip of grass, one block a cell: a world within every limit.
  static std::string Strip(int cells) {
    std::string world;
    for (int i = 0; i < cells; ++i) {
      world += (i ? "/0|" : "0|") +
               nlohmann::json(static_cast<float>(i - cells / 2) * 1.6f).dump() + "|0";
    }
    return world;
  }
  std::string Export(const std::string& store = "s.db") {
    const auto r = RunGame("store --store " + Path(store) + " export " + Path("export.json"));
    EXPECT_EQ(r.status, 0) << r.output;
    return Bytes(Path("export.json"));
  }
  // A 30-cell save played from a scratch tmpfs of `size` mounted in the test's folder, after
  // `prepare` ran on it ({disk} names the folder): save is pressed once, the state dumped to
  // d.json. The store's bytes before and after and the disk's files come back with the run.
  struct DiskRun {
    bool mounted = false;
    RunResult run;
    std::string before, after;
    std::vector<std::string> files;
  };
  DiskRun PlayOnScratchDisk(const std::string& size, const std::string& prepare) {
    DiskRun d;
    MakeSave(Strip(30));
    const std::string disk = Path("disk");
    fs::create_directory(disk);
    if (RunShell("mount -t tmpfs -o size=" + size + " tmpfs " + disk).status != 0) return d;
    d.mounted = true;
    fs::copy_file(Path("s.db"), disk + "/s.db");
    d.before = Bytes(disk + "/s.db");
    std::string command = prepare;
    for (size_t at; (at = command.find("{disk}")) != std::string::npos;)
      command.replace(at, 6, disk);
    RunShell(command);
    Write("play.txt", "wait 2\npress SaveButton\nwait 1\n");
    d.run = RunGame("--headless --seed 7 --store " + disk + "/s.db --scene Level --load " +
                    "--script " + Path("play.txt") + " --dump-state " + Path("d.json"));
    for (const auto& e : fs::directory_iterator(disk))
      if (e.path().filename() != "filler") d.files.push_back(e.path().filename().string());
    d.after = Bytes(disk + "/s.db");
    RunShell("umount " + disk);
    return d;
  }
  // The dump (d.json) of a run that loaded the 30-cell save whole, whose banners said `why` and
  // then that the save button saved nothing.
  void ExpectWholeWithSavingOff(const std::string& why) {
    const auto game = ReadJson("d.json")["game"];
    EXPECT_EQ(game["loadStoppedAt"], -1);
    EXPECT_EQ(game["world"].size(), 30u);
    std::vector<std::string> messages;
    for (const auto& n : game["notifications"]) messages.push_back(n["message"]);
    EXPECT_EQ(messages, (std::vector<std::string>{why, "GAME NOT SAVED - SAVING IS OFF"}));
  }
  // The text the shell printed after `marker`, up to the end of its line.
  static std::string After(const std::string& output, const std::string& marker) {
    const size_t at = output.find(marker);
    if (at == std::string::npos) return "";
    const size_t from = at + marker.size();
    return output.substr(from, output.find('\n', from) - from);
  }
};

// Game A plays (and autosaves many times a second) while every other opener tries the store: a
// second game, headless or in a window, does not play on it; the store tool's writes are refused
// and its reads work. A's save is whole afterwards and loads.
TEST_F(StoreSafety, ASecondGameOnTheStoreIsRefusedAndTheFirstsSaveStaysWhole) {
  MakeSave(Strip(40));
  Write("quit.txt", "wait 0.3\ndump " + Path("window.json") + "\npress QuitButton\nwait 30\n");
  const std::string s = Path("s.db");
  const struct {
    const char* what;
    std::string command;
    int status;
    std::string says;
  } openers[] = {
      {"a second headless game",
       "{game} --headless --scene Level --load --store " + s + " --seconds 1 --dump-state " +
           Path("b.json"),
       1, "open in another window"},
      {"a second game in a window", "{game} --store " + s + " --script " + Path("quit.txt"), 1,
       "open in another window"},
      {"the store tool's set", "{game} store --store " + s + " set globalCoins int 9", 1,
       "open in a Blockyard game"},
      {"the store tool's import", "{game} store --store " + s + " import " + Path("save.json"), 1,
       "open in a Blockyard game"},
      {"the store tool's clear", "{game} store --store " + s + " clear", 1,
       "open in a Blockyard game"},
      {"the store tool's list", "{game} store --store " + s + " list", 0, "saveData\ttext\t0|"},
  };
  std::string script = "( {game} --headless --scene Level --load --store " + s +
                       " --seed 3 --seconds 1000000 --frame-dt 0.5 --dump-state " + Path("a.json") +
                       " > " + Path("a.log") +
                       " 2>&1 & A=$!\n"
                       "while [ ! -e " +
                       s + ".lock ]; do sleep 0.02; done\n";
  for (size_t i = 0; i < std::size(openers); ++i) {
    script += "echo '<<" + std::to_string(i) + "'; timeout 60 " + openers[i].command +
              "; echo \">>" + std::to_string(i) + " $?\"\n";
  }
  script += "kill -TERM $A; wait $A; echo \"first game ended $?\" )";
  const auto r = RunShell(script);
  for (size_t i = 0; i < std::size(openers); ++i) {
    SCOPED_TRACE(openers[i].what);
    const std::string begin = "<<" + std::to_string(i) + "\n";
    const size_t from = r.output.find(begin), to = r.output.find(">>" + std::to_string(i) + " ");
    ASSERT_NE(from, std::string::npos) << r.output;
    ASSERT_NE(to, std::string::npos) << r.output;
    const std::string said = r.output.substr(from + begin.size(), to - from - begin.size());
    EXPECT_EQ(After(r.output, ">>" + std::to_string(i) + " "), std::to_string(openers[i].status))
        << said;
    EXPECT_NE(said.find(openers[i].says), std::string::npos) << said;
  }
  EXPECT_EQ(After(r.output, "first game ended "), "0") << Bytes(Path("a.log"));
  EXPECT_FALSE(fs::exists(Path("b.json")));
  // The window said it in the game's own UI, and its QUIT ended the run.
  const auto window = ReadJson("window.json");
  EXPECT_NE(window["texts"]["NoticeText"].get<std::string>().find("OPEN IN ANOTHER WINDOW"),
            std::string::npos);
  // A's last save is whole: it loads every record A had.
  const auto a = ReadJson("a.json");
  const auto load = RunGame("--headless --scene Level --load --store " + s +
                            " --seconds 0.1 --dump-state " + Path("load.json"));
  ASSERT_EQ(load.status, 0) << load.output;
  const auto loaded = ReadJson("load.json");
  EXPECT_EQ(loaded["game"]["loadStoppedAt"], -1);
  EXPECT_EQ(loaded["game"]["world"].size(), a["game"]["world"].size());
  EXPECT_EQ(After(RunGame("store --store " + s + " get globalCoins").output, ""), "0");
}

// Another program holds a write transaction on the store as the game starts with --load: for a
// while shorter than the wait the game waits and loads; for longer it says why it cannot and
// stops. Either way the save is what it was.
TEST_F(StoreSafety, ALoadWaitsForABusyStoreOrRefusesAndTheSaveIsUnchanged) {
  const struct {
    const char* what;
    int holdMs;
    bool loads;
  } cases[] = {
      {"busy for 3 s", 3000, true},
      {"busy for 8 s", 8000, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    fs::remove(Path("s.db"));
    MakeSave(Strip(30));
    const nlohmann::json before = SavedPart(Export());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(Path("s.db").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread release([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(k.holdMs));
      sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    });
    fs::remove(Path("d.json"));
    const auto r =
        RunGame(Common() + " --scene Level --load --seconds 0.5 --dump-state " + Path("d.json"));
    release.join();
    sqlite3_close(other);
    EXPECT_EQ(r.status == 0, k.loads) << r.output;
    if (k.loads) {
      const auto d = ReadJson("d.json");
      EXPECT_EQ(d["game"]["loadStoppedAt"], -1);
      EXPECT_EQ(d["game"]["world"].size(), 30u);
    } else {
      EXPECT_NE(r.output.find("cannot be written"), std::string::npos) << r.output;
      EXPECT_NE(r.output.find("left as it is"), std::string::npos) << r.output;
      EXPECT_FALSE(fs::exists(Path("d.json")));
    }
    EXPECT_EQ(SavedPart(Export()), before);
  }
}

// In a window, a --load that a store another program keeps busy past the wait cannot start says
// so in the game's own UI, whose QUIT ends the run; the save is what it was.
TEST_F(StoreSafety, AWindowedLoadOnABusyStoreSaysSoAndQuits) {
  MakeSave(Strip(30));
  const nlohmann::json before = SavedPart(Export());
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(Path("s.db").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  Write("quit.txt", "wait 0.3\ndump " + Path("window.json") + "\npress QuitButton\nwait 30\n");
  const auto r = RunShell("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 {game} --store " +
                          Path("s.db") + " --scene Level --load --script " + Path("quit.txt"));
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  if (r.status != 0 && r.output.find("window") != std::string::npos &&
      !fs::exists(Path("window.json")))
    GTEST_SKIP() << "no window on this machine: " << r.output;
  EXPECT_EQ(r.status, 1) << r.output;
  const auto window = ReadJson("window.json");
  EXPECT_NE(window["texts"]["NoticeText"].get<std::string>().find("THE SAVE FILE IS BUSY"),
            std::string::npos)
      << window["texts"];
  EXPECT_EQ(SavedPart(Export()), before);
}

// The menu's LOAD on a store another program keeps busy past the wait stays in the menu and says
// so on the button, rather than starting a new world in place of the save.
TEST_F(StoreSafety, TheMenusLoadOnABusyStoreStaysInTheMenu) {
  MakeSave(Strip(30));
  const nlohmann::json before = SavedPart(Export());
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(Path("s.db").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  Write("menu.txt", "wait 1.5\npress LoadButton\nwait 0.5\n");
  const auto r =
      RunGame(Common() + " --script " + Path("menu.txt") + " --dump-state " + Path("d.json"));
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  ASSERT_EQ(r.status, 0) << r.output;
  const auto d = ReadJson("d.json");
  EXPECT_EQ(d["scene"], "Menu");
  EXPECT_EQ(d["texts"]["LoadButtonLabel"], "SAVE FILE BUSY");
  EXPECT_EQ(SavedPart(Export()), before);
}

// A store the player may only read: the saved world loads, a banner says saving is off, and
// neither the autosave nor the save button writes anything. Run as another user when the tests
// run as root (root may write any file).
TEST_F(StoreSafety, AReadOnlyStoreLoadsWithSavingOffAndIsNeverWritten) {
  std::string asUser;
  if (geteuid() == 0) {
    if (RunShell("command -v setpriv").status != 0) GTEST_SKIP() << "no setpriv to drop root";
    asUser = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  }
  MakeSave(Strip(30));
  fs::permissions(dir_, fs::perms::all);  // the other user writes the dump there
  fs::permissions(Path("s.db"),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string before = Bytes(Path("s.db"));
  Write("play.txt", "wait 2\npress SaveButton\nwait 1\n");
  fs::permissions(Path("play.txt"), fs::perms::all);
  const auto r =
      RunShell(asUser + "{game} " + Common() + " --scene Level --load --seconds 85 --script " +
               Path("play.txt") + " --dump-state " + Path("d.json"));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("read-only"), std::string::npos) << r.output;
  ExpectWholeWithSavingOff("THE SAVE FILE IS READ-ONLY - SAVING IS OFF");
  EXPECT_EQ(Bytes(Path("s.db")), before);
  for (const auto& e : fs::directory_iterator(dir_)) {
    EXPECT_EQ(e.path().filename().string().find(".damaged"), std::string::npos) << e.path();
  }
}

// A store on a disk mounted read-only (no log or lock file can be made beside it) loads whole with
// saving off, as a read-only file does; nothing is written and nothing is set aside. Needs root,
// for a scratch tmpfs mounted inside the test's own folder.
TEST_F(StoreSafety, AStoreOnAReadOnlyDiskLoadsWithSavingOff) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a scratch disk needs root";
  const DiskRun d = PlayOnScratchDisk("4m", "mount -o remount,ro {disk}");
  if (!d.mounted) GTEST_SKIP() << "no tmpfs to mount";
  ASSERT_EQ(d.run.status, 0) << d.run.output;
  ExpectWholeWithSavingOff("THE SAVE FILE IS READ-ONLY - SAVING IS OFF");
  EXPECT_EQ(d.after, d.before);
  EXPECT_EQ(d.files, std::vector<std::string>{"s.db"});
}

// A store on a full disk (no room for the log's index beside it) loads whole with saving off; the
// store is not changed. Before, the game did not start at all. Needs root, for a scratch tmpfs.
TEST_F(StoreSafety, AStoreOnAFullDiskLoadsWithSavingOff) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a scratch disk needs root";
  // Filled until no block is left.
  const DiskRun d = PlayOnScratchDisk("1m", "dd if=/dev/zero of={disk}/filler bs=4k 2>/dev/null");
  if (!d.mounted) GTEST_SKIP() << "no tmpfs to mount";
  ASSERT_EQ(d.run.status, 0) << d.run.output;
  EXPECT_NE(d.run.output.find("the disk is full"), std::string::npos) << d.run.output;
  ExpectWholeWithSavingOff("THE DISK IS FULL - SAVING IS OFF");
  EXPECT_EQ(d.after, d.before);
}

// Every output of the program aimed at the store or one of its own files, each spelt another
// way, is refused with a message before anything is written, and every one of those files is as
// it was.
TEST_F(StoreSafety, NoOutputIsWrittenOverTheStoreOrItsFiles) {
  MakeSave(Strip(10));
  fs::create_directories(Path("sub"));
  Write("s.db.damaged-save-1.json", "an earlier damaged save");
  fs::create_symlink(Path("s.db"), Path("link.db"));
  const struct {
    std::string path;
    const char* is;
  } targets[] = {
      {Path("sub/../s.db"), "the store itself"}, {Path("link.db"), "the store itself"},
      {Path("./s.db-wal"), "write-ahead log"},   {Path("s.db-journal"), "journal"},
      {Path("sub/../s.db.lock"), "lock file"},   {Path("s.db.damaged-save-1.json"), "damaged"},
  };
  const std::string game = "{game} " + Common() + " --scene Level --seconds 0.2 ";
  const std::vector<std::pair<const char*, std::string>> outputs = {
      {"--dump-state", game + "--dump-state {out}"},
      {"--screenshot", game + "--screenshot {out}"},
      {"a script's dump", game + "--script {script}"},
      {"a script's screenshot", game + "--script {script}"},
      {"--record", game + "--record {out}"},
      {"store export", "{game} store --store " + Path("s.db") + " export {out}"},
  };
  auto files = [&] {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string name = e.path().filename().string();
      if (name.starts_with("s.db")) out.emplace_back(name, Bytes(e.path()));
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  const auto before = files();
  for (const auto& [what, command] : outputs) {
    for (const auto& t : targets) {
      SCOPED_TRACE(std::string(what) + " at " + t.path);
      std::string c = command;
      const bool scripted = c.find("{script}") != std::string::npos;
      if (scripted) {
        Write("out.txt",
              std::string("wait 0.1\n") +
                  (std::string(what).find("dump") != std::string::npos ? "dump " : "screenshot ") +
                  t.path + "\n");
        c.replace(c.find("{script}"), 8, Path("out.txt"));
      } else {
        c.replace(c.find("{out}"), 5, t.path);
      }
      const auto r = RunShell(c);
      EXPECT_NE(r.status, 0) << r.output;
      EXPECT_NE(r.output.find(t.is), std::string::npos) << r.output;
      EXPECT_EQ(files(), before);
    }
  }
  // A recording's starting store beside it ("X.txt" writes "X-store.db") aimed at the store.
  fs::create_symlink(Path("s.db"), Path("rec-store.db"));
  const auto r = RunGame(Common() + " --scene Level --seconds 0.2 --record " + Path("rec.txt"));
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.output.find("the store itself"), std::string::npos) << r.output;
  EXPECT_EQ(files(), before);
}

// Saves made by hand past what a world can hold: each stops loading where the limit is passed,
// as a damaged save (kept aside, its banner shown), and the game runs on.
TEST_F(StoreSafety, ACraftedSavePastTheWorldsLimitsStopsAsDamaged) {
  auto repeat = [](int n, const std::function<std::string(int)>& record) {
    std::string out;
    for (int i = 0; i < n; ++i) out += (i ? "/" : "") + record(i);
    return out;
  };
  auto at = [](float x, float y) {
    return nlohmann::json(x).dump() + "|" + nlohmann::json(y).dump();
  };
  const struct {
    const char* what;
    std::string world;
    int stopsAt;  // -1: loads whole
  } cases[] = {
      {"a world within the limits",
       Strip(50) + "/16|0|1.6/-1|3.2|1.6/-1|3.2|1.6/-1|4.8|1.6/4|0|-1.6", -1},
      {"two solid blocks in one cell", "0|0|0/6|0|0", 1},
      {"50,000 records in one cell", repeat(50000, [](int) { return std::string("0|0|0"); }), 1},
      {"five records in one cell", "0|0|0/" + repeat(4, [](int) { return "16|0|0"; }), 4},
      {"nine chickens in one cell", repeat(9, [](int) { return "-1|0|1.6"; }), 8},
      {"501 chickens",
       repeat(501,
              [&](int i) {
                return "-1|" + at(static_cast<float>(i % 100 - 50) * 1.6f,
                                  static_cast<float>(i / 100) * 1.6f);
              }),
       500},
      {"20,000 chickens on 200 spots",
       repeat(20000,
              [&](int i) {
                const int spot = i % 200;
                return "-1|" + at(static_cast<float>(spot % 100 - 50) * 1.6f,
                                  static_cast<float>(spot / 100 + 1) * 1.6f);
              }),
       500},
      {"more records than a world holds",
       repeat(105408,
              [&](int i) {
                return "0|" + at(static_cast<float>(i % 400 - 200) * 1.6f,
                                 static_cast<float>(i / 400) * 1.6f);
              }),
       105407},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    MakeSave(k.world);
    const auto r = RunShell("timeout 60 {game} " + Common() +
                            " --scene Level --load --seconds 1.5 --dump-state " + Path("d.json"));
    ASSERT_EQ(r.status, 0) << r.output;
    const auto game = ReadJson("d.json")["game"];
    EXPECT_EQ(game["loadStoppedAt"], k.stopsAt);
    bool kept = false;
    for (const auto& e : fs::directory_iterator(dir_))
      kept = kept || e.path().filename().string().starts_with("s.db.damaged-save-");
    EXPECT_EQ(kept, k.stopsAt >= 0);
    if (k.stopsAt >= 0) {
      ASSERT_FALSE(game["notifications"].empty());
      EXPECT_NE(game["notifications"][0]["message"].get<std::string>().find("DAMAGED"),
                std::string::npos);
    }
  }
}

// SIGTERM while the largest save a world may hold loads ends the run as a closed window would.
TEST_F(StoreSafety, SigtermDuringALargeLoadEndsTheRun) {
  std::string world;
  for (int i = 0; i < 100000; ++i) {
    world += (i ? "/0|" : "0|") + nlohmann::json(static_cast<float>(i % 400 - 200) * 1.6f).dump() +
             "|" + nlohmann::json(static_cast<float>(i / 400) * -1.6f).dump();
  }
  MakeSave(world);
  const auto r = RunShell("{game} " + Common() +
                          " --scene Level --load --seconds 600 & G=$!; sleep 0.3; kill -TERM $G; "
                          "for i in $(seq 20); do kill -0 $G 2>/dev/null || break; sleep 0.1; "
                          "done; if kill -0 $G 2>/dev/null; then echo STILL RUNNING; "
                          "kill -KILL $G; fi; wait $G; echo \"ended $?\"");
  EXPECT_EQ(r.output.find("STILL RUNNING"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("ended "), std::string::npos) << r.output;
}

// A damaged save started again and again is kept once; the temporary file a killed writer left
// beside the store is removed at the next start, one whose process still runs is not.
TEST_F(StoreSafety, ADamagedSaveIsKeptOnceAndAKilledWritersLeftoversGo) {
  MakeSave("0|0|0/0|x|0");
  for (int run = 0; run < 3; ++run) {
    const auto r = RunGame(Common() + " --scene Level --load --seconds 0.1");
    ASSERT_EQ(r.status, 0) << r.output;
  }
  int copies = 0;
  for (const auto& e : fs::directory_iterator(dir_))
    copies += e.path().filename().string().starts_with("s.db.damaged-save-") ? 1 : 0;
  EXPECT_EQ(copies, 1);

  const pid_t gone = fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  for (const char* start : {"store --store {s} list", "--headless --store {s} --seconds 0.1"}) {
    SCOPED_TRACE(start);
    const std::string dead = ".backup.json.blockyard-tmp-" + std::to_string(gone);
    const std::string alive = ".backup.json.blockyard-tmp-" + std::to_string(getpid());
    Write(dead, "half an export");
    Write(alive, "an export being written");
    std::string command = start;
    command.replace(command.find("{s}"), 3, Path("s.db"));
    const auto r = RunGame(command);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_FALSE(fs::exists(Path(dead)));
    EXPECT_TRUE(fs::exists(Path(alive)));
  }
}

// Chickens saved outside the world (below where the kill zone reaches, past its edges) are gone
// when it loads, as if they had fallen into the kill zone, and so never saved again.
TEST_F(StoreSafety, ChickensSavedOutsideTheWorldAreGoneWhenItLoads) {
  MakeSave(Strip(20) + "/-1|0|-1829/-1|500|1.6/-1|0|400/-1|3.2|1.6");
  const auto r =
      RunGame(Common() + " --scene Level --load --seconds 81 --dump-state " + Path("d.json"));
  ASSERT_EQ(r.status, 0) << r.output;
  const auto game = ReadJson("d.json")["game"];
  EXPECT_EQ(game["loadStoppedAt"], -1);
  int chickens = 0;
  for (const auto& o : game["world"]) chickens += o["name"] == "chicken(Clone)" ? 1 : 0;
  EXPECT_EQ(chickens, 1);
  const std::string saved =
      After(RunGame("store --store " + Path("s.db") + " get saveData").output, "");
  EXPECT_EQ(saved.find("-1829"), std::string::npos);
  EXPECT_EQ(saved.find("|500|"), std::string::npos);
}

}  // namespace

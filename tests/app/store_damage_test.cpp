// A saved game's store damaged on the disk in every way we know of: each damage ends with the game
// running and either the save restored whole, or the damaged files kept aside (named in the
// message, every byte as it was), or the save kept beside the store by the loader; a store from a
// newer version of the game, and another program's database, are left alone and the game stops,
// naming it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/headless_run.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps every byte as it is. A file that doesn't exist reads as an empty string, so
// the test asks separately whether a log was there.
std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// the next step opens it.
void PutBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// A statement that fails is only noted, so the connection still gets closed and can't hold the
// file while the game runs.
void Exec(const fs::path& db, const std::vector<std::string>& sql) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  for (const std::string& s : sql)
    EXPECT_EQ(sqlite3_exec(h, s.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << s;
  sqlite3_close(h);
}

// How a run ended, judged by its exit status and the files it left: the save loaded whole, store
// files renamed to ".damaged-", a ".damaged-save-" copy written by the loader, or a nonzero exit.
enum class Outcome { Whole, SetAside, KeptByLoader, Refused };

struct StoreDamage : HeadlessRun {
  // A store holding a game the game saved itself (with its checksum), and the same store with a
  // write-ahead log that holds the latest commit, taken while its database was open.
  void SetUp() override {
    HeadlessRun::SetUp();
    std::string inventory;
    for (int k = 0; k < 29; ++k)
      inventory += std::string(k ? "/" : "") + (k == 3 ? "apple|4|58" : "|0|0");
    std::string world;
    // Thirteen blocks from x -9.6 to 9.6, and two more records after them: the 15 objects a whole
    // load must show. Dividing a whole number by 10 gives the double nearest the decimal, so it
    // prints short; 3 * 1.6 would print as 4.800000000000001.
    for (int i = -6; i <= 6; ++i) world += "0|" + nlohmann::json(i * 16 / 10.0).dump() + "|0/";
    world += "9|0|1.6/1|3.2|1.6";
    const nlohmann::json keys = {
        {{"key", "saveData"}, {"type", "text"}, {"value", world}},
        {{"key", "chestInventory0"}, {"type", "text"}, {"value", "egg|3|54/"}},
        {{"key", "saveInventory"}, {"type", "text"}, {"value", inventory}},
        {{"key", "savePlayer"}, {"type", "text"}, {"value", "1.6|2.4"}},
        {{"key", "globalAutoSave"}, {"type", "int"}, {"value", 1}}};
    Write("save.json", keys.dump());
    ASSERT_EQ(RunGame("store --store " + Path("clean.db") + " import " + Path("save.json")).status,
              0);
    // The import only puts the keys in place. Running the game with autosave on makes it write the
    // save itself, which the case of the changed digit depends on.
    const auto r = RunGame("--headless --store " + Path("clean.db") +
                           " --seed 3 --scene Level --load --seconds 81");
    ASSERT_EQ(r.status, 0) << r.output;
    // With no log left behind, clean.db alone holds the whole store, and the cases may copy just
    // its bytes.
    ASSERT_FALSE(fs::exists(Path("clean.db-wal")));
    // The live log: a commit left in the log by a connection still open when it is copied.
    fs::copy_file(Path("clean.db"), Path("live.db"));
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(Path("live.db").c_str(), &h), SQLITE_OK);
    // Automatic checkpoints are off so the commit stays in the log. The update sets each key to
    // itself: it fills the log without changing the save, so the store means the same with or
    // without that commit.
    for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA wal_autocheckpoint=0",
                            "UPDATE settings SET key = key"})
      ASSERT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    // Both files are read before the close, because the last connection to close normally moves
    // the log into the database and deletes it.
    liveDb_ = Bytes(Path("live.db"));
    liveWal_ = Bytes(Path("live.db-wal"));
    sqlite3_close(h);
    // A write-ahead log starts with a 32-byte header, so anything longer holds at least part of a
    // frame.
    ASSERT_GT(liveWal_.size(), 32u);
  }
  // Overwrites up to count bytes from at, stopping at the end, and never changes the length. The
  // seed comes from the two numbers, so a case damages the same bytes with the same values in each
  // run.
  std::string Damage(std::string bytes, size_t at, size_t count) {
    std::mt19937 rng(static_cast<unsigned>(at * 31 + count));
    for (size_t i = 0; i < count && at + i < bytes.size(); ++i)
      bytes[at + i] = static_cast<char>(rng() & 0xff);
    return bytes;
  }
  std::string liveDb_, liveWal_;
};

TEST_F(StoreDamage, EveryDamageEndsRunningWithTheSaveWholeOrKeptAside) {
  const std::string clean = Bytes(Path("clean.db"));
  const size_t page = 4096;
  const struct {
    const char* what;
    std::function<void(StoreDamage&, const fs::path& db)> make;
    // Several outcomes are allowed where the effect depends on what the damaged bytes happen to
    // hold.
    std::set<Outcome> allowed;
  } cases[] = {
      {"truncated",
       [&](StoreDamage&, const fs::path& db) { PutBytes(db, clean.substr(0, clean.size() / 2)); },
       {Outcome::SetAside}},
      {"a page zeroed",
       [&](StoreDamage&, const fs::path& db) {
         std::string b = clean;
         // Clears bytes 4096 to 8191, the second page. The first page, with the file header, stays
         // intact, so the file still looks like a database when opened.
         std::fill(b.begin() + page, b.begin() + 2 * page, '\0');
         PutBytes(db, b);
       },
       {Outcome::SetAside, Outcome::KeptByLoader}},
      {"random bytes in the database",
       [&](StoreDamage& f, const fs::path& db) {
         PutBytes(db, f.Damage(clean, clean.size() - 700, 24));
       },
       {Outcome::SetAside, Outcome::KeptByLoader, Outcome::Whole}},
      {"a digit of the saved world changed in the file (SQLite cannot see it)",
       [&](StoreDamage&, const fs::path& db) {
         std::string b = clean;
         const size_t at = b.find("1|3.2|1.6");
         ASSERT_NE(at, std::string::npos);
         // Turns "1|3.2|1.6" into "1|7.2|1.6", still a well-formed record, so neither SQLite nor
         // the record's syntax gives the change away; the save's checksum has to.
         b[at + 2] = '7';
         PutBytes(db, b);
       },
       {Outcome::KeptByLoader}},
      {"random bytes in the log",
       [&](StoreDamage& f, const fs::path& db) {
         PutBytes(db, f.liveDb_);
         // The damage falls in the log's last frame. SQLite ignores log frames from the first bad
         // checksum on, and the lost commit changed no value, so the save must load whole.
         PutBytes(db.string() + "-wal", f.Damage(f.liveWal_, f.liveWal_.size() - 900, 24));
       },
       {Outcome::Whole}},
      {"random bytes in both",
       [&](StoreDamage& f, const fs::path& db) {
         PutBytes(db, f.Damage(f.liveDb_, f.liveDb_.size() - 700, 24));
         PutBytes(db.string() + "-wal", f.Damage(f.liveWal_, f.liveWal_.size() - 900, 24));
       },
       {Outcome::SetAside, Outcome::KeptByLoader, Outcome::Whole}},
      {"an empty database beside a live log",
       [&](StoreDamage& f, const fs::path& db) {
         PutBytes(db, "");
         PutBytes(db.string() + "-wal", f.liveWal_);
       },
       {Outcome::SetAside}},
      {"a database of another program",
       [&](StoreDamage&, const fs::path& db) {
         Exec(db, {"CREATE TABLE scores (name TEXT, points INTEGER)",
                   "INSERT INTO scores VALUES ('ann', 12)"});
       },
       {Outcome::Refused}},  // not the game's to move
      {"a store from a newer version",
       [&](StoreDamage&, const fs::path& db) {
         PutBytes(db, clean);
         Exec(db, {"PRAGMA user_version = 99"});
       },
       {Outcome::Refused}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    // k refers to the element inside the array, so its address minus the array's start is the
    // case's index. A folder for each case keeps the directory scans below from seeing another
    // case's files.
    const fs::path folder = Path(std::string("case-") + std::to_string(&k - cases));
    fs::create_directories(folder);
    const fs::path db = folder / "s.db";
    k.make(*this, db);
    // Taken before the run, since the game may move or rewrite these files; later checks compare
    // against these bytes.
    const std::string damagedDb = Bytes(db);
    const bool hadWal = fs::exists(db.string() + "-wal");
    const std::string damagedWal = hadWal ? Bytes(db.string() + "-wal") : "";
    const fs::path dump = folder / "d.json";
    const auto r =
        RunGame("--headless --store " + db.string() +
                " --seed 3 --scene Level --load --seconds 1.5 --dump-state " + dump.string());

    // What happened, from outside.
    std::vector<fs::path> aside, kept;
    for (const auto& e : fs::directory_iterator(folder)) {
      const std::string name = e.path().filename().string();
      // This test must come first: "s.db.damaged-save-1.json" also contains ".damaged-" and would
      // otherwise count as a store set aside.
      if (name.find(".damaged-save-") != std::string::npos) {
        kept.push_back(e.path());
      } else if (name.find(".damaged-") != std::string::npos && !name.ends_with("-wal") &&
                 !name.ends_with("-shm")) {
        aside.push_back(e.path());
      }
    }
    // Looked for separately because a log may be set aside without its database, which leaves the
    // list above empty.
    const bool walAside =
        std::any_of(fs::directory_iterator(folder), fs::directory_iterator(), [](const auto& e) {
          const std::string n = e.path().filename().string();
          return n.find(".damaged-") != std::string::npos && n.ends_with("-wal");
        });
    // The order decides when signs overlap: a nonzero exit counts first, then files set aside,
    // then a copy kept by the loader. Whole is what remains when there is none of these.
    Outcome outcome = Outcome::Whole;
    if (r.status != 0) {
      outcome = Outcome::Refused;
    } else if (!aside.empty() || walAside) {
      outcome = Outcome::SetAside;
    } else if (!kept.empty()) {
      outcome = Outcome::KeptByLoader;
    }
    ASSERT_EQ(k.allowed.count(outcome), 1u)
        << "outcome " << static_cast<int>(outcome) << ": " << r.output;

    switch (outcome) {
      case Outcome::Refused:
        EXPECT_NE(r.output.find(db.string()), std::string::npos) << r.output;
        EXPECT_EQ(Bytes(db), damagedDb);  // left as it was
        break;
      case Outcome::SetAside: {
        // Named in the message, with every byte, the log's included.
        ASSERT_LE(aside.size(), 1u);
        const std::string base = aside.empty() ? "" : aside[0].string();
        EXPECT_NE(r.output.find(".damaged-"), std::string::npos) << r.output;
        if (!aside.empty()) {
          EXPECT_NE(r.output.find(base), std::string::npos) << r.output;
          EXPECT_EQ(Bytes(aside[0]), damagedDb);
        }
        // A log present before the run must be among the files set aside, byte for byte, since it
        // may hold commits the database lacks.
        if (hadWal) {
          bool found = false;
          for (const auto& e : fs::directory_iterator(folder)) {
            const std::string n = e.path().filename().string();
            if (n.find(".damaged-") != std::string::npos && n.ends_with("-wal")) {
              found = true;
              EXPECT_EQ(Bytes(e.path()), damagedWal);
            }
          }
          EXPECT_TRUE(found);
        }
        break;
      }
      case Outcome::KeptByLoader:
      case Outcome::Whole:
        break;  // checked in the dump below
    }
    // A refused run stops before the game plays, so there is no state dump to read.
    if (outcome == Outcome::Refused) continue;
    std::ifstream in(dump);
    const auto game = nlohmann::json::parse(in)["game"];
    if (outcome == Outcome::KeptByLoader) {
      // The number of the record where loading stopped; -1 would mean it reached the end.
      EXPECT_GE(game["loadStoppedAt"].get<int>(), 0);
      ASSERT_FALSE(game["notifications"].empty());
      // kept can't be empty here, as this outcome is chosen only when a copy was found. The banner
      // is searched for the file's name without its folder.
      EXPECT_NE(
          game["notifications"][0]["message"].get<std::string>().find(kept[0].filename().string()),
          std::string::npos);
    }
    if (outcome == Outcome::Whole) {
      // Every record of the save the store holds is back.
      EXPECT_EQ(game["loadStoppedAt"], -1);
      EXPECT_EQ(game["world"].size(), 15u);
      EXPECT_TRUE(game["notifications"].empty()) << game["notifications"].dump();
    }
  }
}

}  // namespace

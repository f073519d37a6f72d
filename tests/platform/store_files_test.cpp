// The files around a store: its lock (one writer at a time, let go however its holder ends), the
// outputs that must never land on the store or its companions however they are spelt, and the
// temporary files a killed write left behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/store/file_write.h"
#include "platform/store/settings_store.h"
#include "platform/store/store_lock.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

class StoreFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "blockyard-files-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    store_ = (dir_ / "s.db").string();
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  static void Touch(const fs::path& p, const std::string& text = "x") { std::ofstream(p) << text; }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  fs::path dir_;
  std::string store_;
};

std::unique_ptr<StoreLock> Take(const std::string& store, StoreLock::Holder holder,
                                std::string* error = nullptr, bool* held = nullptr) {
  std::string e;
  bool h = false;
  auto lock = StoreLock::Take(store, holder, std::chrono::milliseconds(0), &e, &h);
  if (error) *error = e;
  if (held) *held = h;
  return lock;
}

TEST_F(StoreFiles, OneHolderAtATimeUntilItLetsGoOrDies) {
  std::string error;
  bool held = false;
  {
    auto game = Take(store_, StoreLock::Holder::Game);
    ASSERT_NE(game, nullptr);
    // Within one process too: a second opener is a second writer.
    for (auto holder : {StoreLock::Holder::Game, StoreLock::Holder::Tool}) {
      EXPECT_EQ(Take(store_, holder, &error, &held), nullptr);
      EXPECT_TRUE(held);
      EXPECT_THAT(error, HasSubstr("a Blockyard game (process " + std::to_string(getpid())));
    }
  }
  // Let go: the next takes it, and the lock file goes with the last holder.
  EXPECT_NE(Take(store_, StoreLock::Holder::Tool), nullptr);
  EXPECT_FALSE(fs::exists(StoreLock::PathFor(store_)));

  // A holder killed outright leaves the file, never the lock.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string e;
    bool h = false;
    auto lock =
        StoreLock::Take(store_, StoreLock::Holder::Game, std::chrono::milliseconds(0), &e, &h);
    const char byte = lock ? '1' : '0';
    // A byte that cannot be written leaves the parent's read failing, which the test sees.
    if (write(ready[1], &byte, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, '1');
  EXPECT_EQ(Take(store_, StoreLock::Holder::Game, &error, &held), nullptr);
  EXPECT_THAT(error, HasSubstr("(process " + std::to_string(child) + ")"));
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  EXPECT_TRUE(fs::exists(StoreLock::PathFor(store_)));
  EXPECT_NE(Take(store_, StoreLock::Holder::Game), nullptr);
}

// The store's lock as SettingsStore::Open takes it: a second writer is refused with the reason and
// the store untouched, a reader sees the holder's last commit.
TEST_F(StoreFiles, AHeldStoreRefusesWritersAndReadsAsItsLastCommit) {
  SettingsStore::Request game;
  game.holder = StoreLock::Holder::Game;
  std::string message;
  bool held = false;
  auto first = SettingsStore::Open(store_, &message, game, &held);
  ASSERT_NE(first, nullptr) << message;
  ASSERT_TRUE(first->SetInt("lives", 3));
  const struct {
    const char* what;
    SettingsStore::Access access;
    std::optional<StoreLock::Holder> holder;
    bool opens;
  } cases[] = {
      {"a second game", SettingsStore::Access::Write, StoreLock::Holder::Game, false},
      {"the store tool's write", SettingsStore::Access::Write, StoreLock::Holder::Tool, false},
      {"the store tool's read", SettingsStore::Access::Read, std::nullopt, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    SettingsStore::Request request;
    request.access = k.access;
    request.holder = k.holder;
    auto second = SettingsStore::Open(store_, &message, request, &held);
    EXPECT_EQ(second != nullptr, k.opens) << message;
    EXPECT_EQ(held, !k.opens);
    if (second) {
      EXPECT_EQ(second->GetInt("lives"), 3);
    } else {
      EXPECT_THAT(message, HasSubstr(store_));
      EXPECT_THAT(message, HasSubstr("open in a Blockyard game"));
    }
  }
  EXPECT_EQ(first->GetInt("lives"), 3);
  ASSERT_TRUE(first->SetInt("lives", 4));
  first.reset();
  auto after = SettingsStore::Open(store_, &message, game, &held);
  ASSERT_NE(after, nullptr) << message;
  EXPECT_EQ(after->GetInt("lives"), 4);
}

// Every output the program writes is checked against the store's own files, each spelt in every
// way a path may lead to it; names that only look alike, and the same names elsewhere, pass.
TEST_F(StoreFiles, AnOutputNamingTheStoreOrItsFilesIsKnownHoweverItIsSpelt) {
  fs::create_directories(dir_ / "sub");
  fs::create_directories(dir_ / "elsewhere");
  fs::create_directory_symlink(dir_, dir_ / "sub" / "back");
  Touch(store_);
  Touch(store_ + "-wal");
  fs::create_symlink(store_, dir_ / "elsewhere" / "link.json");
  fs::create_hard_link(store_ + "-wal", dir_ / "elsewhere" / "hard.json");
  const struct {
    std::string name;  // in the store's folder
    const char* is;
  } companions[] = {
      {"s.db", "the store itself"},
      {"s.db-wal", "write-ahead log"},
      {"s.db-shm", "shared-memory file"},  // not there yet
      {"s.db-journal", "journal"},         // not there yet
      {"s.db.lock", "lock file"},          // not there yet
      {"s.db.damaged-20270101-120000", "damaged"},
      {"s.db.damaged-save-1.json", "damaged"},
  };
  const std::string d = dir_.string();
  for (const auto& c : companions) {
    for (const std::string& spelt : {d + "/" + c.name, d + "/./" + c.name, d + "/sub/../" + c.name,
                                     d + "/sub/back/" + c.name, d + "//" + c.name}) {
      SCOPED_TRACE(spelt);
      EXPECT_THAT(StoreFileAt(spelt, store_), HasSubstr(c.is));
    }
  }
  // Links with names of their own.
  EXPECT_EQ(StoreFileAt((dir_ / "elsewhere" / "link.json").string(), store_), "the store itself");
  EXPECT_THAT(StoreFileAt((dir_ / "elsewhere" / "hard.json").string(), store_),
              HasSubstr("write-ahead log"));
  // The store spelt another way finds the same files.
  EXPECT_THAT(StoreFileAt(store_ + "-wal", d + "/sub/back/s.db"), HasSubstr("write-ahead log"));
  for (const std::string& other :
       {d + "/s.db2", d + "/s.db-walx", d + "/out.json", d + "/elsewhere/s.db.lock",
        d + "/sub/s.db-wal", d + "/s.dbdamaged-1"}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(StoreFileAt(other, store_), "");
  }
  EXPECT_EQ(StoreFileAt(store_, ""), "");
}

TEST_F(StoreFiles, AKilledWritersTemporaryFileIsRemovedOnlyWhenItsProcessHasEnded) {
  // A process that has ended: a child reaped at once.
  const pid_t gone = fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const std::string dead = ".out.json.blockyard-tmp-" + std::to_string(gone);
  const std::string alive = ".out.json.blockyard-tmp-" + std::to_string(getpid());
  const std::vector<std::string> kept = {alive, ".notes.tmp-" + std::to_string(gone),
                                         "out.json.blockyard-tmp-" + std::to_string(gone),
                                         ".x.blockyard-tmp-12ab", "out.json"};
  Touch(dir_ / dead);
  for (const std::string& name : kept) Touch(dir_ / name);
  fs::create_directory(dir_ / (".dir.blockyard-tmp-" + std::to_string(gone)));
  RemoveStaleTemporaries(dir_.string());
  EXPECT_FALSE(fs::exists(dir_ / dead));
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(dir_ / name)) << name;
  EXPECT_TRUE(fs::is_directory(dir_ / (".dir.blockyard-tmp-" + std::to_string(gone))));
}

// The copy of a damaged save is made once per content: the same store copied again names the
// copy it already has; another content gets a file of its own.
TEST_F(StoreFiles, TheSameBackupBesideTheStoreIsWrittenOnce) {
  std::string message;
  auto store = SettingsStore::Open(store_, &message);
  ASSERT_NE(store, nullptr) << message;
  ASSERT_TRUE(store->SetString("saveData", "0|0|x"));
  std::string error;
  const auto first = store->WriteBackupBeside("damaged-save", &error);
  ASSERT_TRUE(first) << error;
  const auto again = store->WriteBackupBeside("damaged-save", &error);
  EXPECT_EQ(again, first);
  ASSERT_TRUE(store->SetString("saveData", "0|0|y"));
  const auto other = store->WriteBackupBeside("damaged-save", &error);
  ASSERT_TRUE(other) << error;
  EXPECT_NE(*other, *first);
  EXPECT_THAT(Read(*other), HasSubstr("0|0|y"));
  EXPECT_THAT(Read(*first), HasSubstr("0|0|x"));
  EXPECT_EQ(store->WriteBackupBeside("damaged-save", &error), other);
}

}  // namespace

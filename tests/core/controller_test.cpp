// The controller's start-up, clock, autosave, game end, clear-position search and skin colouring.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "core/kinds.h"
#include "core/level_fixture.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/ui/animator.h"
#include "platform/ui/ui_text.h"
#include "support/real_level_fixture.h"

namespace {

// The Level fixture plus the panels, texts and sound sources the controller addresses.
// `prepare` runs once the scene exists but before anything in it wakes, so it can set the store
// and the shared state the controller's start-up reads.
struct ControllerLevel : LevelFixture {
  Object* banner = nullptr;   // errorNotificationUI: child 1 holds the message
  Object* gameEnd = nullptr;  // gameEndUI: children 3 and 4 show the score
  Object* loading = nullptr;  // loadingUI
  UiText* timeText = nullptr;
  UiText* dayText = nullptr;
  // Filled by AddUi in component order. The game-end test relies on that order: it expects source
  // 4 to play and sources 0 to 3 to stay silent.
  std::vector<AudioSource*> sources;

  // Build is called here, between BeginBuild and EndBuild, so the panels from AddUi and the
  // changes made by `prepare` are in place before the controller starts up. Values set after
  // construction come too late for start-up, which is why tests of stored settings pass them
  // through `prepare`.
  explicit ControllerLevel(const std::function<void(ControllerLevel&)>& prepare = {})
      : LevelFixture(false) {
    engine.BeginBuild();  // holds back every creation step until EndBuild
    Build();
    AddUi();
    // Runs after Build and AddUi, so the callback can reach the player, store and panels and has
    // the last word over them. The default std::function is empty and tests false; calling it
    // would throw.
    if (prepare) prepare(*this);
    engine.EndBuild();
  }

  // Needs the controller that Build creates, so it has to come second.
  void AddUi() {
    Object* cam = &controller->object();
    sources = cam->GetComponents<AudioSource>();  // the Level fixture's five
    controller->sounds.clear();
    // One clip per entry of kSoundClips keeps the indexes the controller uses valid. Clip 7 gets a
    // name of its own so that Plays can tell it from the others, and the clips hold samples so
    // that a source can still be playing when a test looks at it.
    for (size_t i = 0; i < std::size(kSoundClips); ++i) {
      const std::string name = i == 7 ? "gameEnd" : "sound" + std::to_string(i);
      controller->sounds.push_back(
          std::make_shared<AudioClip>(name, std::vector<float>(AudioClip::kSampleRate, 0.1f)));
    }

    // Children are numbered in order of creation, so the background has to be made first for the
    // message to become child 1.
    banner = engine.CreateObject("errorNotificationUI");
    engine.CreateObject("background", banner);
    engine.CreateObject("message", banner)->AddComponent<UiText>();
    banner->AddComponent<Animator>();
    controller->errorNotificationUI = banner;

    gameEnd = engine.CreateObject("gameEndUI");
    // Six children, 0 to 5, so that indexes 3 and 4 exist with neighbours on both sides; only
    // those two carry a text.
    for (int i = 0; i <= 5; ++i) {
      Object* c = engine.CreateObject("part" + std::to_string(i), gameEnd);
      if (i == 3 || i == 4) c->AddComponent<UiText>("SCORE: 0");
    }
    // Starts hidden, so the game-end test can see the moment it appears.
    gameEnd->SetActive(false);
    controller->gameEndUI = gameEnd;

    loading = engine.CreateObject("loadingUI");
    controller->loadingUI = loading;

    timeText = engine.CreateObject("timeCountText")->AddComponent<UiText>("12:00 AM");
    dayText = engine.CreateObject("dayCountText")->AddComponent<UiText>("DAY 1");
    controller->timeCountText = timeText;
    controller->dayCountText = dayText;
  }

  // Advances the engine by frames * dt seconds. At the default step 15 frames make a quarter of a
  // second, one clock tick; the autosave tests pass 0.5 to cover 80 s in 160 frames.
  void Run(int frames, double dt = 1.0 / 60.0) {
    for (int i = 0; i < frames; ++i) engine.Frame(dt);
  }
  // Counts by clip name over the engine's whole history so far, whichever source played it.
  int Plays(const std::string& clip) {
    const auto& h = engine.audio().history();
    return static_cast<int>(
        std::count_if(h.begin(), h.end(), [&](const SoundPlay& p) { return p.clip == clip; }));
  }
  // Counts the autosave's message in the notification history. That history is bounded, so the
  // count holds only for runs too short to push old entries out.
  int Saves() const {
    const auto& n = controller->notifications();
    return static_cast<int>(
        std::count_if(n.begin(), n.end(), [](const auto& e) { return e.message == "GAME SAVED"; }));
  }
};

// ---------------------------------------------------------------- start-up

TEST(ControllerStartUp, ANewOrPlayedGameStartsFreshAndALoadedOneResumes) {
  struct Case {
    const char* label;
    bool savedGame;
    int globalLoaded;  // -1: no such key
    bool resumes;
  };
  const Case cases[] = {
      {"first run", false, -1, false},
      {"new game", false, 0, false},
      {"play over a saved game", true, 0, false},
      {"continue", true, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ControllerLevel f([&](ControllerLevel& l) {
      if (c.savedGame) {
        l.store->SetString("saveData", "0|0|0");
        l.store->SetInt("day", 5);
        l.store->SetFloat("time", 20.5f);
        l.store->SetInt("globalScore", 900);
        l.store->SetFloat("playerHealth", 40);
      }
      if (c.globalLoaded >= 0) l.store->SetInt("globalLoaded", c.globalLoaded);
      // Left over from an earlier game in the same run.
      l.state.time = 3;
      l.state.dayCount = 9;
      l.state.globalScore = 555;
      l.state.globalInvSelect = 4;
      l.state.globalFinish = true;
      l.state.globalStarted = true;
      l.player->GetComponent<Player>()->health = 20;
    });
    const float health = f.player->GetComponent<Player>()->health;
    EXPECT_FALSE(f.state.globalFinish);
    EXPECT_FALSE(f.state.globalStarted);
    EXPECT_EQ(f.state.globalInvSelect, 0);
    EXPECT_EQ(f.state.globalLoaded, c.resumes);
    if (c.resumes) {
      EXPECT_FLOAT_EQ(f.state.time, 20.5f);
      EXPECT_EQ(f.state.dayCount, 5);
      EXPECT_EQ(f.state.globalScore, 900);
      EXPECT_FLOAT_EQ(health, 40);
    } else {
      EXPECT_FLOAT_EQ(f.state.time, 12);
      EXPECT_EQ(f.state.dayCount, 1);
      EXPECT_EQ(f.state.globalScore, 0);
      EXPECT_FLOAT_EQ(health, 100);
      EXPECT_EQ(f.world->childCount(), 0u);  // the saved world stays in the store
    }
  }
}

TEST(ControllerStartUp, StartedFlagAfterAFifthOfASecondLoadingCoverAfterOne) {
  ControllerLevel f;
  f.Run(11);  // 0.183 s
  EXPECT_FALSE(f.state.globalStarted);
  f.Run(1);  // 0.2 s
  EXPECT_TRUE(f.state.globalStarted);
  f.Run(47);  // 0.983 s
  EXPECT_TRUE(f.loading->activeSelf());
  f.Run(1);  // 1 s
  EXPECT_FALSE(f.loading->activeSelf());
}

// ---------------------------------------------------------------- clock

TEST(ControllerClock, TicksEveryQuarterSecondOfGameTimeAndStopsWhilePaused) {
  ControllerLevel f;
  f.Run(14);
  EXPECT_FLOAT_EQ(f.state.time, 12);
  f.Run(1);
  EXPECT_NEAR(f.state.time, 12.0075f, 1e-5);
  f.Run(15);
  EXPECT_NEAR(f.state.time, 12.015f, 1e-5);

  f.engine.SetTimeScale(0);
  f.Run(120);
  EXPECT_NEAR(f.state.time, 12.015f, 1e-5);

  f.engine.SetTimeScale(1);
  f.Run(15);
  EXPECT_NEAR(f.state.time, 12.0225f, 1e-5);
}

TEST(ControllerClock, MidnightStartsTheNextDayAndScores) {
  struct Case {
    float before;
    bool rolls;
  };
  for (const Case c : {Case{23.99f, false}, Case{23.995f, true}}) {
    SCOPED_TRACE(c.before);
    ControllerLevel f;
    f.state.time = c.before;
    f.state.globalScore = 1000;
    f.Run(15);  // one tick
    if (c.rolls) {
      EXPECT_NEAR(f.state.time, 0, 0.01);
      EXPECT_EQ(f.state.dayCount, 2);
      EXPECT_GE(f.state.globalScore, 1060);
      EXPECT_LE(f.state.globalScore, 1079);
      EXPECT_EQ(f.dayText->text, "DAY 2");
      EXPECT_EQ(f.timeText->text, "12:00 AM");  // midnight on a 12-hour clock
      // Every later midnight scores within the same range.
      for (int day = 3; day < 40; ++day) {
        const int32_t score = f.state.globalScore;
        f.state.time = c.before;
        f.Run(15);
        ASSERT_EQ(f.state.dayCount, day);
        EXPECT_GE(f.state.globalScore - score, 60);
        EXPECT_LE(f.state.globalScore - score, 79);
      }
    } else {
      EXPECT_NEAR(f.state.time, 23.9975f, 1e-4);
      EXPECT_EQ(f.state.dayCount, 1);
      EXPECT_EQ(f.state.globalScore, 1000);
      EXPECT_EQ(f.dayText->text, "DAY 1");
      EXPECT_EQ(f.timeText->text, "11:00 PM");
    }
  }
}

TEST(ControllerClock, ClockTextShowsTheWholeHour) {
  struct Case {
    float time;
    const char* text;
  };
  // Noon and midnight read as a 12-hour clock does; times no clock reaches still read sensibly.
  const Case cases[] = {
      {0.5f, "12:00 AM"},
      {0.0f, "12:00 AM"},
      {1.0f, "1:00 AM"},
      {7.3f, "7:00 AM"},
      {11.99f, "11:00 AM"},
      {12.0f, "12:00 PM"},
      {12.5f, "12:00 PM"},
      {13.0f, "1:00 PM"},
      {13.2f, "1:00 PM"},
      {23.9f, "11:00 PM"},
      {-0.5f, "11:00 PM"},  // rounded down, not truncated
      {24.0f, "12:00 AM"},
      {100.5f, "4:00 AM"},  // four days and 4.5 hours
      {1e30f, "12:00 AM"},  // as a float, 1e30 is a whole number of days
      {std::numeric_limits<float>::infinity(), "12:00 AM"},
      {std::numeric_limits<float>::quiet_NaN(), "12:00 AM"},
  };
  ControllerLevel f;
  for (const Case& c : cases) {
    f.state.time = c.time;
    f.controller->RefreshTime();
    EXPECT_EQ(f.timeText->text, c.text) << c.time;
  }
}

// A game left running autosaves without end: the history the dump shows keeps the newest
// notifications and stays bounded.
TEST(ControllerNotifications, TheHistoryKeepsTheNewestAndStaysBounded) {
  ControllerLevel f;
  // Three times the limit and a few more, so old entries must have been dropped repeatedly, and
  // the count does not end on a multiple of the limit.
  const size_t pushed = Controller::kMaxNotifications * 3 + 7;
  for (size_t i = 0; i < pushed; ++i) f.controller->PushNotification(std::to_string(i), 28);
  const auto& n = f.controller->notifications();
  EXPECT_LE(n.size(), Controller::kMaxNotifications);
  // The lower bound leaves room for dropping old entries in batches of up to a tenth of the limit
  // instead of one at a time.
  EXPECT_GE(n.size(), Controller::kMaxNotifications * 9 / 10);
  EXPECT_EQ(n.back().message, std::to_string(pushed - 1));
  // In order and without gaps up to the newest.
  const size_t first = std::stoul(n.front().message);
  // The messages are consecutive numbers, so the oldest one kept fixes what each later one must
  // be; a lost or reordered entry breaks the sequence.
  for (size_t i = 0; i < n.size(); ++i) ASSERT_EQ(n[i].message, std::to_string(first + i));
}

// ---------------------------------------------------------------- autosave

TEST(ControllerAutoSave, SavesEveryEightySecondsUntilTheGameEnds) {
  ControllerLevel f([](ControllerLevel& l) { l.store->SetInt("globalAutoSave", 1); });
  f.Place(0, 0, 0);
  f.Run(159, 0.5);  // 79.5 s
  EXPECT_EQ(f.Saves(), 0);
  EXPECT_FALSE(f.store->HasKey("saveData"));
  f.Run(1, 0.5);  // 80 s: the save is written in the background
  EXPECT_EQ(f.Saves(), 0);
  f.Run(1, 0.5);  // the frame after it takes the result: only now is it announced
  ASSERT_EQ(f.Saves(), 1);
  EXPECT_EQ(f.controller->notifications().back().fontSize, 46);
  EXPECT_EQ(f.store->GetString("saveData"), "0|0|0");
  const UiText* message = f.banner->child(1)->GetComponent<UiText>();
  EXPECT_EQ(message->text, "GAME SAVED");
  EXPECT_EQ(message->fontSize, 46);
  const auto& triggers = f.banner->GetComponent<Animator>()->triggerHistory();
  ASSERT_FALSE(triggers.empty());
  EXPECT_EQ(triggers.back().name, "fade");

  f.controller->GameEnd();
  f.Run(161, 0.5);  // past the 160 s mark
  EXPECT_EQ(f.Saves(), 1);
  EXPECT_FALSE(f.store->HasKey("saveData"));
}

// An autosave is announced by what its commit gave, once it has landed: "GAME SAVED" for one that
// reached the store, "GAME NOT SAVED" alone for one that failed (never "GAME SAVED" first).
TEST(ControllerAutoSave, AnnouncesWhatItsCommitGaveAndNothingBefore) {
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "a commit that fails" : "a commit that lands");
    std::string folder = (std::filesystem::temp_directory_path() / "blockyard-autosave-XXXXXX");
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string path = folder + "/s.db";
    ControllerLevel f([&](ControllerLevel& l) {
      std::string message;
      l.store = SettingsStore::Open(path, &message);
      ASSERT_NE(l.store, nullptr) << message;
      l.engine.SetStore(l.store.get());
      l.store->SetInt("globalAutoSave", 1);
    });
    if (fails) {
      // Another connection's trigger refuses the world's text: the save's transaction fails.
      sqlite3* raw = nullptr;
      ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
      EXPECT_EQ(sqlite3_exec(raw,
                             "CREATE TRIGGER refuse BEFORE INSERT ON settings WHEN NEW.key = "
                             "'saveData' BEGIN SELECT RAISE(ABORT, 'refused'); END",
                             nullptr, nullptr, nullptr),
                SQLITE_OK);
      sqlite3_close(raw);
    }
    f.Place(0, 0, 0);
    f.Run(162, 0.5);  // 81 s: one autosave, and the frames after it
    std::vector<std::string> messages;
    for (const auto& n : f.controller->notifications()) messages.push_back(n.message);
    EXPECT_EQ(messages, std::vector<std::string>{fails ? "GAME NOT SAVED" : "GAME SAVED"});
    EXPECT_EQ(f.store->GetString("saveData"), fails ? "" : "0|0|0");
    f.engine.SetStore(nullptr);
    f.store.reset();
    std::filesystem::remove_all(folder);
  }
}

TEST(ControllerAutoSave, OffInTheSettingsNeverSaves) {
  ControllerLevel f([](ControllerLevel& l) { l.store->SetInt("globalAutoSave", 0); });
  EXPECT_FALSE(f.state.globalAutoSave);
  f.Place(0, 0, 0);
  f.Run(340, 0.5);  // 170 s
  EXPECT_EQ(f.Saves(), 0);
  EXPECT_FALSE(f.store->HasKey("saveData"));
}

// Closing the window or going to the background saves, as the autosave would, only while the
// autosave runs and the game goes on.
TEST(ControllerAutoSave, LeavingTheAppSavesFirstWhileTheAutosaveRuns) {
  enum Event { kQuit, kBackground, kForeground };
  const struct {
    const char* what;
    int autoSave;
    bool ended;
    Event event;
    bool saves;
  } cases[] = {
      {"window closed", 1, false, kQuit, true},
      {"to the background", 1, false, kBackground, true},
      {"back from the background", 1, false, kForeground, false},
      {"window closed without autosave", 0, false, kQuit, false},
      {"to the background without autosave", 0, false, kBackground, false},
      {"window closed after the game end", 1, true, kQuit, false},
  };
  // Each case changes one thing against a saving one: the direction of the pause event, the
  // setting, or a game already over.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ControllerLevel f([&](ControllerLevel& l) { l.store->SetInt("globalAutoSave", k.autoSave); });
    f.Place(0, 0, 0);
    // One second gets the level past its start-up delays yet stays far from 80 s, so a save found
    // below can come only from the event.
    f.Run(60);
    if (k.ended) f.controller->GameEnd();
    if (k.event == kQuit) {
      f.engine.SendApplicationQuit();
    } else {
      // The argument is true on going to the background and false on coming back; only the first
      // may save.
      f.engine.SendApplicationPause(k.event == kBackground);
    }
    EXPECT_EQ(f.store->GetString("saveData"), k.saves ? "0|0|0" : "");
    EXPECT_EQ(f.Saves(), k.saves ? 1 : 0);
  }
}

// ---------------------------------------------------------------- game end

TEST(ControllerGameEnd, EndsOnceWithTheSoundAndShowsTheScoreLater) {
  ControllerLevel f([](ControllerLevel& l) { l.store->SetInt("globalSound", 0); });
  ASSERT_FALSE(f.state.globalSound);
  f.state.globalScore = 1234;

  f.controller->GameEnd();
  const size_t routines = f.engine.routineCount();
  f.controller->GameEnd();  // a second death in the same frame changes nothing
  EXPECT_EQ(f.engine.routineCount(), routines);

  EXPECT_TRUE(f.state.globalFinish);
  EXPECT_FALSE(f.player->activeSelf());
  EXPECT_EQ(f.Plays("gameEnd"), 1);
  ASSERT_EQ(f.engine.audio().history().size(), 1u);
  EXPECT_EQ(f.engine.audio().history().back().object, "Main Camera");
  EXPECT_EQ(f.sources[4]->clip, f.controller->sounds[7]);
  EXPECT_TRUE(f.sources[4]->isPlaying());
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(f.sources[static_cast<size_t>(i)]->isPlaying()) << i;

  f.Run(36);  // 0.6 s
  EXPECT_FALSE(f.gameEnd->activeSelf());
  f.Run(6);  // 0.7 s
  EXPECT_TRUE(f.gameEnd->activeSelf());
  for (size_t i : {size_t{3}, size_t{4}}) {
    EXPECT_EQ(f.gameEnd->child(i)->GetComponent<UiText>()->text, "SCORE: 1234") << i;
  }
  EXPECT_EQ(f.Plays("gameEnd"), 1);
}

// ---------------------------------------------------------------- clear position

// Which blocks have room above them; each case has at most one, or two in a column where the
// nearer to the origin counts.
TEST(ControllerFindClearPosition, ASolidBlockWithRoomAboveElseANewGrass) {
  struct Block {
    int index;
    float x, y;
  };
  struct Case {
    const char* label;
    std::vector<Block> blocks;
    int expected;  // index into blocks; -1: a new grass block
  };
  const Case cases[] = {
      {"nothing above", {{0, 0, 0}}, 0},
      {"solid just above", {{0, 0, 0}, {1, 0, 1.6f}}, 0},
      {"solid two above", {{0, 0, 0}, {1, 0, 3.2f}}, 0},
      {"wheat just above", {{0, 0, 0}, {37, 0, 1.6f}}, -1},
      {"wheat two above", {{0, 0, 0}, {37, 0, 3.2f}}, -1},
      {"both above solid", {{0, 0, 0}, {1, 0, 1.6f}, {2, 0, 3.2f}}, 1},
      {"solid then wheat above", {{0, 0, 0}, {1, 0, 1.6f}, {37, 0, 3.2f}}, -1},
      {"wheat itself is skipped", {{37, 0, 0}, {0, 3.2f, 0}}, 1},
      {"only wheat", {{37, 0, 0}}, -1},
      {"neighbour columns do not count",
       {{0, 0, 0}, {37, 1.6f, 1.6f}, {37, -1.6f, 3.2f}, {37, 1.6f, 3.2f}},
       0},
      {"empty world", {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    LevelFixture f;
    std::vector<Object*> placed;
    for (const Block& b : c.blocks) placed.push_back(f.Place(b.index, b.x, b.y));
    Object* found = f.controller->FindClearPosition({0, 0});
    ASSERT_NE(found, nullptr);
    if (c.expected >= 0) {
      EXPECT_EQ(found, placed[static_cast<size_t>(c.expected)]);
      EXPECT_EQ(f.world->childCount(), c.blocks.size());
    } else {
      EXPECT_EQ(found->name, "grass(Clone)");
      EXPECT_EQ(found->parent(), f.world);
      EXPECT_TRUE(found->activeSelf());
      EXPECT_FLOAT_EQ(found->position().x, 0);
      EXPECT_FLOAT_EQ(found->position().y, 0);
      EXPECT_EQ(f.world->childCount(), c.blocks.size() + 1);
      EXPECT_FALSE(f.controller->blocksOri->child(0)->activeSelf());  // the template stays hidden
    }
  }
}

// Of the blocks with room above, the nearest to the given spot; lava and chickens are no ground
// to be set down on. A row of grass from -9.6 to 9.6, with lava at 4.8 (a chicken above it) and
// at 6.4 (grass above it).
TEST(ControllerFindClearPosition, TheClearBlockNearestToTheSpot) {
  const struct {
    const char* label;
    Vec2 near;
    Vec2 expected;
  } cases[] = {
      {"the block under the spot", {8, 1}, {8, 0}},
      {"the nearer of two", {-3.5f, 0}, {-3.2f, 0}},
      {"far beyond the world's end", {60, -40}, {9.6f, 0}},
      {"in the lava: beside it, not on it nor on the chicken", {4.8f, 0}, {3.2f, 0}},
      {"grass on lava is ground", {6.4f, 3}, {6.4f, 1.6f}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.label);
    RealLevelFixture f;
    f.LoadEmptyLevel();
    f.player()->SetActive(false);  // as at the game's end
    for (int i = -6; i <= 6; ++i) {
      const float x = 1.6f * static_cast<float>(i);
      f.Place(i == 3 || i == 4 ? 39 : 0, x, 0);
    }
    f.Place(0, 6.4f, 1.6f);  // lava under grass: the grass is ground
    f.engine
        ->Instantiate(*f.c->animalsFolder->child(kinds::kChickenTemplate), Vec3{4.8f, 1.6f, 0},
                      f.c->blocksCreated.get())
        ->SetActive(true);
    f.Frames(1);
    Object* found = f.c->FindClearPosition(k.near);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name, "grass(Clone)");
    EXPECT_FLOAT_EQ(found->position().x, k.expected.x);
    EXPECT_FLOAT_EQ(found->position().y, k.expected.y);
  }
}

// ---------------------------------------------------------------- skin colour

TEST(ControllerColorizeStick, TintsTheFigurePartsInTheChosenColour) {
  const std::vector<Color> colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  const std::vector<std::vector<int>> parts = {{0},          {0, 0},    {0, 0, 0},    {0, 0, 1},
                                               {0, 0, 1, 0}, {0, 0, 2}, {0, 0, 2, 0}, {1},
                                               {1, 0},       {2},       {2, 0}};
  const std::vector<std::vector<int>> others = {{3}, {1, 1}, {0, 0, 0, 0}};
  auto at = [](Object* o, const std::vector<int>& path) {
    for (int i : path) o = o->child(static_cast<size_t>(i));
    return o;
  };
  // Children in index order, so each path exists once its prefix does; the fixture's figure
  // already has its first parts and the health bar.
  auto build = [&](ControllerLevel& l) {
    std::vector<std::vector<int>> all = parts;
    all.insert(all.end(), others.begin(), others.end());
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
      return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    for (const auto& path : all) {
      Object* parent = at(l.player, std::vector<int>(path.begin(), path.end() - 1));
      Object* part = parent->child(static_cast<size_t>(path.back()));
      if (!part) {
        ASSERT_EQ(parent->childCount(), static_cast<size_t>(path.back()));
        part = l.engine.CreateObject("part", parent);
      }
      part->AddComponent<SpriteRenderer>(Sprite::Solid("part", 4, 4, 0xffffffff));
    }
    l.controller->stickColors = colors;
  };
  // A stored colour outside 0-3 is read as the nearest of them; colour 3 is missing from this
  // scene's three colours, so the figure keeps its own.
  struct Case {
    int stored;
    int color;
    bool tinted;
  };
  for (const Case c : {Case{2, 2, true}, Case{0, 0, true}, Case{3, 3, false}, Case{-1, 0, true},
                       Case{7, 3, false}}) {
    SCOPED_TRACE(c.stored);
    ControllerLevel f([&](ControllerLevel& l) {
      l.store->SetInt("globalColor", c.stored);
      build(l);
    });
    EXPECT_EQ(f.state.globalColor, c.color);
    const Color expected = c.tinted ? colors[static_cast<size_t>(c.color)] : Color{};
    for (const auto& path : parts) {
      EXPECT_EQ(at(f.player, path)->GetComponent<SpriteRenderer>()->color, expected)
          << "part " << ::testing::PrintToString(path);
    }
    for (const auto& path : others) {
      EXPECT_EQ(at(f.player, path)->GetComponent<SpriteRenderer>()->color, Color{})
          << "other " << ::testing::PrintToString(path);
    }
  }
}

}  // namespace

namespace {

// Every scene reference of a copied controller points into the copy: a reference that the copy
// kept pointing at the original's objects would act on the wrong scene.
TEST(ControllerReferences, ACopyOfTheSceneReferencesOnlyItsOwnObjects) {
  GameState state;
  Engine engine;
  Object* scene = engine.CreateObject("Scene");
  scene->SetActive(false);  // a template: nothing wakes
  auto* c = scene->AddComponent<Controller>(state);
  int references = 0;
  c->ForEachSceneReference([&](const char* name, SceneRefKind, auto& ref) {
    using T = std::decay_t<decltype(ref)>;
    ++references;
    if constexpr (std::is_same_v<T, ObjRef>) {
      ref = engine.CreateObject(name, scene);
    } else if constexpr (std::is_same_v<T, std::vector<ObjRef>>) {
      ref = {engine.CreateObject(std::string(name) + "0", scene),
             engine.CreateObject(std::string(name) + "1", scene)};
    } else {
      ref = engine.CreateObject(name, scene)->AddComponent<UiText>();
    }
  });
  ASSERT_GT(references, 20);

  Object* copy = engine.Instantiate(*scene);
  const auto* copied = copy->GetComponent<Controller>();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(&copied->state(), &state);  // the run's state is shared, not copied
  auto inCopy = [&](const std::string& name, const Object* o) {
    ASSERT_NE(o, nullptr) << name;
    EXPECT_EQ(o->parent(), copy) << name << " still points into the original";
  };
  copied->ForEachSceneReference([&](const char* name, SceneRefKind, const auto& ref) {
    using T = std::decay_t<decltype(ref)>;
    if constexpr (std::is_same_v<T, std::vector<ObjRef>>) {
      ASSERT_EQ(ref.size(), 2u) << name;
      for (const ObjRef& r : ref) inCopy(name, r.get());
    } else if constexpr (std::is_same_v<T, ObjRef>) {
      inCopy(name, ref.get());
    } else {
      inCopy(name, ref.get() ? ref.get()->gameObject() : nullptr);
    }
  });
}

}  // namespace

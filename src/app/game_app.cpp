#include "app/game_app.h"

#include <SDL.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/data_paths.h"
#include "app/state_dump.h"
#include "app/state_sections.h"
#include "core/controller.h"
#include "frontend/pause_button.h"
#include "platform/ads/simulated_ads_sdk.h"
#include "platform/drawing/renderer.h"
#include "platform/objects/engine.h"
#include "platform/render/pixel_art.h"
#include "platform/store/file_write.h"
#include "platform/store/number_text.h"
#include "platform/store/settings_store.h"
#include "platform/store/store_lock.h"
#include "platform/system/main_loop.h"
#include "platform/system/web_page.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui.h"
#include "scenes/notice_scene.h"
#include "scenes/scenes.h"

namespace {

// The finger that `press`, `hold` and `release` use on phone platforms.
constexpr int kScriptFinger = 10;

std::optional<Key> KeyFromSdl(SDL_Keycode k) {
  switch (k) {
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_a:
      return Key::A;
    case SDLK_d:
      return Key::D;
    case SDLK_w:
      return Key::W;
    case SDLK_q:
      return Key::Q;
    case SDLK_e:
      return Key::E;
    case SDLK_1:
      return Key::Num1;
    case SDLK_2:
      return Key::Num2;
    case SDLK_3:
      return Key::Num3;
    case SDLK_4:
      return Key::Num4;
    case SDLK_5:
      return Key::Num5;
    case SDLK_6:
      return Key::Num6;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_ESCAPE:
      return Key::Escape;
    case SDLK_RETURN:
      return Key::Enter;
    case SDLK_F11:
      return Key::F11;
    case SDLK_F12:
      return Key::F12;
    default:
      return std::nullopt;
  }
}

// `ok` says only whether the file could be opened: an empty file gives "" with ok true.
std::string ReadFile(const std::string& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Set by SIGTERM in a headless run: the run ends as if its window had closed.
volatile std::sig_atomic_t terminateRequested = 0;

// A signal handler may do very little, so it just sets the flag; RunHeadless looks at it between
// frames.
extern "C" void OnTerminate(int) {
  terminateRequested = 1;
}

// Climbs the parent chain, so the root itself counts as within, and a null object (nothing was
// hit) gives false.
bool Within(const Object* o, const Object& root) {
  for (; o; o = o->parent()) {
    if (o == &root) return true;
  }
  return false;
}

// Where a tap meets the object: the centre of its rectangle, or, when something covers the
// centre (the pause panel over "BG"), the first point of a grid over the rectangle, row by row
// from the top, where a tap meets the object or one of its parts. The centre when none does.
Vec2 TapPoint(const Ui& ui, const Object& o, const Rect& r) {
  const Vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
  if (Within(ui.ObjectAt(centre), o)) return centre;
  constexpr int kSteps = 16;
  for (int row = 0; row < kSteps; ++row) {
    for (int col = 0; col < kSteps; ++col) {
      // The half step aims at the middle of each cell, never at the rectangle's edge: in a
      // rectangle 160 wide the cells are 10 wide and the first point lies 5 in from the left.
      const Vec2 p{r.x + r.w * (static_cast<float>(col) + 0.5f) / kSteps,
                   r.y + r.h * (static_cast<float>(row) + 0.5f) / kSteps};
      if (Within(ui.ObjectAt(p), o)) return p;
    }
  }
  return centre;
}

uint64_t FreshSeed() {
  return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
         static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

}  // namespace

GameApp::GameApp(AppOptions options) : options_(std::move(options)) {}

GameApp::~GameApp() {
  // The engine's objects may still hold textures of the renderer's; drop the engine first.
  engine_.reset();
  renderer_.reset();
  // The store goes last because the engine was given a plain pointer to it in Setup.
  store_.reset();
}

void GameApp::CloseStore() {
  store_.reset();
}

bool GameApp::Setup() {
  if (!options_.scriptPath.empty()) {
    bool ok = false;
    const std::string text = ReadFile(options_.scriptPath, ok);
    if (!ok) {
      std::cerr << options_.scriptPath << ": cannot read the script\n";
      return false;
    }
    ScriptParseResult parsed = ParseScript(text);
    if (!parsed.error.empty()) {
      std::cerr << options_.scriptPath << ": " << parsed.error << "\n";
      return false;
    }
    script_ = std::move(parsed.commands);
  }

  const GameFiles files = FindGameFiles(ExecutableFolder(), options_.contentDir);
  if (files.contentDir.empty()) {
    std::cerr << "no content folder at " << files.searched << " (give one with --content DIR)\n";
    return false;
  }
  contentDir_ = files.contentDir;

  const bool ownFolder = options_.storePath.empty();
  const std::string storePath = ownFolder ? DefaultStorePath() : options_.storePath;
  for (const auto& [what, path] : {std::pair{"--dump-state", &options_.dumpPath},
                                   std::pair{"--screenshot", &options_.screenshotPath}}) {
    if (!path->empty() && !OutputAllowed(what, *path)) return false;
  }
  if (!ScriptAllowed(storePath)) return false;
  if (!options_.recordPath.empty()) {
    const std::string& record = options_.recordPath;
    const std::string copy = SessionRecording::StorePathFor(record);
    const std::string recordIs = StoreFileAt(record, storePath);
    const std::string copyIs = StoreFileAt(copy, storePath);
    if (!recordIs.empty() || !copyIs.empty()) {
      std::cerr << "--record: " << (recordIs.empty() ? copy : record) << " is "
                << (recordIs.empty() ? copyIs : recordIs) << " (" << storePath
                << "): a recording never writes over the store\n";
      return false;
    }
  }
  // What a killed export or save of an earlier run left behind.
  RemoveStaleTemporaries(std::filesystem::path(storePath).parent_path().string());
  RemoveStaleTemporaries("");
  std::optional<std::string> notice;
  if (!OpenStore(storePath, &notice)) {
    if (!notice) return false;
    noticeOnly_ = true;
  }

  const uint64_t seed = options_.seed.value_or(options_.randomSeed.value_or(FreshSeed()));
  if (!noticeOnly_ && (!options_.headless || !options_.recordPath.empty())) {
    // The store as the session found it, before the game reads or writes it: a replay starts there.
    recording_ = std::make_unique<SessionRecording>(SessionRecording::Header(options_, seed),
                                                    store_->Snapshot());
  }
  if (!noticeOnly_ && !options_.recordPath.empty()) {
    std::string error;
    if (!recording_->StreamTo(options_.recordPath, &error)) {
      std::cerr << "--record: " << error << "\n";
      return false;
    }
  }

  EngineOptions eo;
  eo.headless = options_.headless;
  eo.audioDevice = !options_.headless;
  eo.screenWidth = options_.width;
  eo.screenHeight = options_.height;
  eo.safeInsets = {options_.safeArea[0], options_.safeArea[1], options_.safeArea[2],
                   options_.safeArea[3]};
  eo.seed = seed;
  eo.platform = options_.platform;
  engine_ = std::make_unique<Engine>(eo);
  engine_->SetStore(store_.get());  // none when the window only says why it cannot play
  if (options_.ads == "simulated") {
    SimulatedAdsOptions ads;
    ads.failLoads = options_.adsFailLoads;
    engine_->SetAds(std::make_unique<SimulatedAdsSdk>(*engine_, ads));
  }

  engine_->ui().fontPath = files.fontPath;
  SceneSetup setup;
  setup.contentDir = files.contentDir;
  setup.seed = eo.seed;
  setup.seedGiven = options_.seed.has_value();
  std::string error;
  if (!RegisterScenes(*engine_, state_, setup, &error)) {
    std::cerr << error << "\n";
    return false;
  }
  AddGameStateSections(*engine_);
  if (noticeOnly_) {
    engine_->RegisterScene("Notice", [text = *notice](Engine& e) {
      BuildNotice(e, "THE WORLD CANNOT BE PLAYED HERE", text);
    });
    return engine_->LoadSceneNow("Notice");
  }
  if (!engine_->LoadSceneNow(options_.scene)) {
    std::cerr << "--scene: no scene named '" << options_.scene << "'\n";
    return false;
  }
  return true;
}

bool GameApp::OpenStore(const std::string& storePath, std::optional<std::string>* notice) {
  if (options_.storePath.empty()) {
    // Without a data folder the game still plays, with saving off, and the player is told why.
    const std::string folder = DataFolder();
    std::string why;
    std::error_code ec;
    if (folder.empty()) {
      std::cerr << "There is no home folder (HOME is not set, and the user has none): the game"
                   " plays with saving off.\n";
      why = "SAVING IS OFF - THERE IS NO HOME FOLDER TO SAVE IN";
    } else if (std::filesystem::create_directories(folder, ec); ec) {
      std::cerr << "The data folder \"" << folder << "\" cannot be made (" << ec.message()
                << "): the game plays with saving off.\n";
      why = "SAVING IS OFF - THE FOLDER " + ShownPath(folder) + "\nCANNOT BE MADE: " + ec.message();
    }
    if (!why.empty()) {
      store_ = SettingsStore::OpenUnsaved(why);
      if (!store_) return false;
      if (options_.scene == "Level") {
        SettingsStore::Batch start;
        start.SetInt("globalLoaded", options_.load ? 1 : 0);
        store_->Commit(std::move(start), nullptr);
      }
      return true;
    }
  }
  SettingsStore::Request request;
  request.folder =
      options_.storePath.empty() ? SettingsStore::Folder::Create : SettingsStore::Folder::MustExist;
  request.holder = StoreLock::Holder::Game;
  // The store tool writes for a moment only: a game starting meanwhile waits for it.
  request.lockWait = std::chrono::seconds(1);
  std::string message;
  bool held = false;
  store_ = SettingsStore::Open(storePath, &message, request, &held);
  if (!message.empty()) std::cerr << message << "\n";
  if (held) {
    // Two games on one store would each save over the other's world.
    std::cerr << "This world is open in another window: play on there, or close it first.\n";
    if (!options_.headless)
      *notice = "THIS WORLD IS OPEN IN ANOTHER WINDOW.\nPLAY ON THERE, OR CLOSE IT FIRST.";
    return false;
  }
  if (!store_) return false;
  if (options_.scene != "Level") return true;
  // As the menu's Play and Load buttons would. A load that a store another program keeps busy
  // past the wait cannot be told of does not start: the new world that would start in its place
  // would be saved over the save. A read-only store takes the value in memory, and the saved
  // world loads; a new game plays on, its saves failing (and saying so) while the store is busy.
  SettingsStore::Batch start;
  start.SetInt("globalLoaded", options_.load ? 1 : 0);
  std::string error;
  if (store_->Commit(std::move(start), &error) || store_->readOnly() || !options_.load) {
    return true;
  }
  std::cerr << "The settings file \"" << storePath << "\" cannot be written (" << error
            << "), so the saved game cannot be started; it is left as it is.\n";
  store_.reset();
  if (!options_.headless) {
    *notice =
        "THE SAVE FILE IS BUSY: ANOTHER PROGRAM IS USING IT.\nTRY AGAIN WHEN IT HAS FINISHED.";
  }
  return false;
}

bool GameApp::OutputAllowed(const std::string& what, const std::string& path) const {
  const std::string storePath =
      options_.storePath.empty() ? DefaultStorePath() : options_.storePath;
  const std::string is = StoreFileAt(path, storePath);
  if (is.empty()) return true;
  std::cerr << what << " " << path << ": will not write there: it is " << is << " (" << storePath
            << ")\n";
  return false;
}

bool GameApp::ScriptAllowed(const std::string& storePath) const {
  using K = ScriptCommand::Kind;
  for (const ScriptCommand& c : script_) {
    if (c.kind != K::Dump && c.kind != K::Screenshot) continue;
    const char* what = c.kind == K::Dump ? "dump" : "screenshot";
    // A recording sent with a bug report holds inputs only: it must not write the player's files.
    if (options_.replaying && !options_.allowReplayOutput) {
      std::cerr << options_.scriptPath << ": line " << c.line << ": '" << what << " " << c.text
                << "' writes a file, and a replay plays inputs only (--allow-replay-output lets"
                << " a recording write its dumps and screenshots)\n";
      return false;
    }
    const std::string is = StoreFileAt(c.text, storePath);
    if (!is.empty()) {
      std::cerr << options_.scriptPath << ": line " << c.line << ": " << what << " " << c.text
                << ": will not write there: it is " << is << " (" << storePath << ")\n";
      return false;
    }
  }
  return true;
}

int GameApp::Run() {
  if (!Setup()) return 1;
  const int status = options_.headless ? RunHeadless() : RunWindowed();
  return noticeOnly_ ? 1 : status;
}

// ---------------------------------------------------------------- headless

int GameApp::RunHeadless() {
  // Without --seconds the run lasts as long as its script, or one second without one.
  double limit = -1;  // negative: until the script ends
  // --seconds wins over the script: a script that waits 5 seconds is cut off at 2 with --seconds
  // 2.
  if (options_.seconds) {
    limit = *options_.seconds;
  } else if (script_.empty()) {
    limit = 1.0;
  }
  // The flag is cleared before the handler is installed, so a signal that arrives right after is
  // not lost.
  terminateRequested = 0;
  std::signal(SIGTERM, OnTerminate);
  while (true) {
    // The frame in progress has already ended here, and leaving by break still reaches Finish, so
    // the outputs are written after a SIGTERM too.
    if (terminateRequested) {
      FeedWindowClose();
      break;
    }
    if (!StepScript()) return 1;
    if (scriptQuit_ || engine_->quitRequested()) break;
    // A trailing wait counts: the script ends when its last wait has passed.
    const bool scriptDone = scriptPos_ >= script_.size() && pressReleasePending_ == 0 &&
                            !scriptFrameDt_ && elapsed_ + 1e-9 >= scriptResumeAt_;
    // The tolerance absorbs rounding: sixty steps of 1/60 can add up to slightly less than 1.0,
    // and an exact comparison would then run a 61st frame.
    if (limit >= 0 ? elapsed_ >= limit - 1e-9 : scriptDone) break;
    RunFrame(scriptFrameDt_.value_or(options_.frameDt));
  }
  return Finish() ? 0 : 1;
}

// Ends one step of the session in both loops. The input fed since the last call belongs to this
// frame, so the recording closes the frame before the engine runs it; whatever is recorded during
// the engine's frame then falls into the next one. Clearing scriptFrameDt_ at the end lets
// StepScript read on.
void GameApp::RunFrame(double dt) {
  if (recording_) recording_->EndFrame(dt);
  engine_->Frame(dt);
  elapsed_ += dt;
  scriptFrameDt_.reset();
}

bool GameApp::Finish() {
  bool ok = true;
  if (recording_) {
    std::string error;
    if (!recording_->FinishStream(&error)) {
      std::cerr << "--record: " << error << "\n";
      ok = false;
    }
  }
  // The call stands before `&& ok` on purpose: the other way round, a failed recording would keep
  // the dump and the screenshot from being written.
  if (!options_.dumpPath.empty()) ok = Dump(options_.dumpPath) && ok;
  if (!options_.screenshotPath.empty()) ok = Screenshot(options_.screenshotPath) && ok;
  return ok;
}

// ---------------------------------------------------------------- script

bool GameApp::StepScript() {
  // A press sets the counter to 1. The next step brings it to 0 and releases before any further
  // command is read, so exactly one frame runs with the pointer down.
  if (pressReleasePending_ > 0) {
    if (--pressReleasePending_ == 0 && !PointerAtObject(pressName_, false, pressLine_))
      return false;
  }
  while (scriptPos_ < script_.size() && pressReleasePending_ == 0 && !scriptQuit_ &&
         !scriptFrameDt_) {
    // True means nothing went wrong, not that the script is over: the wait has simply not passed
    // yet. A wait of 0.5 read at 1.0 resumes at 1.5, which is 30 frames later at 1/60 each.
    if (elapsed_ + 1e-9 < scriptResumeAt_) return true;
    // The position moves on before the command runs, so no command is run twice.
    const ScriptCommand& c = script_[scriptPos_++];
    if (!RunCommand(c)) return false;
  }
  return true;
}

Vec2 GameApp::ToScreen(const ScriptCommand& c) const {
  return c.screen ? c.point : engine_->WorldToScreen(c.point);
}

bool GameApp::RunCommand(const ScriptCommand& c) {
  using K = ScriptCommand::Kind;
  using A = ScriptCommand::Action;
  switch (c.kind) {
    case K::Wait:
      scriptResumeAt_ = elapsed_ + c.seconds;
      return true;
    case K::Key:
      FeedKey(c.key, c.action == A::Down);
      if (c.key == Key::F11 && c.action == A::Down) ToggleFullscreen();  // in a window, as F11
      return true;
    case K::Mouse:
      if (c.right) {
        FeedRightMouse(ToScreen(c), c.action == A::Down);
      } else {
        FeedMouse(ToScreen(c),
                  c.action == A::Move ? std::nullopt : std::optional<bool>(c.action == A::Down));
      }
      return true;
    case K::Click:
      if (c.right) {
        FeedRightMouse(ToScreen(c), true);
        FeedRightMouse(ToScreen(c), false);
      } else {
        FeedMouse(ToScreen(c), true);
        FeedMouse(ToScreen(c), false);
      }
      return true;
    case K::Wheel:
      FeedWheel(c.notches);
      return true;
    case K::Touch:
      FeedTouch({c.fingerId, c.phase, ToScreen(c)});
      return true;
    case K::Joystick:
      FeedJoystick(c.point);
      return true;
    case K::Gamepad:
      FeedGamepad(c.point);
      return true;
    case K::GamepadJump:
      FeedGamepadJump();
      return true;
    case K::GamepadStart:
      FeedGamepadStart();
      return true;
    case K::WindowClose:
      FeedWindowClose();
      scriptQuit_ = true;
      return true;
    case K::AppBackground:
    case K::AppForeground:
      FeedAppPause(c.kind == K::AppBackground);
      return true;
    case K::AppPause:
      FeedPauseRequest();
      return true;
    case K::Frame:
      scriptFrameDt_ = c.seconds;  // and the script goes on in the frame after it
      return true;
    case K::Resize:
      FeedScreenSize(c.width, c.height);
      return true;
    case K::Banner:
      ShowBanner(c.text);
      return true;
    case K::Press:
      if (!PointerAtObject(c.text, true, c.line)) return false;
      pressName_ = c.text;
      pressLine_ = c.line;
      pressReleasePending_ = 1;  // released in the next frame, as a finger would
      return true;
    case K::Hold:
      return PointerAtObject(c.text, true, c.line);
    case K::Release:
      return PointerAtObject(c.text, false, c.line);
    case K::Screenshot:
      return Screenshot(c.text);
    case K::Dump:
      return Dump(c.text);
    case K::Quit:
      scriptQuit_ = true;
      return true;
  }
  return true;
}

// Gives screen coordinates for either kind of object: one with a RectTransform is tapped inside
// its rectangle, another at its world position as projected to the screen. Nullopt when no object
// is found.
std::optional<Vec2> GameApp::ObjectTapPoint(const std::string& name) const {
  Object* o = engine_->FindByName(name);
  if (!o) return std::nullopt;
  if (const auto* rt = o->GetComponent<RectTransform>()) {
    return TapPoint(engine_->ui(), *o, rt->ScreenRect());
  }
  return engine_->WorldToScreen(o->position().xy());
}

std::string GameApp::PageQuery(const std::string& query) const {
  std::istringstream in(query);
  std::string what;
  in >> what;
  std::optional<Vec2> p;
  if (what == "object") {
    std::string name;
    std::getline(in >> std::ws, name);
    p = ObjectTapPoint(name);
  } else if (what == "world") {
    std::string x, y;
    in >> x >> y;
    const auto wx = ParseFloat(x), wy = ParseFloat(y);
    if (wx && wy) p = engine_->WorldToScreen({*wx, *wy});
  } else if (what == "buttons") {
    // The safe area, then every shown control that takes a press, a line each: "NAME x y w h".
    auto line = [](std::string& text, std::string_view name, const Rect& r) {
      text += name;
      for (const float v : {r.x, r.y, r.w, r.h}) {
        text += ' ';
        AppendFloat(text, v);
      }
      text += '\n';
    };
    std::string text;
    line(text, "safe", engine_->SafeArea());
    for (const UiNode& n : engine_->ui().Nodes()) {
      for (const auto& c : n.object->components()) {
        if (c->enabled() && c->HandlesPointer()) {
          line(text, n.object->name, n.rect);
          break;
        }
      }
    }
    return text;
  }
  if (!p) return {};
  std::string text;
  AppendFloat(text, p->x);
  text += ' ';
  AppendFloat(text, p->y);
  return text;
}

bool GameApp::PointerAtObject(const std::string& name, bool down, int line) {
  const std::optional<Vec2> point = ObjectTapPoint(name);
  if (!point) {
    std::cerr << options_.scriptPath << ": line " << line << ": no shown object named '" << name
              << "'\n";
    return false;
  }
  const Vec2 p = *point;
  // On a phone platform the script acts as a finger, elsewhere as the mouse. The same finger id
  // serves for down and up, so the Ended touch matches its Began.
  if (IsPhone(engine_->platform())) {
    FeedTouch({kScriptFinger, down ? TouchPhase::Began : TouchPhase::Ended, p});
  } else {
    FeedMouse(p, down);
  }
  return true;
}

// ---------------------------------------------------------------- input

void GameApp::FeedKey(Key key, bool down) {
  // As in the other Feed functions, the engine and the recording get the same values. Input set on
  // the engine directly would be missing from a replay.
  engine_->input().SetKey(key, down);
  if (recording_) recording_->OnKey(key, down);
}

void GameApp::FeedMouse(Vec2 screen, std::optional<bool> buttonDown) {
  Input& in = engine_->input();
  in.SetMousePosition(screen);
  // The position is set first, so the button changes at the new point and not at the old one.
  if (buttonDown) in.SetMouseButton(*buttonDown);
  if (!recording_) return;
  if (buttonDown) {
    recording_->OnMouseButton(screen, *buttonDown);
  } else {
    recording_->OnMouseMove(screen);
  }
}

void GameApp::FeedRightMouse(Vec2 screen, bool down) {
  Input& in = engine_->input();
  in.SetMousePosition(screen);
  in.SetRightMouseButton(down);
  if (recording_) recording_->OnMouseButton(screen, down, true);
}

void GameApp::FeedWheel(int notchesDown) {
  engine_->input().AddWheel(notchesDown);
  if (recording_) recording_->OnWheel(notchesDown);
}

void GameApp::FeedTouch(const Touch& touch) {
  engine_->input().SetTouch(touch);
  if (recording_) recording_->OnTouch(touch);
}

void GameApp::FeedJoystick(Vec2 axes) {
  engine_->input().SetScreenJoystick(axes);
  if (recording_) recording_->OnJoystick(axes);
}

void GameApp::FeedGamepad(Vec2 axes) {
  engine_->input().SetGamepadStick(axes);
  if (recording_) recording_->OnGamepad(axes);
}

void GameApp::FeedGamepadJump() {
  engine_->input().SetGamepadSouthDown(true);
  if (recording_) recording_->OnGamepadJump();
}

void GameApp::FeedGamepadStart() {
  engine_->input().SetGamepadStartDown(true);
  if (recording_) recording_->OnGamepadStart();
}

void GameApp::FeedWindowClose() {
  // Recorded first, so the close stands in the recording ahead of anything the engine's quit
  // handling causes to be recorded. FeedAppPause keeps the same order.
  if (recording_) recording_->OnWindowClose();
  engine_->SendApplicationQuit();
}

// Going to the background saves first (Controller::OnApplicationPause); either way the game is
// then paused as its pause button would be, so that nothing runs unseen and a game coming back
// waits for the player.
void GameApp::FeedAppPause(bool background) {
  if (recording_) recording_->OnAppPause(background);
  engine_->SendApplicationPause(background);
  PauseButton::PauseAsPressed(*engine_);
}

void GameApp::FeedPauseRequest() {
  if (recording_) recording_->OnPauseRequest();
  PauseButton::PauseAsPressed(*engine_);
}

void GameApp::FeedScreenSize(int width, int height) {
  const Vec2 now = engine_->screenSize();
  // SyncScreenSize calls this every frame; without the early return each frame would add a resize
  // to the recording.
  if (static_cast<int>(now.x) == width && static_cast<int>(now.y) == height) return;
  engine_->SetScreenSize(width, height);
  if (recording_) recording_->OnResize(width, height);
}

// ---------------------------------------------------------------- output

bool GameApp::Screenshot(const std::string& path) {
  if (!OutputAllowed("screenshot", path)) return false;
  if (!renderer_) {
    std::string error;
    renderer_ = Renderer::CreateOffscreen(options_.width, options_.height, &error);
    if (!renderer_) {
      std::cerr << "screenshot " << path << ": " << error << "\n";
      return false;
    }
  }
  const std::string error = renderer_->Screenshot(*engine_, path);
  if (!error.empty()) {
    std::cerr << "screenshot " << path << ": " << error << "\n";
    return false;
  }
  return true;
}

// The player sees where an F12 screenshot went (taken before the banner shows, so it is not in
// the picture) or an F10 recording, or that it failed.
void GameApp::TellSaved(const std::string& what, const std::string& path) {
  // An empty path means the save failed. Otherwise the folder goes on the first line and the file
  // name on the second.
  const std::filesystem::path file(ShownPath(path));
  ShowBanner(path.empty() ? what + " NOT SAVED"
                          : what + " SAVED IN " + file.parent_path().string() + "\n" +
                                file.filename().string());
}

// The banner is part of the game's state (its history is in the dump): a recording keeps it.
void GameApp::ShowBanner(const std::string& text) {
  Controller* c = Controller::Of(*engine_);
  // Without a controller or its notification UI nothing is shown, so nothing is recorded either.
  if (!c || !c->errorNotificationUI) return;
  c->PushNotification(text, 22);
  if (recording_) recording_->OnBanner(text);
}

void GameApp::SaveRecording() {
  if (!recording_) return;
  const std::string path = TimestampedRecordingPath();
  std::string error;
  // Saved before TellSaved shows its banner, so the file does not contain the banner that
  // announces it; a later save in the same session does.
  const bool ok = recording_->Save(path, &error);
  std::cerr << (ok ? "recording written: " + path +
                         " (starting store: " + SessionRecording::StorePathFor(path) + ")"
                   : "recording: " + error)
            << "\n";
  TellSaved("RECORDING", ok ? path : "");
}

bool GameApp::Dump(const std::string& path) {
  if (!OutputAllowed("dump", path)) return false;
  std::string error;
  if (!WriteFileWhole(path, DumpState(*engine_) + "\n", &error)) {
    std::cerr << "dump " << path << ": " << error << "\n";
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- window

int GameApp::RunWindowed() {
  // The window's class (X11) and app id (Wayland) are the desktop entry's id, so that the
  // desktop shows the window as the menu's Blockyard; a value in the environment stays.
  setenv("SDL_VIDEO_X11_WMCLASS", BLOCKYARD_APP_ID, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", BLOCKYARD_APP_ID, 0);
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
    std::cerr << "cannot start the window system: " << SDL_GetError() << " (try --headless)\n";
    return 1;
  }
  std::string error;
  const bool sized = options_.sizeGiven;
  renderer_ =
      Renderer::CreateWindowed("Blockyard", sized ? options_.width : 0, sized ? options_.height : 0,
                               options_.fullscreen.value_or(false), &error);
  if (!renderer_) {
    std::cerr << "cannot open a window: " << error << " (try --headless)\n";
    SDL_Quit();
    return 1;
  }
  Renderer* renderer = renderer_.get();
  // Full screen as the command line asks for this run (the window opened so), else as the player
  // left it (before the first frame, so the UI is laid out for it). A page goes full screen only
  // at a press of the player's: the browser refuses it at the start.
#ifndef __EMSCRIPTEN__
  if (!options_.fullscreen && store_ && store_->GetInt(GameState::kFullscreenKey, 0) == 1)
    SetFullscreen(true);
#endif
  SetWindowIcon();
  // The UI is laid out in the drawable's pixels from the first frame on, sharp on any display.
  SyncScreenSize();
  engine_->onRender = [this, renderer] {
    renderer->Render(*engine_);
    renderer->Present();
  };
  // In a browser, a hidden page (another tab, the phone's home screen, a closing tab) is an app
  // going to the background, and a test page reads the state dump.
  SetPageVisibilityHandler([this](bool hidden) { FeedAppPause(hidden); });
  SetPagePauseHandler([this] { FeedPauseRequest(); });
  SetPageStateDump([this] { return DumpState(*engine_); });
  SetPageQuery([this](const std::string& query) { return PageQuery(query); });
  lastFrame_ = std::chrono::steady_clock::now();
  int status = 0;
  RunMainLoop([this] { return WindowedFrame(); }, [this] { return engine_->targetFrameRate(); },
              [this, &status] { status = EndWindowed(); });
  return status;
}

void GameApp::SetWindowIcon() {
  // The grass block, as the desktop entry's icon is, four times its size.
  const PixelArtResult art = LoadPixelArtFolder(contentDir_ + "/art");
  const auto it = art.sprites.find("grass");
  if (it == art.sprites.end()) return;
  const PixelImage& sprite = it->second;
  constexpr int kScale = 4;
  const int w = sprite.width * kScale, h = sprite.height * kScale;
  std::vector<uint32_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      rgba[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
          sprite.rgba[static_cast<size_t>(y / kScale) * static_cast<size_t>(sprite.width) +
                      static_cast<size_t>(x / kScale)];
    }
  }
  renderer_->SetIcon(rgba, w, h);
}

void GameApp::SyncScreenSize() {
  // The engine's screen follows the drawable's pixels; the recording keeps each change.
  if (const auto size = renderer_->DrawableSize()) FeedScreenSize(size->first, size->second);
  // In a browser the page tells the insets (a notch), which change as the phone turns.
  if (const auto insets = PageSafeArea()) {
    engine_->SetSafeInsets({(*insets)[0], (*insets)[1], (*insets)[2], (*insets)[3]});
  }
}

void GameApp::SetFullscreen(bool on) {
  if (!renderer_ || !renderer_->windowed()) return;
  std::string error;
  if (!renderer_->SetFullscreen(on, &error)) {
    std::cerr << "full screen: " << error << "\n";  // the setting stays as it was
    return;
  }
  const int32_t now = renderer_->fullscreen() ? 1 : 0;
  // Written only when it changes, so a store that never saw the switch stays as it was.
  if (store_ && store_->GetInt(GameState::kFullscreenKey, 0) != now)
    store_->SetInt(GameState::kFullscreenKey, now);
}

void GameApp::ToggleFullscreen() {
  if (renderer_) SetFullscreen(!renderer_->fullscreen());
}

bool GameApp::WindowedFrame() {
  Renderer* renderer = renderer_.get();
  // Mouse events come in the window's points.
  auto toPixels = [renderer](int x, int y) {
    const Vec2 scale = renderer->PixelsPerPoint();
    return Vec2{static_cast<float>(x) * scale.x, static_cast<float>(y) * scale.y};
  };
  bool running = true;
  SDL_Event ev;
  // Nothing after a close reaches the game: a closed window runs no more frames, as a headless
  // `window close`, so its recording ends where the session did.
  while (running && SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT:  // the window's close button, and SIGTERM (SDL turns it into this)
      case SDL_APP_TERMINATING:
        FeedWindowClose();
        running = false;
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        FeedAppPause(true);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        FeedAppPause(false);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (ev.key.repeat) break;
        const bool down = ev.type == SDL_KEYDOWN;
        if (down && ev.key.keysym.sym == SDLK_F10) SaveRecording();
        if (auto k = KeyFromSdl(ev.key.keysym.sym)) {
          FeedKey(*k, down);
          const bool alt = (ev.key.keysym.mod & KMOD_ALT) != 0;
          if (down && (*k == Key::F11 || (*k == Key::Enter && alt))) ToggleFullscreen();
          if (down && *k == Key::F12) {
            const std::string path = TimestampedScreenshotPath();
            const std::string err = renderer->Screenshot(*engine_, path);
            std::cerr << (err.empty() ? "screenshot written: " + path : "screenshot: " + err)
                      << "\n";
            TellSaved("SCREENSHOT", err.empty() ? path : "");
          }
        }
        break;
      }
      case SDL_MOUSEMOTION:
        if (ev.motion.which != SDL_TOUCH_MOUSEID) {
          FeedMouse(toPixels(ev.motion.x, ev.motion.y), std::nullopt);
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (ev.button.which == SDL_TOUCH_MOUSEID) break;
        if (ev.button.button == SDL_BUTTON_LEFT) {
          FeedMouse(toPixels(ev.button.x, ev.button.y), ev.type == SDL_MOUSEBUTTONDOWN);
        } else if (ev.button.button == SDL_BUTTON_RIGHT) {
          FeedRightMouse(toPixels(ev.button.x, ev.button.y), ev.type == SDL_MOUSEBUTTONDOWN);
        }
        break;
      case SDL_MOUSEWHEEL: {
        if (ev.wheel.which == SDL_TOUCH_MOUSEID) break;
        // SDL counts away from the player; a "natural" (flipped) wheel says so.
        const int away = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.wheel.y : ev.wheel.y;
        if (away != 0) FeedWheel(-away);
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        const Vec2 size = engine_->screenSize();
        const TouchPhase phase = ev.type == SDL_FINGERDOWN ? TouchPhase::Began
                                 : ev.type == SDL_FINGERUP ? TouchPhase::Ended
                                                           : TouchPhase::Moved;
        FeedTouch({static_cast<int>(ev.tfinger.fingerId & 0x7fffffff),
                   phase,
                   {ev.tfinger.x * size.x, ev.tfinger.y * size.y}});
        break;
      }
      case SDL_CONTROLLERDEVICEADDED:
        if (!pad_) pad_ = SDL_GameControllerOpen(ev.cdevice.which);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        if (pad_ && SDL_GameControllerGetJoystick(pad_) &&
            SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_)) == ev.cdevice.which) {
          SDL_GameControllerClose(pad_);
          pad_ = nullptr;
          FeedGamepad({});
        }
        break;
      case SDL_CONTROLLERBUTTONDOWN:
        if (ev.cbutton.button == SDL_CONTROLLER_BUTTON_A) FeedGamepadJump();
        if (ev.cbutton.button == SDL_CONTROLLER_BUTTON_START) FeedGamepadStart();
        break;
      case SDL_CONTROLLERAXISMOTION: {
        if (!pad_) break;
        auto axis = [&](SDL_GameControllerAxis a) {
          const float v = SDL_GameControllerGetAxis(pad_, a) / 32767.0f;
          return v < -1 ? -1.0f : v;
        };
        // Stick y is down-positive; the joystick's vertical axis is up-positive.
        FeedGamepad({axis(SDL_CONTROLLER_AXIS_LEFTX), -axis(SDL_CONTROLLER_AXIS_LEFTY)});
        break;
      }
      default:
        break;
    }
  }
  // The event's size is in points and not every change sends one: ask the drawable each frame.
  if (running) SyncScreenSize();
  if (running && !StepScript()) running = false;
  if (scriptQuit_) running = false;
  if (!running) return false;
  const auto now = std::chrono::steady_clock::now();
  double dt = std::chrono::duration<double>(now - lastFrame_).count();
  lastFrame_ = now;
  if (dt > 0.1) dt = 0.1;  // a stalled window does not throw the game forward
  RunFrame(scriptFrameDt_.value_or(dt));
  if (engine_->quitRequested()) running = false;
  if (options_.seconds && elapsed_ >= *options_.seconds) running = false;
  return running;
}

int GameApp::EndWindowed() {
  if (pad_) SDL_GameControllerClose(pad_);
  pad_ = nullptr;
  // The dump needs the engine and the screenshot the renderer, so Finish comes before both are
  // dropped. SDL_Quit comes last, once the controller and the renderer that depend on SDL are
  // gone.
  const bool ok = Finish();
  engine_->onRender = nullptr;
  engine_.reset();
  renderer_.reset();
  SDL_Quit();
  return ok ? 0 : 1;
}

/*
 * Builds a recording as one growing text: the header first, then one script line for each input as
 * it arrives, with EndFrame closing each group by a frame line. Two byte offsets into that text
 * drive the output. One marks the end of the last whole frame, which is where Save cuts; the other
 * marks how much a live stream has already received. StreamTo starts the stream, EndFrame feeds it
 * and FinishStream can be called at any time to push the rest. The static readers work the other
 * way, picking the options and the version back out of a recording's comment lines.
 */
#include "app/session_recording.h"

#include <filesystem>
#include <sstream>

#include "app/data_paths.h"
#include "app/script.h"
#include "platform/store/file_write.h"
#include "platform/store/number_text.h"

namespace {

// Header writes this prefix and OptionsOf searches for it, so changing it makes the options of
// existing recordings unreadable.
constexpr std::string_view kOptionsLine = "# options: ";

std::string Point(Vec2 p) {
  return FormatExact(p.x) + " " + FormatExact(p.y);
}

std::string_view PhaseName(TouchPhase phase) {
  switch (phase) {
    case TouchPhase::Began:
      return "began";
    case TouchPhase::Moved:
      return "moved";
    case TouchPhase::Stationary:
      return "stationary";
    case TouchPhase::Ended:
      return "ended";
    case TouchPhase::Canceled:
      return "cancelled";
  }
  // Reached only by a value that is none of the enumerators above; the switch has no default, so a
  // compiler can warn when a phase is added.
  return "moved";
}

}  // namespace

// Members initialise in the order they are declared, so text_ already holds the header when its
// size is taken. The whole part therefore starts as the header alone, and a Save before the first
// EndFrame writes just that.
SessionRecording::SessionRecording(std::string header, std::string startingStore)
    : text_(std::move(header)),
      wholeFrames_(text_.size()),
      startingStore_(std::move(startingStore)) {}

std::string SessionRecording::Header(const AppOptions& o, uint64_t seed) {
  std::string scene = o.scene;
  if (o.scene == "Level") scene += o.load ? " (the saved game)" : " (a new game)";
  std::string ads = o.ads;
  if (o.ads == "simulated" && o.adsFailLoads > 0) {
    ads += " (each unit's first " + std::to_string(o.adsFailLoads) + " loads fail)";
  }
  const std::string store = ShownPath(o.storePath.empty() ? DefaultStorePath() : o.storePath);
  // A session without --seed draws every new world from its random numbers; --random-seed gives
  // the replay the same numbers without fixing the worlds.
  std::string options = "--scene " + o.scene + (o.load ? " --load" : "");
  // Only the flag's name depends on o.seed; the number is the `seed` argument either way. With
  // seed 42 the line gets "--seed 42" or "--random-seed 42".
  options += (o.seed ? " --seed " : " --random-seed ") + std::to_string(seed);
  options += " --platform " + std::string(PlatformName(o.platform)) + " --ads " + o.ads;
  if (o.ads == "simulated") options += " --ads-fail-loads " + std::to_string(o.adsFailLoads);
  options += " --size " + std::to_string(o.width) + "x" + std::to_string(o.height);
  // Four zeros are left out; {0, 44, 0, 34} becomes "--safe-area 0,44,0,34".
  if (o.safeArea != std::array<int, 4>{}) {
    options += " --safe-area " + std::to_string(o.safeArea[0]) + "," +
               std::to_string(o.safeArea[1]) + "," + std::to_string(o.safeArea[2]) + "," +
               std::to_string(o.safeArea[3]);
  }
  // Every line starts with '#', so the script parser takes the whole header as comments.
  // BLOCKYARD_VERSION has to be a string literal, since it is joined to its neighbours by literal
  // concatenation.
  return "# Blockyard session recording: every input that reached the game, frame by frame.\n"
         "# version: " BLOCKYARD_VERSION
         "\n"
         "# scene: " +
         scene + "\n# platform: " + std::string(PlatformName(o.platform)) + "\n# ads: " + ads +
         "\n# store: " + store +
         ", as the session found it: NAME-store.db beside this file\n"
         "# replay (on a copy of that store, which the replay changes):\n"
         "#   blockyard --headless --replay NAME.txt --store COPY.db --dump-state out.json\n" +
         std::string(kOptionsLine) + options + "\n";
}

std::string SessionRecording::StorePathFor(const std::string& recordingPath) {
  // stem() drops only the last extension: "dir/a.b.txt" gives "dir/a.b-store.db".
  std::filesystem::path p(recordingPath);
  const std::string name = p.stem().string() + "-store.db";
  return (p.parent_path() / name).string();
}

std::optional<std::vector<std::string>> SessionRecording::OptionsOf(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // rfind from position 0 can match only at the start of the line, so this is a prefix test. The
    // first matching line wins, and one with nothing after the prefix gives an empty list rather
    // than nullopt.
    if (line.rfind(kOptionsLine, 0) != 0) continue;
    std::istringstream words(line.substr(kOptionsLine.size()));
    std::vector<std::string> out;
    // Words are split at whitespace with no quoting, so an option's value must not contain any.
    for (std::string w; words >> w;) out.push_back(w);
    return out;
  }
  return std::nullopt;
}

std::string SessionRecording::VersionOf(const std::string& text) {
  constexpr std::string_view kVersionLine = "# version: ";
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(kVersionLine, 0) != 0) continue;
    std::string version = line.substr(kVersionLine.size());
    // getline removes only the '\n'; a file saved with CRLF line ends would otherwise leave a '\r'
    // on the version and break comparisons.
    while (!version.empty() && (version.back() == '\r' || version.back() == ' ')) {
      version.pop_back();
    }
    return version;
  }
  return {};
}

bool SessionRecording::StreamTo(const std::string& path, std::string* error) {
  const std::string storePath = StorePathFor(path);
  // The store goes first: if it cannot be written, the recording file is not touched and streaming
  // stays off.
  if (!WriteFileWhole(storePath, startingStore_, error)) return false;
  stream_.open(path, std::ios::binary | std::ios::trunc);
  if (!stream_) {
    if (error) *error = path + ": cannot be written";
    return false;
  }
  streamPath_ = path;
  // Nothing has been sent to the new file yet, so the FinishStream below writes the header and any
  // lines gathered before streaming began.
  streamed_ = 0;
  return FinishStream(error);
}

// Sends the bytes of text_ from streamed_ on: with 500 bytes gathered and 420 sent, it writes the
// last 80. Does nothing and succeeds when there is no stream. A failed stream keeps its error
// state, so a failure that EndFrame ignored is still reported by a later call that passes `error`.
bool SessionRecording::FinishStream(std::string* error) {
  if (streamPath_.empty()) return true;
  stream_.write(text_.data() + streamed_, static_cast<std::streamsize>(text_.size() - streamed_));
  stream_.flush();
  streamed_ = text_.size();
  if (!stream_) {
    if (error) *error = streamPath_ + ": a write failed; the recording is incomplete";
    return false;
  }
  return true;
}

// Only ever appends: wholeFrames_ and streamed_ are offsets into text_ and would point at the
// wrong bytes if earlier text changed.
void SessionRecording::Line(std::string_view line) {
  text_ += line;
  text_ += '\n';
}

void SessionRecording::OnKey(Key key, bool down) {
  Line(std::string(down ? "key down " : "key up ") + std::string(KeyName(key)));
}

void SessionRecording::OnMouseMove(Vec2 screen) {
  Line("mouse move screen " + Point(screen));
}

void SessionRecording::OnMouseButton(Vec2 screen, bool down, bool right) {
  Line(std::string(down ? "mouse down " : "mouse up ") + (right ? "right " : "") + "screen " +
       Point(screen));
}

// The sign becomes the word and the size the count: 3 gives "wheel down 3", -2 gives "wheel up 2".
// Zero must not be passed, as the script's count starts at 1.
void SessionRecording::OnWheel(int notchesDown) {
  Line(std::string(notchesDown > 0 ? "wheel down " : "wheel up ") +
       std::to_string(notchesDown > 0 ? notchesDown : -notchesDown));
}

void SessionRecording::OnTouch(const Touch& t) {
  Line("touch " + std::string(PhaseName(t.phase)) + " " + std::to_string(t.fingerId) + " screen " +
       Point(t.position));
}

void SessionRecording::OnJoystick(Vec2 axes) {
  Line("joystick " + Point(axes));
}

void SessionRecording::OnGamepad(Vec2 axes) {
  Line("gamepad " + Point(axes));
}

void SessionRecording::OnGamepadJump() {
  Line("gamepad jump");
}

void SessionRecording::OnGamepadStart() {
  Line("gamepad start");
}

void SessionRecording::OnWindowClose() {
  Line("window close");
}

void SessionRecording::OnAppPause(bool background) {
  Line(background ? "app background" : "app foreground");
}

void SessionRecording::OnPauseRequest() {
  Line("app pause");
}

void SessionRecording::OnResize(int width, int height) {
  Line("resize " + std::to_string(width) + " " + std::to_string(height));
}

// Encoded because a raw line break in the text would end the command early and a '#' would start a
// comment.
void SessionRecording::OnBanner(std::string_view text) {
  Line("banner " + EncodeBannerText(text));
}

// The frame line is added before the mark moves, so the whole part always ends in a complete
// frame. A stream failure does not stop the session here.
void SessionRecording::EndFrame(double dt) {
  Line("frame " + FormatExact(dt));
  wholeFrames_ = text_.size();
  ++frames_;
  if (!streamPath_.empty()) FinishStream(nullptr);
}

// Inputs after the last frame line are cut off, as no frame was recorded for them to run in. The
// store is written only once the recording itself has been.
bool SessionRecording::Save(const std::string& path, std::string* error) const {
  return WriteFileWhole(path, std::string_view(text_).substr(0, wholeFrames_), error) &&
         WriteFileWhole(StorePathFor(path), startingStore_, error);
}

#include "platform/audio/audio.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/audio/audio_source.h"
#include "platform/objects/engine.h"

namespace {
// Frame times are summed in doubles; a voice of exactly n frames ends in its n-th frame.
constexpr double kTimeSlack = 1e-7;
// The Audio that holds the one audio device of the process, if any.
Audio* deviceOwner = nullptr;
}  // namespace

Audio::Audio(Engine& engine, bool openDevice) : engine_(engine) {
  if (openDevice) OpenDevice();  // on failure the null backend stands in, silently
}

Audio::~Audio() {
  CloseDevice();
}

// ---------------------------------------------------------------- device

bool Audio::OpenDevice() {
  if (device_) return true;
  if (deviceOwner) {
    deviceError_ = "the audio device is already open for another engine";
    return false;
  }
  if (!mixer_.Open(&deviceError_)) return false;
  StopAll();  // voices timed by the null backend end here
  device_ = true;
  deviceError_.clear();
  deviceOwner = this;
  return true;
}

void Audio::CloseDevice() {
  if (!device_) return;
  StopAll();
  mixer_.Close();
  sounds_.clear();
  device_ = false;
  deviceOwner = nullptr;
}

std::shared_ptr<const AudioMixer::Sound> Audio::SoundFor(
    const std::shared_ptr<const AudioClip>& clip) {
  auto it = sounds_.find(clip.get());
  if (it != sounds_.end()) return it->second.sound;
  if (clip->sampleCount() == 0) return nullptr;
  auto sound = AudioMixer::Convert(*clip);
  sounds_[clip.get()] = Converted{clip, sound};
  return sound;
}

void Audio::FreeUnusedSounds() {
  // No voice and no one else holds the clip.
  std::erase_if(sounds_, [](const auto& entry) { return entry.second.clip.use_count() == 1; });
}

// ---------------------------------------------------------------- clips

void Audio::RegisterClip(std::shared_ptr<const AudioClip> clip) {
  if (!clip) return;
  const std::string name = clip->name();
  clips_[name] = std::move(clip);
}

std::shared_ptr<const AudioClip> Audio::FindClip(const std::string& name) {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------- playback

// By the engine's clock on a device too: what the game does with a sound that is still playing
// (footsteps wait for the last one) never hangs on the sound card's timing, so a session runs the
// same with a device or without, as its recording replays. The mixer never ends a voice early (a
// busy mixer gets more voice slots); a voice the clock ends is halted in the mixer by Update.
bool Audio::Sounding(const Voice& v) const {
  if (v.id == 0 || !v.clip) return false;
  const double duration = v.clip->duration();
  if (duration <= 0) return false;
  return v.loop || engine_.realTime() < v.startTime + duration - kTimeSlack;
}

void Audio::Halt(Voice& v) {
  if (device_) mixer_.Halt(v.mixerVoice);  // nothing when its slot has ended or moved on
  v.id = 0;
}

void Audio::Play(AudioSource& source, const std::shared_ptr<const AudioClip>& clip, float volume,
                 bool loop, bool oneShot) {
  if (!clip || !source.gameObject()) return;
  if (!oneShot) {
    for (Voice& v : voices_) {
      if (!v.oneShot && v.owner.get() == &source) Halt(v);
    }
    std::erase_if(voices_, [](const Voice& v) { return v.id == 0; });
  }
  Voice v;
  v.id = nextVoiceId_++;
  v.owner = Ref<AudioSource>(&source);
  v.clip = clip;
  v.startTime = engine_.realTime();
  v.loop = loop;
  v.oneShot = oneShot;
  if (device_) {
    if (auto sound = SoundFor(clip)) v.mixerVoice = mixer_.Play(std::move(sound), volume, loop);
  }
  voices_.push_back(std::move(v));

  if (history_.size() >= kMaxHistory) {
    const size_t drop = kMaxHistory / 10;
    history_.erase(history_.begin(), history_.begin() + std::ptrdiff_t(drop));
    droppedHistory_ += drop;
  }
  history_.push_back({engine_.frameCount(), source.object().name, clip->name()});
}

void Audio::Stop(const AudioSource& source) {
  bool any = false;
  for (Voice& v : voices_) {
    if (v.owner.get() == &source) {
      Halt(v);
      any = true;
    }
  }
  if (any) std::erase_if(voices_, [](const Voice& v) { return v.id == 0; });
}

bool Audio::IsPlaying(const AudioSource& source) const {
  for (const Voice& v : voices_) {
    if (v.owner.get() == &source && Sounding(v)) return true;
  }
  return false;
}

void Audio::StopAll() {
  for (Voice& v : voices_) Halt(v);
  voices_.clear();
}

size_t Audio::voiceCount() const {
  size_t n = 0;
  for (const Voice& v : voices_) n += Sounding(v) ? 1 : 0;
  return n;
}

void Audio::Update() {
  for (Voice& v : voices_) {
    const AudioSource* owner = v.owner.get();
    if (!owner || !Sounding(v)) {
      Halt(v);
    } else if (device_ && !v.oneShot) {  // follow volume changes of the source
      mixer_.SetVolume(v.mixerVoice, owner->volume);
    }
  }
  std::erase_if(voices_, [](const Voice& v) { return v.id == 0; });
  if (device_) FreeUnusedSounds();
}

// ---------------------------------------------------------------- history

void Audio::ClearHistory() {
  history_.clear();
  droppedHistory_ = 0;
}

nlohmann::json Audio::HistoryJson() const {
  nlohmann::json out = nlohmann::json::array();
  for (const SoundPlay& p : history_) {
    out.push_back({{"frame", p.frame}, {"object", p.object}, {"clip", p.clip}});
  }
  return out;
}

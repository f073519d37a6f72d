#include "platform/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/audio_source.h"
#include "platform/engine.h"
#include "platform/sound_synth.h"

namespace {
constexpr int kInitialChannels = 16;
// Frame times are summed in doubles; a voice of exactly n frames ends in its n-th frame.
constexpr double kTimeSlack = 1e-7;
// The Audio that holds the one SDL_mixer device of the process, if any.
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
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    deviceError_ = std::string("SDL audio: ") + SDL_GetError();
    return false;
  }
  if (Mix_OpenAudio(AudioClip::kSampleRate, AUDIO_S16SYS, 2, 1024) != 0) {
    deviceError_ = std::string("SDL_mixer: ") + Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  StopAll();  // voices timed by the null backend end here
  Mix_AllocateChannels(kInitialChannels);
  channelVoice_.assign(kInitialChannels, 0);
  sdlAudioInit_ = true;
  device_ = true;
  deviceError_.clear();
  deviceOwner = this;
  return true;
}

void Audio::CloseDevice() {
  if (!device_) return;
  StopAll();
  for (auto& [key, c] : chunks_) Mix_FreeChunk(c.chunk);
  chunks_.clear();
  Mix_CloseAudio();
  if (sdlAudioInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  sdlAudioInit_ = false;
  channelVoice_.clear();
  device_ = false;
  deviceOwner = nullptr;
}

Mix_Chunk* Audio::ChunkFor(const std::shared_ptr<const AudioClip>& clip) {
  auto it = chunks_.find(clip.get());
  if (it != chunks_.end()) return it->second.chunk;
  if (clip->sampleCount() == 0) return nullptr;
  // The mixer converts a WAV to the device's rate, format and channels as it loads it.
  const std::vector<uint8_t> wav = EncodeWav(*clip);
  SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), int(wav.size()));
  if (!rw) return nullptr;
  Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
  if (!chunk) return nullptr;
  chunks_[clip.get()] = Chunk{clip, chunk};
  return chunk;
}

void Audio::FreeUnusedChunks() {
  for (auto it = chunks_.begin(); it != chunks_.end();) {
    if (it->second.clip.use_count() == 1) {  // no voice and no one else holds the clip
      Mix_FreeChunk(it->second.chunk);
      it = chunks_.erase(it);
    } else {
      ++it;
    }
  }
}

int Audio::StartOnDevice(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) {
  Mix_Chunk* chunk = ChunkFor(clip);
  if (!chunk) return -1;
  int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  if (channel < 0) {  // every channel busy: add as many again
    const int count = Mix_AllocateChannels(-1);
    const int grown = Mix_AllocateChannels(std::max(kInitialChannels, count * 2));
    channelVoice_.resize(size_t(std::max(grown, 0)), 0);
    channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  }
  if (channel < 0) return -1;
  if (size_t(channel) >= channelVoice_.size()) channelVoice_.resize(size_t(channel) + 1, 0);
  Mix_Volume(channel, int(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
  return channel;
}

// ---------------------------------------------------------------- clips

void Audio::RegisterClip(std::shared_ptr<const AudioClip> clip) {
  if (!clip) return;
  const std::string name = clip->name();
  clips_[name] = std::move(clip);
}

std::shared_ptr<const AudioClip> Audio::FindClip(const std::string& name) {
  auto it = clips_.find(name);
  if (it != clips_.end()) return it->second;
  auto clip = DefaultSound(name);
  if (!clip) return nullptr;
  clips_[name] = clip;
  return clip;
}

// ---------------------------------------------------------------- playback

// By the engine's clock on a device too: what the game does with a sound that is still playing
// (footsteps wait for the last one) never hangs on the sound card's timing, so a session runs the
// same with a device or without, as its recording replays. The mixer never ends a voice early (a
// busy mixer gets more channels); a voice the clock ends is halted on its channel by Update.
bool Audio::Sounding(const Voice& v) const {
  if (v.id == 0 || !v.clip) return false;
  const double duration = v.clip->duration();
  if (duration <= 0) return false;
  return v.loop || engine_.realTime() < v.startTime + duration - kTimeSlack;
}

void Audio::Halt(Voice& v) {
  if (device_ && v.channel >= 0 && size_t(v.channel) < channelVoice_.size() &&
      channelVoice_[size_t(v.channel)] == v.id) {
    Mix_HaltChannel(v.channel);
    channelVoice_[size_t(v.channel)] = 0;
  }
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
    v.channel = StartOnDevice(clip, volume, loop);
    if (v.channel >= 0) channelVoice_[size_t(v.channel)] = v.id;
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
      Mix_Volume(v.channel,
                 int(std::lround(std::clamp(owner->volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    }
  }
  std::erase_if(voices_, [](const Voice& v) { return v.id == 0; });
  if (device_) FreeUnusedChunks();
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

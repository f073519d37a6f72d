#pragma once
// Sound synthesis: every sound of the game is made from a small recipe, when first played. The
// game's recipes are content (content/sounds.json, read by the scenes' content loader).
//
// A recipe is a set of layers played together. Each layer is one oscillator (sine, square,
// triangle, saw or noise) whose frequency sweeps exponentially from startFreq to endFreq over the
// layer's duration, shaped by an attack/decay/sustain/release envelope, with optional vibrato
// (pitch wobble), tremolo (loudness wobble) and a low-pass filter whose cutoff may sweep too.
// For noise, the frequency is the rate at which a new random value is drawn (lower = grittier,
// 0 = a new value every sample).
//
// With notes, the whole set of layers is played once per note: at the note's start time,
// transposed by its semitones, louder or softer by its volume, and lasting its length when given.
// Without notes the layers play once at time 0. The clip lasts until the last layer ends, or
// `length` seconds when that is longer (silence at the end makes a looped clip a rhythm).
//
// The result never clips: a mix louder than 0.98 is scaled down to that peak.
//
// JSON form (content files), every field but "layers" and a layer's "wave" and "duration" optional:
//   { "name": "pickup", "volume": 0.8, "length": 0, "seed": 1,
//     "layers": [ { "wave": "square", "startFreq": 660, "endFreq": 1320, "duration": 0.1,
//                   "delay": 0, "volume": 1, "duty": 0.5,
//                   "envelope": { "attack": 0.005, "decay": 0.05, "sustain": 0.5,
//                                 "release": 0.04, "curve": 1 },
//                   "vibrato": { "rate": 6, "depth": 0.02 }, "tremolo": { "rate": 20, "depth": 0.5
//                   }, "lowPass": 0, "lowPassEnd": 0 } ],
//     "notes": [ { "start": 0, "semitones": 0, "length": 0, "volume": 1 } ] }
// "freq" sets startFreq and endFreq at once.
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"

enum class Waveform { Sine, Square, Triangle, Saw, Noise };

// "sine", "square", "triangle", "saw", "noise".
const char* WaveformName(Waveform w);

struct SoundEnvelope {
  float attack = 0.005f;  // seconds from 0 to full
  float decay = 0.05f;    // seconds from full down to the sustain level
  float sustain = 0.7f;   // level 0..1 held until the release
  float release = 0.05f;  // seconds from the sustain level to 0, ending with the layer
  float curve = 1;        // shape of decay and release: 1 straight, above 1 falls fast then slowly
  bool operator==(const SoundEnvelope&) const = default;
};

struct SoundWobble {
  float rate = 0;   // Hz
  float depth = 0;  // vibrato: fraction of the frequency; tremolo: fraction of the loudness
  bool operator==(const SoundWobble&) const = default;
};

struct SoundLayer {
  Waveform wave = Waveform::Sine;
  float startFreq = 440;  // Hz
  float endFreq = 440;    // Hz
  float duration = 0.2f;  // seconds
  float delay = 0;        // seconds after the note's start
  float volume = 1;
  float duty = 0.5f;  // square waves: fraction of the period spent high
  SoundEnvelope envelope;
  SoundWobble vibrato;
  SoundWobble tremolo;
  float lowPass = 0;     // cutoff in Hz at the start, 0 = no filter
  float lowPassEnd = 0;  // cutoff at the end, 0 = same as lowPass
  bool operator==(const SoundLayer&) const = default;
};

struct SoundNote {
  float start = 0;      // seconds
  float semitones = 0;  // transposition of every layer
  float length = 0;     // seconds each layer lasts for this note, 0 = the layers' own durations
  float volume = 1;
  bool operator==(const SoundNote&) const = default;
};

struct SoundRecipe {
  std::string name;
  float volume = 1;
  float length = 0;  // minimum clip length in seconds
  uint32_t seed = 1;
  std::vector<SoundLayer> layers;
  std::vector<SoundNote> notes;
  bool operator==(const SoundRecipe&) const = default;
};

// Limits that keep recipes sane; parsing rejects anything outside them.
constexpr float kMaxSoundSeconds = 20;
constexpr float kMaxSoundFrequency = 20000;

// The samples of a recipe at AudioClip::kSampleRate; the same recipe always gives the same samples.
std::vector<float> SynthesizeSamples(const SoundRecipe& recipe);
// How many samples SynthesizeSamples gives, without making them.
size_t SynthesizedSampleCount(const SoundRecipe& recipe);
// The recipe's clip. Its length is known at once; its samples are synthesised the first time they
// are read (by the audio device, a WAV encoder), so a silent run never pays for them.
std::shared_ptr<const AudioClip> Synthesize(const SoundRecipe& recipe);

// Reads a recipe; on error returns nothing and sets `error` (when given) to a message naming the
// field, such as `layers[1].envelope.sustain: must be between 0 and 1`.
std::optional<SoundRecipe> ParseSoundRecipe(const nlohmann::json& json, std::string* error);
// Every field written out; ParseSoundRecipe reads it back to an equal recipe.
nlohmann::json SoundRecipeToJson(const SoundRecipe& recipe);

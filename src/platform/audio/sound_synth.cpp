/*
 * Renders sound recipes into mono samples and converts recipes from and to JSON. Each note plays
 * every layer: RenderLayer adds one layer of one note to a shared buffer, and SynthesizeSamples
 * then applies the master volume and limits the peak. Synthesize returns a clip that renders on
 * first use, so its length is computed beforehand by SynthesizedSampleCount; both paths rely on
 * SpanOf and must agree. RecipeReader rejects bad JSON with a message, while the renderer clamps
 * its inputs again because a recipe can also be built in code.
 */
#include "platform/audio/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = AudioClip::kSampleRate;
// Mixes with a higher peak are scaled down to this as a whole; quieter ones are not raised.
constexpr float kPeakLimit = 0.98f;

// ---------------------------------------------------------------- synthesis

// A finite value clamped to [lo, hi]; anything else reads as lo.
double Sane(double x, double lo, double hi) {
  return std::isfinite(x) ? std::clamp(x, lo, hi) : lo;
}

// Seconds to the nearest whole sample: 0.5 gives 22050. Negative or non-finite times give 0, and
// long ones stop at kMaxSoundSeconds.
size_t Samples(double seconds) {
  return size_t(std::llround(Sane(seconds, 0, kMaxSoundSeconds) * kRate));
}

// splitmix64: one well-mixed 64-bit value per call.
struct NoiseSource {
  // The whole state, so equal seeds give equal noise and a recipe renders the same each time.
  uint64_t state;
  double Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 53 bits divided by 2^52 lie in [0, 2), and a double holds them exactly.
    return double(z >> 11) / double(1ull << 52) - 1.0;  // [-1, 1)
  }
};

// Band-limited step correction for the jumps of square and saw waves.
double PolyBlep(double t, double dt) {
  // t is the phase in [0, 1) and dt the phase moved per sample. The result is nonzero only within
  // one sample of the wrap: it rises from 0 to 1 just before it, jumps to -1 at it and returns to
  // 0 after it. With dt 0.1, phase 0.05 gives -0.25. A phase that stands still has no jump to
  // smooth and would divide by zero.
  if (dt <= 0) return 0;
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}

// Bends a 0..1 ramp: curve 1 keeps it straight, curve 2 turns 0.5 into 0.25. The clamp keeps
// rounding from handing pow a negative base.
double Shape(double x, double curve) {
  return std::pow(std::clamp(x, 0.0, 1.0), curve);
}

// Envelope level at time t of a layer lasting d seconds.
double EnvelopeAt(const SoundEnvelope& e, double t, double d) {
  double a = Sane(e.attack, 0, kMaxSoundSeconds);
  double dc = Sane(e.decay, 0, kMaxSoundSeconds);
  double r = Sane(e.release, 0, kMaxSoundSeconds);
  const double s = Sane(e.sustain, 0, 1);
  const double curve = Sane(e.curve, 0.1, 10);
  const double total = a + dc + r;
  if (total > d && total > 0) {  // squeeze the segments into the layer
    // Attack 0.2, decay 0.2 and release 0.4 in a layer of 0.4 s total 0.8, so k is 0.5 and they
    // become 0.1, 0.1 and 0.2. Their proportions survive and no sustain time is left.
    const double k = d / total;
    a *= k;
    dc *= k;
    r *= k;
  }
  // A segment of zero length never satisfies its comparison, so neither division below sees a
  // zero.
  if (t < a) return t / a;
  if (t < a + dc) return s + (1 - s) * Shape(1 - (t - a) / dc, curve);
  // The sustain fills whatever time the other segments leave, so a longer note stretches this part
  // and not its attack or release.
  if (t < d - r) return s;
  if (r <= 0) return 0;
  return s * Shape((d - t) / r, curve);
}

// The samples a layer of a note covers: from `first`, `count` of them.
struct LayerSpan {
  size_t first = 0;
  size_t count = 0;
};

// A note's own length, when above 0, replaces the duration of every layer it plays. Start and
// delay are clamped singly and then again as a sum in Samples.
LayerSpan SpanOf(const SoundLayer& layer, const SoundNote& note) {
  const double duration = note.length > 0 ? note.length : layer.duration;
  return {Samples(Sane(note.start, 0, kMaxSoundSeconds) + Sane(layer.delay, 0, kMaxSoundSeconds)),
          Samples(duration)};
}

// A frequency swept exponentially (linearly when an end is 0) from f0 at sample 0 to f1 at sample
// count - 1, one sample at a time: the exponential sweep multiplies by a constant step, so no
// sample pays for a pow.
class Sweep {
 public:
  Sweep(double f0, double f1, size_t count) : value_(f0) {
    // There is one step fewer than samples: 440 to 880 over 3 samples multiplies by about 1.414
    // and gives 440, 622.3, 880. A single sample has no step, so 1 avoids dividing by zero.
    const double steps = count > 1 ? double(count - 1) : 1;
    exponential_ = f0 > 0 && f1 > 0;
    step_ = exponential_ ? std::pow(f1 / f0, 1 / steps) : (f1 - f0) / steps;
  }
  double value() const { return value_; }
  void Next() { value_ = exponential_ ? value_ * step_ : value_ + step_; }

 private:
  double value_;
  double step_;
  bool exponential_;
};

// Values that change slowly (the envelope, the filter coefficient) are computed exactly every
// kControlSamples samples and interpolated linearly between: pow and exp then run once per block,
// not once per sample.
constexpr size_t kControlSamples = 16;

// Adds one layer of one note to out. Equal arguments give equal samples, because the noise depends
// only on the seed.
void RenderLayer(const SoundLayer& layer, const SoundNote& note, uint64_t seed,
                 std::vector<float>& out) {
  const LayerSpan span = SpanOf(layer, note);
  const size_t count = span.count;
  if (count == 0) return;
  const double d = double(count) / kRate;
  const size_t first = span.first;
  // Only ever grows the buffer, so earlier layers and the requested recipe length are kept.
  // SynthesizedSampleCount predicts this size.
  if (out.size() < first + count) out.resize(first + count, 0.0f);

  // 12 semitones double both ends of the sweep, -12 halve them.
  const double transpose = std::pow(2.0, Sane(note.semitones, -96, 96) / 12.0);
  const double f0 = Sane(layer.startFreq, 0, kMaxSoundFrequency) * transpose;
  const double f1 = Sane(layer.endFreq, 0, kMaxSoundFrequency) * transpose;
  const double gain = Sane(layer.volume, 0, 16) * Sane(note.volume, 0, 16);
  const double duty = Sane(layer.duty, 0.01, 0.99);
  const double vibRate = Sane(layer.vibrato.rate, 0, kMaxSoundFrequency);
  // Staying below 1 keeps the vibrato factor above 0, so the phase never runs backwards.
  const double vibDepth = Sane(layer.vibrato.depth, 0, 0.99);
  const double tremRate = Sane(layer.tremolo.rate, 0, kMaxSoundFrequency);
  const double tremDepth = Sane(layer.tremolo.depth, 0, 1);
  const double cut0 = Sane(layer.lowPass, 0, kRate / 2);
  // Without an end value the cutoff stays where it starts. The filter as a whole is switched by
  // lowPass alone, so lowPassEnd has no effect when lowPass is 0.
  const double cut1 = layer.lowPassEnd > 0 ? Sane(layer.lowPassEnd, 0, kRate / 2) : cut0;
  const bool filtered = cut0 > 0;
  const double last = count > 1 ? double(count - 1) : 1;
  auto coefficientAt = [&](size_t i) {
    // The index is capped at the last sample because the final control block looks ahead past the
    // end of the layer.
    const double u = std::min(double(i), last) / last;
    const double cutoff =
        cut0 > 0 && cut1 > 0 ? cut0 * std::pow(cut1 / cut0, u) : cut0 + (cut1 - cut0) * u;
    // The smoothing factor of a one-pole low-pass: a cutoff of 1000 Hz gives about 0.133, and
    // higher cutoffs come closer to 1.
    return 1 - std::exp(-2 * kPi * cutoff / kRate);
  };
  auto envelopeAt = [&](size_t i) {
    return EnvelopeAt(layer.envelope, double(std::min(i, count - 1)) / kRate, d);
  };

  NoiseSource noise{seed};
  double held = noise.Next();
  double phase = 0;
  double lp1 = 0, lp2 = 0;
  Sweep freq(f0, f1, count);
  double env = 0, envStep = 0, coef = 0, coefStep = 0;
  for (size_t i = 0; i < count; ++i, freq.Next()) {
    // Each block starts from exact values again, so rounding in the added steps cannot build up.
    // An envelope going from 0 to 0.8 over a block moves by 0.05 per sample.
    if (i % kControlSamples == 0) {
      const size_t next = i + kControlSamples;
      env = envelopeAt(i);
      envStep = (envelopeAt(next) - env) / kControlSamples;
      if (filtered) {
        coef = coefficientAt(i);
        coefStep = (coefficientAt(next) - coef) / kControlSamples;
      }
    }
    const double t = double(i) / kRate;
    double f = freq.value();
    if (vibDepth > 0) f *= 1 + vibDepth * std::sin(2 * kPi * vibRate * t);
    // The phase moves at most half a period per sample, which is the highest frequency the sample
    // rate can carry.
    const double dt = std::min(f / kRate, 0.5);

    double x = 0;
    switch (layer.wave) {
      case Waveform::Sine:
        x = std::sin(2 * kPi * phase);
        break;
      case Waveform::Square:
        // The rising edge lies at phase 0 and the falling one at duty, so the second correction
        // uses a phase shifted to put duty at 0. It is subtracted because that jump goes down.
        x = (phase < duty ? 1.0 : -1.0) + PolyBlep(phase, dt) -
            PolyBlep(std::fmod(phase + 1 - duty, 1.0), dt);
        break;
      case Waveform::Triangle:
        // No correction is needed, as the triangle has no jumps: phase 0 gives 1 and phase 0.5
        // gives -1.
        x = 4 * std::fabs(phase - 0.5) - 1;
        break;
      case Waveform::Saw:
        // The saw climbs from -1 to 1 and drops at the wrap, hence the minus sign; at phase 0 the
        // corrected value is 0.
        x = 2 * phase - 1 - PolyBlep(phase, dt);
        break;
      case Waveform::Noise:
        // At frequency 0 every sample is new, which gives white noise. At 441 Hz a value is held
        // for about 100 samples, giving a rougher, lower sound.
        if (f <= 0 || phase + dt >= 1) {
          held = noise.Next();  // sample and hold: a new value each period
        }
        x = held;
        break;
    }
    // Adding up the phase keeps the wave continuous while sweep and vibrato change the frequency.
    // Dropping the whole part keeps it in [0, 1), as the shapes above expect.
    phase += dt;
    phase -= std::floor(phase);

    if (filtered) {
      // Two one-pole stages in a row, the second fed by the first, cut high frequencies more
      // steeply than one would.
      lp1 += coef * (x - lp1);
      lp2 += coef * (lp1 - lp2);
      x = lp2;
      coef += coefStep;
    }
    double level = gain * env;
    env += envStep;
    // The factor starts at 1 and dips to 1 - tremDepth: a depth of 0.5 swings the level between
    // full and half.
    if (tremDepth > 0) level *= 1 - tremDepth * 0.5 * (1 - std::cos(2 * kPi * tremRate * t));
    out[first + i] += float(x * level);
  }
}

// ---------------------------------------------------------------- JSON

std::string Num(double v) {
  char buf[32];
  // %g drops trailing zeros, so limits read as 0.01 or 10 in messages.
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// Builds the place named in errors: layers[0] and freq give layers[0].freq, while a top-level key
// stands alone.
std::string Join(const std::string& path, const std::string& key) {
  return path.empty() ? key : path + "." + key;
}

// Walks the JSON from the recipe down to its layers and notes and stops at the first problem,
// whose message stays in *error_. Fields read before a failure have already been stored, so the
// target is to be used only when the outermost call returns true.
class RecipeReader {
 public:
  explicit RecipeReader(std::string* error) : error_(error) {}

  bool Fail(const std::string& path, const std::string& message) {
    if (error_) *error_ = (path.empty() ? "recipe" : path) + ": " + message;
    return false;
  }

  // Unknown keys are errors, so a misspelled optional field is reported and not silently left at
  // its default.
  bool Object(const nlohmann::json& j, const std::string& path,
              std::initializer_list<const char*> allowed) {
    if (!j.is_object()) return Fail(path, "must be an object");
    for (const auto& [key, value] : j.items()) {
      (void)value;
      bool known = false;
      for (const char* a : allowed) known = known || key == a;
      if (!known) return Fail(Join(path, key), "unknown field");
    }
    return true;
  }

  // An optional number within [lo, hi] (above lo when loOpen); absent leaves *out unchanged.
  bool Number(const nlohmann::json& j, const char* key, const std::string& path, double lo,
              double hi, float* out, bool required = false, bool loOpen = false) {
    const std::string where = Join(path, key);
    auto it = j.find(key);
    if (it == j.end()) return required ? Fail(where, "missing") : true;
    if (!it->is_number()) return Fail(where, "must be a number");
    const double v = it->get<double>();
    // Range and finiteness are checked on the double, before narrowing to float.
    if (!std::isfinite(v) || v < lo || v > hi || (loOpen && v <= lo)) {
      return Fail(where, loOpen ? "must be above " + Num(lo) + " and at most " + Num(hi)
                                : "must be between " + Num(lo) + " and " + Num(hi));
    }
    *out = float(v);
    return true;
  }

  bool Envelope(const nlohmann::json& j, const std::string& path, SoundEnvelope* e) {
    return Object(j, path, {"attack", "decay", "sustain", "release", "curve"}) &&
           Number(j, "attack", path, 0, kMaxSoundSeconds, &e->attack) &&
           Number(j, "decay", path, 0, kMaxSoundSeconds, &e->decay) &&
           Number(j, "sustain", path, 0, 1, &e->sustain) &&
           Number(j, "release", path, 0, kMaxSoundSeconds, &e->release) &&
           Number(j, "curve", path, 0.1, 10, &e->curve);
  }

  // The depth limit differs by use: vibrato stays below 1 to keep the frequency above 0, while
  // tremolo may reach 1 and fade to silence.
  bool Wobble(const nlohmann::json& j, const std::string& path, double maxDepth, SoundWobble* w) {
    return Object(j, path, {"rate", "depth"}) &&
           Number(j, "rate", path, 0, kMaxSoundFrequency, &w->rate) &&
           Number(j, "depth", path, 0, maxDepth, &w->depth);
  }

  bool Layer(const nlohmann::json& j, const std::string& path, SoundLayer* l) {
    if (!Object(j, path,
                {"wave", "freq", "startFreq", "endFreq", "duration", "delay", "volume", "duty",
                 "envelope", "vibrato", "tremolo", "lowPass", "lowPassEnd"})) {
      return false;
    }
    auto wave = j.find("wave");
    if (wave == j.end()) return Fail(Join(path, "wave"), "missing");
    if (!wave->is_string()) return Fail(Join(path, "wave"), "must be a text");
    const std::string name = wave->get<std::string>();
    bool found = false;
    for (Waveform w :
         {Waveform::Sine, Waveform::Square, Waveform::Triangle, Waveform::Saw, Waveform::Noise}) {
      // Compares with the names WaveformName gives, which SoundRecipeToJson also writes, so the
      // two directions cannot drift apart.
      if (name == WaveformName(w)) {
        l->wave = w;
        found = true;
      }
    }
    if (!found) {
      return Fail(Join(path, "wave"), "unknown waveform \"" + name +
                                          "\" (expected sine, square, triangle, saw or noise)");
    }
    // Noise defaults to frequency 0, a new value per sample. This has to precede the frequency
    // fields, which may still override it.
    if (l->wave == Waveform::Noise) l->startFreq = l->endFreq = 0;
    if (j.contains("freq") && (j.contains("startFreq") || j.contains("endFreq"))) {
      return Fail(Join(path, "freq"), "give either freq or startFreq/endFreq");
    }
    // The order of these reads matters: freq sets both ends, startFreq then replaces the start,
    // and a missing endFreq follows the start. A lone startFreq of 200 therefore holds 200 Hz
    // throughout.
    float freq = l->startFreq;
    if (!Number(j, "freq", path, 0, kMaxSoundFrequency, &freq)) return false;
    l->startFreq = l->endFreq = freq;
    if (!Number(j, "startFreq", path, 0, kMaxSoundFrequency, &l->startFreq)) return false;
    l->endFreq = j.contains("endFreq") ? l->endFreq : l->startFreq;
    if (!Number(j, "endFreq", path, 0, kMaxSoundFrequency, &l->endFreq)) return false;
    // At frequency 0 the phase of a tone would stand still and give a constant instead of a sound.
    if (l->wave != Waveform::Noise && (l->startFreq <= 0 || l->endFreq <= 0)) {
      return Fail(Join(path, j.contains("freq") ? "freq" : "startFreq"),
                  "a tone needs a frequency above 0");
    }
    // Duration is the one required number, and it must be above 0; the other fields keep their
    // defaults when absent.
    if (!Number(j, "duration", path, 0, kMaxSoundSeconds, &l->duration, true, true) ||
        !Number(j, "delay", path, 0, kMaxSoundSeconds, &l->delay) ||
        !Number(j, "volume", path, 0, 16, &l->volume) ||
        !Number(j, "duty", path, 0.01, 0.99, &l->duty) ||
        !Number(j, "lowPass", path, 0, kRate / 2, &l->lowPass) ||
        !Number(j, "lowPassEnd", path, 0, kRate / 2, &l->lowPassEnd)) {
      return false;
    }
    if (auto e = j.find("envelope");
        e != j.end() && !Envelope(*e, Join(path, "envelope"), &l->envelope)) {
      return false;
    }
    if (auto v = j.find("vibrato");
        v != j.end() && !Wobble(*v, Join(path, "vibrato"), 0.99, &l->vibrato)) {
      return false;
    }
    if (auto t = j.find("tremolo");
        t != j.end() && !Wobble(*t, Join(path, "tremolo"), 1, &l->tremolo)) {
      return false;
    }
    return true;
  }

  bool Note(const nlohmann::json& j, const std::string& path, SoundNote* n) {
    return Object(j, path, {"start", "semitones", "length", "volume"}) &&
           Number(j, "start", path, 0, kMaxSoundSeconds, &n->start) &&
           Number(j, "semitones", path, -48, 48, &n->semitones) &&
           Number(j, "length", path, 0, kMaxSoundSeconds, &n->length) &&
           Number(j, "volume", path, 0, 16, &n->volume);
  }

  bool Recipe(const nlohmann::json& j, SoundRecipe* r) {
    if (!Object(j, "", {"name", "volume", "length", "seed", "layers", "notes"})) return false;
    if (auto name = j.find("name"); name != j.end()) {
      if (!name->is_string()) return Fail("name", "must be a text");
      r->name = name->get<std::string>();
    }
    if (!Number(j, "volume", "", 0, 16, &r->volume) ||
        !Number(j, "length", "", 0, kMaxSoundSeconds, &r->length)) {
      return false;
    }
    if (auto seed = j.find("seed"); seed != j.end()) {
      // Checked as a signed 64-bit value before narrowing, so -1 and 4294967296 are refused
      // instead of wrapping. A seed written as 1.0 is refused too, since it is not stored as an
      // integer.
      if (!seed->is_number_integer() || seed->get<int64_t>() < 0 ||
          seed->get<int64_t>() > int64_t(std::numeric_limits<uint32_t>::max())) {
        return Fail("seed", "must be a whole number between 0 and 4294967295");
      }
      r->seed = uint32_t(seed->get<int64_t>());
    }
    auto layers = j.find("layers");
    if (layers == j.end()) return Fail("layers", "missing");
    if (!layers->is_array() || layers->empty()) return Fail("layers", "must be a non-empty array");
    for (size_t i = 0; i < layers->size(); ++i) {
      // A fresh layer per entry, so that values of one do not become the defaults of the next.
      SoundLayer l;
      if (!Layer((*layers)[i], "layers[" + std::to_string(i) + "]", &l)) return false;
      r->layers.push_back(l);
    }
    if (auto notes = j.find("notes"); notes != j.end()) {
      if (!notes->is_array()) return Fail("notes", "must be an array");
      for (size_t i = 0; i < notes->size(); ++i) {
        SoundNote n;
        if (!Note((*notes)[i], "notes[" + std::to_string(i) + "]", &n)) return false;
        r->notes.push_back(n);
      }
    }
    return true;
  }

 private:
  std::string* error_;
};

}  // namespace

// These names are part of the JSON format in both directions, so changing one makes existing
// recipes unreadable.
const char* WaveformName(Waveform w) {
  switch (w) {
    case Waveform::Sine:
      return "sine";
    case Waveform::Square:
      return "square";
    case Waveform::Triangle:
      return "triangle";
    case Waveform::Saw:
      return "saw";
    case Waveform::Noise:
      return "noise";
  }
  return "sine";
}

std::vector<float> SynthesizeSamples(const SoundRecipe& recipe) {
  std::vector<float> out(Samples(recipe.length), 0.0f);
  // A recipe without notes plays its layers once, through one default note.
  const std::vector<SoundNote> single{SoundNote{}};
  const std::vector<SoundNote>& notes = recipe.notes.empty() ? single : recipe.notes;
  for (size_t n = 0; n < notes.size(); ++n) {
    for (size_t l = 0; l < recipe.layers.size(); ++l) {
      // Gives each layer of each note its own noise: seed 1, note 2 and layer 3 combine to
      // 0x100020003. The fields stay apart while the layer and note indexes are below 65536.
      const uint64_t seed = (uint64_t(recipe.seed) << 32) ^ (uint64_t(n) << 16) ^ uint64_t(l);
      RenderLayer(recipe.layers[l], notes[n], seed, out);
    }
  }
  const float master = float(Sane(recipe.volume, 0, 16));
  float peak = 0;
  for (float& s : out) {
    s *= master;
    peak = std::max(peak, std::fabs(s));
  }
  if (peak > kPeakLimit) {
    // One factor for all samples keeps the balance of the mix: a peak of 1.96 gives 0.5. A silent
    // buffer never gets here, so the division is by a positive peak.
    const float k = kPeakLimit / peak;
    for (float& s : out) s *= k;
  }
  return out;
}

// Finds the length SynthesizeSamples will reach without rendering. With length 0.5 s and a layer
// of 0.5 s delayed by 0.25 s, the end at 33075 wins over 22050. If the two disagreed,
// AudioClip::Make would cut or pad the sound.
size_t SynthesizedSampleCount(const SoundRecipe& recipe) {
  size_t n = Samples(recipe.length);
  const std::vector<SoundNote> single{SoundNote{}};
  for (const SoundNote& note : recipe.notes.empty() ? single : recipe.notes) {
    for (const SoundLayer& layer : recipe.layers) {
      const LayerSpan span = SpanOf(layer, note);
      // Empty spans are skipped because RenderLayer returns before growing the buffer for them,
      // however late they start.
      if (span.count > 0) n = std::max(n, span.first + span.count);
    }
  }
  return n;
}

std::shared_ptr<const AudioClip> Synthesize(const SoundRecipe& recipe) {
  return std::make_shared<const AudioClip>(recipe.name, SynthesizedSampleCount(recipe),
                                           [recipe] { return SynthesizeSamples(recipe); });
}

std::optional<SoundRecipe> ParseSoundRecipe(const nlohmann::json& json, std::string* error) {
  SoundRecipe r;
  RecipeReader reader(error);
  // A recipe that failed part way is dropped here, so callers never see a half-filled one.
  if (!reader.Recipe(json, &r)) return std::nullopt;
  return r;
}

// Writes startFreq and endFreq, never freq, because the reader refuses a layer that has both
// forms.
nlohmann::json SoundRecipeToJson(const SoundRecipe& r) {
  nlohmann::json layers = nlohmann::json::array();
  for (const SoundLayer& l : r.layers) {
    layers.push_back({
        {"wave", WaveformName(l.wave)},
        {"startFreq", l.startFreq},
        {"endFreq", l.endFreq},
        {"duration", l.duration},
        {"delay", l.delay},
        {"volume", l.volume},
        {"duty", l.duty},
        {"envelope",
         {{"attack", l.envelope.attack},
          {"decay", l.envelope.decay},
          {"sustain", l.envelope.sustain},
          {"release", l.envelope.release},
          {"curve", l.envelope.curve}}},
        {"vibrato", {{"rate", l.vibrato.rate}, {"depth", l.vibrato.depth}}},
        {"tremolo", {{"rate", l.tremolo.rate}, {"depth", l.tremolo.depth}}},
        {"lowPass", l.lowPass},
        {"lowPassEnd", l.lowPassEnd},
    });
  }
  // Created as an array explicitly: a default json value is null, and a recipe without notes would
  // then be refused when read back.
  nlohmann::json notes = nlohmann::json::array();
  for (const SoundNote& n : r.notes) {
    notes.push_back({{"start", n.start},
                     {"semitones", n.semitones},
                     {"length", n.length},
                     {"volume", n.volume}});
  }
  return {{"name", r.name}, {"volume", r.volume}, {"length", r.length},
          {"seed", r.seed}, {"layers", layers},   {"notes", notes}};
}

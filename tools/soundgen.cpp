// soundgen: synthesises the game's sound effects and its music loop as WAV files.
//
//   soundgen <out-dir>
//
// Writes click, countdown, start, capsule, break, checkpoint, dead, coin and bgm (.wav), mono
// 16-bit at 22050 Hz. Everything is computed from fixed notes and a fixed noise seed, so a build
// always produces the same sounds. The music loops seamlessly: its note tails wrap round to the
// start of the buffer.

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Every conversion from seconds to sample indexes uses this rate, and Write puts it in the WAV
// header, so pitch and length stay right only while both share it.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<float>;

// Equal temperament: note 69 is 440 Hz and 12 steps double the frequency, so 81 gives 880 Hz and
// 57 gives 220 Hz.
double Midi(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

enum class Wave { Sine, Triangle, Square, Bell, Marimba, Pluck };

// One cycle of each waveform at phase p (in cycles). The square is a softened one: at 22 kHz a
// hard square aliases into a harsh buzz.
double Osc(Wave w, double p, double t) {
  // The phase arrives unwrapped, counting cycles since the note began. Reducing it to 0..1 would
  // make Bell jump at each cycle, since its partials at 2.76 and 5.4 times the pitch don't repeat
  // with the fundamental.
  double s = std::sin(2 * kPi * p);
  switch (w) {
    case Wave::Sine: return s;
    // The arcsine unfolds the sine into straight ramps: at p = 0.25, s is 1, asin gives pi/2 and
    // the result is 1.
    case Wave::Triangle: return 2.0 / kPi * std::asin(s);
    // Dividing by tanh(3) brings the flattened peaks back to exactly 1.
    case Wave::Square: return std::tanh(3.0 * s) / std::tanh(3.0);
    case Wave::Bell:  // inharmonic partials that die faster than the fundamental
      return 0.7 * s + 0.25 * std::sin(2 * kPi * p * 2.76) * std::exp(-6 * t) +
             0.12 * std::sin(2 * kPi * p * 5.4) * std::exp(-12 * t);
    case Wave::Marimba: return 0.85 * s + 0.3 * std::sin(2 * kPi * p * 4.0) * std::exp(-18 * t);
    case Wave::Pluck:
      return 0.6 * s + 0.3 * std::sin(4 * kPi * p) * std::exp(-10 * t) +
             0.15 * std::sin(6 * kPi * p) * std::exp(-16 * t);
  }
  // Reached only if w holds none of the enumerators.
  return 0;
}

// The effects fill this with designated initialisers, which must follow declaration order, so
// moving a field breaks its callers. Keep from, length, attack and release above zero: Render
// divides by each of them.
struct Note {
  double start = 0;     // seconds
  double length = 0.2;  // seconds held before the release
  double from = 440;    // Hz at the start
  double to = 0;        // Hz at the end of the length (0: no glide)
  double gain = 0.5;
  Wave wave = Wave::Sine;
  double attack = 0.004;
  double release = 0.05;
  double decay = 0;                          // exponential decay rate per second while held
  double vibratoRate = 0, vibratoDepth = 0;  // Hz, and fraction of the frequency
};

// Adds a note to the buffer. With `wrap`, samples past the end continue at the start (loops).
void Render(Buffer& buf, const Note& n, bool wrap = false) {
  // The release is added after the length. Countdown's first note, 0.16 + 0.12 s, fills 0.28 s or
  // 6174 samples.
  const double total = n.length + n.release;
  const long first = std::lround(n.start * kRate);
  const long count = std::lround(total * kRate);
  const double to = n.to > 0 ? n.to : n.from;
  double phase = 0;
  for (long i = 0; i < count; ++i) {
    double t = static_cast<double>(i) / kRate;
    // Glide progress runs from 0 to 1 over the length and then stays at 1, so the pitch rests on
    // its target during the release.
    double g = std::min(t / n.length, 1.0);
    // The glide is even in pitch, not in Hz: halfway from 1900 to 1100 Hz it stands near 1446, not
    // 1500. Without a glide the ratio is 1 and the frequency stays at n.from.
    double f = n.from * std::pow(to / n.from, g);
    if (n.vibratoDepth > 0) f *= 1 + n.vibratoDepth * std::sin(2 * kPi * n.vibratoRate * t);
    // Phase is summed sample by sample because the frequency moves. Computing it as f * t would
    // bend the pitch during glides and vibrato, as each change of f would also rescale the time
    // already played.
    phase += f / kRate;
    // A linear attack times an exponential decay. The decay counts from the start of the note and
    // keeps running through the release.
    double env = std::min(1.0, t / n.attack) * std::exp(-n.decay * t);
    // Falls linearly from 1 at the end of the length to 0 at the total. The max stops a last
    // sample rounded past the total from turning negative.
    if (t > n.length) env *= std::max(0.0, 1 - (t - n.length) / n.release);
    long idx = first + i;
    if (wrap) {
      // Needs a buffer that isn't empty and a start of zero or later, or the index is invalid.
      idx %= static_cast<long>(buf.size());
    } else if (idx >= static_cast<long>(buf.size())) {
      // Without wrap, whatever runs past the buffer is dropped, so an effect's Silence length has
      // to cover its longest tail.
      break;
    }
    // Notes add to what is already there, which is how layers mix. The sum may pass 1 here; Finish
    // brings it back into range.
    buf[idx] += static_cast<float>(n.gain * env * Osc(n.wave, phase, t));
  }
}

// Deterministic white noise.
struct Noise {
  // The seed must not be zero: the shifts and xors would then give zero for ever. Each sound that
  // needs noise makes its own generator, so its samples don't depend on which sounds were built
  // before it.
  uint32_t state = 0x9E3779B9u;
  double Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // Scales the 32-bit state to the range -1 to 1.
    return state / 2147483647.5 - 1.0;
  }
};

struct Burst {
  double start = 0, length = 0.1, gain = 0.5;
  double decay = 20;       // per second
  double lowpass = 1.0;    // one-pole coefficient, 1 = open; 0.05 = dull
  double lowpassEnd = -1;  // sweep the coefficient to this by the end (-1: fixed)
  bool highpass = false;   // keep only the hiss above the low-passed part
};

// The generator is passed by reference so that successive bursts continue one sequence instead of
// repeating the same hiss. Adding or lengthening a burst therefore changes the noise of the later
// bursts in that sound.
void Render(Buffer& buf, const Burst& b, Noise& noise, bool wrap = false) {
  const long first = std::lround(b.start * kRate);
  const long count = std::lround(b.length * kRate);
  double low = 0;
  for (long i = 0; i < count; ++i) {
    double t = static_cast<double>(i) / kRate;
    // The sweep is linear over the burst: Break goes from 0.8 to 0.08 and is at 0.44 halfway.
    double k = b.lowpassEnd < 0 ? b.lowpass : b.lowpass + (b.lowpassEnd - b.lowpass) * t / b.length;
    double x = noise.Next();
    // Moves the filter a fraction k of the way towards the new sample. At k = 1 it follows the
    // noise exactly.
    low += k * (x - low);
    // The high-passed output is what the filter left out, so with a coefficient of 1 it would be
    // silent.
    double y = b.highpass ? x - low : low;
    // Ramps of 2 ms in and 4 ms out keep the edges from clicking. They are fixed, so a 12 ms
    // crackle in Break has only 6 ms between them.
    double env = std::min(1.0, t / 0.002) * std::exp(-b.decay * t) * std::min(1.0, (b.length - t) / 0.004);
    long idx = first + i;
    if (wrap) {
      idx %= static_cast<long>(buf.size());
    } else if (idx >= static_cast<long>(buf.size())) {
      break;
    }
    buf[idx] += static_cast<float>(b.gain * env * y);
  }
}

Buffer Silence(double seconds) { return Buffer(static_cast<size_t>(std::lround(seconds * kRate)), 0.0f); }

// Brings the peak to `peak` after a gentle saturation, and ends one-shots on silence.
void Finish(Buffer& buf, double peak, bool oneShot) {
  // Nearly linear for quiet samples, while peaks from stacked layers are rounded off below 1.
  for (float& s : buf) s = static_cast<float>(std::tanh(1.2 * s));
  float m = 0;
  for (float s : buf) m = std::max(m, std::fabs(s));
  // An all-zero buffer has no peak to scale by and is left as it is.
  if (m > 0)
    for (float& s : buf) s = static_cast<float>(s * peak / m);
  if (oneShot) {
    // 220 samples, about 10 ms. The min keeps the index below from running past the front of a
    // shorter buffer.
    const size_t fade = std::min<size_t>(buf.size(), kRate / 100);
    // Counts back from the end: the last sample is multiplied by 0, the one 110 places earlier by
    // one half.
    for (size_t i = 0; i < fade; ++i) buf[buf.size() - 1 - i] *= static_cast<float>(i) / fade;
  }
}

// Writes beside the target and renames at the end, so the final name never holds a half-written
// sound.
bool Write(const fs::path& path, const Buffer& buf) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  fs::path part = path;
  part += ".part";
  SNDFILE* f = sf_open(part.c_str(), SFM_WRITE, &info);
  if (!f) {
    std::fprintf(stderr, "soundgen: cannot write %s: %s\n", part.c_str(), sf_strerror(nullptr));
    return false;
  }
  // Makes samples beyond full scale saturate in the conversion to 16 bits instead of wrapping to
  // the opposite sign.
  sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  sf_count_t written = sf_write_float(f, buf.data(), static_cast<sf_count_t>(buf.size()));
  // Closing completes the WAV header, so it has to come before the rename.
  sf_close(f);
  if (written != static_cast<sf_count_t>(buf.size())) {
    std::fprintf(stderr, "soundgen: short write to %s\n", part.c_str());
    return false;
  }
  std::error_code ec;
  fs::rename(part, path, ec);
  if (ec) {
    std::fprintf(stderr, "soundgen: cannot rename %s: %s\n", part.c_str(), ec.message().c_str());
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Effects

Buffer Click() {
  Buffer b = Silence(0.07);
  Render(b, Note{.length = 0.02, .from = 1900, .to = 1100, .gain = 0.6, .attack = 0.001, .release = 0.03, .decay = 50});
  Render(b, Note{.length = 0.015,
                 .from = 950,
                 .gain = 0.3,
                 .wave = Wave::Triangle,
                 .attack = 0.001,
                 .release = 0.02,
                 .decay = 80});
  Finish(b, 0.7, true);
  return b;
}

Buffer Countdown() {
  Buffer b = Silence(0.35);
  Render(b, Note{.length = 0.16,
                 .from = Midi(81),
                 .gain = 0.45,
                 .wave = Wave::Square,
                 .attack = 0.003,
                 .release = 0.12,
                 .decay = 5});
  // An octave above the first layer and decaying faster, so the brightness goes first and the
  // lower tone remains.
  Render(b, Note{.length = 0.16, .from = Midi(93), .gain = 0.15, .attack = 0.003, .release = 0.1, .decay = 12});
  Finish(b, 0.8, true);
  return b;
}

Buffer Start() {
  Buffer b = Silence(0.9);
  Noise n;
  // A C major chord. Each voice slides up from 6% below its note, about a semitone.
  for (double note : {84.0, 88.0, 91.0}) {
    double f = Midi(note);
    Render(b, Note{.length = 0.45,
                   .from = f * 0.94,
                   .to = f,
                   .gain = 0.25,
                   .wave = Wave::Square,
                   .attack = 0.005,
                   .release = 0.35,
                   .decay = 2.5,
                   .vibratoRate = 6,
                   .vibratoDepth = 0.004});
  }
  Render(b, Note{.start = 0.04,
                 .length = 0.3,
                 .from = Midi(96),
                 .gain = 0.18,
                 .wave = Wave::Bell,
                 .release = 0.4,
                 .decay = 4});
  Render(b, Burst{.length = 0.35, .gain = 0.25, .decay = 9, .lowpass = 0.3, .highpass = true}, n);
  Finish(b, 0.85, true);
  return b;
}

Buffer Capsule() {
  Buffer b = Silence(0.45);
  Render(b, Note{.length = 0.09, .from = 520, .to = 1400, .gain = 0.5, .attack = 0.002, .release = 0.05, .decay = 8});
  // Starts while the first chirp is still releasing, so the two rises overlap. The bells enter at
  // 0.14 s, just as the first chirp ends.
  Render(b, Note{.start = 0.07,
                 .length = 0.09,
                 .from = 760,
                 .to = 1950,
                 .gain = 0.45,
                 .attack = 0.002,
                 .release = 0.05,
                 .decay = 8});
  Render(b, Note{.start = 0.14,
                 .length = 0.12,
                 .from = Midi(96),
                 .gain = 0.3,
                 .wave = Wave::Bell,
                 .release = 0.15,
                 .decay = 9});
  Render(b, Note{.start = 0.14,
                 .length = 0.12,
                 .from = Midi(103),
                 .gain = 0.12,
                 .wave = Wave::Bell,
                 .release = 0.12,
                 .decay = 12});
  Finish(b, 0.8, true);
  return b;
}

Buffer Break() {
  Buffer b = Silence(0.5);
  Noise n;
  Render(b, Burst{.length = 0.4, .gain = 0.9, .decay = 11, .lowpass = 0.8, .lowpassEnd = 0.08}, n);
  Render(b, Note{.length = 0.18, .from = 190, .to = 48, .gain = 0.8, .attack = 0.001, .release = 0.08, .decay = 9});
  for (double t : {0.03, 0.07, 0.12, 0.16, 0.23})  // crackle of the pieces
    Render(b, Burst{.start = t, .length = 0.012, .gain = 0.5, .decay = 120, .lowpass = 0.6, .highpass = true}, n);
  Finish(b, 0.85, true);
  return b;
}

Buffer Checkpoint() {
  Buffer b = Silence(0.9);
  Render(b, Note{.length = 0.12, .from = Midi(79), .gain = 0.45, .wave = Wave::Bell, .release = 0.5, .decay = 4});
  Render(b, Note{.start = 0.11,
                 .length = 0.2,
                 .from = Midi(84),
                 .gain = 0.5,
                 .wave = Wave::Bell,
                 .release = 0.55,
                 .decay = 3.5});
  Render(b, Note{.start = 0.11,
                 .length = 0.2,
                 .from = Midi(88),
                 .gain = 0.16,
                 .wave = Wave::Bell,
                 .release = 0.5,
                 .decay = 5});
  Finish(b, 0.8, true);
  return b;
}

Buffer Dead() {
  Buffer b = Silence(0.85);
  Noise n;
  Render(b, Burst{.length = 0.04, .gain = 0.5, .decay = 60, .lowpass = 0.5}, n);
  Render(b, Note{.start = 0.02,
                 .length = 0.55,
                 .from = 660,
                 .to = 150,
                 .gain = 0.45,
                 .wave = Wave::Square,
                 .attack = 0.004,
                 .release = 0.2,
                 .decay = 1.5,
                 .vibratoRate = 11,
                 .vibratoDepth = 0.03});
  // Exactly half the frequencies of the square above, with the same start and length, so the two
  // fall in parallel an octave apart. Only the upper one wobbles.
  Render(b, Note{.start = 0.02,
                 .length = 0.55,
                 .from = 330,
                 .to = 75,
                 .gain = 0.25,
                 .wave = Wave::Triangle,
                 .release = 0.2,
                 .decay = 2});
  Finish(b, 0.8, true);
  return b;
}

Buffer Coin() {
  Buffer b = Silence(0.5);
  Render(b,
         Note{.length = 0.07, .from = Midi(83), .gain = 0.35, .wave = Wave::Square, .attack = 0.002, .release = 0.01});
  // Starts as the first note enters its 10 ms release, so the jump of five semitones has no gap.
  Render(b, Note{.start = 0.07,
                 .length = 0.3,
                 .from = Midi(88),
                 .gain = 0.35,
                 .wave = Wave::Square,
                 .attack = 0.002,
                 .release = 0.1,
                 .decay = 6});
  Render(b, Note{.start = 0.07,
                 .length = 0.3,
                 .from = Midi(100),
                 .gain = 0.08,
                 .wave = Wave::Bell,
                 .release = 0.1,
                 .decay = 8});
  Finish(b, 0.75, true);
  return b;
}

// ---------------------------------------------------------------------------------------------
// Music: a bouncy tune in C major, 150 beats a minute, eight bars (12.8 s), looping.

Buffer Music() {
  constexpr double kBeat = 60.0 / 150.0, kEighth = kBeat / 2;
  constexpr int kBars = 8;
  // 8 bars of 4 beats at 0.4 s are 12.8 s, or 282240 samples. The length must stay a whole number
  // of bars for the loop to keep time.
  Buffer b = Silence(kBars * 4 * kBeat);
  Noise noise;

  struct Chord {
    int root;  // bass note
    int tones[3];
  };
  // The chord tones all lie between 59 and 69, using inversions, so the harmony moves by small
  // steps while the bass root leaps.
  const Chord chords[kBars] = {{48, {60, 64, 67}}, {43, {59, 62, 67}}, {45, {60, 64, 69}}, {41, {60, 65, 69}},
                               {48, {60, 64, 67}}, {43, {59, 62, 67}}, {41, {60, 65, 69}}, {43, {59, 62, 67}}};
  // Melody in eighths: a note number, 0 holds the previous note, -1 rests.
  const int melody[kBars][8] = {{64, 67, 72, 67, 69, 67, 64, -1}, {62, 67, 71, 67, 74, 71, 67, -1},
                                {72, 71, 69, 64, 69, 72, 76, -1}, {65, 69, 72, 69, 67, 65, 64, 62},
                                {64, 67, 72, 76, 74, 72, 67, -1}, {71, 74, 79, 74, 71, 69, 67, -1},
                                {69, 72, 77, 76, 74, 72, 69, 72}, {74, 0, 71, 0, 67, 69, 71, 74}};

  for (int bar = 0; bar < kBars; ++bar) {
    const Chord& c = chords[bar];
    double t0 = bar * 4 * kBeat;
    for (int beat = 0; beat < 4; ++beat) {
      double t = t0 + beat * kBeat;
      // Bass: root on the beat, octave on the off-beat.
      Render(b,
             Note{.start = t,
                  .length = 0.16,
                  .from = Midi(c.root),
                  .gain = 0.42,
                  .wave = Wave::Triangle,
                  .attack = 0.004,
                  .release = 0.06,
                  .decay = 4},
             true);
      Render(b,
             Note{.start = t + kEighth,
                  .length = 0.12,
                  .from = Midi(c.root + 12),
                  .gain = 0.26,
                  .wave = Wave::Triangle,
                  .attack = 0.004,
                  .release = 0.05,
                  .decay = 6},
             true);
      // Off-beat chord stabs.
      for (int tone : c.tones)
        Render(b,
               Note{.start = t + kEighth,
                    .length = 0.07,
                    .from = Midi(tone),
                    .gain = 0.07,
                    .wave = Wave::Pluck,
                    .attack = 0.003,
                    .release = 0.06,
                    .decay = 10},
               true);
      // Drums: kick on 1 and 3, clap on 2 and 4, hats on every eighth.
      if (beat % 2 == 0)
        Render(b,
               Note{.start = t,
                    .length = 0.1,
                    .from = 150,
                    .to = 45,
                    .gain = 0.75,
                    .attack = 0.001,
                    .release = 0.05,
                    .decay = 14},
               true);
      else
        Render(b, Burst{.start = t, .length = 0.14, .gain = 0.28, .decay = 28, .lowpass = 0.45}, noise, true);
      Render(b, Burst{.start = t, .length = 0.03, .gain = 0.07, .decay = 90, .lowpass = 0.5, .highpass = true}, noise,
             true);
      Render(b,
             Burst{.start = t + kEighth, .length = 0.06, .gain = 0.09, .decay = 45, .lowpass = 0.5, .highpass = true},
             noise, true);
    }
    // A soft pad under the bar.
    for (int tone : c.tones)
      Render(b,
             Note{.start = t0,
                  .length = 4 * kBeat - 0.1,
                  .from = Midi(tone),
                  .gain = 0.035,
                  .attack = 0.08,
                  .release = 0.1,
                  .vibratoRate = 5,
                  .vibratoDepth = 0.003},
             true);
    // Melody, with a quiet bell an octave up.
    for (int i = 0; i < 8; ++i) {
      int note = melody[bar][i];
      // Skips rests, and also zeros, which the note before them has already counted.
      if (note <= 0) continue;
      // Counts the eighths a note lasts. In the last bar, 74 followed by 0 gives 2, so it sounds
      // for 0.37 s. The search stops at the bar line: a zero opening a bar would be silent, not
      // extend the previous note.
      int held = 1;
      while (i + held < 8 && melody[bar][i + held] == 0) ++held;
      double t = t0 + i * kEighth, len = held * kEighth - 0.03;
      Render(b,
             Note{.start = t,
                  .length = len,
                  .from = Midi(note),
                  .gain = 0.3,
                  .wave = Wave::Marimba,
                  .attack = 0.003,
                  .release = 0.08,
                  .decay = 3.5},
             true);
      Render(b,
             Note{.start = t,
                  .length = len,
                  .from = Midi(note + 12),
                  .gain = 0.06,
                  .wave = Wave::Bell,
                  .release = 0.1,
                  .decay = 6},
             true);
    }
  }
  // A snare roll into the loop point.
  double fill = (kBars * 4 - 1) * kBeat;
  // Four hits 0.1 s apart from 12.4 s, with gains rising from 0.12 to 0.24, lead back into the
  // first beat.
  for (int i = 0; i < 4; ++i)
    Render(b,
           Burst{.start = fill + i * kBeat / 4, .length = 0.07, .gain = 0.12 + 0.04 * i, .decay = 35, .lowpass = 0.5},
           noise, true);
  // No closing fade here: it would cut a dip into every pass of the loop.
  Finish(b, 0.8, false);
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: soundgen <out-dir>\n");
    return 2;
  }
  const fs::path out = argv[1];
  std::error_code ec;
  fs::create_directories(out, ec);
  if (ec) {
    std::fprintf(stderr, "soundgen: cannot create %s: %s\n", out.c_str(), ec.message().c_str());
    return 1;
  }
  struct Sound {
    const char* name;
    // A function rather than a finished buffer, so each sound is built only when its turn comes to
    // be written.
    Buffer (*make)();
  };
  const Sound sounds[] = {{"click", Click},     {"countdown", Countdown}, {"start", Start},
                          {"capsule", Capsule}, {"break", Break},         {"checkpoint", Checkpoint},
                          {"dead", Dead},       {"coin", Coin},           {"bgm", Music}};
  bool ok = true;
  // Write stands before the && so that it still runs after an earlier failure: one bad file
  // doesn't stop the others, yet the exit code reports it.
  for (const Sound& s : sounds) ok = Write(out / (std::string(s.name) + ".wav"), s.make()) && ok;
  return ok ? 0 : 1;
}

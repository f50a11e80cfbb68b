/*
 * Checks how audio sources start, stop, overlap and expire, using tones written to a temporary
 * directory. Tests on AudioOutput run twice, once with no device and once on OpenAL's null
 * backend, so both paths must obey the same rules. Tests on AudioTest leave the device closed
 * unless they open it, so sounds there are timed by the frames the engine runs. The sound
 * directory and the device are shared state, which is why teardown resumes, closes and points the
 * directory back after each test.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/object/Reflect.h"
#include "engine/object/Scene.h"
#include "support/EngineFixture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Writes a 16-bit WAV file of a quiet sine. The frame count is truncated: 0.25 s at 22050 Hz is
// 5512 frames. A failed assertion leaves only this helper, not the SetUp that called it.
void WriteTone(const fs::path& file, float seconds, int channels = 1) {
  SF_INFO info{};
  info.samplerate = 22050;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  auto frames = static_cast<size_t>(seconds * info.samplerate);
  std::vector<float> samples(frames * channels);
  // Channels are interleaved, so 2 s of stereo is 44100 frames but 88200 floats, with the same
  // value in both channels of a frame.
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) samples[i * channels + c] = 0.3f * std::sin(i * 0.05f);
  // This call counts frames, not single samples; passing samples.size() for stereo would read past
  // the buffer.
  sf_writef_float(f, samples.data(), static_cast<sf_count_t>(frames));
  sf_close(f);
}

enum class Output { Silent, NullDevice };
// GoogleTest finds this through the enum's namespace and prints the name in messages instead of a
// raw value.
void PrintTo(Output o, std::ostream* os) { *os << (o == Output::Silent ? "Silent" : "NullDevice"); }

class AudioTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The process id keeps test processes running at the same time out of each other's files.
    dir_ = fs::temp_directory_path() / ("yorla-audio-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    WriteTone(dir_ / "beep.wav", 1.0f);
    WriteTone(dir_ / "tick.wav", 0.25f);
    WriteTone(dir_ / "music.wav", 2.0f, 2);
    AudioClip::SetSoundDirectory(dir_.string());
    scene_ = engine_->scenes().CreateScene("Audio");
  }
  void TearDown() override {
    // Resume first, so that a test that stopped halfway through a pause does not leave audio held
    // for the next one. The device is closed while the engine still exists.
    AudioDevice::Resume();
    AudioDevice::Close();
    EngineTest::TearDown();
    // Clip lookups go back to the generated sounds before the temporary files are deleted.
    AudioClip::SetSoundDirectory(std::string(YORLA_GEN_DIR) + "/sounds");
    fs::remove_all(dir_);
  }
  // Automatic play is turned off before a clip is given, so a sound starts only when the test
  // asks. Without a clip name the source stays empty.
  AudioSource* MakeSource(const char* name, const char* clip = nullptr) {
    auto* s = scene_->CreateRoot(name)->AddComponent<AudioSource>();
    s->playOnAwake = false;
    if (clip) s->SetClip(AudioClip::Get(clip));
    return s;
  }
  // Rounds to whole frames at 60 per second, so float error cannot drop one: 1.1 s is 66 frames.
  void Seconds(float s) { engine_->RunFrames(static_cast<int>(std::lround(s * 60))); }

  fs::path dir_;
  Scene* scene_ = nullptr;
};

// The same rules hold with no device and with a real OpenAL device (its null backend, so no sound card is needed).
class AudioOutput : public AudioTest, public ::testing::WithParamInterface<Output> {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    if (GetParam() == Output::NullDevice) {
      // OpenAL Soft takes its backend from this variable, so it has to be set before the device is
      // opened.
      setenv("ALSOFT_DRIVERS", "null", 1);
      // Skipping in SetUp leaves out the test body, but TearDown still runs.
      if (!AudioDevice::Open()) GTEST_SKIP() << "OpenAL has no null backend here";
    }
  }
};

// Calls on a source that cannot play are dropped entirely: they do not even raise the counters,
// and enabling the source later does not bring them back.
TEST_P(AudioOutput, ADisabledOrInactiveSourcePlaysNothing) {
  AudioSource* off = MakeSource("Off", "beep");
  off->SetEnabled(false);
  AudioSource* hidden = MakeSource("Hidden", "beep");
  hidden->node().SetActive(false);
  for (AudioSource* s : {off, hidden}) {
    s->Play();
    s->PlayOneShot(AudioClip::Get("tick"));
    EXPECT_EQ(s->playCount(), 0);
    EXPECT_EQ(s->oneShotCount(), 0);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->activeOneShots(), 0);
  }
  off->SetEnabled(true);  // nothing was queued while it was off
  EXPECT_FALSE(off->isPlaying());
  off->Play();
  EXPECT_TRUE(off->isPlaying());
}

TEST_P(AudioOutput, DisablingStopsTheSoundAndItsOneShots) {
  AudioSource* s = MakeSource("Bgm", "music");
  // A looping sound cannot run out, and the 1 s one-shot is only 0.1 s in, so both can stop only
  // because the source is disabled.
  s->SetLoop(true);
  s->Play();
  s->PlayOneShot(AudioClip::Get("beep"));
  Seconds(0.1f);
  ASSERT_TRUE(s->isPlaying());
  ASSERT_EQ(s->activeOneShots(), 1);
  s->SetEnabled(false);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->activeOneShots(), 0);
}

TEST_P(AudioOutput, PlayOnAwakeStartsTheSoundWhenTheSourceIsEnabled) {
  Node* n = scene_->CreateRoot("Music");
  // The node is inactive while the source is built, which leaves time to set clip and loop before
  // activation starts the sound.
  n->SetActive(false);
  auto* s = n->AddComponent<AudioSource>();
  s->SetClip(AudioClip::Get("music"));
  s->SetLoop(true);
  EXPECT_FALSE(s->isPlaying());
  n->SetActive(true);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(s->lastPlay().clip, "music");
}

TEST_P(AudioOutput, OneShotsOverlapEachOtherAndTheSourcesOwnSound) {
  AudioSource* s = MakeSource("Ball", "music");
  s->SetVolume(0.8f);
  s->Play();
  s->PlayOneShot(AudioClip::Get("beep"));
  s->PlayOneShot(AudioClip::Get("beep"), 0.5f);
  s->PlayOneShot(AudioClip::Get("tick"));
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(s->activeOneShots(), 3);
  EXPECT_EQ(s->oneShotCount(), 3);
  EXPECT_EQ(s->lastOneShot().clip, "tick");
  // One-shots have their own counter and leave playCount alone.
  EXPECT_EQ(s->playCount(), 1);

  // More at once than the pool holds: the oldest give way, the newest all play.
  for (int i = 0; i < 20; ++i) s->PlayOneShot(AudioClip::Get("beep"));
  EXPECT_EQ(s->activeOneShots(), 16);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->activeOneShots(), 0);
}

TEST_P(AudioOutput, PitchAppliesToThePlayingSoundAtOnce) {
  AudioSource* bgm = MakeSource("Bgm", "music");
  bgm->SetLoop(true);
  bgm->Play();
  EXPECT_FLOAT_EQ(bgm->playingPitch(), 1.f);
  bgm->SetPitch(1.5f);  // fever
  EXPECT_FLOAT_EQ(bgm->playingPitch(), 1.5f);
  bgm->SetPitch(1.f);
  EXPECT_FLOAT_EQ(bgm->playingPitch(), 1.f);
  bgm->SetPitch(1.5f);
  bgm->Play();  // a restart keeps the source's pitch
  EXPECT_FLOAT_EQ(bgm->playingPitch(), 1.5f);
  EXPECT_FLOAT_EQ(bgm->lastPlay().pitch, 1.5f);
  // A playing pitch of 0 means that nothing is playing; the source's own pitch setting is a
  // separate value.
  bgm->Stop();
  EXPECT_FLOAT_EQ(bgm->playingPitch(), 0.f);
}

// Runs each AudioOutput test once per output, with the output's name as the suffix in the test's
// name.
INSTANTIATE_TEST_SUITE_P(Audio, AudioOutput, ::testing::Values(Output::Silent, Output::NullDevice),
                         [](const auto& test) { return test.param == Output::Silent ? "Silent" : "NullDevice"; });

// No device is open, so each frame moves the clip on by its time multiplied by the pitch. A pitch
// change affects only what is left to play.
TEST_F(AudioTest, SilentSoundsLastTheirLengthOnTheAudioClockAtTheirPitch) {
  AudioSource* s = MakeSource("Beep", "beep");
  EXPECT_NEAR(AudioClip::Get("beep")->length(), 1.0, 1e-3);
  s->Play();
  Seconds(0.25f);
  s->SetPitch(3);  // the remaining 0.75 s of clip take 0.25 s
  Seconds(0.2f);
  EXPECT_TRUE(s->isPlaying());
  Seconds(0.1f);
  EXPECT_FALSE(s->isPlaying());

  // A loop plays until it is stopped; turning the loop off lets it end with the clip.
  s->SetPitch(1);
  s->SetLoop(true);
  s->Play();
  Seconds(3);
  EXPECT_TRUE(s->isPlaying());
  s->SetLoop(false);
  // Wherever the loop stands when it is turned off, at most 1 s of the clip remains, so 1.1 s is
  // always enough.
  Seconds(1.1f);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, PauseHoldsEverySoundWhereItIs) {
  AudioSource* s = MakeSource("Beep", "beep");
  s->Play();
  Seconds(0.5f);
  AudioDevice::Pause();
  // These 2 s do not count: 0.5 s played before the pause and 0.4 s after make 0.9 s of a 1 s
  // clip, and the last 0.2 s passes its end. A paused sound still reports that it is playing.
  Seconds(2);
  EXPECT_TRUE(s->isPlaying());
  AudioDevice::Resume();
  Seconds(0.4f);
  EXPECT_TRUE(s->isPlaying());
  Seconds(0.2f);
  EXPECT_FALSE(s->isPlaying());
}

// Get returns a clip even when its file is missing. Its length is 0, so Play is counted but the
// sound is over at once.
TEST_F(AudioTest, AClipWithoutAFilePlaysAsSilence) {
  AudioClip* ghost = AudioClip::Get("ghost");
  EXPECT_FALSE(ghost->readable());
  EXPECT_EQ(ghost->length(), 0.f);
  EXPECT_TRUE(
      log_.Contains("Sound ghost cannot be read from " + (dir_ / "ghost.wav").string() + ": it plays as silence"));
  AudioSource* s = MakeSource("Ghost", "ghost");
  s->Play();
  EXPECT_EQ(s->playCount(), 1);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, ClipsAreNamedInSceneDataAndUnknownNamesAreDataErrors) {
  LoadContext ctx("test.json");
  AudioClip* clip = nullptr;
  Serializer<AudioClip*>::Read(json("clip:beep"), clip, ctx);
  EXPECT_EQ(clip, AudioClip::Get("beep"));
  // With a sound directory present, a name without a file is an error. So are text lacking the
  // clip: prefix and a value that is not text; null is allowed and gives no clip.
  EXPECT_THROW(Serializer<AudioClip*>::Read(json("clip:nope"), clip, ctx), LoadError);
  EXPECT_THROW(Serializer<AudioClip*>::Read(json("beep"), clip, ctx), LoadError);
  EXPECT_THROW(Serializer<AudioClip*>::Read(json(3), clip, ctx), LoadError);
  Serializer<AudioClip*>::Read(json(nullptr), clip, ctx);
  EXPECT_EQ(clip, nullptr);

  // Before the sounds are generated, names are taken on trust and play silently.
  AudioClip::SetSoundDirectory((dir_ / "not-generated").string());
  Serializer<AudioClip*>::Read(json("clip:click"), clip, ctx);
  EXPECT_EQ(clip, AudioClip::Get("click"));
  // Both the read and the Get above look up a clip in the missing directory, yet the message
  // appears once.
  EXPECT_EQ(log_.Count("No sounds in " + (dir_ / "not-generated").string() + ": clips play as silence"), 1);
}

TEST_F(AudioTest, TheDeviceDecodesClipsIntoBuffersWhenTheyFirstPlay) {
  setenv("ALSOFT_DRIVERS", "null", 1);
  if (!AudioDevice::Open()) GTEST_SKIP() << "OpenAL has no null backend here";
  AudioClip* music = AudioClip::Get("music");
  EXPECT_EQ(music->channels(), 2);
  AudioSource* s = MakeSource("Bgm", "music");
  s->Play();
  EXPECT_NE(music->buffer(), 0u);
  EXPECT_TRUE(s->isPlaying());
  AudioDevice::Pause();
  EXPECT_TRUE(s->isPlaying()) << "held, not stopped";
  AudioDevice::Resume();
  AudioDevice::Close();
  // Buffers do not outlive the device: closing it sets the clip's handle to 0, OpenAL's name for
  // no buffer, and stops the source.
  EXPECT_EQ(music->buffer(), 0u);
  EXPECT_FALSE(s->isPlaying());
  s->Play();  // without a device it carries on silently
  EXPECT_TRUE(s->isPlaying());
}

}  // namespace

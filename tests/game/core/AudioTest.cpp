/*
 * Checks that sounds and music obey their own settings switch, and that buttons and state machines
 * trigger them correctly. The fixture writes silent WAV files of known length, points the clip
 * loader at them and shares one config whose switches the tests flip. Commands go from a button or
 * a state through a setter to its audio source, whose counters and playing state are then read. A
 * second fixture adds a two-state machine with a sound bound to one of its states.
 */
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/object/Scene.h"
#include "engine/ui/Button.h"
#include "game/core/AudioData.h"
#include "game/core/AudioSetter.h"
#include "game/core/ButtonAudioSetter.h"
#include "game/core/CoreSystem.h"
#include "game/core/FiniteStateMachine.h"
#include "game/core/GameConfig.h"
#include "game/core/SimpleTransition.h"
#include "game/core/State.h"
#include "game/core/StateBaseAudioPlayer.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

/// Writes `seconds` of silence as a mono 16-bit WAV file.
bool WriteSilence(const std::filesystem::path& file, double seconds) {
  // Returns false when the file can't be opened or fewer samples are written than asked for, so a
  // broken setup fails there and not later in a sound check. At 8000 samples a second, one second
  // of sound is 8000 samples.
  SF_INFO info{};
  info.samplerate = 8000;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  std::vector<short> samples(static_cast<size_t>(seconds * info.samplerate), 0);
  const bool ok = sf_write_short(f, samples.data(), static_cast<sf_count_t>(samples.size())) ==
                  static_cast<sf_count_t>(samples.size());
  sf_close(f);
  return ok;
}

/// A scene with the locator and a config whose switches the test flips, and two sounds of known length ("click",
/// 1 s; "bgm", 10 s) so that what plays can be observed on the audio clock.
class AudioTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Remembered before it is changed, because the sound directory is shared by the whole process
    // and TearDown has to put it back.
    previousDir_ = AudioClip::SoundDirectory();
    // The process id in the name keeps test processes that run side by side from deleting each
    // other's files.
    dir_ = std::filesystem::temp_directory_path() / ("yorla-core-audio-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    ASSERT_TRUE(WriteSilence(dir_ / "click.wav", 1.0));
    ASSERT_TRUE(WriteSilence(dir_ / "bgm.wav", 10.0));
    // Has to come before the AudioClip::Get calls below, which look for the clips by name.
    AudioClip::SetSoundDirectory(dir_.string());

    config_.bgm.SetValue(true);
    config_.sound.SetValue(true);
    scene_ = engine_->scenes().CreateScene("Audio");
    // The core system is given a pointer to the fixture's own config, so a test flips a switch
    // simply by setting config_.bgm or config_.sound.
    scene_->CreateRoot("CoreSystem")->AddComponent<CoreSystem>()->gameConfig = &config_;

    click_.audioClip = AudioClip::Get("click");
    // Pitch and volume differ between the two sounds and from 1, so a check can tell whose data
    // reached the source.
    click_.pitch = 1.25f;
    click_.volume = 0.5f;
    bgm_.audioClip = AudioClip::Get("bgm");
    bgm_.pitch = 0.8f;
    bgm_.volume = 0.3f;
  }
  void TearDown() override {
    AudioClip::SetSoundDirectory(previousDir_);
    // With an error code passed in, a failed removal does not throw and the rest of the teardown
    // still runs.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    EngineTest::TearDown();
  }

  /// An object with an audio source and a setter of `data`, left inactive when `activate` is false (for more
  /// components to be set up before they are enabled).
  AudioSetter* MakeSetter(const std::string& name, AudioData* data, bool isBGM, bool playOnAwake = true,
                          bool activate = true) {
    Node* n = scene_->CreateRoot(name);
    // Switched off before the components are added, so that they don't wake with their fields
    // still unset. They are enabled together at the end, once the setter has its data.
    n->SetActive(false);
    n->AddComponent<AudioSource>()->playOnAwake = playOnAwake;
    auto* setter = n->AddComponent<AudioSetter>();
    setter->audioData = data;
    setter->isBGM = isBGM;
    n->SetActive(activate);
    return setter;
  }
  static AudioSource* SourceOf(Component* c) { return c->node().GetComponent<AudioSource>(); }
  void Frame() { engine_->RunFrames(1); }

  GameConfig config_;
  AudioData click_, bgm_;
  Scene* scene_ = nullptr;

 private:
  std::filesystem::path dir_;
  std::string previousDir_;
};

// A setter marked as music follows the bgm switch and any other follows sound. In the second case,
// for example, an effect stays silent with sound off although bgm is on.
TEST_F(AudioTest, EachSetterFollowsOnlyItsOwnSwitch) {
  struct Case {
    bool isBGM, bgm, sound, heard;
  };
  const Case cases[] = {
      {false, true, true, true}, {false, true, false, false}, {false, false, true, true},
      {true, true, true, true},  {true, false, true, false},  {true, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "isBGM " << c.isBGM << ", bgm " << c.bgm << ", sound " << c.sound);
    config_.bgm.SetValue(c.bgm);
    config_.sound.SetValue(c.sound);
    // Made without play on awake, so that the counts below come from the two explicit calls alone.
    AudioSetter* setter = MakeSetter("Setter", &click_, c.isBGM, false);
    Frame();
    setter->PlayOneShot();
    setter->Play();
    AudioSource* source = SourceOf(setter);
    EXPECT_EQ(source->enabled(), c.heard);
    EXPECT_EQ(source->oneShotCount(), c.heard ? 1 : 0);
    EXPECT_EQ(source->playCount(), c.heard ? 1 : 0);
    // Destroyed, with a frame to carry it out, so that the next case starts with a new source
    // whose counters are at 0.
    engine_->scenes().Destroy(&setter->node());
    Frame();
  }
}

TEST_F(AudioTest, SoundSwitchedOnAgainIsHeardWithoutARestart) {
  config_.sound.SetValue(false);
  AudioSetter* setter = MakeSetter("Effect", &click_, false, false);
  AudioSource* source = SourceOf(setter);
  Frame();
  setter->PlayOneShot();
  // A one-shot asked for while sound is off is dropped, not kept for later: after switching on,
  // the two new calls give exactly two active ones.
  EXPECT_EQ(source->oneShotCount(), 0);
  EXPECT_EQ(source->activeOneShots(), 0);

  config_.sound.SetValue(true);
  setter->PlayOneShot();
  setter->PlayOneShot();
  EXPECT_EQ(source->activeOneShots(), 2);  // one-shots overlap
  EXPECT_EQ(source->lastOneShot().clip, "click");
  EXPECT_FLOAT_EQ(source->lastOneShot().pitch, 1.25f);
  EXPECT_FLOAT_EQ(source->lastOneShot().volume, 0.5f);
  EXPECT_FALSE(source->isPlaying());  // a one-shot is not the source's own sound

  config_.sound.SetValue(false);
  // Checked without a frame in between, so the cut happens as the switch changes.
  EXPECT_EQ(source->activeOneShots(), 0);  // switching off cuts what plays
}

TEST_F(AudioTest, MusicSwitchedOffAndOnRestartsOnlySourcesThatPlayOnLoad) {
  // Both are music with the same data and differ only in playing on awake, so that flag alone
  // decides which one comes back when the switch is turned on.
  AudioSetter* onLoad = MakeSetter("Music", &bgm_, true, true);
  AudioSetter* onCue = MakeSetter("Jingle", &bgm_, true, false);
  AudioSource* music = SourceOf(onLoad);
  AudioSource* jingle = SourceOf(onCue);
  Frame();
  ASSERT_TRUE(music->isPlaying());  // plays from the start with the data's clip, pitch and volume
  EXPECT_EQ(music->clip(), bgm_.audioClip);
  EXPECT_FLOAT_EQ(music->lastPlay().pitch, 0.8f);
  EXPECT_FLOAT_EQ(music->lastPlay().volume, 0.3f);
  EXPECT_FALSE(jingle->isPlaying());
  onCue->Play();
  ASSERT_TRUE(jingle->isPlaying());

  config_.bgm.SetValue(false);
  EXPECT_FALSE(music->isPlaying());
  EXPECT_FALSE(jingle->isPlaying());
  // A cue given while the switch is off must do nothing.
  onLoad->Play();
  EXPECT_FALSE(music->isPlaying());

  const int playsBefore = music->playCount();
  config_.bgm.SetValue(true);
  EXPECT_TRUE(music->isPlaying());
  // A higher count means that the music was started anew with a Play, not resumed.
  EXPECT_GT(music->playCount(), playsBefore);
  EXPECT_FALSE(jingle->isPlaying());  // waits for its cue
}

TEST_F(AudioTest, ButtonClicksPlayTheirSoundOnceEachWhileSoundIsOn) {
  Node* n = scene_->CreateRoot("Button");
  auto* button = n->AddComponent<Button>();
  auto* clickSound = n->AddComponent<ButtonAudioSetter>();
  clickSound->audioData = &click_;
  Frame();
  // The test adds no audio source itself. The button's setter provides one on the same node, and
  // that one must not play on awake or the click would sound when the scene loads.
  AudioSource* source = clickSound->audioSource();
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source, n->GetComponent<AudioSource>());
  EXPECT_FALSE(source->playOnAwake);

  button->OnPointerClick();
  button->OnPointerClick();
  // Two clicks without a frame between them give two one-shots; the second neither replaces nor
  // swallows the first.
  EXPECT_EQ(source->oneShotCount(), 2);
  EXPECT_EQ(source->lastOneShot().clip, "click");
  EXPECT_FLOAT_EQ(source->lastOneShot().pitch, 1.25f);
  EXPECT_FLOAT_EQ(source->lastOneShot().volume, 0.5f);

  config_.sound.SetValue(false);
  button->OnPointerClick();
  EXPECT_EQ(source->oneShotCount(), 2);
  config_.sound.SetValue(true);
  button->OnPointerClick();
  // The muted click is not made up for: the count goes from 2 to 3 with the new click alone.
  EXPECT_EQ(source->oneShotCount(), 3);
}

// Runs the same wiring from scene data instead of code, so it checks that the references between
// objects and the flags are read correctly.
TEST_F(AudioTest, SceneDataWiresMusicStateSoundsAndClickSounds) {
  UseTestData();
  Scene* s = engine_->scenes().LoadScene("core/Sounds");
  Frame();
  AudioSource* music = s->Find("Music")->GetComponent<AudioSource>();
  AudioSource* beep = s->Find("Beep")->GetComponent<AudioSource>();
  EXPECT_TRUE(music->isPlaying());
  EXPECT_FLOAT_EQ(music->playingPitch(), 0.8f);

  s->Find("Machine/Idle")->GetComponent<State>()->MakeTransition(0);
  EXPECT_TRUE(beep->isPlaying());  // its own sound: playOneShot is off
  EXPECT_FLOAT_EQ(beep->lastPlay().pitch, 1.25f);

  s->Find("Button")->GetComponent<Button>()->onClick.Invoke();
  // The state change made the first play and the button's click the second. The same click also
  // fires a one-shot on the beep and one on the button's own source.
  EXPECT_EQ(beep->playCount(), 2);
  EXPECT_EQ(beep->oneShotCount(), 1);
  EXPECT_EQ(s->Find("Button")->GetComponent<ButtonAudioSetter>()->audioSource()->oneShotCount(), 1);

  // Leaving the state has to stop both what the beep plays itself and its one-shots, while the
  // music goes on.
  s->Find("Machine/Countdown")->GetComponent<State>()->MakeTransition(0);
  EXPECT_FALSE(beep->isPlaying());
  EXPECT_EQ(beep->activeOneShots(), 0);
  EXPECT_TRUE(music->isPlaying());
}

/// A machine with states A (initial) and B, and transitions A -> B and B -> A at index 0. The sound is bound to B.
class StateAudioTest : public AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    Build(false);
  }
  /// The machine, then the sound object; the sound follows B, or A when `boundToInitialState`.
  void Build(bool boundToInitialState) {
    // The machine is created before the sound object on purpose; the test of the initial state
    // depends on this order.
    Node* root = scene_->CreateRoot("Machine");
    fsm_ = root->AddComponent<FiniteStateMachine>();
    fsm_->initializeOnStart = true;
    a_ = AddState(root, "A");
    b_ = AddState(root, "B");
    Link(a_, b_);
    Link(b_, a_);
    // Left inactive until the player below has its machine and state, because it begins to listen
    // when it is enabled.
    setter_ = MakeSetter("Sound", &click_, false, false, false);
    player_ = setter_->node().AddComponent<StateBaseAudioPlayer>();
    player_->connectedFSM = fsm_;
    player_->connectedState = boundToInitialState ? a_ : b_;
    setter_->node().SetActive(true);
    source_ = SourceOf(setter_);
  }
  State* AddState(Node* root, const std::string& name) {
    auto* s = root->CreateChild(name)->AddComponent<State>();
    s->stateName = name;
    // A goes into the list first and is the state the machine begins in.
    fsm_->stateList.push_back(s);
    return s;
  }
  // Each state gets a single transition, which is why the tests use MakeTransition(0) to go from A
  // to B and back.
  static void Link(State* from, State* to) {
    auto* t = from->node().AddComponent<SimpleTransition>();
    t->targetState = to;
    from->transitions.push_back(t);
  }
  /// Total of the source's own sound and its one-shots now playing.
  int Playing() const { return (source_->isPlaying() ? 1 : 0) + source_->activeOneShots(); }

  FiniteStateMachine* fsm_ = nullptr;
  State *a_ = nullptr, *b_ = nullptr;
  AudioSetter* setter_ = nullptr;
  StateBaseAudioPlayer* player_ = nullptr;
  AudioSource* source_ = nullptr;
};

TEST_F(StateAudioTest, PlaysOnEnterAndStopsOnExitOnlyWithStopOnExit) {
  struct Case {
    bool playOneShot, stopOnExit;
  };
  for (Case c : {Case{true, false}, Case{true, true}, Case{false, false}, Case{false, true}}) {
    SCOPED_TRACE(testing::Message() << "playOneShot " << c.playOneShot << ", stopOnExit " << c.stopOnExit);
    player_->playOneShot = c.playOneShot;
    player_->stopOnExit = c.stopOnExit;
    Frame();
    ASSERT_EQ(fsm_->currentState(), a_);
    // A case without stopOnExit leaves its sound playing, so it is cut here. The counters keep
    // growing over the cases, so the checks compare against the values saved next.
    source_->Stop();
    const int oneShots = source_->oneShotCount(), plays = source_->playCount();

    a_->MakeTransition(0);
    EXPECT_EQ(source_->oneShotCount() - oneShots, c.playOneShot ? 1 : 0);
    EXPECT_EQ(source_->playCount() - plays, c.playOneShot ? 0 : 1);
    EXPECT_EQ(Playing(), 1);
    Frame();
    b_->MakeTransition(0);
    // Just one frame has passed, while the click lasts 0.8 s (1 s at pitch 1.25), so a sound that
    // is gone was stopped by the exit and did not simply run out.
    EXPECT_EQ(Playing(), c.stopOnExit ? 0 : 1);
  }
}

TEST_F(StateAudioTest, ListensOnlyWhileEnabled) {
  Frame();
  // The player misses a full round trip while disabled. After it is enabled again the next entry
  // counts exactly once, so it is listening again and not twice.
  player_->SetEnabled(false);
  a_->MakeTransition(0);
  EXPECT_EQ(source_->oneShotCount(), 0);
  b_->MakeTransition(0);
  player_->SetEnabled(true);
  a_->MakeTransition(0);
  EXPECT_EQ(source_->oneShotCount(), 1);
}

TEST_F(StateAudioTest, StateSoundObeysTheSoundSwitch) {
  config_.sound.SetValue(false);
  Frame();
  a_->MakeTransition(0);
  EXPECT_EQ(Playing(), 0);
  EXPECT_EQ(source_->oneShotCount(), 0);
}

TEST_F(StateAudioTest, InitialStateSoundObeysTheSwitchBeforeItsSetterStarted) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "sound on" : "sound off");
    // SetUp has already built a machine bound to B, so both objects are removed, and a frame
    // passes, before Build makes the pair bound to A. The second pass removes the pair of the
    // first in the same way.
    engine_->scenes().Destroy(&fsm_->node());
    engine_->scenes().Destroy(&setter_->node());
    Frame();
    // Set before Build, so the switch already has its value when the machine enters its first
    // state.
    config_.sound.SetValue(on);
    Build(/*boundToInitialState=*/true);
    // The machine comes first in the scene, so its first enter reaches the setter before the setter's own Start.
    Frame();
    // The source is new in each pass, so its count starts at 0 and no earlier value has to be
    // subtracted.
    EXPECT_EQ(source_->oneShotCount(), on ? 1 : 0);
  }
}

}  // namespace

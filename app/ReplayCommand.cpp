#include "app/ReplayCommand.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>

#include "app/GameRunner.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/object/Asset.h"
#include "engine/object/Loader.h"
#include "engine/object/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Platform.h"
#include "engine/time/Time.h"
#include "game/core/CoreSystem.h"
#include "game/core/GameConfig.h"
#include "game/core/SceneDispatcher.h"
#include "game/race/RaceTape.h"
#include "game/rules/RaceRecording.h"
#include "game/server/YorlaAPIModel.h"

namespace {

/// Loading (ten opponents at up to half a second each, a pause and the slide), the countdown and the longest race a
/// record may hold, in frames.
constexpr int kMaxReplayFrames = 60 * 20 + RaceRecording::kMaxFrame;

/// Reads at most kMaxBytes + 1 bytes, so a huge input is told apart without being held.
std::string ReadBounded(std::istream& in) {
  std::string text;
  text.resize(RaceRecording::kMaxBytes + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  return text;
}

}  // namespace

void PrepareLocalRace(const YorlaAPI::UserTier& standing, bool booster, bool shield) {
  if (auto* config = engine::AssetDatabase::Instance().Load<GameConfig>("core/game_config")) {
    config->usePseudoNetwork = true;
    config->playerUsingBooster = booster;
    config->playerUsingShield = shield;
  }
  if (CoreSystem* core = CoreSystem::GetInstance()) core->ActivateManagers();
  if (auto* model = engine::AssetDatabase::Instance().Load<YorlaAPI::YorlaAPIModel>("server/api_model")) {
    auto user = std::make_shared<YorlaAPI::User>();
    user->username = "Player";
    user->user_state = std::make_shared<YorlaAPI::UserState>();
    user->user_state->done_tutorial = true;
    user->user_tier = std::make_shared<YorlaAPI::UserTier>(standing);
    model->SetUser(user);
    model->doneTutorial->SetValue(true);
  }
}

void PrepareReplay(const RaceRecording& recording) {
  PrepareLocalRace({recording.tier, recording.rating}, recording.booster, recording.shield);
  RaceTape::Here().Replay(recording);
}

namespace {

/// The game machine's lobby state opens the home screen, which a direct race only passes through: a verdict does
/// without its scene (its menus, fonts and art are some tenth of a replay's CPU).
void SkipHomeScreen(engine::Engine& eng) {
  engine::Node* lobby = eng.scenes().FindNode("Core/GameMachine/Lobby");
  if (auto* dispatcher = lobby ? lobby->GetComponent<SceneDispatcher>() : nullptr)
    dispatcher->scenesLoadedOnStateEnter.clear();
}

ReplayOutcome ReplayOn(engine::Engine& eng, const RaceRecording& recording, ReplayFor purpose) {
  engine::PhysicsWorld::Install(eng);
  eng.scenes().LoadScene("Core");
  if (purpose == ReplayFor::Verdict) SkipHomeScreen(eng);
  PrepareReplay(recording);
  StartDirectRace(eng);
  RaceTape& tape = RaceTape::Here();
  auto done = [&] { return tape.finished() > 0 || (purpose == ReplayFor::Verdict && tape.settledPlace() >= 0); };
  for (int frame = 0; frame < kMaxReplayFrames && !done(); ++frame) eng.Step(engine::kManualFrame);
  ReplayOutcome out;
  out.finished = done();
  if (tape.finished() > 0) {
    out.place = tape.lastPlace();
    out.order = tape.lastOrder();
  } else {
    out.place = tape.settledPlace();
  }
  return out;
}

}  // namespace

ReplayOutcome ReplayHeadless(const RaceRecording& recording, ReplayFor purpose) {
  engine::Engine eng;
  return ReplayOn(eng, recording, purpose);
}

namespace {

/// Headless, on the in-memory platform, with the game's own lines kept off the output. The verifier's engine is left
/// standing for the process's end to take: tearing a whole game down tells a verdict nothing.
std::optional<ReplayOutcome> ReplayQuietly(const RaceRecording& recording, std::string& error, ReplayFor purpose,
                                           bool leaveEngine) {
  engine::Platform::Reset();
  engine::Log::SetStderr(false);
  std::optional<ReplayOutcome> out;
  try {
    out = leaveEngine ? ReplayOn(*new engine::Engine, recording, purpose) : ReplayHeadless(recording, purpose);
  } catch (const engine::LoadError& e) {
    error = e.what();
  } catch (const std::exception& e) {
    error = std::string("replay failed: ") + e.what();
  }
  engine::Log::SetStderr(true);
  return out;
}

/// Ends the verifier with its verdict written, past every destructor.
[[noreturn]] void EndVerify(int code) {
  std::fflush(stdout);
  std::_Exit(code);
}

}  // namespace

int RunReplayCommand(const std::string& file, bool headless) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "yorla: cannot read the race record %s\n", file.c_str());
    return 2;
  }
  std::string why;
  auto recording = RaceRecording::Parse(ReadBounded(in), &why);
  if (!recording) {
    std::fprintf(stderr, "yorla: %s is no race record: %s\n", file.c_str(), why.c_str());
    return 2;
  }
  if (!headless) {
    GameLaunch launch;
    launch.replay = *recording;
    return RunGame(launch);
  }
  std::string error;
  auto out = ReplayQuietly(*recording, error, ReplayFor::Watching, false);
  if (!out) {
    std::fprintf(stderr, "yorla: %s\n", error.c_str());
    return 2;
  }
  if (!out->finished) {
    std::printf("the race did not finish\n");
    return 1;
  }
  for (size_t i = 0; i < out->order.size(); ++i)
    std::printf("%zu. %s%s\n", i + 1, out->order[i].c_str(), static_cast<int>(i) == out->place ? "  (player)" : "");
  std::printf("player's place: %d of %zu\n", out->place + 1, out->order.size());
  return 0;
}

int RunVerifyCommand() {
  std::string why;
  auto recording = RaceRecording::Parse(ReadBounded(std::cin), &why);
  if (!recording) {
    std::printf("refused: %s\n", why.c_str());
    return 3;
  }
  std::string error;
  auto out = ReplayQuietly(*recording, error, ReplayFor::Verdict, true);
  if (!out) {
    std::printf("refused: %s\n", error.c_str());
    EndVerify(3);
  }
  if (!out->finished) {
    std::printf("refused: no finish\n");
    EndVerify(3);
  }
  std::printf("place %d\n", out->place);
  EndVerify(0);
}

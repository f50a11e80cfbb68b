#include "app/GameRunner.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <thread>

#include "app/DesktopSession.h"
#include "app/DirectRace.h"
#include "app/ReplayCommand.h"
#include "app/WebOptions.h"
#include "embedded/EmbeddedService.h"
#include "engine/audio/AudioDevice.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/math/Random.h"
#include "engine/object/Loader.h"
#include "engine/object/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/CredentialStore.h"
#include "engine/platform/CurlWebRequests.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PrivateFiles.h"
#include "engine/platform/QuitSignals.h"
#include "engine/platform/SqlitePreferenceStore.h"
#include "engine/platform/UrlOpener.h"
#include "engine/platform/Vibrator.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/script/Scenario.h"
#include "engine/time/Time.h"
#include "game/core/CoreSystem.h"
#include "game/core/FiniteStateMachine.h"
#include "game/core/GameConfig.h"
#include "game/race/RaceFolder.h"
#include "game/race/trainer/BalanceTrainer.h"
#include "game/rules/Tier.h"
#include "game/server/ApiConstants.h"
#include "game/server/YorlaAPIModel.h"

namespace fs = std::filesystem;

namespace {

/// False, with one line on stderr, when the prefs folder cannot be trusted.
bool InstallPlatform(const GameLaunch& l) {
  fs::path dir = l.prefsDir.empty() ? engine::DefaultPrefsDir() : fs::path(l.prefsDir);
  std::string why;
  if (!engine::TrustPrivateDirectory(dir, &why)) {
    std::fprintf(stderr, "yorla: the prefs folder cannot be used: %s\n", why.c_str());
    return false;
  }
  engine::Platform::SetPrefs(std::make_unique<engine::SqlitePreferenceStore>(dir));
  RaceFolder::SetDirectory(dir / "races");
  // With no server named the game plays on the embedded one, yorla-server's own rules over a store in this folder.
  if (l.apiHost.empty() && !l.pseudo)
    engine::Platform::SetWeb(embedded::MakeEmbeddedServer(dir, l.verifier));
  else
    engine::Platform::SetWeb(std::make_unique<engine::CurlWebRequests>(dir / "cookies.txt", GameWebOptions()));
  engine::Platform::SetCredentials(engine::MakeCredentialStore(dir));
  engine::Platform::SetUrls(std::make_unique<engine::XdgUrlOpener>());
  engine::Platform::SetVibration(std::make_unique<engine::LogVibrator>());
  auto device = std::make_unique<engine::DeviceInfo>();
  if (!l.lang.empty()) device->SetLanguageOverride(engine::ParseLanguageOption(l.lang));
  engine::Platform::SetDevice(std::move(device));
  return true;
}

/// Enters the core scene's game machine (its first state, the lobby).
void StartGameMachine(engine::Engine& eng) {
  engine::Node* node = eng.scenes().FindNode("Core/GameMachine");
  auto* machine = node ? node->GetComponent<FiniteStateMachine>() : nullptr;
  if (!machine) throw engine::LoadError("the core scene has no GameMachine to start a race with");
  machine->Initialize();
}

/// The local account of a scene opened on its own has done the tutorial, so its home screen's PLAY races again. Only
/// the model says so: the server's account is left as it is.
void SkipTutorial() {
  auto* model = engine::AssetDatabase::Instance().Load<YorlaAPI::YorlaAPIModel>("server/api_model");
  if (!model) return;
  if (auto user = model->user->Value(); user && user->user_state) user->user_state->done_tutorial = true;
  model->doneTutorial->SetValue(true);
}

/// A scene opened on its own on a server: the account the server gave, at the first standing of `tier` when one was
/// asked for (shown and raced on, the server's own standing untouched); a local account when there is none (no
/// session on a remote server) or for LEGEND, which no account's standing reaches.
void StandOnModel(std::optional<Tier> tier) {
  auto* model = engine::AssetDatabase::Instance().Load<YorlaAPI::YorlaAPIModel>("server/api_model");
  if (!model) return;
  if (!model->user->Value() || tier == Tier::LEGEND)
    StandAtTier(tier.value_or(Tier::WOOD));
  else if (tier)
    model->SetUserTier(std::make_shared<YorlaAPI::UserTier>(FirstStandingOf(*tier)));
}

/// A scripted race that writes screenshots of every phase into `dir`.
std::vector<engine::ScenarioStep> DemoSteps(const std::string& dir) {
  auto shot = [&](const char* name) { return engine::ScenarioStep{"screenshot", dir + "/" + name + ".png"}; };
  return {
      {"waitFor", {{"scene", "InGame"}}, 30},
      {"wait", 0.5},
      shot("01-loading"),
      {"waitFor", {{"node", "InGame/Canvas/CountDown"}, {"text", "2"}}, 30},
      shot("02-countdown"),
      {"waitFor", {{"log", "Start!!"}}},
      {"press", true},
      {"wait", 2.0},
      shot("03-climbing"),
      {"wait", 6.0},
      shot("04-racing"),
      {"waitFor", {{"log", "Rank data saved!"}}, 900},
      {"wait", 0.5},
      shot("05-finish"),
  };
}

/// The scene a scenario opens on: the one its first step waits for, so a scenario of any scene runs without --scene.
std::string ScenarioScene(const std::vector<engine::ScenarioStep>& steps) {
  if (steps.empty() || steps[0].verb != "waitFor") return "";
  const auto& arg = steps[0].arg;
  if (!arg.contains("scene") || !arg["scene"].is_string()) return "";
  std::string name = arg["scene"].get<std::string>();
  return name == "Core" ? "" : name;  // the core scene is always open
}

}  // namespace

void StartDirectRace(engine::Engine& eng) {
  StartGameMachine(eng);
  if (engine::Scene* core = eng.scenes().GetScene("Core")) core->CreateRoot("DirectRace")->AddComponent<DirectRace>();
}

namespace {

/// The engine, the scenes and the loop; everything it made is gone when it returns.
int Play(const GameLaunch& l, const std::vector<engine::ScenarioStep>& steps) {
  engine::Engine eng;
  engine::QuitSignals::Watch(eng);
  engine::PhysicsWorld::Install(eng);
  std::unique_ptr<engine::Window> window;
  std::unique_ptr<engine::OffscreenRenderer> offscreen;
  engine::Renderer* renderer = nullptr;
  if (!l.headless) {
    engine::WindowOptions options;
    options.icon = "app/icon";
    window = engine::Window::Open(options);
    if (!window) {
      std::fprintf(stderr, "yorla: no display to open a window on; try --headless\n");
      return 2;
    }
    renderer = &window->renderer();
    engine::AudioDevice::Open();
  } else {
    offscreen = std::make_unique<engine::OffscreenRenderer>();
    renderer = offscreen.get();
  }
  renderer->Attach(eng);

  try {
    eng.scenes().LoadScene("Core");
    if (auto* config = engine::AssetDatabase::Instance().Load<GameConfig>("core/game_config"))
      config->usePseudoNetwork = l.pseudo;
    std::string scene = l.scene.empty() ? ScenarioScene(steps) : l.scene;
    if (l.replay) {
      PrepareReplay(*l.replay);
      StartDirectRace(eng);
    } else if (scene.empty() || scene == "Startup") {
      // The game as a player meets it: the start-up signs in (on the pseudo server or --api-host) and hands over to
      // the game machine, whose lobby is the home screen.
      eng.scenes().LoadScene("Startup");
    } else {
      // A scene opened on its own (a race, the shop, the leaderboard) skips the start-up: it stands on a local
      // account, a new account's standing or the chosen tier's, or against a game server on the account signed in
      // before with the console. No start-up switches the core managers on, so the launch does.
      if (CoreSystem* core = CoreSystem::GetInstance()) core->ActivateManagers();
      const std::optional<Tier> tier = TryParseTier(l.tier);
      auto open = [&eng, scene] {
        if (scene == "InGame" || scene == "Loading") {
          StartDirectRace(eng);
        } else {
          eng.scenes().LoadScene(scene);
        }
      };
      if (l.pseudo) {
        StandAtTier(tier.value_or(Tier::WOOD));
        SkipTutorial();
        open();
      } else if (engine::Scene* core = eng.scenes().GetScene("Core")) {
        // On a server the scene opens once the account is in the model, standing as asked (on the device only: the
        // server keeps the account's own standing and rules on what the race sends).
        auto* session = core->CreateRoot("DesktopSession")->AddComponent<DesktopSession>();
        session->signIn = l.apiHost.empty();
        session->ready = [open, tier] {
          StandOnModel(tier);
          SkipTutorial();
          try {
            open();
          } catch (const engine::LoadError& e) {
            engine::Log::Error(std::string("yorla: ") + e.what());
            if (engine::Engine* current = engine::Engine::Current()) current->Quit();
          }
        };
      }
    }
  } catch (const engine::LoadError& e) {
    std::fprintf(stderr, "yorla: %s\n", e.what());
    return 2;
  }

  int status = 0;
  if (!steps.empty()) {
    engine::ScenarioDriver::Services services;
    services.screenshot = [renderer](const std::string& path, std::string& error) {
      renderer->RenderFrame();
      if (renderer->Capture(path)) return true;
      error = "could not write " + path;
      return false;
    };
    // Headless frames outrun the clock; while a request is out they keep real time, so a scenario's timeouts in game
    // seconds also give a real server that long to answer, however loaded the machine (the embedded one answers by
    // the next frame and is not waited for).
    services.frame = [&] {
      const auto due = std::chrono::steady_clock::now() + std::chrono::duration<double>(engine::kManualFrame);
      eng.Step(engine::kManualFrame);
      const engine::WebRequests& web = engine::Platform::Web();
      if (!window && web.InFlight() > 0 && !web.AnswersByTheNextPoll()) std::this_thread::sleep_until(due);
    };
    engine::ScenarioDriver driver(eng, services, [](const std::string& line) { std::cout << line << std::endl; });
    status = driver.Run(steps) ? 0 : 1;
  } else if (window && l.frames < 0) {
    engine::WindowApp app(eng, *window);
    app.Run();
  } else {
    if (l.frames < 0)
      while (!eng.quitRequested()) eng.Step(engine::kManualFrame);
    else
      eng.RunFrames(l.frames);
  }
  if (!l.capture.empty()) {
    renderer->RenderFrame();
    if (!renderer->Capture(l.capture)) status = status ? status : 1;
  }
  renderer->Detach();
  engine::AudioDevice::Close();
  return status;
}

}  // namespace

int StartOver(const std::string& prefsDir) {
  const fs::path dir = prefsDir.empty() ? engine::DefaultPrefsDir() : fs::path(prefsDir);
  std::string why;
  if (!engine::TrustPrivateDirectory(dir, &why)) {
    std::fprintf(stderr, "yorla: the prefs folder cannot be used: %s\n", why.c_str());
    return 2;
  }
  int moved = 0;
  for (const char* name : {embedded::EmbeddedService::kStoreFile, "prefs.db"}) {
    const fs::path file = dir / name;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(file, ec))) continue;
    const fs::path aside = engine::MoveFileAside(file, "start-over", {"-wal", "-shm"});
    if (aside.empty()) {
      std::fprintf(stderr, "yorla: could not move %s aside\n", file.c_str());
      return 1;
    }
    std::printf("moved %s to %s\n", file.c_str(), aside.c_str());
    ++moved;
  }
  if (moved == 0) std::printf("no progress kept in %s: the next launch is a new player already\n", dir.c_str());
  return 0;
}

int RunGame(const GameLaunch& l) {
  if (l.seed) engine::Random::Seed(*l.seed);
  if (!l.apiHost.empty()) YorlaAPI::ApiConstants::SetApiHost(l.apiHost);

  std::vector<engine::ScenarioStep> steps;
  try {
    if (!l.script.empty()) steps = engine::LoadScenario(l.script);
  } catch (const std::runtime_error& e) {
    std::fprintf(stderr, "yorla: %s\n", e.what());
    return 2;
  }
  if (!l.demoDir.empty()) steps = DemoSteps(l.demoDir);
  // A replay is nobody's race: it runs on the in-memory platform.
  if (l.replay)
    engine::Platform::Reset();
  else if (!InstallPlatform(l))
    return 2;
  // Before the window opens, so SDL keeps these handlers: a SIGTERM or SIGINT ends the loop at the next frame.
  engine::QuitSignals::Install();
  const int status = Play(l, steps);
  engine::QuitSignals::Uninstall();
  // After every component is gone: closes the store, the cookie jar and the credentials.
  engine::Platform::Reset();
  return status;
}

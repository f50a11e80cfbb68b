#pragma once
#include <filesystem>
#include <memory>

#include "engine/platform/CredentialStore.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/Environment.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/UrlOpener.h"
#include "engine/platform/Vibrator.h"
#include "engine/platform/WebRequests.h"

namespace engine {

class MemoryPreferenceStore;
class FakeWebRequests;

/// The test implementations that Platform::Reset installs, for a test to script and inspect.
/// Valid until the next Set... or Reset, or until the context they were installed in goes (the engine's).
struct PlatformFakes {
  MemoryPreferenceStore* prefs;
  FakeWebRequests* web;
  MemoryCredentialStore* credentials;
  RecordingUrlOpener* urls;
  RecordingVibrator* vibration;
  DeviceInfo* device;
};

/// The one place where engine and game code reach the platform services. Main thread only.
/// `Set...(std::unique_ptr)` hands the service over; `Set...(T*)` installs one the caller owns and keeps
/// alive while it is installed. Both install into the current context: the program installs its real services
/// before it makes the engine (into the process's context), and an engine's context uses those unless something
/// was installed while the engine was current (a test's fakes), which goes with the engine. A service asked for
/// when none was installed is the test implementation, with a warning in the log, so a forgotten set-up is seen
/// rather than a crash.
class Platform {
 public:
  static PreferenceStore& Prefs();
  static WebRequests& Web();
  static CredentialStore& Credentials();
  static UrlOpener& Urls();
  static Vibrator& Vibration();
  static DeviceInfo& Device();

  static void SetPrefs(std::unique_ptr<PreferenceStore> service);
  static void SetPrefs(PreferenceStore* service);
  static void SetWeb(std::unique_ptr<WebRequests> service);
  static void SetWeb(WebRequests* service);
  static void SetCredentials(std::unique_ptr<CredentialStore> service);
  static void SetCredentials(CredentialStore* service);
  static void SetUrls(std::unique_ptr<UrlOpener> service);
  static void SetUrls(UrlOpener* service);
  static void SetVibration(std::unique_ptr<Vibrator> service);
  static void SetVibration(Vibrator* service);
  static void SetDevice(std::unique_ptr<DeviceInfo> service);
  static void SetDevice(DeviceInfo* service);

  /// Installs fresh test implementations of every service (memory preferences and credentials, fake
  /// web requests, recording URL opener and vibrator, a device that reads no environment) into the current context
  /// and returns them.
  static PlatformFakes Reset();
};

/// Where preferences, cookies and credentials live by default: $XDG_DATA_HOME/yorla when that is an
/// absolute path, else $HOME/.local/share/yorla (the home directory from the user database when HOME is
/// unset).
std::filesystem::path DefaultPrefsDir(const EnvLookup& env = SystemEnvironment());

}  // namespace engine

#include "engine/platform/Platform.h"

#include <pwd.h>
#include <unistd.h>

#include "engine/context/Context.h"
#include "engine/log/Log.h"
#include "engine/platform/FakeWebRequests.h"
#include "engine/platform/MemoryPreferenceStore.h"

namespace engine {
namespace {

/// One installed service: owned or borrowed; or the test one made when nothing was installed.
template <class T>
class Slot {
 public:
  T* Get() const { return current_; }
  /// Installed by Set... or Reset, not made as a stand-in.
  bool installed() const { return current_ && !standIn_; }
  // Destroys the service owned before, so references to it that were handed out earlier end here.
  // A null service leaves the slot empty, and the next getter falls back again.
  T* Own(std::unique_ptr<T> service, bool standIn = false) {
    owned_ = std::move(service);
    current_ = owned_.get();
    standIn_ = standIn;
    return current_;
  }
  // Drops an owned service and keeps only the pointer, which the slot never deletes. Null empties
  // the slot.
  void Borrow(T* service) {
    owned_.reset();
    current_ = service;
    standIn_ = false;
  }

 private:
  std::unique_ptr<T> owned_;
  // Points at the object in owned_ or at a borrowed one; null means the slot is empty.
  T* current_ = nullptr;
  bool standIn_ = false;
};

struct Services {
  Slot<PreferenceStore> prefs;
  Slot<WebRequests> web;
  Slot<CredentialStore> credentials;
  Slot<UrlOpener> urls;
  Slot<Vibrator> vibration;
  Slot<DeviceInfo> device;
};

/// The current context's services. An engine's context holds what was installed while it was current (a test's
/// fakes); what it lacks comes from the process's context, where the program installs its real services before
/// it makes the engine.
Services& S() { return Context::Here<Services>(); }

EnvLookup NoEnvironment() {
  return [](const std::string&) -> std::optional<std::string> { return std::nullopt; };
}

template <class T, class Fallback>
T& GetOrFallback(Slot<T> Services::*member, const char* what, Fallback make) {
  Slot<T>& slot = S().*member;
  if (T* service = slot.Get()) return *service;
  if (Context& process = Context::Process(); &Context::Current() != &process)
    if (Services* host = process.Find<Services>(); host && (host->*member).installed()) return *(host->*member).Get();
  Log::Warning(std::string("Platform :: no ") + what + " installed; using a test one");
  return *slot.Own(make(), true);
}

}  // namespace

PreferenceStore& Platform::Prefs() {
  return GetOrFallback(&Services::prefs, "preference store", [] { return std::make_unique<MemoryPreferenceStore>(); });
}
WebRequests& Platform::Web() {
  return GetOrFallback(&Services::web, "web requests", [] { return std::make_unique<FakeWebRequests>(); });
}
CredentialStore& Platform::Credentials() {
  return GetOrFallback(&Services::credentials, "credential store",
                       [] { return std::make_unique<MemoryCredentialStore>(); });
}
UrlOpener& Platform::Urls() {
  return GetOrFallback(&Services::urls, "URL opener", [] { return std::make_unique<RecordingUrlOpener>(); });
}
Vibrator& Platform::Vibration() {
  return GetOrFallback(&Services::vibration, "vibrator", [] { return std::make_unique<RecordingVibrator>(); });
}
DeviceInfo& Platform::Device() {
  return GetOrFallback(&Services::device, "device info", [] { return std::make_unique<DeviceInfo>(NoEnvironment()); });
}

void Platform::SetPrefs(std::unique_ptr<PreferenceStore> s) { S().prefs.Own(std::move(s)); }
void Platform::SetPrefs(PreferenceStore* s) { S().prefs.Borrow(s); }
void Platform::SetWeb(std::unique_ptr<WebRequests> s) { S().web.Own(std::move(s)); }
void Platform::SetWeb(WebRequests* s) { S().web.Borrow(s); }
void Platform::SetCredentials(std::unique_ptr<CredentialStore> s) { S().credentials.Own(std::move(s)); }
void Platform::SetCredentials(CredentialStore* s) { S().credentials.Borrow(s); }
void Platform::SetUrls(std::unique_ptr<UrlOpener> s) { S().urls.Own(std::move(s)); }
void Platform::SetUrls(UrlOpener* s) { S().urls.Borrow(s); }
void Platform::SetVibration(std::unique_ptr<Vibrator> s) { S().vibration.Own(std::move(s)); }
void Platform::SetVibration(Vibrator* s) { S().vibration.Borrow(s); }
void Platform::SetDevice(std::unique_ptr<DeviceInfo> s) { S().device.Own(std::move(s)); }
void Platform::SetDevice(DeviceInfo* s) { S().device.Borrow(s); }

PlatformFakes Platform::Reset() {
  Services& s = S();
  PlatformFakes fakes{};
  fakes.prefs = static_cast<MemoryPreferenceStore*>(s.prefs.Own(std::make_unique<MemoryPreferenceStore>()));
  fakes.web = static_cast<FakeWebRequests*>(s.web.Own(std::make_unique<FakeWebRequests>()));
  fakes.credentials = static_cast<MemoryCredentialStore*>(s.credentials.Own(std::make_unique<MemoryCredentialStore>()));
  fakes.urls = static_cast<RecordingUrlOpener*>(s.urls.Own(std::make_unique<RecordingUrlOpener>()));
  fakes.vibration = static_cast<RecordingVibrator*>(s.vibration.Own(std::make_unique<RecordingVibrator>()));
  fakes.device = s.device.Own(std::make_unique<DeviceInfo>(NoEnvironment()));
  return fakes;
}

// For example, XDG_DATA_HOME "/data" gives a folder directly under /data, while "data" is passed
// over and HOME "/home/u" gives one under /home/u/.local/share.
std::filesystem::path DefaultPrefsDir(const EnvLookup& env) {
  auto xdg = env("XDG_DATA_HOME");
  // Relative values are to be ignored: they would depend on the working directory.
  if (xdg && !xdg->empty() && (*xdg)[0] == '/') return std::filesystem::path(*xdg) / "yorla";
  std::string home = ".";  // when neither HOME nor the password entry names one
  // An empty HOME counts as unset. The password entry lies in static storage that a later lookup
  // may overwrite, so its path is copied at once.
  if (auto h = env("HOME"); h && !h->empty())
    home = *h;
  else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
    home = pw->pw_dir;
  return std::filesystem::path(home) / ".local" / "share" / "yorla";
}

}  // namespace engine

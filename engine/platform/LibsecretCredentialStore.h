#pragma once
#include "engine/platform/CredentialStore.h"
#include "engine/platform/Environment.h"

namespace engine {

/// Credentials in the desktop keyring through the Secret Service (libsecret), one item per key under the
/// schema "com.yorla.Credential". Calls are synchronous; the keyring may ask the user to unlock it.
class LibsecretCredentialStore final : public CredentialStore {
 public:
  /// True when DBUS_SESSION_BUS_ADDRESS is set, the session bus connects and a secret service answers on
  /// it within a second or two.
  static bool Available(const EnvLookup& env = SystemEnvironment());

  void Set(const std::string& key, const std::string& value) override;
  std::optional<std::string> Get(const std::string& key) override;
};

}  // namespace engine

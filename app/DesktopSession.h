#pragma once
#include <functional>

#include "engine/object/Component.h"
#include "engine/rx/Disposable.h"

/// How a scene opened on its own (`--scene NAME`, no start-up) gets its account: it runs the core scene's model
/// download step, which switches on the server client, then either signs the device's local identity in as the
/// start-up does (`signIn`: the embedded server, where each launch signs in; a failure plays offline) or fetches the
/// account signed in before with the console and the same `--prefs` (`--api-host`: "Signed in as NAME", or "No
/// account: sign in with yorla api login-by-id-token" when the server knows no session; the game then plays on
/// without a standing). `ready` runs once either way, after the account is in the model.
class DesktopSession : public engine::Component {
 public:
  bool signIn = false;
  std::function<void()> ready;

  void Start() override;

 private:
  void Ready();
  engine::rx::Disposable done_;
  bool readied_ = false;
};

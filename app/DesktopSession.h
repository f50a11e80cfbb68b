#pragma once
#include "engine/object/Component.h"
#include "engine/rx/Disposable.h"

/// How a desktop run against a game server (`--api-host`) gets its account until the loading pipeline exists: it
/// runs the core scene's model download step, which switches on the HTTP client, then fetches the account signed in
/// before (`yorla api login-by-id-token` with the same `--prefs`) into the user model. Logs "Signed in as NAME", or
/// "No account: sign in with yorla api login-by-id-token" when the server knows no session; the game then plays on
/// without a standing.
class DesktopSession : public engine::Component {
 public:
  void Start() override;

 private:
  engine::rx::Disposable done_;
};

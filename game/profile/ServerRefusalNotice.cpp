/*
 * Turns chosen server refusals into announcements for the player. Start listens to the HTTP
 * client, CaptionFor maps the refusal's code to a caption, and a record with that caption goes
 * into the event-popup queue. ServerRefusedPopup later reads the caption from the record and puts
 * it on its Popup. One table supplies both the lookup and the declared captions.
 */
#include "game/profile/ServerRefusalNotice.h"

#include <array>
#include <utility>

#include "engine/log/Log.h"
#include "engine/object/Reflect.h"
#include "game/core/CoreSystem.h"
#include "game/core/Wiring.h"
#include "game/network/YorlaAPINetworkManager.h"
#include "game/popups/EventPopup.h"
#include "game/popups/EventPopupQueue.h"
#include "game/popups/Popup.h"

YORLA_TYPE(ServerRefusalNotice, engine::Component);
YORLA_TYPE(ServerRefusedPopup, EventPopupContent);

namespace {
// The size has to match the rows: an extra row does not compile, and a size above the row count
// would leave null codes for CaptionFor to compare with.
constexpr std::array<std::pair<const char*, const char*>, 3> kCaptions = {{
    {"use_at_in_future", "A race was not counted: the device's clock is ahead of the game's."},
    {"no_race", "The race's result was not counted: the server has no race for it."},
    {"free_period_running", "Your free races still run on the server; the hearts come when they end."},
}};
}  // namespace

[[maybe_unused]] const bool kNoticeWiring = Wiring::Declare<ServerRefusalNotice>(
    [](const ServerRefusalNotice&, Wiring& w) { w.Queues(ServerRefusedEventPopup::kind); });
[[maybe_unused]] const bool kPopupWiring =
    Wiring::Declare<ServerRefusedPopup>([](const ServerRefusedPopup&, Wiring& w) {
      for (const auto& [code, caption] : kCaptions) w.Captions(caption);
    });

std::string ServerRefusalNotice::CaptionFor(const std::string& code) {
  for (const auto& [known, caption] : kCaptions)
    if (code == known) return caption;
  return {};
}

void ServerRefusalNotice::Start() {
  CoreSystem* core = CoreSystem::GetInstance();
  auto* http = core ? dynamic_cast<YorlaAPI::YorlaAPINetworkManager*>(core->yorlaAPINetworkManager.get()) : nullptr;
  if (!http) {
    engine::Log::Warning(ToString() + " :: no HTTP network manager; the server's refusals are not told");
    return;
  }
  http->OnRefused()
      .Subscribe([](const YorlaAPI::ServerRefusal& refusal) {
        // An empty caption is how CaptionFor says that a code is not in the table, so such
        // refusals end here. The match is exact, including case.
        const std::string caption = CaptionFor(refusal.code);
        if (caption.empty()) return;
        CoreSystem* c = CoreSystem::GetInstance();
        EventPopupQueue* queue = c ? c->eventPopupQueue.get() : nullptr;
        if (!queue) {
          engine::Log::Warning("ServerRefusalNotice :: no event-popup queue; not told: " + caption);
          return;
        }
        queue->Enqueue(std::make_shared<ServerRefusedEventPopup>(caption));
      })
      .AddTo(this);
}

void ServerRefusedPopup::ReflectEvent(const EventPopup& record) {
  // A record of another kind makes the cast null, and the popup then keeps its message.
  const auto* refused = dynamic_cast<const ServerRefusedEventPopup*>(&record);
  if (Popup* popup = GetComponent<Popup>(); refused && popup) popup->SetMessage(refused->caption);
}

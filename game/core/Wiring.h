#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/core/CoreMessage.h"

namespace engine {
class Component;
}

/// What a component does beyond its own node, told to the data check: the bus requests it sends and waits to be
/// answered, the ones it answers, the scenes it loads, the announcements it queues or shows, and the texts it writes
/// into translated captions. Each component type says it once, in its own .cpp, next to its registration:
///
///     [[maybe_unused]] const bool kWiring = Wiring::Declare<HeartPopupAdHandler>(
///         [](const HeartPopupAdHandler&, Wiring& w) {
///           w.Asks(CoreMessage::WATCH_AD_HEART_HOME, CoreMessage::WATCHING_AD_DONE);
///         });
///
/// The data check (`yorla --check-data`) holds these against the shipped scenes; DESIGN.md section 5 gives the rule
/// of which scenes are loaded together.
class Wiring {
 public:
  /// A request and what answers it: a message, or (none) the callback carried in the request's argument.
  struct Exchange {
    CoreMessage request;
    std::optional<CoreMessage> answer;
  };

  /// Sends `request` and waits for `answer` (nothing: for the callback in its argument).
  void Asks(CoreMessage request, std::optional<CoreMessage> answer) { asks.push_back({request, answer}); }
  /// Answers every `request` it accepts with `answer` (nothing: through the callback in its argument).
  void Answers(CoreMessage request, std::optional<CoreMessage> answer) { answers.push_back({request, answer}); }
  /// Loads the scene of that name.
  void Opens(std::string scene) { scenes.push_back(std::move(scene)); }
  /// Queues announcements of that kind (EventPopup.h names the kinds).
  void Queues(std::string kind) { queued.push_back(std::move(kind)); }
  /// Shows the announcement queue: every kind queued anywhere comes up here.
  void ShowsQueue() { showsQueue = true; }
  /// Has a popup for announcements of that kind.
  void Shows(std::string kind) { shown.push_back(std::move(kind)); }
  /// Writes this text into a caption that is shown translated, or sets it as the caption's translation key: its key
  /// needs an entry in every dictionary.
  void Captions(std::string text) { captions.push_back(std::move(text)); }

  std::vector<Exchange> asks;
  std::vector<Exchange> answers;
  std::vector<std::string> scenes;
  std::vector<std::string> queued;
  std::vector<std::string> shown;
  std::vector<std::string> captions;
  bool showsQueue = false;

  /// Declares what components of type T (and of types derived from it) do; `declare` reads the component's fields
  /// when they matter (a configured request, a popup that may be unset). Call from a static registration.
  template <class T>
  static bool Declare(void (*declare)(const T&, Wiring&)) {
    Add([declare](const engine::Component& c, Wiring& w) {
      if (const T* t = dynamic_cast<const T*>(&c)) declare(*t, w);
    });
    return true;
  }
  /// Everything declared for `component`.
  static Wiring Of(const engine::Component& component);

 private:
  static void Add(std::function<void(const engine::Component&, Wiring&)> declaration);
};

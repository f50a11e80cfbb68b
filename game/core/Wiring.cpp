/*
 * Gathers what the components of a scene set declare and reports every mismatch between them as a
 * text. Component .cpp files register declarations during static initialization; when the scene
 * check runs, SceneWiring walks each node tree, runs the declarations on each component and keeps
 * a record of those that declared something. Three passes then read these records: requests
 * against answers, opened scenes against existing ones, and queued announcements against the
 * popups where the queue is shown.
 */
#include "game/core/Wiring.h"

#include <algorithm>
#include <map>
#include <set>

#include "engine/object/Component.h"
#include "engine/object/DataCheck.h"
#include "engine/object/Node.h"

namespace {

// A function-local static is built on first use, so static initializers in other .cpp files find
// the list ready whatever order the files are initialized in.
std::vector<std::function<void(const engine::Component&, Wiring&)>>& Declarations() {
  static std::vector<std::function<void(const engine::Component&, Wiring&)>> all;
  return all;
}

/// The scene the game keeps loaded under every other one.
constexpr const char* kCoreScene = "Core";

/// One component that declared something, where it sits.
struct Declared {
  const engine::DataScene* scene;
  const engine::Component* component;
  Wiring wiring;
  std::string Where() const { return scene->file + ": " + component->node().Path() + ": " + component->TypeName(); }
};

void Collect(const engine::Node& n, const engine::DataScene& scene, std::vector<Declared>& out) {
  for (const auto& c : n.components()) {
    Wiring w = Wiring::Of(*c);
    // Captions, or a popup kind without ShowsQueue, do not earn a component a record on their own,
    // since the checks below would not read them.
    if (!w.asks.empty() || !w.answers.empty() || !w.scenes.empty() || !w.queued.empty() || w.showsQueue)
      out.push_back({&scene, c.get(), std::move(w)});
  }
  for (const auto& child : n.children()) Collect(*child, scene, out);
}

std::string AnswerText(const Wiring::Exchange& e) {
  return e.answer ? std::string(ToString(*e.answer)) : std::string("its callback");
}

std::string Join(const std::set<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

/// The game's scenes and what their components declare.
class SceneWiring {
 public:
  explicit SceneWiring(const std::vector<engine::DataScene>& scenes) {
    for (const auto& s : scenes) {
      names_.insert(s.name);
      for (engine::Node* root : s.roots) Collect(*root, s, declared_);
    }
    // The links are stored turned round, from an opened scene to its openers. The core scene is
    // left out as an opener because LoadedWith starts with it anyway; a scene opening itself would
    // add nothing.
    for (const Declared& d : declared_)
      for (const std::string& opened : d.wiring.scenes)
        if (d.scene->name != kCoreScene && opened != d.scene->name) openers_[opened].insert(d.scene->name);
  }

  /// The scenes surely loaded while one of `scene`'s components runs: the core scene, the scene itself, and the
  /// scenes that loaded it (a scene a component loads is loaded while the scene of that component is), and theirs.
  std::set<std::string> LoadedWith(const std::string& scene) const {
    // Follows the openers back to any depth: with A opening B and B opening C, asking for C gives
    // {Core, C}, then B, then A. Only a newly inserted scene goes on the to-do list, so scenes
    // that open each other in a circle still end the walk.
    std::set<std::string> loaded{kCoreScene, scene};
    std::vector<std::string> todo{scene};
    while (!todo.empty()) {
      const std::string s = todo.back();
      todo.pop_back();
      if (auto it = openers_.find(s); it != openers_.end())
        for (const std::string& opener : it->second)
          if (loaded.insert(opener).second) todo.push_back(opener);
    }
    return loaded;
  }

  void CheckAsks(std::vector<std::string>& errors) const {
    for (const Declared& d : declared_)
      for (const Wiring::Exchange& ask : d.wiring.asks) {
        const std::set<std::string> loaded = LoadedWith(d.scene->name);
        const Declared* otherwise = nullptr;
        const Wiring::Exchange* otherAnswer = nullptr;
        bool answered = false;
        for (const Declared& other : declared_) {
          if (!loaded.count(other.scene->name)) continue;
          for (const Wiring::Exchange& a : other.wiring.answers) {
            if (a.request != ask.request) continue;
            // One matching answer is enough, even when another component answers differently; two
            // empty answers match, as both sides then use the callback. The first answer found is
            // kept for the error text, which is built only when none matched.
            answered = answered || a.answer == ask.answer;
            if (!otherwise) otherwise = &other, otherAnswer = &a;
          }
        }
        if (answered) continue;
        std::string why = otherwise ? otherwise->Where() + " answers it with " + AnswerText(*otherAnswer)
                                    : "nothing loaded with it (" + Join(loaded) + ") answers it";
        errors.push_back(d.Where() + " sends " + std::string(ToString(ask.request)) + " and waits for " +
                         AnswerText(ask) + ", but " + why);
      }
  }

  void CheckScenes(std::vector<std::string>& errors) const {
    for (const Declared& d : declared_)
      for (const std::string& opened : d.wiring.scenes)
        if (!names_.count(opened))
          errors.push_back(d.Where() + " opens the scene \"" + opened + "\", which does not exist");
  }

  /// The queue outlives every screen, so whatever is queued anywhere comes up wherever the queue is shown.
  void CheckAnnouncements(std::vector<std::string>& errors) const {
    std::map<std::string, const Declared*> queuedBy;
    // emplace keeps the first component that queues a kind, so a kind queued in several places is
    // reported against that one only.
    for (const Declared& d : declared_)
      for (const std::string& kind : d.wiring.queued) queuedBy.emplace(kind, &d);
    const bool shownSomewhere =
        std::any_of(declared_.begin(), declared_.end(), [](const Declared& d) { return d.wiring.showsQueue; });
    for (const auto& [kind, queuer] : queuedBy) {
      if (!shownSomewhere) {
        errors.push_back(queuer->Where() + " queues the announcement \"" + kind + "\", but no scene shows the queue");
        continue;
      }
      for (const Declared& d : declared_) {
        const auto& shown = d.wiring.shown;
        if (d.wiring.showsQueue && std::find(shown.begin(), shown.end(), kind) == shown.end())
          errors.push_back(d.Where() + " has no popup for the announcement \"" + kind + "\" (queued by " +
                           queuer->component->TypeName() + " in " + queuer->scene->name + ")");
      }
    }
  }

 private:
  std::set<std::string> names_;
  std::vector<Declared> declared_;
  std::map<std::string, std::set<std::string>> openers_;
};

void CheckWiring(const std::vector<engine::DataScene>& scenes, std::vector<std::string>& errors) {
  SceneWiring wiring(scenes);
  wiring.CheckAsks(errors);
  wiring.CheckScenes(errors);
  wiring.CheckAnnouncements(errors);
}

[[maybe_unused]] const bool kWiringRule = (engine::AddSceneSetRule(CheckWiring), true);

}  // namespace

void Wiring::Add(std::function<void(const engine::Component&, Wiring&)> declaration) {
  Declarations().push_back(std::move(declaration));
}

// Runs every registered declaration; the cast in Declare skips those for other types, so a derived
// component collects its own entries and those of its base types.
Wiring Wiring::Of(const engine::Component& component) {
  Wiring w;
  for (const auto& declare : Declarations()) declare(component, w);
  return w;
}

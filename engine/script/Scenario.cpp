/*
 * Turns a JSON script into steps and plays them against a running engine. ParseScenario checks
 * verbs and arguments up front, and RunStep relies on that. Run takes the steps in order; a step
 * feeds input, advances frames or tests the game's state through Holds, and its outcome and
 * `detail` become one output line. Waits are counted in frames, 60 to a second, so they do not
 * depend on real time.
 */
#include "engine/script/Scenario.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/input/Input.h"
#include "engine/loop/Engine.h"
#include "engine/object/Asset.h"
#include "engine/object/Reflect.h"
#include "engine/object/Scene.h"
#include "engine/script/ScenarioServices.h"
#include "engine/time/Time.h"
#include "engine/time/WallClock.h"

namespace engine {
using json = nlohmann::json;

namespace {
// A new verb needs an entry here, a branch in RunStep and, for its argument, a check in
// ParseScenario. One listed here alone parses but fails as "unknown verb" when it runs.
const char* kVerbs[] = {"wait",        "waitFor",      "tap",      "tapAt",        "tapText",    "hold",
                        "press",       "release",      "key",      "advanceClock", "expectText", "expectLog",
                        "expectScene", "expectActive", "setAsset", "screenshot"};

// A string loses its JSON quotes. Beyond 80 bytes, 77 are kept and three dots added, which keeps
// the output line short.
std::string Short(const json& j) {
  std::string s = j.is_string() ? j.get<std::string>() : j.dump();
  return s.size() > 80 ? s.substr(0, 77) + "..." : s;
}

void Require(bool ok, size_t index, const std::string& what) {
  if (!ok) throw std::runtime_error("step " + std::to_string(index + 1) + ": " + what);
}
}  // namespace

std::string ScenarioStep::Describe() const { return verb + " " + Short(arg); }

std::vector<ScenarioStep> ParseScenario(const std::string& text) {
  json j;
  try {
    j = json::parse(text);
  } catch (const json::parse_error& e) {
    // The json exception is no runtime_error, so it is rethrown as one; LoadScenario's handler
    // would otherwise miss it and the message would lack the file name.
    throw std::runtime_error(std::string("malformed JSON: ") + e.what());
  }
  if (!j.is_array()) throw std::runtime_error("a scenario is a JSON array of steps");
  std::vector<ScenarioStep> steps;
  for (size_t i = 0; i < j.size(); ++i) {
    const json& s = j[i];
    Require(s.is_object(), i, "a step is an object with one verb");
    ScenarioStep step;
    // "timeout" may stand before or after the verb. It is accepted beside any verb, but waitFor
    // alone uses it.
    for (auto& [k, v] : s.items()) {
      if (k == "timeout") {
        Require(v.is_number() && v.get<double>() > 0, i, "\"timeout\" needs a positive number of seconds");
        step.timeout = v.get<float>();
        continue;
      }
      bool known = false;
      for (auto* verb : kVerbs) known |= k == verb;
      Require(known, i, "unknown verb \"" + k + "\"");
      Require(step.verb.empty(), i, "one verb per step");
      step.verb = k;
      step.arg = v;
    }
    Require(!step.verb.empty(), i, "no verb");
    // These references point into `step`, which the push_back below moves from, so they must not
    // be read after it.
    const json& a = step.arg;
    const std::string& v = step.verb;
    if (v == "wait" || v == "hold" || v == "advanceClock")
      Require(a.is_number() && a.get<double>() >= 0, i, v + " needs a number of seconds");
    else if (v == "tap" || v == "tapText" || v == "expectLog" || v == "expectScene" || v == "expectActive" ||
             v == "screenshot" || v == "key")
      Require(a.is_string() && !a.get<std::string>().empty(), i, v + " needs a text");
    else if (v == "tapAt")
      Require(a.is_array() && a.size() == 2 && a[0].is_number() && a[1].is_number(), i, "tapAt needs [x, y]");
    else if (v == "press" || v == "release")
      Require(a.is_boolean(), i, v + " needs true or false");
    else if (v == "expectText")
      Require(a.is_object() && a.contains("node") && a.contains("equals") && a["node"].is_string() &&
                  a["equals"].is_string(),
              i, "expectText needs {\"node\": ..., \"equals\": ...}");
    else if (v == "waitFor")
      Require(a.is_object() && (a.contains("scene") || a.contains("node") || a.contains("log") || a.contains("text")),
              i, "waitFor needs \"scene\", \"node\" (with an optional \"text\"), \"text\" or \"log\"");
    else if (v == "setAsset")
      Require(a.is_object() && a.contains("asset") && a["asset"].is_string() && a.contains("fields") &&
                  a["fields"].is_object(),
              i, "setAsset needs {\"asset\": \"path\", \"fields\": {...}}");
    // Key names are resolved here just to reject unknown ones, which lets RunStep ignore
    // ParseKey's result.
    if (v == "key") {
      Key k;
      Require(ParseKey(a.get<std::string>(), k), i, "unknown key \"" + a.get<std::string>() + "\"");
    }
    steps.push_back(std::move(step));
  }
  return steps;
}

std::vector<ScenarioStep> LoadScenario(const std::string& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error(file + ": cannot be read");
  std::stringstream ss;
  ss << in.rdbuf();
  try {
    return ParseScenario(ss.str());
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(file + ": " + e.what());
  }
}

ScenarioDriver::ScenarioDriver(Engine& engine, Services services, std::function<void(const std::string&)> out)
    : engine_(engine), services_(std::move(services)), out_(std::move(out)) {
  // Empty UI services get their defaults, so they can be called without a test. `screenshot` and
  // `frame` may stay empty; the code that uses them checks first.
  if (!services_.nodeCenter) services_.nodeCenter = ScenarioNodeCenter;
  if (!services_.nodeText) services_.nodeText = ScenarioNodeText;
  if (!services_.textTarget) services_.textTarget = ScenarioTextTarget;
  if (!services_.textShown) services_.textShown = ScenarioTextShown;
}

void ScenarioDriver::Frame() {
  if (services_.frame)
    services_.frame();
  else
    engine_.Step(kManualFrame);
}

void ScenarioDriver::Frames(float seconds) {
  // Rounds to whole frames: 0.5 s gives 30, 0.01 s gives 1 (from 0.6) and 0.005 s gives none. A
  // quit request ends the loop early.
  int n = static_cast<int>(std::lround(seconds * 60.0));
  for (int i = 0; i < n && !engine_.quitRequested(); ++i) Frame();
}

Node* ScenarioDriver::FindNode(const std::string& path) const { return engine_.scenes().FindNode(path); }

// Each touch state gets a frame of its own. Without the first Frame the game would never run while
// the touch is down.
bool ScenarioDriver::Tap(Vec2 p) {
  Input::SetTouch(true, p);
  Frame();
  Input::SetTouch(false, p);
  Frame();
  return true;
}

// The keys present in `cond` must hold together, and the first that fails writes its reason to
// `detail`. With none of the known keys the condition holds. A value that is not a string makes
// get throw, which Run reports as a failed step.
bool ScenarioDriver::Holds(const json& cond, std::string& detail, std::size_t logFrom) {
  if (cond.contains("scene")) {
    std::string name = cond["scene"].get<std::string>();
    Scene* s = engine_.scenes().GetScene(name);
    if (!s || !s->isLoaded()) {
      detail = "scene " + name + " is not loaded";
      return false;
    }
  }
  if (cond.contains("log")) {
    std::string line = cond["log"].get<std::string>();
    const auto& lines = log_.lines;
    // Clamped so that a start beyond the captured lines gives an empty range, not an iterator past
    // the end.
    const auto first = lines.begin() + static_cast<std::ptrdiff_t>(std::min(logFrom, lines.size()));
    if (std::none_of(first, lines.end(), [&](const CaptureSink::Line& l) { return l.text == line; })) {
      detail = "no log line \"" + line + "\"" + (logFrom > 0 ? " since the step began" : "");
      return false;
    }
  }
  if (cond.contains("text") && !cond.contains("node")) {
    std::string want = cond["text"].get<std::string>();
    if (!services_.textShown(want)) {
      detail = "no active node shows \"" + want + "\"";
      return false;
    }
  }
  if (cond.contains("node")) {
    std::string path = cond["node"].get<std::string>();
    Node* n = FindNode(path);
    if (!n || !n->activeInHierarchy()) {
      detail = "node " + path + (n ? " is inactive" : " not found");
      return false;
    }
    if (cond.contains("text")) {
      auto t = services_.nodeText ? services_.nodeText(*n) : std::nullopt;
      std::string want = cond["text"].get<std::string>();
      if (!t || *t != want) {
        detail = "node " + path + " reads \"" + (t ? *t : std::string("(no text)")) + "\", not \"" + want + "\"";
        return false;
      }
    }
  }
  return true;
}

bool ScenarioDriver::WaitFor(const json& cond, float timeout, std::string& detail) {
  int frames = static_cast<int>(std::lround(timeout * 60.0));
  // A line logged before the wait (an earlier race's "Start!!") is no answer to it.
  const std::size_t logFrom = log_.lines.size();
  // A time-out of 2 s means 120 frames but 121 checks: one before the first frame, so a condition
  // that already holds costs no frame, and one after the last.
  for (int i = 0; i <= frames; ++i) {
    if (Holds(cond, detail, logFrom)) {
      // Earlier checks left their reason here, and Run would print it beside the ok.
      detail.clear();
      return true;
    }
    if (engine_.quitRequested()) break;
    Frame();
  }
  detail = "timed out after " + std::to_string(static_cast<int>(timeout)) + " s: " + detail;
  return false;
}

bool ScenarioDriver::SetAsset(const std::string& path, const json& fields, std::string& detail) {
  Asset* asset = nullptr;
  try {
    asset = AssetDatabase::Instance().Load(path);
  } catch (const LoadError& e) {
    detail = e.what();
    return false;
  }
  // The asset's own field reader: only the keys given change, and an unknown key fails the step.
  LoadContext ctx("setAsset " + path);
  Reflector r(fields, ctx);
  try {
    asset->Reflect(r);
    r.Finish();
  } catch (const LoadError& e) {
    detail = e.what();
    return false;
  }
  return true;
}

// Verbs that send input run at least one frame after it, so the next step finds a game that has
// run with that input. The expect verbs and setAsset run none and work on the state the previous
// step left.
bool ScenarioDriver::RunStep(const ScenarioStep& s, std::string& detail) {
  const json& a = s.arg;
  const std::string& v = s.verb;
  if (v == "wait") {
    Frames(a.get<float>());
    return true;
  }
  if (v == "waitFor") return WaitFor(a, s.timeout, detail);
  if (v == "tap") {
    Node* n = FindNode(a.get<std::string>());
    if (!n || !n->activeInHierarchy()) {
      detail = "node " + a.get<std::string>() + (n ? " is inactive" : " not found");
      return false;
    }
    auto c = services_.nodeCenter ? services_.nodeCenter(*n) : std::nullopt;
    if (!c) {
      detail = "node " + a.get<std::string>() + " has no place on screen";
      return false;
    }
    return Tap(*c);
  }
  if (v == "tapAt") return Tap({a[0].get<float>(), a[1].get<float>()});
  if (v == "tapText") {
    auto p = services_.textTarget(a.get<std::string>(), detail);
    return p && Tap(*p);
  }
  if (v == "setAsset") return SetAsset(a["asset"].get<std::string>(), a["fields"], detail);
  if (v == "hold") {
    // The verb carries no point, so the current touch position is used. For 0.5 s the touch stays
    // down for 30 frames, then one more frame runs with it released.
    Input::SetTouch(true, Input::touchPosition());
    Frames(a.get<float>());
    Input::SetTouch(false, Input::touchPosition());
    Frame();
    return true;
  }
  if (v == "press" || v == "release") {
    // `release: true` and `press: false` both lift the touch. Unlike hold, a press is not lifted
    // within its own step.
    bool down = v == "press" ? a.get<bool>() : !a.get<bool>();
    Input::SetTouch(down, Input::touchPosition());
    Frame();
    return true;
  }
  if (v == "key") {
    Key k;
    ParseKey(a.get<std::string>(), k);
    // A press and its release: the key is down and held for this one frame.
    Input::PressKey(k);
    Input::ReleaseKey(k);
    Frame();
    return true;
  }
  if (v == "advanceClock") {
    // Only the wall clock jumps. Game time moves by just the frame below, so routines waiting for
    // seconds are not hurried.
    WallClock::Advance(a.get<double>());
    Frame();
    return true;
  }
  // Expectations are single checks by Holds with `logFrom` left at 0: expectLog accepts a line
  // captured in an earlier step, whereas waitFor counts only lines logged since it began.
  if (v == "expectText") return Holds({{"node", a["node"]}, {"text", a["equals"]}}, detail);
  if (v == "expectLog") return Holds({{"log", a}}, detail);
  if (v == "expectScene") return Holds({{"scene", a}}, detail);
  if (v == "expectActive") return Holds({{"node", a}}, detail);
  if (v == "screenshot") {
    if (!services_.screenshot) {
      detail = "no renderer to take a screenshot with";
      return false;
    }
    return services_.screenshot(a.get<std::string>(), detail);
  }
  detail = "unknown verb";
  return false;
}

// Output lines read like `ok   1 wait 0.5` or `FAIL 2 tap Play :: node Play not found`. An
// exception inside a step counts as its failure, and an empty list passes with 0 steps.
bool ScenarioDriver::Run(const std::vector<ScenarioStep>& steps) {
  for (size_t i = 0; i < steps.size(); ++i) {
    std::string detail;
    bool ok = false;
    try {
      ok = RunStep(steps[i], detail);
    } catch (const std::exception& e) {
      detail = e.what();
    }
    std::string line = std::string(ok ? "ok   " : "FAIL ") + std::to_string(i + 1) + " " + steps[i].Describe();
    if (!detail.empty()) line += " :: " + detail;
    out_(line);
    if (!ok) return false;
  }
  out_("scenario passed: " + std::to_string(steps.size()) + " steps");
  return true;
}

}  // namespace engine

/*
 * Lets UI tests inspect drawing and input without a screen. One type is a painter that appends
 * each draw or clip request to a list in arrival order, so a test can compare the sequence
 * afterwards. The other is a fixture that builds canvases, images and buttons from top-left
 * rectangles and drives them with simulated touches. Its touch helpers change the input state
 * first and then step one engine frame, and button clicks are counted in a map keyed by the
 * button's name.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/object/Scene.h"
#include "engine/render/Painter.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiInput.h"
#include "support/EngineFixture.h"

namespace uitest {

/// Records what the canvas asks a painter to draw.
class RecordingPainter : public engine::Painter {
 public:
  enum class Kind { Sprite, Text, PushClip, PopClip };
  struct Call {
    Kind kind;
    const engine::Sprite* sprite = nullptr;
    engine::Rect rect{};
    engine::Color color{};
    float rotation = 0;
    engine::FillMethod fill = engine::FillMethod::None;
    float fillAmount = 1;
    std::string text;
    engine::TextStyle style{};
    // Used for the clip calls, which leave the drawing fields at their defaults.
    explicit Call(Kind k) : kind(k) {}
    Call(Kind k, const engine::Sprite* s, engine::Rect r, engine::Color c, float rot, engine::FillMethod f,
         float amount, std::string t, engine::TextStyle st)
        : kind(k),
          sprite(s),
          rect(r),
          color(c),
          rotation(rot),
          fill(f),
          fillAmount(amount),
          text(std::move(t)),
          style(st) {}
  };

  void DrawSprite(const engine::Sprite* sprite, const engine::Rect& dst, engine::Color color, float rotation,
                  engine::FillMethod fill, float fillAmount) override {
    calls.push_back({Kind::Sprite, sprite, dst, color, rotation, fill, fillAmount, {}, {}});
  }
  void DrawText(std::string_view utf8, const engine::Rect& box, const engine::TextStyle& style) override {
    // The text colour is copied out of the style, so a test can read `color` the same way for
    // sprites and texts.
    calls.push_back({Kind::Text, nullptr, box, style.color, 0, engine::FillMethod::None, 1, std::string(utf8), style});
  }
  // Half the text size per byte, on a single line: "abcd" at size 20 measures 40 by 20. The width
  // limit is ignored, and a multi-byte character counts once per byte.
  engine::Vec2 MeasureText(std::string_view utf8, const engine::TextStyle& style, float) override {
    return {static_cast<float>(utf8.size()) * style.size * 0.5f, static_cast<float>(style.size)};
  }
  void PushClip(const engine::Rect& r) override {
    Call c{Kind::PushClip};
    c.rect = r;
    calls.push_back(c);
  }
  void PopClip() override { calls.push_back(Call{Kind::PopClip}); }

  std::vector<Call> calls;
};

inline void ExpectRect(const engine::Rect& r, float x, float y, float w, float h, float eps = 1e-3f) {
  EXPECT_NEAR(r.x, x, eps);
  EXPECT_NEAR(r.y, y, eps);
  EXPECT_NEAR(r.w, w, eps);
  EXPECT_NEAR(r.h, h, eps);
}

/// A scene with an event system, and helpers that build UI in canvas terms (top left x, y, width, height).
class UiTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    scene_ = engine_->scenes().CreateScene("Ui");
    scene_->CreateRoot("EventSystem")->AddComponent<engine::UiInput>();
  }

  engine::Node* MakeCanvas(const std::string& name, int order = 0) {
    engine::Node* n = scene_->CreateRoot(name);
    n->AddComponent<engine::RectTransform>();
    n->AddComponent<engine::Canvas>()->SetSortingOrder(order);
    return n;
  }
  /// A child placed by its top left corner inside the parent's top left corner.
  static engine::Node* MakeRect(engine::Node* parent, const std::string& name, engine::Rect r) {
    engine::Node* n = parent->CreateChild(name);
    auto* rt = n->AddComponent<engine::RectTransform>();
    // Both anchors sit on the parent's top left corner, so the size delta is the size itself.
    // Anchored y grows upwards while `r.y` grows downwards, hence the minus: {100, 100, 200, 100}
    // becomes position (100, -100) and size (200, 100).
    rt->SetAnchors({0, 1}, {0, 1});
    rt->SetPivot({0, 1});
    rt->SetAnchoredPosition({r.x, -r.y});
    rt->SetSizeDelta({r.w, r.h});
    return n;
  }
  static engine::Image* MakeImage(engine::Node* parent, const std::string& name, engine::Rect r) {
    return MakeRect(parent, name, r)->AddComponent<engine::Image>();
  }
  /// A button with an image, counting its clicks in `clicks[name]`.
  engine::Button* MakeButton(engine::Node* parent, const std::string& name, engine::Rect r) {
    engine::Node* n = MakeRect(parent, name, r);
    n->AddComponent<engine::Image>();
    auto* b = n->AddComponent<engine::Button>();
    // Names must differ within a test: a second button of the same name sets the shared counter
    // back to 0. The listener keeps its own copy of the name, because the parameter is gone by the
    // time of a click.
    clicks_[name] = 0;
    b->onClick.AddListener(this, [this, name] { ++clicks_[name]; });
    return b;
  }

  void Frame() { engine_->Step(engine::kManualFrame); }
  // The touch stays down until Release(), so frames stepped in between count as holding.
  void Press(engine::Vec2 p) {
    engine::Input::SetTouch(true, p);
    Frame();
  }
  void Release(engine::Vec2 p) {
    engine::Input::SetTouch(false, p);
    Frame();
  }
  // Takes two frames. Without a step between them, the release would overwrite the press before
  // the engine saw it.
  void Tap(engine::Vec2 p) {
    Press(p);
    Release(p);
  }

  engine::Scene* scene_ = nullptr;
  std::map<std::string, int> clicks_;
};

}  // namespace uitest

#include "game/home/DockBar.h"

#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiTweens.h"
#include "game/home/HomeMenues.h"

YORLA_TYPE(DockBar, engine::Component, dockButtons, homeMenues);

void DockBar::Start() {
  HomeMenues* menues = homeMenues.get();
  if (!menues) throw std::out_of_range(ToString() + ": no homeMenues");
  menues->menuIndex.Subscribe([this](const int& index) { Highlight(index); }).AddTo(this);
}

void DockBar::Highlight(int index) {
  // The home page's button is white; a side page's is a muted grey, so the player sees they are away from home.
  const engine::Color home{1, 1, 1, 1};
  const engine::Color side{205 / 255.f, 199 / 255.f, 202 / 255.f, 1};
  const engine::Color other{241 / 255.f, 241 / 255.f, 241 / 255.f, 1};
  for (auto& t : tweens_) t.Kill(false);
  tweens_.clear();
  for (int i = 0; i < static_cast<int>(dockButtons.size()); ++i) {
    engine::Image* button = dockButtons[i].get();
    if (!button) continue;
    const bool inView = i == index;
    tweens_.push_back(engine::tween::ScaleTo(button->node(), inView ? 1.05f : 1.f, kTweenSeconds));
    tweens_.push_back(engine::tween::ColorTo(*button, inView ? (index == 1 ? home : side) : other, kTweenSeconds));
  }
}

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
  // The page in view is raised in gold on every page, the tabs' colour for a choice; the others stay plain.
  const engine::Color inViewColor{1, 0.84f, 0.32f, 1};
  const engine::Color other{1, 1, 1, 1};
  for (auto& t : tweens_) t.Kill(false);
  tweens_.clear();
  for (int i = 0; i < static_cast<int>(dockButtons.size()); ++i) {
    engine::Image* button = dockButtons[i].get();
    if (!button) continue;
    const bool inView = i == index;
    tweens_.push_back(engine::tween::ScaleTo(button->node(), inView ? 1.05f : 1.f, kTweenSeconds));
    tweens_.push_back(engine::tween::ColorTo(*button, inView ? inViewColor : other, kTweenSeconds));
  }
}

/*
 * Forwards each page number the character view emits to the home menus' Focus.
 */
#include "game/home/CharacterPageLink.h"

#include "engine/log/Log.h"
#include "engine/object/Reflect.h"
#include "game/collection/CharacterView.h"
#include "game/home/HomeMenues.h"

YORLA_TYPE(CharacterPageLink, engine::Component, characterView, homeMenues);

void CharacterPageLink::Start() {
  CharacterView* view = characterView.get();
  if (!view || !homeMenues) {
    engine::Log::Warning(ToString() + ": no characterView or homeMenues; the collection cannot send to the shop");
    return;
  }
  // The lambda holds its own Ref and resolves it at each event, so a page asked for after the
  // menus are gone is ignored.
  engine::Ref<HomeMenues> menues = homeMenues;
  view->OnFocusHomePage()
      .Subscribe([menues](const int& page) {
        if (HomeMenues* m = menues.get()) m->Focus(page);
      })
      .AddTo(this);
}

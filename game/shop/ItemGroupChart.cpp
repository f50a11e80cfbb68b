/*
 * Lays one catalogue group out as a grid: the columns share the chart's width, and the first shown
 * picture sets the height of every row. ReflectItemGroup reuses the tiles it has, adds those
 * missing and records in shown_ how many are in use. GetHeight works from that count and the first
 * tile's size, so it must be called after ReflectItemGroup; the shop screen stacks its charts by
 * the result.
 */
#include "game/shop/ItemGroupChart.h"

#include <algorithm>

#include "engine/object/Loader.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/shop/ItemEntry.h"
#include "game/shop/ShopTexts.h"

YORLA_TYPE(ItemGroupChart, engine::Component, groupName, groupNameRect, itemEntries, entryTemplate, gapBetweenEntries,
           horizontalEntryNum);

namespace {
float NameHeight(const engine::Ref<engine::RectTransform>& r) { return r ? r->size().y : 0.f; }
engine::RectTransform* RectOf(ItemEntry& e) { return e.GetComponent<engine::RectTransform>(); }
}  // namespace

void ItemGroupChart::ReflectItemGroup(ShopMain& shop, const YorlaAPI::ItemGroup& itemGroup) {
  if (itemEntries.empty() || !itemEntries.front()) throw std::out_of_range(ToString() + ": no first tile");
  ShowShopText(groupName.get(), itemGroup.group_name);
  const int n = std::max(1, horizontalEntryNum);
  const float g = gapBetweenEntries;
  auto* own = GetComponent<engine::RectTransform>();
  const float width = own ? own->size().x : 0.f;
  // Between n columns lie n - 1 gaps: a width of 320 with a gap of 10 and three columns gives (320
  // - 20) / 3 = 100 per tile.
  const float w = (width - g * static_cast<float>(n - 1)) / static_cast<float>(n);
  engine::Node* tileParent = itemEntries.front()->node().parent();
  float aspect = 1;
  shown_ = 0;
  for (std::size_t i = 0; i < itemGroup.item_list.size(); ++i) {
    // A null entry takes no cell; k counts the shown entries, so the grid has no holes.
    if (!itemGroup.item_list[i]) continue;
    const int k = shown_++;
    if (static_cast<std::size_t>(k) >= itemEntries.size()) {
      if (!entryTemplate) throw std::out_of_range(ToString() + ": no entryTemplate for a further tile");
      engine::Node* copy = engine::Instantiate(entryTemplate, {}, 0, tileParent);
      copy->name += std::to_string(k + 1);  // tiles stay apart by name ("ItemEntry2")
      auto* made = copy->GetComponent<ItemEntry>();
      if (!made) throw std::out_of_range(ToString() + ": entryTemplate has no ItemEntry");
      itemEntries.emplace_back(made);
    }
    ItemEntry& tile = *itemEntries[k];
    tile.node().SetActive(true);
    tile.ReflectShopItem(shop, itemGroup.item_list[i]);
    // Without a sprite, or with one of zero width, the aspect stays 1 and the tiles are square.
    if (k == 0) {
      const engine::Sprite* s = tile.image() ? tile.image()->sprite : nullptr;
      if (s && s->pixelWidth() > 0) aspect = static_cast<float>(s->pixelHeight()) / static_cast<float>(s->pixelWidth());
    }
    const float h = w * aspect;
    if (engine::RectTransform* r = RectOf(tile)) {
      r->SetSizeDelta({w, h});
      // Columns are centred on 0: three give -1, 0, 1 and two give -0.5, 0.5. Tile k = 4 of three
      // columns falls in column 0 of row 4 / 3 = 1.
      const float column = static_cast<float>(k % n) - static_cast<float>(n - 1) / 2.f;
      r->SetAnchoredPosition(
          {(w + g) * column, -(h / 2 + 2 * g + NameHeight(groupNameRect) + (h + g) * static_cast<float>(k / n))});
    }
  }
  // Surplus tiles are hidden, not destroyed, so a later, longer group can use them again.
  for (std::size_t k = shown_; k < itemEntries.size(); ++k)
    if (itemEntries[k]) itemEntries[k]->node().SetActive(false);
}

float ItemGroupChart::GetHeight() const {
  const float g = gapBetweenEntries;
  const float base = 2 * g + NameHeight(groupNameRect);
  if (shown_ == 0 || itemEntries.empty() || !itemEntries.front()) return base;
  const int n = std::max(1, horizontalEntryNum);
  auto* r = itemEntries.front()->GetComponent<engine::RectTransform>();
  const float tile = r ? r->size().y : 0.f;
  // Rounds the rows up: with three columns, 3 tiles make (3 - 1) / 3 + 1 = 1 row and 4 make 2. No
  // tiles would also count as one row, hence the early return above.
  return base + (tile + g) * static_cast<float>((shown_ - 1) / n + 1);
}

#pragma once
#include <vector>

#include "engine/object/Component.h"
#include "game/rules/Records.h"

namespace engine {
class Prefab;
class RectTransform;
class Text;
}  // namespace engine
class ItemEntry;
class ShopMain;

/// One catalogue group on the shop screen: its name and its tiles, `horizontalEntryNum` to a row.
class ItemGroupChart : public engine::Component {
 public:
  engine::Ref<engine::Text> groupName;
  engine::Ref<engine::RectTransform> groupNameRect;
  /// The tiles; the scene provides the first, further ones are made from `entryTemplate` under its parent.
  std::vector<engine::Ref<ItemEntry>> itemEntries;
  engine::Prefab* entryTemplate = nullptr;
  float gapBetweenEntries = 10;
  /// Tiles per row; below 1 counts as 1.
  int horizontalEntryNum = 3;

  /// Shows `itemGroup`: one tile per entry, sized to share the chart's width and keep the first image's aspect
  /// ratio. Tiles left over from a longer group are hidden.
  void ReflectItemGroup(ShopMain& shop, const YorlaAPI::ItemGroup& itemGroup);
  /// The chart's height: the name, the rows of tiles shown and the gaps.
  float GetHeight() const;

  void Reflect(engine::Reflector& r) override;

 private:
  int shown_ = 0;
};

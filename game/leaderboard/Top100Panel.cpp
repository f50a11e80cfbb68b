/*
 * Keeps a growing pool of rows in step with the model's leaderboard. Start measures and places the
 * rows the scene provides, then subscribes; Fill handles each board by creating missing rows,
 * filling the needed ones and hiding the rest. Place and FitViewPort share one row step, height
 * plus gap, so positions and scroll length agree.
 */
#include "game/leaderboard/Top100Panel.h"

#include "engine/log/Log.h"
#include "engine/object/Loader.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/ui/RectTransform.h"
#include "game/leaderboard/Top100Record.h"

YORLA_TYPE(Top100Panel, engine::Component, gapBetweenRecord, recordHeight, aPIData, records, viewPort, recordPrefab);

Top100Record* Top100Panel::firstRecord() const { return records.empty() ? nullptr : records[0].get(); }

// With height 90 and gap 5, index 2 lands at -190.
void Top100Panel::Place(Top100Record& row, int index) const {
  if (auto* rt = row.GetComponent<engine::RectTransform>())
    rt->SetAnchoredPosition({0, -(recordHeight + gapBetweenRecord) * static_cast<float>(index)});
}

void Top100Panel::FitViewPort(int rows) const {
  if (viewPort) viewPort->SetHeight((recordHeight + gapBetweenRecord) * static_cast<float>(rows + 1));
}

void Top100Panel::Start() {
  // The height must be measured before any placing, because Place and FitViewPort both compute
  // with it.
  if (Top100Record* first = firstRecord())
    if (auto* rt = first->GetComponent<engine::RectTransform>()) recordHeight = rt->size().y;
  for (std::size_t i = 0; i < records.size(); ++i)
    if (records[i]) Place(*records[i], static_cast<int>(i));
  FitViewPort(static_cast<int>(records.size()));
  if (!aPIData) return;
  aPIData->leaderboard
      ->Subscribe([this](const std::shared_ptr<YorlaAPI::Leaderboard>& board) {
        if (board) Fill(*board);
      })
      .AddTo(this);
}

// An empty board hides all rows and leaves the rectangle one row tall.
void Top100Panel::Fill(const YorlaAPI::Leaderboard& board) {
  const int count = static_cast<int>(board.top_100.size());
  // This points at the row itself and not at its slot in the vector, so it stays usable when
  // records grows below.
  Top100Record* first = firstRecord();
  engine::Node* rowsParent = first ? first->node().parent() : &node();
  for (int i = 0; i < count; ++i) {
    // The new slot starts empty, and the next check fills it exactly as it would an empty slot
    // from the scene.
    if (i >= static_cast<int>(records.size())) records.emplace_back();
    if (!records[i]) {
      engine::Node* made = recordPrefab ? engine::Instantiate(recordPrefab, {}, 0, rowsParent) : nullptr;
      Top100Record* row = made ? made->GetComponent<Top100Record>() : nullptr;
      if (!row) {
        engine::Log::Error(ToString() + " :: no row prefab with a Top100Record; the list stops at row " +
                           std::to_string(i));
        // Drops the empty slot, so the next board tries to make this row again.
        records.resize(static_cast<std::size_t>(i));
        FitViewPort(i);
        return;
      }
      // A row prefab may leave the shared settings to the template row.
      if (first && !row->top100Set) row->top100Set = first->top100Set;
      if (first && !row->aPIModel) row->aPIModel = first->aPIModel;
      records[i] = row;
    }
    // Rows hidden by a shorter list come back when a longer one arrives.
    records[i]->node().SetActive(true);
    // The row's sprite set and model must be in place by now, since filling the row uses them for
    // its background and to recognise the player.
    records[i]->ReflectRecord(*board.top_100[i]);
    Place(*records[i], i);
  }
  for (std::size_t i = static_cast<std::size_t>(count); i < records.size(); ++i)
    if (records[i]) records[i]->node().SetActive(false);
  FitViewPort(count);
}

/*
 * Offers the last race on the tape for saving: enabling the component decides whether the button
 * shows, and a click writes the record through RaceFolder.
 */
#include "game/results/RaceRecordSaver.h"

#include "engine/log/Log.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/ui/Button.h"
#include "game/race/RaceFolder.h"
#include "game/race/RaceTape.h"

YORLA_TYPE(RaceRecordSaver, engine::Component, saveButton).Method("SaveRecord", &RaceRecordSaver::SaveRecord);

void RaceRecordSaver::OnEnable() {
  if (!saveButton) return;
  saveButton->node().SetActive(RaceTape::Here().last().has_value());
  saveButton->interactable = true;
}

void RaceRecordSaver::SaveRecord() {
  const auto& last = RaceTape::Here().last();
  if (!last) {
    engine::Log::Info("No race to save");
    return;
  }
  // An empty result leaves the button tappable, so the player can try again.
  if (RaceFolder::Save(*last).empty()) return;
  if (saveButton) saveButton->interactable = false;
}

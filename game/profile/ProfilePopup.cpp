/*
 * Keeps the player's card in step with the user model and the tier manager, and runs the rename.
 * Initialize subscribes to the name, tier, leaderboard and popup state; changingState alone
 * switches between viewing and editing, through ShowEditing. A rename goes from ChangeUserName to
 * the server, comes back in OnRenamed, and is reported after a short delay that also ends editing.
 * The flag renaming_ spans that whole path, so one request runs at a time.
 */
#include "game/profile/ProfilePopup.h"

#include "engine/log/Log.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/rx/FrameStreams.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/core/CoreSystem.h"
#include "game/core/SpriteSet.h"
#include "game/core/Wiring.h"
#include "game/popups/Popup.h"
#include "game/rules/TierData.h"
#include "game/server/AbstractNetworkManager.h"
#include "game/server/YorlaAPIModel.h"
#include "game/tiers/TierManager.h"

YORLA_TYPE(ProfilePopup, engine::Component, aPIData, networkManager, userNameField, changeButton, okButton, tierImage,
           tierSpriteSet, rating, ranking, profilePopupSet, waitPopup, messagePopup)
    .Method("ChangeUserName", &ProfilePopup::ChangeUserName)
    .Method("StartChanging", &ProfilePopup::StartChanging);

// These are the texts OnRenamed passes to ShowMessage; a message reworded there has to be reworded
// here as well.
[[maybe_unused]] const bool kWiring = Wiring::Declare<ProfilePopup>([](const ProfilePopup&, Wiring& w) {
  for (const char* message : {"Nickname changed!", "Nickname cannot be changed!", "Nickname duplicated!"})
    w.Captions(message);
});

void ProfilePopup::Initialize() {
  if (initialized_) return;
  initialized_ = true;
  CoreSystem* core = CoreSystem::GetInstance();
  if (!networkManager && core) networkManager = core->networkManager();
  if (userNameField) {
    userNameField->readOnly = true;
    userNameField->onValueChanged.AddListener(this, [this](const std::string& text) { UpdateOkButton(text); });
  }
  if (aPIData && aPIData->userName) {
    aPIData->userName
        ->Subscribe([this](const std::string& name) {
          engine::Log::Info("User name changed");
          if (userNameField) userNameField->SetText(name);
        })
        .AddTo(this);
  }
  changingState.Subscribe([this](bool editing) { ShowEditing(editing); }).AddTo(this);
  // Each opening asks for viewing mode, so an edit left open when the popup last closed does not
  // carry over.
  if (Popup* popup = GetComponent<Popup>()) {
    popup->showingState
        .Subscribe([this](bool showing) {
          if (showing) changingState.SetValue(false);
        })
        .AddTo(this);
  }
  if (core && core->tierManager) {
    TierManager* tiers = core->tierManager.get();
    tiers->userTier
        .Subscribe([this](const TierManager::TierPtr& tier) {
          if (!tier) return;
          if (tierImage && tierSpriteSet)
            tierImage->sprite = const_cast<engine::Sprite*>(tierSpriteSet->GetSprite(static_cast<int>(tier->tier)));
          // The level reads as it does on every other screen (WOOD 9 for a new player), not as the raw step.
          if (rating) rating->text = std::to_string(tier->ShownLevel());
        })
        .AddTo(this);
  }
  if (aPIData && aPIData->leaderboard) {
    aPIData->leaderboard
        ->Subscribe([this](const std::shared_ptr<YorlaAPI::Leaderboard>& board) {
          // A board without the player's own row leaves the last shown rank in place.
          if (!board || !board->current_user || !ranking) return;
          ranking->text = RankingText(*board->current_user);
        })
        .AddTo(this);
  }
}

std::string ProfilePopup::RankingText(const YorlaAPI::LeaderboardRecord& row) {
  // Rank 0 gives "-". Rank 1 with tier 0 and rating 0 also gives "-", while rank 1 with tier 3
  // gives "1", since one non-zero value is enough to count as placed.
  const bool unplaced = row.rank < 1 || (row.tier == 0 && row.rating == 0);
  return unplaced ? "-" : std::to_string(row.rank);
}

void ProfilePopup::UpdateOkButton(const std::string& text) {
  if (!okButton) return;
  // Without a model there is no name to compare with, so `same` is false and the OK control stays
  // usable.
  const bool same = aPIData && aPIData->userName && text == aPIData->userName->Value();
  okButton->interactable = !same;
  if (!profilePopupSet) return;
  if (auto* image = okButton->GetComponent<engine::Image>())
    image->sprite = const_cast<engine::Sprite*>(profilePopupSet->GetSprite(same ? "okbutton_off" : "okbutton_on"));
}

void ProfilePopup::ShowEditing(bool editing) {
  if (okButton) okButton->node().SetActive(editing);
  if (changeButton) changeButton->node().SetActive(!editing);
  if (!userNameField) return;
  userNameField->readOnly = !editing;
  if (editing) {
    // Switching modes does not change the text, so the field's listener cannot be relied on here.
    // The control starts disabled while the field still holds the current name.
    UpdateOkButton(userNameField->text());
    userNameField->ActivateInputField();
  } else {
    userNameField->DeactivateInputField();
  }
}

void ProfilePopup::ChangeUserName() {
  // A second tap while the server is asked would send a second rename whose answer undoes the first report.
  if (renaming_) {
    engine::Log::Info("ProfilePopup :: a rename is already waiting for its answer");
    return;
  }
  // This stays set until the timer in OnRenamed fires, so each way out below has to lead to
  // OnRenamed, or later taps would be ignored for good.
  renaming_ = true;
  const std::string previousName = aPIData && aPIData->userName ? aPIData->userName->Value() : std::string();
  if (waitPopup) waitPopup->Show();
  engine::Log::Info("Change user name");
  YorlaAPI::AbstractNetworkManager* network = networkManager.get();
  if (!network) {
    // Without a server client the rename is refused like a failed answer, so the popup never stays waiting.
    engine::Log::Info("ProfilePopup :: no network manager; the rename is not sent");
    OnRenamed(false, nullptr, previousName);
    return;
  }
  const std::string wanted = userNameField ? userNameField->text() : std::string();
  // The answer may arrive after this component is gone; the callback tests the Ref and then drops
  // the answer.
  engine::Ref<ProfilePopup> self(this);
  network->WaitForResponse().ChangeName(
      wanted, [self, previousName](bool success, std::shared_ptr<YorlaAPI::ChangeUsername> answer) {
        if (self) self->OnRenamed(success, answer, previousName);
      });
}

void ProfilePopup::OnRenamed(bool success, const std::shared_ptr<YorlaAPI::ChangeUsername>& answer,
                             const std::string& previousName) {
  engine::Log::Info("ChangeUsername :: success " + std::string(success ? "true" : "false") + ", username " +
                    (answer ? answer->username : std::string("(none)")) + ", changed " +
                    (answer && answer->changed ? "true" : "false"));
  // The arguments are captured by value because the timer fires 0.15 s later, when this method has
  // returned and its references may no longer be valid.
  engine::rx::Timer(kAnswerDelay)
      .Subscribe([this, success, answer, previousName](const engine::rx::Unit&) {
        renaming_ = false;
        if (waitPopup) waitPopup->Close();
        // Renamed means all three: success, a record, and `changed` set. Success with `changed`
        // false gives "Nickname cannot be changed!" and puts the old name back in the field;
        // success false gives "Nickname duplicated!" and does the same.
        if (success && answer && answer->changed) {
          ShowMessage("Nickname changed!");
          // The model's record takes the name only once an account is held; the property always does.
          if (aPIData && aPIData->user && aPIData->user->Value())
            aPIData->SetUserName(answer->username);
          else if (aPIData && aPIData->userName)
            aPIData->userName->SetValue(answer->username);
          if (okButton) okButton->interactable = false;
        } else {
          // A success without a record is read as "not changed": the server kept the name.
          ShowMessage(success ? "Nickname cannot be changed!" : "Nickname duplicated!");
          if (userNameField) userNameField->SetText(previousName);
        }
        changingState.SetValue(false);
      })
      .AddTo(this);
}

void ProfilePopup::ShowMessage(const std::string& message) {
  // SetMessage returns the popup, so the text is in place before it shows. With no message popup
  // set, the report is dropped.
  if (Popup* p = messagePopup.get()) p->SetMessage(message)->Show();
}

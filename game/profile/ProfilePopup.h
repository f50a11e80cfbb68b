#pragma once
#include <memory>
#include <string>

#include "engine/object/Component.h"
#include "engine/rx/ReactiveProperty.h"
#include "game/popups/IPopupInitializer.h"
#include "game/rules/Records.h"

namespace engine {
class Button;
class Image;
class InputField;
class Text;
}  // namespace engine
namespace YorlaAPI {
class AbstractNetworkManager;
class YorlaAPIModel;
}  // namespace YorlaAPI
class Popup;
class SpriteSet;

/// The player's card: name, tier picture, level or rating and leaderboard rank, and the rename. Viewing mode
/// (`changingState` false) shows the change control; editing mode shows the OK control, which sends the field's
/// text to the server. Sits on the node of its Popup, which starts hidden, so it wires itself up in Initialize.
class ProfilePopup : public engine::Component, public IPopupInitializer {
 public:
  /// Seconds between the server's answer and the report of it.
  static constexpr double kAnswerDelay = 0.15;

  /// The user model. Scene setting.
  YorlaAPI::YorlaAPIModel* aPIData = nullptr;
  /// Taken from CoreSystem at Initialize unless set before (tests).
  engine::Ref<YorlaAPI::AbstractNetworkManager> networkManager;
  engine::Ref<engine::InputField> userNameField;
  engine::Ref<engine::Button> changeButton;
  engine::Ref<engine::Button> okButton;
  /// True while the name is being edited.
  engine::rx::ReactiveProperty<bool> changingState{false};
  engine::Ref<engine::Image> tierImage;
  /// One picture per Tier value, by index. Scene setting.
  SpriteSet* tierSpriteSet = nullptr;
  engine::Ref<engine::Text> rating;
  engine::Ref<engine::Text> ranking;
  /// "okbutton_on" and "okbutton_off". Scene setting.
  SpriteSet* profilePopupSet = nullptr;
  /// Shown while the rename request runs; reports the answer. Scene settings.
  engine::Ref<Popup> waitPopup;
  engine::Ref<Popup> messagePopup;

  /// The rank a leaderboard row reads as: its rank, or "-" while there is none to tell. A rank below 1 is none (the
  /// pseudo server's row), and so is the bottom of the ladder (raw step 0, rating 0), where every new player shares
  /// the same rank and a "1" would read as the best.
  static std::string RankingText(const YorlaAPI::LeaderboardRecord& row);

  /// Sends the field's text as the new name and reports the answer in messagePopup; ignored while an earlier rename
  /// waits for its answer.
  void ChangeUserName();
  /// The change control's action: starts editing.
  void StartChanging() { changingState.SetValue(true); }

  void Initialize() override;
  void Reflect(engine::Reflector& r) override;

 private:
  void OnRenamed(bool success, const std::shared_ptr<YorlaAPI::ChangeUsername>& answer,
                 const std::string& previousName);
  void ShowEditing(bool editing);
  void UpdateOkButton(const std::string& text);
  void ShowMessage(const std::string& message);
  bool initialized_ = false;
  bool renaming_ = false;
};

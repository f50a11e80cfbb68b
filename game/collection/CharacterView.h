#pragma once
#include <vector>

#include "engine/object/Component.h"
#include "engine/rx/Disposable.h"
#include "engine/rx/Subject.h"
#include "game/core/CoreMessage.h"

namespace engine {
class Button;
class Image;
class Sprite;
class Text;
}  // namespace engine
namespace YorlaAPI {
class YorlaAPIModel;
}
class CharacterPopup;
class CharacterSystemData;
class CharacterUnlockData;
class CoreMessageSender;

/// The character collection, on the node of its popup: the slots select a character for races (or random), a locked
/// one shows its mission instead; one button draws a character for pearls, the other counts rewarded ads towards the
/// round's free draw and shows the round's progress ("2/3").
class CharacterView : public engine::Component {
 public:
  /// Pearls a draw needs at least; the server prices it.
  static constexpr int kDrawPearls = 5;
  /// The catalogue entry of a random character.
  static constexpr int kRandomCharacterItemId = 99;
  /// The home page the player is sent to when short of pearls (the shop).
  static constexpr int kShopPage = 2;

  /// The sender on this node; added when missing.
  engine::Ref<CoreMessageSender> coreMessageSender;
  YorlaAPI::YorlaAPIModel* apiModel = nullptr;
  CharacterSystemData* characterSystemData = nullptr;
  /// The eight characters, index = character id. Scene setting.
  std::vector<CharacterUnlockData*> characterUnlockDataList;
  engine::Ref<CharacterPopup> characterPopup;
  /// The two draw controls and the ad button's picture with its two sprites. Scene settings.
  engine::Ref<engine::Button> adButton;
  engine::Ref<engine::Button> purchaseButton;
  engine::Ref<engine::Image> adButtonImage;
  engine::Sprite* adButtonOff = nullptr;
  engine::Sprite* adButtonOn = nullptr;
  /// Pearls held, and the ad progress of the round. Scene settings.
  engine::Ref<engine::Text> pearlEA;
  engine::Ref<engine::Text> adCount;
  /// The pending ad answer: at most one.
  engine::rx::CompositeDisposable compDisp;

  /// A page of the home screen to focus (the shop, when a draw is short of pearls); the home screen follows it.
  engine::rx::Observable<int> OnFocusHomePage() const { return SubjectFocusHomePage.AsObservable(); }

  /// The ad progress text: "2/3" for two ads of a round of three.
  static std::string AdRoundText(int adsWatched, int adsThisRound);

  /// A slot's tap: the selected character shows its popup (and stays selected), a locked one shows its mission and
  /// is not selected, anything else (8 and above: random) is selected.
  void TrySelectCharacter(int characterId);
  /// Opens the character popup for an id of the list; nothing for others.
  void ShowCharacterPopup(int characterId);
  /// Sends SELECT_CHARACTER with the id; a chosen new character loses its NEW tag.
  void SelectCharacter(int characterId);
  /// The ad button: listens to the next ad answer only, then asks for a rewarded ad; a watched ad is counted.
  void WatchAdForCharacter();
  /// The pearl button: short of pearls, closes the collection and sends the player to the shop page; else buys a
  /// random character from the server and, when bought, makes the draw.
  void PurchaseRandomCharacter();
  /// True when every character of the list is unlocked (also for an empty list).
  bool AllCharacterUnlocked() const;

  void Reflect(engine::Reflector& r) override;
  void Start() override;
  /// Once every character is unlocked, the draw buttons are disabled.
  void Update() override;
  /// A closed collection stops waiting for an ad's answer: an ad closed early answers nothing, and the next answer
  /// could be another screen's ad (the shop's), which must not count here.
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Send(CoreMessage message);
  engine::rx::Subject<int> SubjectFocusHomePage;
};

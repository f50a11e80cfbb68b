#pragma once
#include <string>

#include "engine/object/Asset.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/rx/Disposable.h"
#include "engine/rx/ReactiveProperty.h"

/// The game's configuration asset (one per game). The three switches persist in the preference store under "bgm",
/// "sound" and "vibration" (1 = on; a missing key reads as on, any other value as off); the other fields start from
/// the asset's values at every launch.
class GameConfig : public engine::Asset {
 public:
  /// Passed as the test flag when the ad SDK is initialized. Asset value.
  bool testMode = false;
  /// The device language, set at start-up; readers only ask whether it is Korean.
  engine::SystemLanguage systemLanguage = engine::SystemLanguage::English;
  /// Short identifier of the signed-in player, set by the sign-in step.
  std::string playerID;
  /// The player's item choice for the next race, set by the item popup.
  bool playerUsingBooster = false;
  bool playerUsingShield = false;
  /// Music, sound effects and vibration on. False until the asset is enabled.
  engine::rx::ReactiveProperty<bool> bgm{false};
  engine::rx::ReactiveProperty<bool> sound{false};
  engine::rx::ReactiveProperty<bool> vibration{false};
  /// Use the offline pseudo server instead of the HTTP client. Asset value.
  bool usePseudoNetwork = false;
  /// Path of the terms page on its site.
  static constexpr const char* termsPath = "/v1/terms/";
  /// The site the terms page lives on; empty: the game server's host. Asset value.
  std::string termsHost;

  void Reflect(engine::Reflector& r) override;
  /// Called when the asset is loaded: reads the three switches from the preference store, then writes each back
  /// (1 or 0) at once and again on every change, wherever it is made.
  void OnEnable() override;

  /// The terms page's one address, which the consent notice and the settings both open.
  std::string TermsAddress() const;

  void SetSystemLanguage(engine::SystemLanguage sl) { systemLanguage = sl; }
  bool vibrationOn() const { return vibration.Value(); }
  void SetVibrationOn(bool on) { vibration.SetValue(on); }

 private:
  engine::rx::CompositeDisposable switchWriters_;
};

#pragma once
#include "engine/object/Component.h"
#include "engine/rx/Disposable.h"

class Popup;

/// On the popup shown when the hearts have run out: its advertisement button refills the hearts once the rewarded
/// advertisement was watched to the end. Once today's refills by ad are used up it says so instead of playing one.
class HeartPopupAdHandler : public engine::Component {
 public:
  /// What the notice says at the daily limit.
  static constexpr const char* kNoAdsLeftToday = "No more ads today. A heart comes back every 15 minutes.";

  /// Says why no ad plays. Scene setting.
  engine::Ref<Popup> noticePopup;

  void Reflect(engine::Reflector& r) override;
  void OnDestroy() override;

  /// Bound to the advertisement button. Only the last press waits for the answer, so one WATCHING_AD_DONE refills
  /// at most once however often the button was pressed.
  void WatchAd();

 private:
  engine::rx::CompositeDisposable compDisp;
};

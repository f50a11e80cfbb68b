#pragma once
#include "engine/object/Component.h"
#include "engine/rx/Disposable.h"

/// On the popup shown when the hearts have run out: its advertisement button refills the hearts once the rewarded
/// advertisement was watched to the end.
class HeartPopupAdHandler : public engine::Component {
 public:
  void OnDestroy() override;

  /// Bound to the advertisement button. Only the last press waits for the answer, so one WATCHING_AD_DONE refills
  /// at most once however often the button was pressed.
  void WatchAd();

 private:
  engine::rx::CompositeDisposable compDisp;
};

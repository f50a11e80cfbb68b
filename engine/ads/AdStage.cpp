/*
 * Simulates ad loads, one full-screen ad and a banner on a clock of its own, now_, which only Tick
 * advances. Loads wait in pending_ with a due time; a full-screen ad lives in session_ from
 * ShowFullScreen to Finish, and its listener hears opened, perhaps rewarded, then closed. Entry
 * points that start something call Root first, because it clears all of this state when the root
 * node is gone. Listeners may call back into the stage, so state is updated before they run.
 */
#include "engine/ads/AdStage.h"

#include <algorithm>
#include <cmath>

#include "engine/ads/AdOverlay.h"
#include "engine/ads/DesktopAdSettings.h"
#include "engine/context/Context.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/object/Loader.h"
#include "engine/object/Reflect.h"
#include "engine/object/SceneManager.h"
#include "engine/platform/Platform.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine::ads {

/// Ticks the stage with the real frame time: the stage's one component, on its root.
class AdStageClock : public Component {
 public:
  // Unscaled time is needed here: an open ad sets the time scale to 0, and scaled time would never
  // let its countdown end.
  void Update() override { AdStage::Instance().Tick(Time::unscaledDeltaTime()); }
};
YORLA_TYPE(AdStageClock, Component);

namespace {
void SetShown(Node* n, bool on) {
  if (n && n->activeSelf() != on) n->SetActive(on);
}
template <class T>
Node* NodeOf(const Ref<T>& r) {
  T* t = r.get();
  return t ? &t->node() : nullptr;
}
void Remove(Ref<Node>& ref) {
  if (Node* n = ref.get()) {
    n->SetActive(false);
    SceneManager::Instance().Destroy(n);
  }
  ref.Reset();
}
}  // namespace

AdStage& AdStage::Instance() { return Context::Here<AdStage>(); }

// Callers count down failNextLoads and skipNextRewarded in the object returned, so the defaults
// are made once and kept; a fresh object on each call would forget the counts.
DesktopAdSettings& AdStage::Settings() const {
  try {
    if (auto* s = AssetDatabase::Instance().Load<DesktopAdSettings>(DesktopAdSettings::kAssetPath)) return *s;
  } catch (const LoadError&) {
    // No settings asset: the defaults.
  }
  if (!defaults_) defaults_ = std::make_unique<DesktopAdSettings>();
  return *defaults_;
}

Node& AdStage::Root() {
  // A live root means the state still belongs to the running engine. Otherwise loads and the
  // session are dropped without calling their listeners, and the clock restarts at 0.
  if (Node* r = root_.get()) return *r;
  pending_.clear();
  session_.reset();
  banner_.Reset();
  bannerOn_ = false;
  now_ = 0;
  ++epoch_;
  auto& sm = SceneManager::Instance();
  Scene* scene = sm.GetScene("Ads");
  if (!scene) scene = sm.CreateScene("Ads");
  Node* r = scene->CreateRoot("AdStage");
  r->AddComponent<AdStageClock>();
  root_.Reset(r);
  return *r;
}

void AdStage::Load(std::function<void(bool filled)> done) {
  Root();
  DesktopAdSettings& s = Settings();
  bool filled = !s.noFill;
  if (s.failNextLoads > 0) {
    --s.failNextLoads;
    filled = false;
  }
  // The result is fixed now, not when the load ends. With now_ at 10 and a delay of 0.5 it is due
  // at 10.5; a negative delay counts as 0, which still waits for a Tick. Tick calls `done`
  // unchecked, so it must not be empty.
  pending_.push_back({now_ + std::max(0.f, s.loadDelay), std::move(done), filled});
}

AdOverlay* AdStage::Spawn(Prefab* prefab, const std::string& caption) {
  if (!prefab) return nullptr;
  Node* n = Instantiate(prefab, {}, 0, &Root());
  auto* o = n->GetComponent<AdOverlay>();
  if (!o) {
    Log::Warning("Ads :: the overlay " + prefab->path + " has no AdOverlay");
    return nullptr;
  }
  if (Text* t = o->caption.get()) t->text = caption;
  return o;
}

bool AdStage::ShowFullScreen(Kind kind, const std::string& caption, Listener listener) {
  Root();
  if (session_) return false;
  DesktopAdSettings& s = Settings();
  session_ = std::make_unique<Session>();
  session_->kind = kind;
  session_->listener = std::move(listener);
  session_->openedAt = now_;
  if (kind == Kind::Rewarded && s.skipNextRewarded > 0) {
    --s.skipNextRewarded;
    session_->autoSkip = true;
  }
  session_->savedTimeScale = Time::timeScale();
  Time::SetTimeScale(0);
  // Without an overlay the session still runs on time, and Skip, Close and the back button still
  // work.
  if (AdOverlay* o = Spawn(kind == Kind::Rewarded ? s.rewardedPrefab : s.interstitialPrefab, caption)) {
    session_->overlay.Reset(&o->node());
    if (Button* b = o->skipButton.get()) b->onClick.AddListener(this, [this] { Skip(); });
    if (Button* b = o->closeButton.get()) b->onClick.AddListener(this, [this] { Close(); });
  }
  Refresh();
  if (session_->listener.opened) session_->listener.opened();
  return true;
}

// The root is checked too, so a session left from an engine that is gone does not count as open.
bool AdStage::fullScreenOpen() const { return session_ != nullptr && root_; }

float AdStage::secondsLeft() const {
  if (!fullScreenOpen() || session_->kind != Kind::Rewarded) return 0;
  return std::max(0.f, static_cast<float>(Settings().rewardedSeconds - (now_ - session_->openedAt)));
}

bool AdStage::canSkip() const {
  if (!fullScreenOpen() || session_->kind != Kind::Rewarded || session_->rewarded) return false;
  const float after = Settings().skipAfter;
  // A negative skipAfter means the video can never be skipped. The small tolerance absorbs
  // rounding in the summed frame times: with skipAfter 5, an elapsed 4.9999995 is enough.
  return after >= 0 && now_ - session_->openedAt >= after - 1e-6;
}

bool AdStage::canClose() const {
  if (!fullScreenOpen()) return false;
  if (session_->kind == Kind::Rewarded) return session_->rewarded;
  return now_ - session_->openedAt >= Settings().interstitialCloseAfter - 1e-6;
}

void AdStage::Skip() {
  if (canSkip()) Finish(Outcome::Skipped);
}

void AdStage::Close() {
  if (canClose()) Finish(Outcome::Finished);
}

void AdStage::Finish(Outcome outcome) {
  // The session is moved out and the time scale restored before `closed` runs, so that listener
  // can open another ad at once. Were the scale restored later, the next ad would save 0 and leave
  // the game stopped when it closes.
  std::unique_ptr<Session> s = std::move(session_);
  Remove(s->overlay);
  Time::SetTimeScale(s->savedTimeScale);
  if (s->listener.closed) s->listener.closed(outcome);
}

void AdStage::Refresh() {
  if (!session_) return;
  AdOverlay* o = nullptr;
  if (Node* n = session_->overlay.get()) o = n->GetComponent<AdOverlay>();
  if (!o) return;
  const bool video = session_->kind == Kind::Rewarded;
  const float total = Settings().rewardedSeconds;
  SetShown(o->countdownGroup ? o->countdownGroup.get() : NodeOf(o->countdown), video && !session_->rewarded);
  // Rounds up, so the last second shows as 1. The 1e-4 keeps a rounding remainder from adding a
  // second: 4.00005 left shows 4, not 5.
  if (Text* t = o->countdown.get()) t->text = std::to_string(static_cast<int>(std::ceil(secondsLeft() - 1e-4)));
  // The bar is full for an interstitial or a video of no length, which also avoids dividing by
  // zero.
  if (Image* p = o->progress.get())
    p->fillAmount = !video || total <= 0 ? 1.f : std::min(1.f, static_cast<float>((now_ - session_->openedAt) / total));
  SetShown(o->rewardNotice.get(), video && session_->rewarded);
  SetShown(NodeOf(o->skipButton), canSkip());
  SetShown(NodeOf(o->closeButton), canClose());
}

void AdStage::ShowBanner(const std::string& caption, bool top) {
  Root();
  bannerOn_ = true;
  // The caption is the overlay's from its making, before its components start (a translator reads it then): the
  // same ad shown again keeps its overlay as it is, another ad gets one of its own.
  if (bannerCaption_ != caption) Remove(banner_);
  AdOverlay* o = nullptr;
  if (Node* n = banner_.get())
    o = n->GetComponent<AdOverlay>();
  else if ((o = Spawn(Settings().bannerPrefab, caption))) {
    banner_.Reset(&o->node());
    bannerCaption_ = caption;
  }
  if (!o) return;  // nothing to draw with: the banner still counts as shown
  if (RectTransform* r = o->strip.get()) {
    // Anchors and pivot share one edge, so the strip grows inward from it; anchored from 0 to 1
    // across, a width delta of 0 means full width.
    const float y = top ? 1.f : 0.f;
    r->SetAnchors({0, y}, {1, y});
    r->SetPivot({0.5f, y});
    r->SetAnchoredPosition({0, 0});
    r->SetSizeDelta({0, BannerHeight()});
  }
}

void AdStage::HideBanner() {
  bannerOn_ = false;
  Remove(banner_);
}

bool AdStage::bannerShown() const { return bannerOn_ && root_; }

float AdStage::BannerHeight() {
  const float screenWidth = CanvasScaler::screenSize().x;
  const float scale = screenWidth > 0 ? screenWidth / 720.f : 1.f;
  // Converts dp to pixels, then pixels to units of a canvas 720 wide. At 320 dpi on a 1440 pixel
  // screen, 50 dp is 100 pixels, and a scale of 2 makes that 50 units.
  return Platform::Device().Dpi() / 160.f * 50.f / scale;
}

void AdStage::Tick(float seconds) {
  Root();
  now_ += seconds;
  // Loads that finish now; a callback may start another load, which waits for a later tick.
  std::vector<Pending> due;
  // Due loads are moved out before any callback runs, since a callback that calls Load would
  // change pending_ during the walk.
  for (auto it = pending_.begin(); it != pending_.end();)
    if (it->due <= now_ + 1e-6) {
      due.push_back(std::move(*it));
      it = pending_.erase(it);
    } else {
      ++it;
    }
  for (auto& p : due) p.done(p.filled);
  if (!session_) return;
  // The ad covers the game, so the back button is the ad's: it skips or closes when the ad's buttons would.
  if (Input::GetKeyDown(Key::Escape)) {
    if (canSkip()) {
      Skip();
      return;
    }
    if (canClose()) {
      Close();
      return;
    }
  }
  if (session_->kind == Kind::Rewarded && !session_->rewarded &&
      now_ - session_->openedAt >= Settings().rewardedSeconds - 1e-6) {
    // Set before the listener runs, so a Close call from inside it is accepted; session_ may
    // therefore be null afterwards and is checked again.
    session_->rewarded = true;
    if (session_->listener.rewarded) session_->listener.rewarded();
  }
  if (!session_) return;
  // Acts only if skipping becomes possible before the reward, because canSkip is false once the
  // video is rewarded.
  if (session_->autoSkip && canSkip()) {
    Skip();
    return;
  }
  if (Settings().closeWhenDone && canClose()) {
    Close();
    return;
  }
  Refresh();
}

}  // namespace engine::ads

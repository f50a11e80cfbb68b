#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/object/Object.h"

namespace engine {
class Node;
class Prefab;
}  // namespace engine

namespace engine::ads {

class AdOverlay;
class DesktopAdSettings;

/// What both desktop ad stand-ins share: simulated loads, the one full-screen ad open at a time with its countdown,
/// skip and close, the banner strip, and the overlays on the canvas. The overlays live in a scene of their own
/// ("Ads", made on first use in the running engine) on a canvas above the game's. While a full-screen ad is open
/// game time stands still (time scale 0) and comes back as it was when the ad closes. It runs on real time, so it
/// works while the game is stopped. The back button (Escape) belongs to the open ad: it skips or closes it when its
/// skip or close button shows, and does nothing before. Main thread only.
class AdStage {
 public:
  enum class Kind { Interstitial, Rewarded };
  enum class Outcome { Finished, Skipped };
  /// What a full-screen ad tells its SDK; each may be empty.
  struct Listener {
    std::function<void()> opened;
    /// A video played to its end (before it closes).
    std::function<void()> rewarded;
    std::function<void(Outcome)> closed;
  };

  /// The current context's stage (its engine's).
  static AdStage& Instance();

  /// The settings asset (DesktopAdSettings::kAssetPath), or defaults when there is none.
  DesktopAdSettings& Settings() const;

  /// One simulated load: `done(filled)` after the settings' load delay, by its failure settings. Dropped, never
  /// called, when the engine it began in is gone.
  void Load(std::function<void(bool filled)> done);

  /// Opens a full-screen ad; false, with nothing shown, when one is open already.
  bool ShowFullScreen(Kind kind, const std::string& caption, Listener listener);
  bool fullScreenOpen() const;
  /// Seconds left of the open video; 0 when none plays.
  float secondsLeft() const;
  bool canSkip() const;
  bool canClose() const;
  /// The viewer's buttons: skipping closes a video before its end; closing is possible once the close button shows.
  /// Ignored when not possible now.
  void Skip();
  void Close();

  /// Shows the banner strip for `caption` (or keeps it), at the bottom or the top of the screen.
  void ShowBanner(const std::string& caption, bool top);
  void HideBanner();
  bool bannerShown() const;
  /// The banner's height in canvas units: a 50 dp strip on this screen.
  static float BannerHeight();

  /// Counts the engines the stage has served (making itself ready in the running one): a load begun under another
  /// number never ends.
  unsigned long epoch() {
    Root();
    return epoch_;
  }

  /// Advances the simulated time by `seconds` (the stage's clock calls it every frame with the real frame time).
  void Tick(float seconds);

 private:
  struct Pending {
    double due;
    std::function<void(bool)> done;
    bool filled;
  };
  struct Session {
    Kind kind = Kind::Interstitial;
    Listener listener;
    double openedAt = 0;
    bool rewarded = false;
    bool autoSkip = false;
    Ref<Node> overlay;
    float savedTimeScale = 1;
  };

  /// The stage's root in the running engine, made when missing; a stage left from an engine that is gone forgets
  /// everything it was doing.
  Node& Root();
  AdOverlay* Spawn(Prefab* prefab, const std::string& caption);
  void Refresh();
  void Finish(Outcome outcome);

  Ref<Node> root_;
  unsigned long epoch_ = 0;
  double now_ = 0;
  std::vector<Pending> pending_;
  std::unique_ptr<Session> session_;
  Ref<Node> banner_;
  std::string bannerCaption_;  // the ad the banner's overlay was made for
  bool bannerOn_ = false;
  mutable std::unique_ptr<DesktopAdSettings> defaults_;
};

}  // namespace engine::ads

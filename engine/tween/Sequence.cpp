/*
 * Plays tweens, gaps and callbacks on one timeline that is itself a tween. The builder methods add
 * entries and move two cursors, the timeline's end and the start of the latest part. On each
 * render the core walks its entries in the order added and sends every started tween to its local
 * time, while delay, loops and completion come from TweenCore. A child's length is measured when
 * it is placed, so its delay and loops have to be set before that.
 */
#include "engine/tween/Sequence.h"

#include <algorithm>
#include <deque>

#include "engine/log/Log.h"
#include "engine/tween/TweenManager.h"

namespace engine::tween {
namespace {

constexpr double kTolerance = 1e-6;

class SequenceCore final : public detail::TweenCore {
 public:
  explicit SequenceCore(std::shared_ptr<LifeToken> target) : TweenCore(std::move(target)) { ease = Ease::Linear; }

  double LoopDuration() const override { return end_; }

  // Append a 1 s tween, then Join a 2 s one: both start at 0 and end_ goes from 1 to 2, where the
  // next Append starts.
  void Place(std::shared_ptr<detail::TweenCore> tween, bool join) {
    const double start = join ? lastStart_ : end_;
    lastStart_ = start;
    // The manager now skips this tween and drops it from its list without releasing it, so the
    // entry keeps it alive.
    tween->nested = true;
    // NestedDuration counts an endless tween as one play; the tween itself must agree, or it would
    // run on past its slot.
    if (tween->loops < 0) tween->loops = 1;
    end_ = std::max(end_, start + tween->NestedDuration());
    entries_.push_back(Entry{start, std::move(tween), nullptr});
  }
  // A negative gap counts as 0. A Join that follows starts together with the gap.
  void Interval(double seconds) {
    lastStart_ = end_;
    end_ += std::max(0.0, seconds);
  }
  void Callback(std::function<void()> fn) {
    lastStart_ = end_;
    entries_.push_back(Entry{end_, nullptr, std::move(fn)});
  }
  void Release() override {
    TweenCore::Release();
    for (auto& e : entries_)
      if (e.tween) e.tween->Release();
    entries_.clear();
  }

 protected:
  void Render(double loopTime) override {
    // With end_ 4 and InQuad, loopTime 2 gives progress 0.25 and so time 1. The clamp holds
    // overshooting curves within the timeline.
    if (ease != Ease::Linear && end_ > 0)
      loopTime = std::clamp(static_cast<double>(Evaluate(ease, static_cast<float>(loopTime / end_))) * end_, 0.0, end_);
    // All parts are checked before one moves, so no setter runs in the frame that ends the
    // sequence. Parts that have already ended no longer count.
    for (const auto& e : entries_)
      if (e.tween && e.tween->IsActive() && e.tween->TargetGone()) {
        Drop();
        return;
      }
    // Index loop over a deque: a callback may append, which keeps references to the entries valid.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      Entry& e = entries_[i];
      if (loopTime + kTolerance < e.start) continue;
      if (e.tween) {
        // A frame that jumps past a part still lands it on its end value before entries added
        // later read their start values.
        if (e.tween->IsActive()) e.tween->GoTo(loopTime - e.start);
      } else if (!e.fired) {
        // Set before the call, so a callback that calls Kill(true) on this sequence does not fire
        // itself again.
        e.fired = true;
        if (e.callback) e.callback();
      }
      if (!IsActive()) return;
    }
  }
  // If a 1 s loop goes from 0.9 to 1.3, this renders 1.0 before the reset, so parts in the last
  // 0.1 s are not lost.
  void FinishLoop() override { Render(end_); }
  void ResetToStart() override {
    // Latest first, so that where two parts animate the same value the earliest start value is what shows.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
      it->fired = false;
      if (it->tween) it->tween->Rewind();
    }
  }

 private:
  struct Entry {
    double start;
    std::shared_ptr<detail::TweenCore> tween;  // or a callback
    std::function<void()> callback;
    bool fired = false;
  };
  std::deque<Entry> entries_;
  double end_ = 0;        // seconds of one loop so far
  double lastStart_ = 0;  // where Join places
};

// Unchecked cast: it relies on Sequence handles getting their core from MakeSequence.
SequenceCore* AsSequence(const std::shared_ptr<detail::TweenCore>& core) {
  return static_cast<SequenceCore*>(core.get());
}

bool CanNest(const std::shared_ptr<detail::TweenCore>& sequence, const Tween& tween,
             const std::shared_ptr<detail::TweenCore>& inner) {
  if (!sequence) return false;
  if (!inner) {
    Log::Warning("Sequence: an empty tween handle was ignored");
    return false;
  }
  // A sequence placed in itself would own itself and recurse on render; a tween in two sequences
  // would be driven by two clocks.
  if (inner == sequence || inner->nested) {
    Log::Warning("Sequence: a tween that already belongs to a sequence was ignored");
    return false;
  }
  if (!tween.IsActive()) {
    Log::Warning("Sequence: a tween that has already ended was ignored");
    return false;
  }
  return true;
}

}  // namespace

Sequence& Sequence::Append(const Tween& tween) {
  if (CanNest(core_, tween, tween.core_)) AsSequence(core_)->Place(tween.core_, false);
  return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
  if (CanNest(core_, tween, tween.core_)) AsSequence(core_)->Place(tween.core_, true);
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (core_) AsSequence(core_)->Interval(seconds);
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
  if (core_) AsSequence(core_)->Callback(std::move(fn));
  return *this;
}

float Sequence::Duration() const { return core_ ? static_cast<float>(core_->LoopDuration()) : 0.f; }

Sequence MakeSequence(std::shared_ptr<LifeToken> target) {
  auto core = std::make_shared<SequenceCore>(std::move(target));
  TweenManager::Instance().Add(core);
  return Sequence(core);
}

}  // namespace engine::tween

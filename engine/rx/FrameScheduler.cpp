#include "engine/rx/FrameScheduler.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/context/Context.h"
#include "engine/log/Log.h"

namespace engine::rx {
namespace {
constexpr double kTolerance = 1e-6;
// Task ids are unique in the process: a stale id kept past its engine never cancels a task of the next engine's.
FrameScheduler::TaskId g_nextId = 1;
}  // namespace

FrameScheduler& FrameScheduler::Instance() { return Context::Here<FrameScheduler>(); }

FrameScheduler::TaskId FrameScheduler::After(double seconds, std::function<void()> task) {
  // The period of -1 marks the task as one-shot.
  return Schedule(now_ + std::max(0.0, seconds), -1, std::move(task));
}

FrameScheduler::TaskId FrameScheduler::Every(double period, std::function<void()> task) {
  period = std::max(0.0, period);
  return Schedule(now_ + period, period, std::move(task));
}

FrameScheduler::TaskId FrameScheduler::Schedule(double due, double period, std::function<void()> task) {
  const TaskId id = g_nextId++;
  (ticking_ ? added_ : tasks_).push_back(Task{id, due, period, std::move(task)});
  return id;
}

void FrameScheduler::Cancel(TaskId id) {
  for (auto* list : {&tasks_, &added_}) {
    auto it = std::find_if(list->begin(), list->end(), [id](const Task& t) { return t.id == id; });
    if (it == list->end()) continue;
    // While ticking the task may be the one running: only mark it, the tick removes it at its end.
    if (ticking_)
      it->done = true;
    else
      list->erase(it);
    return;
  }
}

void FrameScheduler::Tick(float scaledDelta) {
  if (ticking_) {
    Log::Warning("FrameScheduler::Tick called from inside a tick; ignored");
    return;
  }
  now_ += scaledDelta;
  ticking_ = true;
  // tasks_ does not grow during the loop (new tasks go to added_), so references into it stay valid.
  for (Task& t : tasks_) {
    if (t.done || now_ + kTolerance < t.due) continue;
    // Settled before the call, so a task that runs now no longer counts as pending if it is
    // one-shot. A repeating task moves on by one period from its due time, not from now, so late
    // ticks cause no drift: with period 0.1, a run at 0.13 is followed by one due at 0.2.
    if (t.period < 0)
      t.done = true;
    else if (t.period > 0)
      t.due += t.period;
    try {
      t.run();
    } catch (const std::exception& e) {
      Log::Error(std::string("Scheduled task failed: ") + e.what());
      t.done = true;
    } catch (...) {
      Log::Error("Scheduled task failed: unknown error");
      t.done = true;
    }
  }
  ticking_ = false;
  tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(), [](const Task& t) { return t.done; }), tasks_.end());
  // Appended after the older tasks, which keeps the order of scheduling; those cancelled within
  // the tick are left out.
  for (Task& t : added_)
    if (!t.done) tasks_.push_back(std::move(t));
  added_.clear();
}

void FrameScheduler::Reset() {
  if (ticking_) {
    for (auto& t : tasks_) t.done = true;
    for (auto& t : added_) t.done = true;
  } else {
    tasks_.clear();
    added_.clear();
  }
  now_ = 0;
}

std::size_t FrameScheduler::PendingCount() const {
  auto live = [](const Task& t) { return !t.done; };
  return static_cast<std::size_t>(std::count_if(tasks_.begin(), tasks_.end(), live) +
                                  std::count_if(added_.begin(), added_.end(), live));
}

}  // namespace engine::rx

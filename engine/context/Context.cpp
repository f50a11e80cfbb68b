#include "engine/context/Context.h"

#include <algorithm>
#include <atomic>

namespace engine {
namespace {
/// Every live context but the process's, in the order they were made current (the others first).
std::vector<Context*>& Live() {
  // Never destroyed: a context may outlive static destruction order.
  static auto* live = new std::vector<Context*>();
  return *live;
}
}  // namespace

Context::Context() { Live().push_back(this); }

Context::~Context() {
  {
    Scope own(*this);
    while (!made_.empty()) {
      const std::size_t i = made_.back();
      made_.pop_back();
      // Emptied before the object goes, so a Get for it meanwhile makes a new one (destroyed by this loop).
      Slot slot = slots_[i];
      slots_[i] = Slot{};
      ++epoch_;
      slot.destroy(slot.object);
    }
  }
  auto& live = Live();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  if (current_ == this) SetCurrent(Newest());
}

Context& Context::Process() {
  static auto* process = new Context(ProcessTag{});
  return *process;
}

void Context::MakeCurrent() {
  auto& live = Live();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  live.push_back(this);
  madeCurrent_ = true;
  SetCurrent(this);
}

std::size_t Context::NextSlotIndex() {
  static std::atomic<std::size_t> next{0};
  return next++;
}

void* Context::Make(std::size_t index, void* (*make)(), void (*destroy)(void*)) {
  // The object is made before its slot is filled: making it may fill other slots (and grow the table).
  void* object = make();
  if (index >= slots_.size()) slots_.resize(index + 1);
  slots_[index] = Slot{object, destroy};
  made_.push_back(index);
  return object;
}

void Context::Restore(Context* previous) {
  const auto& live = Live();
  const bool alive = !previous || previous == &Process() || std::find(live.begin(), live.end(), previous) != live.end();
  SetCurrent(alive ? previous : Newest());
}

Context* Context::Newest() {
  const auto& live = Live();
  for (auto it = live.rbegin(); it != live.rend(); ++it)
    if ((*it)->madeCurrent_) return *it;
  return nullptr;
}

}  // namespace engine

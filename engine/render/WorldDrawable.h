#pragma once
#include <cstdint>
#include <vector>

#include "engine/object/Component.h"

namespace engine {

class Renderer;
class Camera;

/// Keeps a list of the live members of one kind (active cameras, drawables, masks) with O(1) add and remove.
/// Members carry their own slot index. One list per context (its engine's). Main thread only.
template <class T>
class ActiveList {
 public:
  void Add(T* item, size_t& slot) {
    if (slot != SIZE_MAX) return;
    slot = items_.size();
    items_.push_back(item);
    slots_.push_back(&slot);
  }
  void Remove(size_t& slot) {
    // Not in this list (one of another context's): nothing to take out.
    if (slot >= items_.size() || slots_[slot] != &slot) return;
    size_t last = items_.size() - 1;
    if (slot != last) {
      items_[slot] = items_[last];
      slots_[slot] = slots_[last];
      *slots_[slot] = slot;
    }
    items_.pop_back();
    slots_.pop_back();
    slot = SIZE_MAX;
  }
  const std::vector<T*>& items() const { return items_; }

 private:
  std::vector<T*> items_;
  std::vector<size_t*> slots_;
};

/// Counter that orders things by when they became active ("order of appearance"); the current context's.
uint64_t NextAppearance();

/// Base of the components the renderer draws in the world: sprites, trails, particle systems. Drawn sorted by
/// `sortingOrder`, then by order of appearance (the order in which they became active). Derived classes that
/// override OnEnable/OnDisable call these.
class WorldDrawable : public Component {
 public:
  int sortingOrder = 0;

  void Reflect(Reflector& r) override;
  void OnEnable() override;
  void OnDisable() override;
  ~WorldDrawable() override;

  /// Draws itself as `cam` sees it; called in the render phase only.
  virtual void Draw(Renderer& r, const Camera& cam) = 0;

  uint64_t appearance() const { return appearance_; }
  /// Every enabled drawable whose node is active, in no particular order.
  static const std::vector<WorldDrawable*>& All();

 private:
  size_t slot_ = SIZE_MAX;
  uint64_t appearance_ = 0;
};

}  // namespace engine

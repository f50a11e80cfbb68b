#pragma once
#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace engine {

namespace detail {
/// Free blocks by size class (multiples of 16 bytes up to 1 KiB); larger blocks go to the heap every time. Blocks are
/// never handed back to the heap, so what a race makes and drops every few frames (tweens, message payloads)
/// allocates nothing once the first of each size has been made. Main thread only.
class BlockRecycler {
 public:
  static constexpr std::size_t kGrain = 16;
  static constexpr std::size_t kClasses = 64;

  static void* Take(std::size_t bytes) {
    const std::size_t c = ClassOf(bytes);
    if (c >= kClasses) return ::operator new(bytes);
    Free*& head = Heads()[c];
    if (Free* f = head) {
      head = f->next;
      return f;
    }
    return ::operator new((c + 1) * kGrain);
  }
  static void Give(void* p, std::size_t bytes) noexcept {
    const std::size_t c = ClassOf(bytes);
    if (c >= kClasses) {
      ::operator delete(p);
      return;
    }
    Free* f = static_cast<Free*>(p);
    f->next = Heads()[c];
    Heads()[c] = f;
  }

 private:
  struct Free {
    Free* next;
  };
  static std::size_t ClassOf(std::size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / kGrain; }
  static Free** Heads() {
    static Free* heads[kClasses] = {};
    return heads;
  }
};
}  // namespace detail

/// A standard allocator over the block recycler: for objects of a few known kinds made and dropped often on the main
/// thread. Alignment up to 16 bytes.
template <class T>
struct RecycledAllocator {
  using value_type = T;
  RecycledAllocator() = default;
  template <class U>
  RecycledAllocator(const RecycledAllocator<U>&) {}
  T* allocate(std::size_t n) {
    static_assert(alignof(T) <= detail::BlockRecycler::kGrain);
    return static_cast<T*>(detail::BlockRecycler::Take(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { detail::BlockRecycler::Give(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const RecycledAllocator<U>&) const {
    return true;
  }
};

/// std::make_shared with recycled blocks: a fresh object every time, without a heap allocation once warmed.
template <class T, class... Args>
std::shared_ptr<T> MakeRecycled(Args&&... args) {
  return std::allocate_shared<T>(RecycledAllocator<T>(), std::forward<Args>(args)...);
}

/// Makes and drops one T, so that the first MakeRecycled<T> of a later frame finds its block ready.
template <class T, class... Args>
void WarmRecycled(Args&&... args) {
  MakeRecycled<T>(std::forward<Args>(args)...).reset();
}

}  // namespace engine

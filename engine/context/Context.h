#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

/// The engine's mutable state: one object per subsystem (the scheduler, the tweens, the assets, the input, the
/// physics world's place...), each made in a slot of the current context on first use and destroyed with it.
/// `Engine` owns one and makes it current while it lives, so two engines in one process never share state and a new
/// engine starts clean. The context knows none of its users: a subsystem keeps its state in a type of its own and
/// reaches it with `Context::Here<State>()` (through a cache, else an index into a table: no search).
///
/// Which context is current: the one a `Scope` put in place; else the newest live context made current with
/// `MakeCurrent` (the newest engine); else the process's own context, which code that runs with no engine (tools,
/// the data check, unit tests, start-up before the engine) uses and which is never destroyed. Main thread only.
class Context {
 public:
  Context();
  /// Destroys the slots in the reverse order of their making, with this context current meanwhile (so what a slot
  /// reaches while it goes is its own context's); a slot that a going one makes is destroyed too. Then, if it was
  /// current, the newest live context made current before it takes over.
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  static Context& Current() { return current_ ? *current_ : Process(); }
  /// The process's context: current when no engine lives; never destroyed.
  static Context& Process();

  /// This context's T, default-made on first use. The reference stays valid until the context is destroyed.
  template <class T>
  T& Get() {
    const std::size_t i = SlotIndex<T>();
    if (i < slots_.size() && slots_[i].object) [[likely]]
      return *static_cast<T*>(slots_[i].object);
    return *static_cast<T*>(Make(i, &New<T>, &Delete<T>));
  }
  /// Current().Get<T>(), the form for every frame: a cache that is emptied whenever the current context changes or a
  /// slot goes, so it costs a comparison where nothing changed.
  template <class T>
  static T& Here() {
    Cached<T>& c = cached<T>;
    if (c.epoch == epoch_) [[likely]]
      return *c.object;
    const std::uint64_t epoch = epoch_;
    T* object = &Current().Get<T>();
    if (epoch == epoch_) c = {epoch, object};
    return *object;
  }

  /// This context's T when one was made, else null.
  template <class T>
  T* Find() const {
    const std::size_t i = SlotIndex<T>();
    return i < slots_.size() ? static_cast<T*>(slots_[i].object) : nullptr;
  }

  /// Current from now on, until another is made current or this one is destroyed (what an engine does).
  void MakeCurrent();

  /// Makes a context current for a scope (an engine's frame; code that acts on an engine that is not the newest),
  /// then the one that was current before it, or the newest live one when that one is gone meanwhile.
  class Scope {
   public:
    explicit Scope(Context& context) : previous_(current_) {
      if (previous_ != &context) SetCurrent(&context);
    }
    ~Scope() {
      if (current_ != previous_) Restore(previous_);
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Context* previous_;
  };

 private:
  struct Slot {
    void* object = nullptr;
    void (*destroy)(void*) = nullptr;
  };
  template <class T>
  struct Cached {
    std::uint64_t epoch = 0;
    T* object = nullptr;
  };
  struct ProcessTag {};
  explicit Context(ProcessTag) {}  // not among the live ones: it never goes

  template <class T>
  static std::size_t SlotIndex() {
    static const std::size_t index = NextSlotIndex();
    return index;
  }
  template <class T>
  static void* New() {
    return new T();
  }
  template <class T>
  static void Delete(void* p) {
    delete static_cast<T*>(p);
  }
  static std::size_t NextSlotIndex();
  void* Make(std::size_t index, void* (*make)(), void (*destroy)(void*));
  static void Restore(Context* previous);
  static void SetCurrent(Context* context) {
    current_ = context;
    ++epoch_;
  }
  /// The newest live context made current; null (the process's) when none lives.
  static Context* Newest();

  static inline Context* current_ = nullptr;  // null: the process's context
  static inline std::uint64_t epoch_ = 1;     // moves on whenever a Here cache may be stale
  template <class T>
  static inline constinit Cached<T> cached{};
  std::vector<Slot> slots_;
  std::vector<std::size_t> made_;  // slot indices in the order they were made
  bool madeCurrent_ = false;
};

}  // namespace engine

#pragma once
#include <memory>

namespace engine {

/// Shared liveness flag of an engine object; weak handles read it to know whether their target still exists.
struct LifeToken {
  bool alive = true;
};

/// Base of everything a `Ref<T>` can point at (nodes, components, assets). Not copyable.
class Object {
 public:
  Object() : token_(std::make_shared<LifeToken>()) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { token_->alive = false; }

  /// The liveness token: stays valid after the object is gone and then reads `alive == false`.
  const std::shared_ptr<LifeToken>& Token() const { return token_; }
  bool Alive() const { return token_->alive; }

 protected:
  /// Called when the engine destroys the object, before its memory goes: from now on every Ref reads null.
  void MarkDead() { token_->alive = false; }

 private:
  std::shared_ptr<LifeToken> token_;
};

/// Weak handle to an engine object: reads null once the target has been destroyed, never dangles.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { Reset(p); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) {
    Reset(other.get());
  }

  T* get() const { return (token_ && token_->alive) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }

  void Reset(T* p = nullptr) {
    ptr_ = p;
    if (p)
      token_ = static_cast<const Object*>(p)->Token();
    else
      token_.reset();
  }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<LifeToken> token_;
};

}  // namespace engine

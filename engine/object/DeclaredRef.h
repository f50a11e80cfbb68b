#pragma once
#include "engine/object/Component.h"

namespace engine {

/// A component reference whose class is only declared where the field lives: a locator that must not include the
/// headers of everything it hands out. Scene data sets it like a Ref ("ref:path#Type"); the load checks that the
/// target is of the registered type `typeName` or derives from it, so the conversion in get() is sound.
template <class T>
class DeclaredRef {
 public:
  explicit DeclaredRef(const char* typeName) : typeName_(typeName) {}

  /// Null once the target is destroyed. T must be complete where this is called.
  T* get() const { return static_cast<T*>(target_.get()); }
  T* operator->() const { return get(); }
  explicit operator bool() const { return target_.get() != nullptr; }
  /// For scenes built in code.
  DeclaredRef& operator=(T* target) {
    target_.Reset(target);
    return *this;
  }

  const char* typeName() const { return typeName_; }
  /// For the loader, which has checked the type by name.
  void ResetChecked(Component* target) { target_.Reset(target); }

 private:
  const char* typeName_;
  Ref<Component> target_;
};

}  // namespace engine

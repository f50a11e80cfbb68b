#pragma once
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/object/Component.h"
#include "engine/object/LoadError.h"

namespace engine {

class Asset;
class Object;

/// Names of component and asset types, their factories, and the methods scene events may call.
class TypeRegistry {
 public:
  using Method = std::function<void(Object&, const nlohmann::json& arg)>;
  struct Entry {
    std::string name;
    /// The C++ base named where the type registers; its registered name (if any) is found when asked, since
    /// registrations run in no set order.
    std::type_index base = typeid(void);
    bool isAsset = false;
    std::function<std::unique_ptr<Object>()> make;  // empty for an abstract type
    std::map<std::string, Method, std::less<>> methods;
  };

  static TypeRegistry& Instance();

  Entry& Add(std::string name, std::type_index type, bool isAsset, std::function<std::unique_ptr<Object>()> make);
  const Entry* Find(std::string_view name) const;
  const std::string& NameOf(std::type_index type) const;
  std::unique_ptr<Component> CreateComponent(std::string_view name) const;
  std::unique_ptr<Asset> CreateAsset(std::string_view name) const;
  /// True when `typeName` is `base` or derives from it through registered types.
  bool IsA(std::string_view typeName, std::string_view base) const;
  /// Finds a method by name on the type or its registered bases.
  const Method* FindMethod(std::string_view typeName, std::string_view method) const;

 private:
  /// The entry of the type's base, when the base registered.
  const Entry* BaseOf(const Entry& e) const;

  std::map<std::string, Entry, std::less<>> entries_;
  std::map<std::type_index, std::string> names_;
};

/// What a type registers besides its name: the methods scene events may call, and its base (set by YORLA_TYPE in
/// Reflect.h, the one way a type registers: `YORLA_TYPE(Ball, engine::Component, fields...).Method("StopBall",
/// &Ball::StopBall);`).
template <class T>
class Registration {
 public:
  explicit Registration(TypeRegistry::Entry& e) : entry_(&e) {}
  /// Methods registered on B are T's too, and T answers to B's name in type checks (IsA).
  template <class B>
  Registration& Base() {
    entry_->base = typeid(B);
    return *this;
  }
  Registration& Method(std::string name, void (T::*fn)()) {
    entry_->methods[std::move(name)] = [fn](Object& o, const nlohmann::json&) { (static_cast<T&>(o).*fn)(); };
    return *this;
  }
  template <class Arg>
  Registration& Method(std::string name, void (T::*fn)(Arg)) {
    using A = std::decay_t<Arg>;
    entry_->methods[std::move(name)] = [fn](Object& o, const nlohmann::json& arg) {
      (static_cast<T&>(o).*fn)(arg.get<A>());
    };
    return *this;
  }

 private:
  TypeRegistry::Entry* entry_;
};

template <class T>
Registration<T> RegisterComponent(std::string name) {
  return Registration<T>(TypeRegistry::Instance().Add(std::move(name), typeid(T), false,
                                                      [] { return std::unique_ptr<Object>(Component::Make<T>()); }));
}
template <class T>
Registration<T> RegisterAsset(std::string name) {
  return Registration<T>(
      TypeRegistry::Instance().Add(std::move(name), typeid(T), true, [] { return std::unique_ptr<Object>(new T()); }));
}

}  // namespace engine

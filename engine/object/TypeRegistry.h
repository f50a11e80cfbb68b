#pragma once
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/object/Component.h"

namespace engine {

class Asset;
class Object;

/// Raised when scene data is wrong: names the file and field.
class LoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Names of component and asset types, their factories, and the methods scene events may call.
class TypeRegistry {
 public:
  using Method = std::function<void(Object&, const nlohmann::json& arg)>;
  struct Entry {
    std::string name;
    std::string base;  // registered base type whose methods are inherited
    bool isAsset = false;
    std::function<std::unique_ptr<Object>()> make;
    std::map<std::string, Method, std::less<>> methods;
  };

  static TypeRegistry& Instance();

  Entry& Add(std::string name, std::type_index type, bool isAsset, std::function<std::unique_ptr<Object>()> make);
  const Entry* Find(std::string_view name) const;
  const std::string& NameOf(std::type_index type) const;
  std::unique_ptr<Component> CreateComponent(std::string_view name) const;
  std::unique_ptr<Asset> CreateAsset(std::string_view name) const;
  /// True when `typeName` is `base` or registers it (or one of its bases) as its base.
  bool IsA(std::string_view typeName, std::string_view base) const;
  /// Finds a method by name on the type or its registered bases.
  const Method* FindMethod(std::string_view typeName, std::string_view method) const;

 private:
  std::map<std::string, Entry, std::less<>> entries_;
  std::map<std::type_index, std::string> names_;
};

/// Fluent registration: `static auto reg = RegisterComponent<Ball>("Ball").Method("StopBall", &Ball::StopBall);`
template <class T>
class Registration {
 public:
  explicit Registration(TypeRegistry::Entry& e) : entry_(&e) {}
  Registration& Base(std::string baseName) {
    entry_->base = std::move(baseName);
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
  return Registration<T>(TypeRegistry::Instance().Add(std::move(name), typeid(T), true,
                                                        [] { return std::unique_ptr<Object>(new T()); }));
}

/// Registers a type from its .cpp; the executables link the libraries whole so these always run.
#define YORLA_CONCAT2(a, b) a##b
#define YORLA_CONCAT(a, b) YORLA_CONCAT2(a, b)
#define YORLA_COMPONENT(T) [[maybe_unused]] static auto YORLA_CONCAT(yorla_reg_, __LINE__) = ::engine::RegisterComponent<T>(#T)
#define YORLA_ASSET(T) [[maybe_unused]] static auto YORLA_CONCAT(yorla_reg_, __LINE__) = ::engine::RegisterAsset<T>(#T)

}  // namespace engine

#pragma once
// Reading fields from scene data, and the one statement by which a type describes itself to it (YORLA_TYPE). Included
// by the .cpp files that describe or read types; headers declare `Reflect` and include only Serializer.h, if anything.
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>
#if defined(__GNUC__) && !defined(__clang__)
#include <tr2/type_traits>
#endif

#include "engine/math/Math.h"
#include "engine/meta/FieldList.h"
#include "engine/object/Asset.h"
#include "engine/object/DeclaredRef.h"
#include "engine/object/Node.h"
#include "engine/object/Object.h"
#include "engine/object/Serializer.h"
#include "engine/object/TypeRegistry.h"

namespace engine {

/// What a reader needs while filling fields: where it is (for error messages) and the refs to resolve later.
class LoadContext {
 public:
  explicit LoadContext(std::string file) : file_(std::move(file)) {}

  /// "file: a.b.c: message" as a LoadError.
  [[noreturn]] void Fail(const std::string& message) const;
  std::string Where() const;
  void Push(std::string part) { path_.push_back(std::move(part)); }
  void Pop() { path_.pop_back(); }

  /// Queues a reference "ref:path#Type" to be resolved once every node of the file exists.
  void DeferRef(std::string text, std::function<void(Node* node, Component* comp)> assign, bool wantsComponent);
  /// Resolves the queued references against `scene` roots or a prefab instance `root`.
  void ResolveRefs(Scene* scene, Node* root);

  const std::string& file() const { return file_; }
  bool checkOnly = false;

 private:
  struct Pending {
    std::string text, where;
    std::function<void(Node*, Component*)> assign;
    bool wantsComponent;
  };
  std::string file_;
  std::vector<std::string> path_;
  std::vector<Pending> pending_;
};

template <class E, class = void>
struct HasEnumNames : std::false_type {};
template <class E>
struct HasEnumNames<E, std::void_t<decltype(EnumNames<E>::names)>> : std::true_type {};

/// Visits fields by name while a component or asset is read from data; unknown keys fail the load.
class Reflector {
 public:
  Reflector(const json& obj, LoadContext& ctx) : obj_(obj), ctx_(ctx) {}

  template <class T>
  void operator()(std::string_view key, T& field) {
    used_.push_back(key);
    auto it = obj_.find(key);
    if (it == obj_.end()) return;
    ctx_.Push(std::string(key));
    Serializer<T>::Read(*it, field, ctx_);
    ctx_.Pop();
  }
  /// Keys consumed by the caller itself ("type", "enabled").
  void Allow(const char* key) { used_.push_back(key); }
  /// Fails on any key no field claimed.
  void Finish() const;
  LoadContext& context() { return ctx_; }

 private:
  const json& obj_;
  LoadContext& ctx_;
  std::vector<std::string_view> used_;
};

namespace detail {
template <class T>
void ReadNumber(const json& j, T& out, LoadContext& ctx) {
  if (!j.is_number()) ctx.Fail("expected a number");
  if constexpr (std::is_integral_v<T>) {
    if (!j.is_number_integer() && !j.is_number_unsigned()) ctx.Fail("expected a whole number");
    auto v = j.get<long long>();
    if (v < static_cast<long long>(std::numeric_limits<T>::min()) ||
        v > static_cast<long long>(std::numeric_limits<T>::max()))
      ctx.Fail("number out of range");
    out = static_cast<T>(v);
  } else {
    out = j.get<T>();
  }
}
template <class V>
void ReadFloats(const json& j, float* out, size_t n, size_t minN, LoadContext& ctx) {
  if (!j.is_array() || j.size() < minN || j.size() > n)
    ctx.Fail("expected an array of " + std::to_string(n) + " numbers");
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) ctx.Fail("expected numbers");
    out[i] = j[i].get<float>();
  }
}
}  // namespace detail

template <>
struct Serializer<bool> {
  static void Read(const json& j, bool& v, LoadContext& ctx) {
    if (!j.is_boolean()) ctx.Fail("expected true or false");
    v = j.get<bool>();
  }
};
template <class T>
struct Serializer<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
  static void Read(const json& j, T& v, LoadContext& ctx) { detail::ReadNumber(j, v, ctx); }
};
template <>
struct Serializer<std::string> {
  static void Read(const json& j, std::string& v, LoadContext& ctx) {
    if (!j.is_string()) ctx.Fail("expected a text");
    v = j.get<std::string>();
  }
};
template <>
struct Serializer<Vec2> {
  static void Read(const json& j, Vec2& v, LoadContext& ctx) { detail::ReadFloats<Vec2>(j, &v.x, 2, 2, ctx); }
};
template <>
struct Serializer<Vec3> {
  static void Read(const json& j, Vec3& v, LoadContext& ctx) {
    v.z = 0;
    detail::ReadFloats<Vec3>(j, &v.x, 3, 2, ctx);
  }
};
template <>
struct Serializer<Color> {
  /// [r, g, b] or [r, g, b, a] from 0 to 1, or "#rrggbb" / "#rrggbbaa".
  static void Read(const json& j, Color& v, LoadContext& ctx);
};
template <class T>
struct Serializer<std::vector<T>> {
  static void Read(const json& j, std::vector<T>& v, LoadContext& ctx) {
    if (!j.is_array()) ctx.Fail("expected an array");
    v.clear();
    v.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      ctx.Push('[' + std::to_string(i) + ']');
      Serializer<T>::Read(j[i], v[i], ctx);
      ctx.Pop();
    }
  }
};
template <class T, size_t N>
struct Serializer<std::array<T, N>> {
  static void Read(const json& j, std::array<T, N>& v, LoadContext& ctx) {
    if (!j.is_array() || j.size() != N) ctx.Fail("expected an array of " + std::to_string(N));
    for (size_t i = 0; i < N; ++i) {
      ctx.Push('[' + std::to_string(i) + ']');
      Serializer<T>::Read(j[i], v[i], ctx);
      ctx.Pop();
    }
  }
};
template <class E>
struct Serializer<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void Read(const json& j, E& v, LoadContext& ctx) {
    if constexpr (HasEnumNames<E>::value) {
      if (j.is_string()) {
        const auto& names = EnumNames<E>::names;
        for (size_t i = 0; i < names.size(); ++i)
          if (j.get<std::string>() == names[i]) {
            v = static_cast<E>(i);
            return;
          }
        ctx.Fail("unknown value \"" + j.get<std::string>() + "\"");
      }
    }
    if (!j.is_number_integer()) ctx.Fail("expected an enumeration value");
    v = static_cast<E>(j.get<int>());
  }
};

/// "ref:Path/To/Node#Type" (a component) or "ref:Path/To/Node" (a node).
template <class T>
struct Serializer<Ref<T>> {
  static void Read(const json& j, Ref<T>& v, LoadContext& ctx) {
    if (j.is_null()) {
      v.Reset();
      return;
    }
    if (!j.is_string() || j.get<std::string>().rfind("ref:", 0) != 0) ctx.Fail("expected \"ref:path#Type\"");
    Ref<T>* slot = &v;
    constexpr bool isNode = std::is_same_v<T, Node>;
    ctx.DeferRef(
        j.get<std::string>(),
        [slot](Node* node, Component* comp) {
          if constexpr (isNode) {
            (void)comp;
            slot->Reset(node);
          } else {
            (void)node;
            auto* t = dynamic_cast<T*>(comp);
            if (!t) throw LoadError("is not of the field's type");
            slot->Reset(t);
          }
        },
        !isNode);
  }
};

/// "ref:Path/To/Node#Type" for a component whose class the field's owner only declares.
template <class T>
struct Serializer<DeclaredRef<T>> {
  static void Read(const json& j, DeclaredRef<T>& v, LoadContext& ctx) {
    if (j.is_null()) {
      v.ResetChecked(nullptr);
      return;
    }
    if (!j.is_string() || j.get<std::string>().rfind("ref:", 0) != 0) ctx.Fail("expected \"ref:path#Type\"");
    DeclaredRef<T>* slot = &v;
    ctx.DeferRef(
        j.get<std::string>(),
        [slot](Node*, Component* comp) {
          if (!TypeRegistry::Instance().IsA(comp->TypeName(), slot->typeName()))
            throw LoadError(std::string("is not a ") + slot->typeName());
          slot->ResetChecked(comp);
        },
        true);
  }
};

/// "asset:path" names a configuration asset.
template <class T>
struct Serializer<T*, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
  static void Read(const json& j, T*& v, LoadContext& ctx) {
    if (j.is_null()) {
      v = nullptr;
      return;
    }
    if (!j.is_string() || j.get<std::string>().rfind("asset:", 0) != 0) ctx.Fail("expected \"asset:path\"");
    Asset* a = nullptr;
    try {
      a = AssetDatabase::Instance().Load(j.get<std::string>().substr(6));
    } catch (const LoadError& e) {
      ctx.Fail(e.what());
    }
    v = dynamic_cast<T*>(a);
    if (!v) ctx.Fail("asset " + j.get<std::string>() + " is a " + a->typeName + ", not of the field's type");
  }
};

/// A plain struct with `void Reflect(Reflector&)` (see YORLA_STRUCT) is read from a JSON object.
template <class T, class = void>
struct HasReflect : std::false_type {};
template <class T>
struct HasReflect<T, std::void_t<decltype(std::declval<T&>().Reflect(std::declval<Reflector&>()))>> : std::true_type {};

template <class T>
struct Serializer<T, std::enable_if_t<std::is_class_v<T> && HasReflect<T>::value && !std::is_base_of_v<Object, T>>> {
  static void Read(const json& j, T& v, LoadContext& ctx) {
    if (!j.is_object()) ctx.Fail("expected an object");
    Reflector r(j, ctx);
    v.Reflect(r);
    r.Finish();
  }
};

namespace detail {
#if defined(__GNUC__) && !defined(__clang__)
template <class B, class List>
struct InBaseList;
template <class B, class... Bases>
struct InBaseList<B, std::tr2::__reflection_typelist<Bases...>>
    : std::bool_constant<(std::is_same_v<B, Bases> || ...)> {};
template <class B, class T>
constexpr bool kIsDirectBase = InBaseList<B, typename std::tr2::direct_bases<T>::type>::value;
#else
template <class B, class T>
constexpr bool kIsDirectBase = std::is_base_of_v<B, T>;
#endif
}  // namespace detail

/// Registers T under `name` with B as its base (see YORLA_TYPE). A type that cannot be made (abstract, or with a
/// protected constructor) registers without a factory: data may name it in type checks, never create it.
template <class T, class B>
Registration<T> RegisterType(std::string name) {
  static_assert(detail::kIsDirectBase<B, T>, "YORLA_TYPE names the type's direct base");
  if constexpr (std::is_abstract_v<T> || !std::is_default_constructible_v<T>)
    return Registration<T>(TypeRegistry::Instance().Add(std::move(name), typeid(T), std::is_base_of_v<Asset, T>, {}))
        .template Base<B>();
  else if constexpr (std::is_base_of_v<Asset, T>)
    return RegisterAsset<T>(std::move(name)).template Base<B>();
  else
    return RegisterComponent<T>(std::move(name)).template Base<B>();
}

}  // namespace engine

/// How a component or asset type describes itself to scene data, in its .cpp, once: its name (the class name), its
/// direct base and the fields data may set, by member name (a trailing underscore is not part of the key):
///
///     YORLA_TYPE(Ball, engine::Component, speedData, feverFactor, feverState)
///         .Method("StopBall", &Ball::StopBall);
///
/// With fields it defines T::Reflect (declared in the header), which reads the base's fields first; without, T keeps
/// its base's. Registration then offers the chained methods to scene events and inherits the base's. Use it at the
/// namespace of T, never inside an unnamed namespace of its own.
#define YORLA_TYPE(T, Base, ...)                                 \
  __VA_OPT__(void T::Reflect(::engine::Reflector& yorla_visit) { \
    Base::Reflect(yorla_visit);                                  \
    [[maybe_unused]] auto& yorla_object = *this;                 \
    YORLA_VISIT_FIELDS(__VA_ARGS__)                              \
  })                                                             \
  [[maybe_unused]] static const auto YORLA_CONCAT(yorla_type_, __LINE__) = ::engine::RegisterType<T, Base>(#T)

/// The fields of a plain struct read as a JSON object (an element of a component's list, for example); defines
/// T::Reflect, declared in the struct as `void Reflect(engine::Reflector& r);`.
#define YORLA_STRUCT(T, ...)                          \
  void T::Reflect(::engine::Reflector& yorla_visit) { \
    [[maybe_unused]] auto& yorla_object = *this;      \
    YORLA_VISIT_FIELDS(__VA_ARGS__)                   \
  }

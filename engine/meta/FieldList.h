#pragma once
// A type's fields named once, as a list of member names, for every visitor that walks them: scene data (Reflect.h)
// and the server records' JSON (game/rules/Records.cpp). Macros and one constexpr function only: this header has no
// dependencies, so code that must stay free of the engine's libraries can still use it.
#include <string_view>

// YORLA_FOR_EACH(M, a, b, c) expands to M(a) M(b) M(c); up to 256 names.
#define YORLA_PARENS ()
#define YORLA_EXPAND(...) YORLA_EXPAND4(YORLA_EXPAND4(YORLA_EXPAND4(YORLA_EXPAND4(__VA_ARGS__))))
#define YORLA_EXPAND4(...) YORLA_EXPAND3(YORLA_EXPAND3(YORLA_EXPAND3(YORLA_EXPAND3(__VA_ARGS__))))
#define YORLA_EXPAND3(...) YORLA_EXPAND2(YORLA_EXPAND2(YORLA_EXPAND2(YORLA_EXPAND2(__VA_ARGS__))))
#define YORLA_EXPAND2(...) __VA_ARGS__
#define YORLA_FOR_EACH(M, ...) __VA_OPT__(YORLA_EXPAND(YORLA_FOR_EACH_STEP(M, __VA_ARGS__)))
#define YORLA_FOR_EACH_STEP(M, x, ...) M(x) __VA_OPT__(YORLA_FOR_EACH_AGAIN YORLA_PARENS(M, __VA_ARGS__))
#define YORLA_FOR_EACH_AGAIN() YORLA_FOR_EACH_STEP

#define YORLA_CONCAT2(a, b) a##b
#define YORLA_CONCAT(a, b) YORLA_CONCAT2(a, b)

namespace engine {

/// The key of a member in data: its name without a trailing underscore (`pitch_` is written "pitch").
consteval std::string_view FieldKey(std::string_view member) {
  return member.ends_with('_') ? member.substr(0, member.size() - 1) : member;
}

}  // namespace engine

// Calls `yorla_visit(key, yorla_object.member)` for each listed member, in list order. The expanding code names the
// visitor `yorla_visit` and the object `yorla_object`.
#define YORLA_VISIT_FIELD(member) yorla_visit(::engine::FieldKey(#member), yorla_object.member);
#define YORLA_VISIT_FIELDS(...) YORLA_FOR_EACH(YORLA_VISIT_FIELD, __VA_ARGS__)

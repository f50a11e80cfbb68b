#pragma once
// What a header needs to say how its own type is read from scene data, without the reader itself (Reflect.h, which
// only the .cpp files that read fields include).
#include <nlohmann/json_fwd.hpp>

namespace engine {

using json = nlohmann::json;
class LoadContext;

/// Reads a field of type T from scene data: `static void Read(const json&, T&, LoadContext&)`. The general forms are
/// in Reflect.h; a type read in its own way specialises it next to its declaration.
template <class T, class Enable = void>
struct Serializer;

/// Value names of an enumeration, for reading it by name: specialise with `static constexpr std::array names`.
template <class E>
struct EnumNames;

}  // namespace engine

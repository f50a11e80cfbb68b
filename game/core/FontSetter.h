#pragma once
#include <array>

#include "engine/object/Component.h"
#include "engine/object/Serializer.h"
#include "game/core/FontSet.h"

enum class FontType { NORMAL = 0, BOLD = 1 };

template <>
struct engine::EnumNames<FontType> {
  static constexpr std::array<const char*, 2> names = {"NORMAL", "BOLD"};
};

/// Gives the UI text on its object the game's normal or bold face when it starts.
class FontSetter : public engine::Component {
 public:
  FontType fontType = FontType::NORMAL;
  /// Scene setting; required.
  FontSet* fontSet = nullptr;

  void Reflect(engine::Reflector& r) override;
  /// Sets the text's font to `fontSet.bold` for BOLD, `fontSet.normal` otherwise. An object without a text is left
  /// alone; a missing fontSet is an error of the scene (std::out_of_range).
  void Start() override;
};

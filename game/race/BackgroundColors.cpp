/*
 * Keeps one index into a cycle of colours, from which ocean and sky are both read.
 */
#include "game/race/BackgroundColors.h"

#include "engine/math/Random.h"
#include "engine/object/Reflect.h"
#include "engine/render/Camera.h"

YORLA_TYPE(BackgroundColors, engine::Asset, colors);

void BackgroundColors::PickForRace() { currentColorIdx = engine::Random::Range(0, static_cast<int>(colors.size())); }

engine::Color BackgroundColors::GetOceanColor() const { return colors.at(static_cast<size_t>(currentColorIdx)); }

engine::Color BackgroundColors::GetSkyColor() const {
  // The sky is the ocean's next neighbour and wraps at the end: with 3 colours and index 2 it is
  // colour 0.
  return colors.at(static_cast<size_t>((currentColorIdx + 1) % static_cast<int>(colors.size())));
}

void BackgroundColors::IncreaseIdx() {
  // An empty list has to stop here, as the modulo below would divide by zero.
  if (colors.empty()) throw std::out_of_range("BackgroundColors: no colours");
  currentColorIdx = (currentColorIdx + 1) % static_cast<int>(colors.size());
  if (auto* cam = engine::Camera::main()) cam->backgroundColor = GetOceanColor();
}

#pragma once
#include <algorithm>
#include <utility>
#include <vector>

#include "engine/math/Random.h"

/// A uniform key in [0, 100) from the game's seeded random source.
inline int DrawRandomKey() { return engine::Random::Range(0, 100); }

/// Shuffles by giving every item its own random key (drawn in list order) and sorting by key; items with equal keys
/// keep their list order, so an earlier item wins a tie. Every item is thus almost equally likely to come first.
template <class T, class KeyDraw>
void SortByRandomKey(std::vector<T>& items, KeyDraw&& drawKey) {
  std::vector<std::pair<int, T>> keyed;
  keyed.reserve(items.size());
  for (auto& item : items) keyed.emplace_back(drawKey(), std::move(item));
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < items.size(); ++i) items[i] = std::move(keyed[i].second);
}

template <class T>
void SortByRandomKey(std::vector<T>& items) {
  SortByRandomKey(items, DrawRandomKey);
}

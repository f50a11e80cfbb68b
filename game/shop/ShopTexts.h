#pragma once
#include <string>

namespace engine {
class Text;
}

/// Shows `text` on `label` in the player's language: the dictionary entry under the text's trimmed lower-case key,
/// else the text as the server wrote it (catalogue texts such as "1 hr" or a group name come from the server, so a
/// missing entry must not lower their case). A null label is left alone.
void ShowShopText(engine::Text* label, const std::string& text);
/// The same translation, as a value.
std::string ShopText(const std::string& text);
/// `text` with leading and trailing white space removed.
std::string Trimmed(const std::string& text);

/*
 * Turns server texts into dictionary keys by trimming and lower-casing them, with the untouched
 * text as the fallback: " 1 HR " is looked up as "1 hr".
 */
#include "game/shop/ShopTexts.h"

#include "engine/ui/Text.h"
#include "game/translation/YorlaTranslationService.h"
#include "game/translation/YorlaTranslator.h"

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  // Blank text must leave here, since substr would throw on a start of npos.
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

std::string ShopText(const std::string& text) {
  return YorlaTranslationService::Translate(YorlaTranslator::Lower(Trimmed(text)), text);
}

void ShowShopText(engine::Text* label, const std::string& text) {
  if (label) label->text = ShopText(text);
}

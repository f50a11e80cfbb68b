/*
 * Turns the node's position and the world-unit sizes into pixels through the camera, then draws
 * the text centred there, the outline copies first and the fill over them.
 */
#include "engine/render/WorldText.h"

#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/Renderer.h"

namespace engine {

YORLA_TYPE(WorldText, WorldDrawable, text, font, fontSize, color, outlineColor, outlineWidth);

void WorldText::Draw(Renderer& r, const Camera& cam) {
  if (text.empty() || color.a <= 0) return;
  const float ppu = cam.pixelsPerUnit();
  const Vec2 at = cam.WorldToScreen(node().position());
  TextStyle style;
  style.font = font ? font : Font::Get("NanumGothicBold");
  // Rounds to the nearest pixel: 0.5 units at 45 pixels per unit give 22.5, plus 0.5 makes 23.
  style.size = static_cast<int>(fontSize * ppu + 0.5f);
  style.color = color;
  style.align = TextAlign::Center;
  style.valign = TextVAlign::Middle;
  style.wrap = false;
  // One full size per byte plus 8: size 20 and three bytes make 68. Centring splits the spare
  // width evenly.
  const float w = static_cast<float>(style.size) * static_cast<float>(text.size()) + 8.f;
  const float h = static_cast<float>(style.size) * 1.5f;
  const float o = outlineWidth * ppu;
  if (o > 0 && outlineColor.a > 0) {
    // The same laid-out text drawn eight times around its place: one texture, tinted, never rendered again.
    TextStyle outline = style;
    // Scaled by the text's alpha, so the outline fades with it.
    outline.color = {outlineColor.r, outlineColor.g, outlineColor.b, outlineColor.a * color.a};
    // About 1/√2, so diagonal copies sit as far out as the straight ones.
    constexpr float kDiagonal = 0.7071f;
    const Vec2 around[8] = {{1, 0},
                            {-1, 0},
                            {0, 1},
                            {0, -1},
                            {kDiagonal, kDiagonal},
                            {-kDiagonal, kDiagonal},
                            {kDiagonal, -kDiagonal},
                            {-kDiagonal, -kDiagonal}};
    for (Vec2 d : around) r.DrawText(text, {at.x - w / 2 + d.x * o, at.y - h / 2 + d.y * o, w, h}, outline);
  }
  r.DrawText(text, {at.x - w / 2, at.y - h / 2, w, h}, style);
}

}  // namespace engine

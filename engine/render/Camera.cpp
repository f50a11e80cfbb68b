/*
 * Converts between world and canvas coordinates from the node's position and orthographicSize, and
 * picks the main camera. Enabled cameras sit in a list held by the current Context, which main()
 * scans afresh on each call.
 */
#include "engine/render/Camera.h"

#include "engine/context/Context.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/render/WorldDrawable.h"

namespace engine {
namespace {
ActiveList<Camera>& Cameras() { return Context::Here<ActiveList<Camera>>(); }
}  // namespace

YORLA_TYPE(Camera, Component, orthographicSize, backgroundColor);

Camera* Camera::main() {
  Camera* tagged = nullptr;
  Camera* any = nullptr;
  for (Camera* c : Cameras().items()) {
    if (!c->isActiveAndEnabled()) continue;
    if (!any || c->appearance_ < any->appearance_) any = c;
    if (c->node().CompareTag("MainCamera") && (!tagged || c->appearance_ < tagged->appearance_)) tagged = c;
  }
  return tagged ? tagged : any;
}

// At the default size 5 a world unit is 128 canvas units, so a point one unit right of and above
// the camera lands at (488, 512).
Vec2 Camera::WorldToScreen(Vec3 world) const {
  Vec3 c = node().position();
  float ppu = pixelsPerUnit();
  return {kPixelWidth * 0.5f + (world.x - c.x) * ppu, kPixelHeight * 0.5f - (world.y - c.y) * ppu};
}

Vec3 Camera::ScreenToWorld(Vec2 canvas) const {
  Vec3 c = node().position();
  float ppu = pixelsPerUnit();
  return {c.x + (canvas.x - kPixelWidth * 0.5f) / ppu, c.y - (canvas.y - kPixelHeight * 0.5f) / ppu, 0.f};
}

Bounds Camera::viewBounds() const {
  float h = 2.f * orthographicSize;
  return {node().position().xy(), {h * aspect(), h}};
}

// Enabling takes a new appearance number, and main() prefers the lowest.
void Camera::OnEnable() {
  appearance_ = NextAppearance();
  Cameras().Add(this, slot_);
}

void Camera::OnDisable() { Cameras().Remove(slot_); }

// Also reached after OnDisable has removed the slot, or with slot_ still SIZE_MAX when the camera
// was never enabled.
Camera::~Camera() { Cameras().Remove(slot_); }

}  // namespace engine

#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/math/Math.h"
#include "engine/object/Object.h"
#include "engine/tween/Tween.h"

namespace engine::tween {

/// Moves along a Catmull-Rom curve through `points` (the first point is where it starts) over `duration` seconds,
/// sampled `resolution` times per segment and travelled by length at the eased progress; each step goes to
/// `setter`. The curve is fixed when the tween is made. An overshooting ease stops at the path's ends. `target`
/// as for To: once it is gone the tween ends silently.
Tween Path(std::shared_ptr<LifeToken> target, std::function<void(Vec3)> setter, std::vector<Vec3> points,
           float duration, int resolution = 10);

}  // namespace engine::tween

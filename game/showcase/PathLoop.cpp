/*
 * Runs an endless tween over a path built from the node's position at enabling, and puts the node
 * back there on disabling.
 */
#include "game/showcase/PathLoop.h"

#include "engine/log/Log.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/tween/PathTween.h"

YORLA_TYPE(PathLoop, engine::Component, points, period);

void PathLoop::OnEnable() {
  namespace tw = engine::tween;
  home_ = node().localPosition();
  if (points.empty()) {
    engine::Log::Warning(ToString() + " :: no points; the node stays where it is");
    return;
  }
  std::vector<engine::Vec3> path;
  path.reserve(points.size() + 2);
  // The start is also the last point, which closes the loop: three offsets make a path of five
  // points.
  path.push_back(home_);
  for (engine::Vec2 p : points) path.push_back({home_.x + p.x, home_.y + p.y, home_.z});
  path.push_back(home_);
  engine::Node* n = &node();
  loop_ = tw::Path(
      Token(), [n](engine::Vec3 v) { n->SetLocalPosition(v); }, std::move(path), period > 0 ? period : 3.f, 12);
  loop_.SetEase(tw::Ease::Linear).SetLoops(-1);
}

void PathLoop::OnDisable() {
  // Without a running loop, as after an empty point list, the node's position is left alone.
  if (!loop_.IsActive()) return;
  loop_.Kill();
  node().SetLocalPosition(home_);
}

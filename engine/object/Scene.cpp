/*
 * Looks up nodes by slash path among a scene's roots and takes ownership of new roots, binding
 * each to the scene.
 */
#include "engine/object/Scene.h"

namespace engine {

Scene::~Scene() {
  loaded_ = false;
  roots_.clear();
}

// The first live root with a matching name decides; a later root of that name is not tried.
Node* Scene::Find(std::string_view path) const {
  auto slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (auto& r : roots_)
    if (r->name == first && !r->destroyQueued_)
      return slash == std::string_view::npos ? r.get() : r->Find(path.substr(slash + 1));
  return nullptr;
}

Node* Scene::AddRoot(std::unique_ptr<Node> node) {
  node->parent_ = nullptr;
  node->SetSceneRecursive(this);
  Node* raw = node.get();
  roots_.push_back(std::move(node));
  return raw;
}

Node* Scene::CreateRoot(std::string nodeName) { return AddRoot(std::make_unique<Node>(std::move(nodeName))); }

}  // namespace engine

#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/Node.h"

namespace engine {

/// A loaded scene: its root nodes, in load order. Owned by the SceneManager.
class Scene : public Object {
 public:
  explicit Scene(std::string n) : name(std::move(n)) {}
  ~Scene() override;

  std::string name;
  const std::vector<std::unique_ptr<Node>>& roots() const { return roots_; }
  /// Root node by name, or a path from a root ("Canvas/StartButton").
  Node* Find(std::string_view path) const;
  Node* AddRoot(std::unique_ptr<Node> node);
  Node* CreateRoot(std::string nodeName);
  bool isLoaded() const { return loaded_; }

 private:
  friend class SceneManager;
  friend class Node;
  std::vector<std::unique_ptr<Node>> roots_;
  bool loaded_ = false;
};

}  // namespace engine

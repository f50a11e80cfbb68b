#pragma once
#include <memory>
#include <string>

namespace engine {

/// What a routine belongs to (a component): named in the log when the routine fails, and told when the routine
/// ends by itself so it can forget its handle.
class RoutineOwner {
 public:
  virtual std::string RoutineOwnerName() const = 0;
  virtual void OnRoutineEnded(const std::shared_ptr<void>& routine) = 0;

 protected:
  ~RoutineOwner() = default;
};

}  // namespace engine

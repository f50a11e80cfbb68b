#pragma once
#include <stdexcept>

namespace engine {

/// Raised when scene data is wrong: names the file and field.
class LoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace engine

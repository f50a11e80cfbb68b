#pragma once

/// Base of every message payload. A message with nothing to say carries a fresh empty CoreMessageArgument, never
/// null; receivers that expect a payload class test for it with std::dynamic_pointer_cast.
class CoreMessageArgument {
 public:
  CoreMessageArgument() = default;
  virtual ~CoreMessageArgument();
};

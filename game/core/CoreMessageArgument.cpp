#include "game/core/CoreMessageArgument.h"

// Out of line so the class's type information lives in one place for dynamic_pointer_cast.
CoreMessageArgument::~CoreMessageArgument() = default;

#include "game/a/A.h"
#include "game/b/B.h"

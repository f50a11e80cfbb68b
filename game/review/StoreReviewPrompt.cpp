/*
 * Registers StoreReviewPrompt with the engine's reflection, with engine::Component as its base.
 */
#include "game/review/StoreReviewPrompt.h"

#include "engine/object/Reflect.h"

YORLA_TYPE(StoreReviewPrompt, engine::Component);

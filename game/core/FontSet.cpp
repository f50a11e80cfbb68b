/*
 * Registers the font asset's two faces under their field names.
 */
#include "game/core/FontSet.h"

#include "engine/object/Reflect.h"

YORLA_TYPE(FontSet, engine::Asset, normal, bold);

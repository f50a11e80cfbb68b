#pragma once
#include "engine/x/X.h"

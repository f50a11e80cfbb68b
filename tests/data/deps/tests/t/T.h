#pragma once
#include "bench/b/B.h"

// The words of graphics/shared_state.h.
#include "graphics/shared_state.h"

int32_t gTextQuality = 0;

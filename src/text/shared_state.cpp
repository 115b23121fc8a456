/*
 * Defines the shared page id, which starts outside any page.
 */
#include "text/shared_state.h"

int32_t gPageId = -1;

#pragma once
// The words the message code and the rooms above it read, kept here, in the lowest room that
// reads them: the save room's page start and end set them.
#include <cstdint>

// Page kind << 28 | page number; -1 outside a page.
extern int32_t gPageId;

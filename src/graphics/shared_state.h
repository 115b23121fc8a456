#pragma once
// The words the graphics room and every room above it read, kept here, in the lowest room that
// reads them: the text room's commands and printers set them.
#include <cstdint>

// The text-quality word: non-zero while message and formatted text is drawn at normal size, 0
// while the formatted-text drawers draw at double size. The layer pass hands it to each kernel
// call (the half-size effect copies while it is set); the message window's size adjustment
// scales by it.
extern int32_t gTextQuality;

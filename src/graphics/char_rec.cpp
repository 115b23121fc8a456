/*
 * Defines the table that owns the character records; every entry starts empty.
 */
#include "graphics/char_rec.h"

std::array<std::unique_ptr<CharRec>, kCharCount> gCharTable;

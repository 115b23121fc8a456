/*
 * Holds the caption text, which starts as the product's title.
 */
#include "platform/app_info.h"

std::string gAppTitle = product::kTitle;

// Stand-ins until the text room is built: the text and menu words the other rooms read, and
// the per-frame menu update (no button menu exists, so it has nothing to do).
#include "text/text_services.h"

int32_t gConfigTextCode = 0;

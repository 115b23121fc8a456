// Stand-ins until the text room is built: the text and menu words the other rooms read.
#include "text/text_services.h"

int32_t gConfigTextCode = 0;

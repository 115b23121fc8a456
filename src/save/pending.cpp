// Stand-ins until the page commands are built: the read mark of the current page.
#include "save/progress_state.h"

int32_t gPageRead = 0;

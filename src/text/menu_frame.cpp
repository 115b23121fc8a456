#include "text/text_services.h"

void MNUupdateFrame() {}
void MNUrefreshInputFrame() {}

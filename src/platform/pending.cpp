// Stand-ins until the input method is built.
#include "platform/input/input_services.h"

int32_t gImeKeyClear = 0;
void INPimeAttach() {}
void INPimeDetach() {}
void INPimeUpdate() {}
int32_t INPimeMessage(const host::Event&) { return 0; }
int32_t INPimeIsOpen() { return 0; }

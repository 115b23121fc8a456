/*
 * Supplies a BLTinit that does no work and returns 1.
 */
#include "compositor/compositor_services.h"
int32_t BLTinit() { return 1; }

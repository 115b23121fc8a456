#include "simulation/sim_state.h"

#include "common/reset_in_place.h"

SimState gSim;

void SLGresetState() {
    // Built in place: the record is too large for a temporary on the stack.
    gsx::resetInPlace(gSim);
}

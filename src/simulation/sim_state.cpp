#include "simulation/sim_state.h"

#include <memory>

SimState gSim;

void SLGresetState() {
    // Built in place: the record is too large for a temporary on the stack.
    std::destroy_at(&gSim);
    std::construct_at(&gSim);
}

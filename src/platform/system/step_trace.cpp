/*
 * Hands each step name straight to one installed sink; an empty function stops the record.
 */
#include "platform/system/step_trace.h"

namespace {
std::function<void(std::string_view)> gStepSink;
}

void SYSsetStepSink(std::function<void(std::string_view)> sink) { gStepSink = std::move(sink); }

void SYSstep(std::string_view name) {
    if (gStepSink) gStepSink(name);
}

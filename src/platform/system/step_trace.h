#pragma once
// A record of the steps that start-up, the frame driver and shutdown take, for tests that
// check their order. Nothing is recorded unless a sink is installed.
#include <functional>
#include <string_view>

void SYSsetStepSink(std::function<void(std::string_view)> sink);
void SYSstep(std::string_view name);

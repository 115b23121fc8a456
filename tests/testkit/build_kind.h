#pragma once
// Whether this build keeps gcov's counters (scripts/coverage). Counting every line and branch
// slows each kind of work by its own factor, as the sanitizers do, so the tests that bound a cost
// or a time skip there and hold on the plain build.
namespace testkit {

#if defined(GSX_COVERAGE_COUNTERS)
inline constexpr bool kCountedBuild = true;
#else
inline constexpr bool kCountedBuild = false;
#endif

inline constexpr const char* kCountedBuildSkip =
    "gcov's counters slow this build; costs and time bounds are checked on the plain build";

}  // namespace testkit

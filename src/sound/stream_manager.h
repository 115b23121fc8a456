#pragma once
// The stream manager: 32 numbered stream pairs (an Ogg stream and the sink that plays it
// through the channel of the same number) and a master object for the configuration.
// Stream numbers outside 0..31 make every operation return its failure value.
#include <cstdint>
#include <string_view>

inline constexpr int32_t kStreamCount = 32;

int32_t DSLstreamInit();
int32_t DSLstreamExit();
int32_t DSLstreamSetOwner();
int32_t DSLstreamExists(std::string_view name);
int32_t DSLstreamOpen(int32_t n, std::string_view name);
int32_t DSLstreamClose(int32_t n);
int32_t DSLstreamPlay(int32_t n, std::string_view name, int32_t loopStart, int32_t loopEnd, int32_t left,
                      int32_t right);
int32_t DSLstreamStop(int32_t n);
int32_t DSLstreamSetLoop(int32_t n, int32_t loopStart, int32_t loopEnd);
int32_t DSLstreamSetLR(int32_t n, int32_t left, int32_t right);
int32_t DSLstreamGetPos(int32_t n);
int32_t DSLstreamDecodeToChannel(int32_t n);
// Whether stream n's sink plays (its first block has been written and it has not run dry).
bool DSLstreamSinkPlaying(int32_t n);
// The callback every stream gets: it ignores what it is told.
int32_t DSLoggIgnoreEvent(int32_t event, int32_t value, void* user);

/*
 * Opens, plays and closes numbered Ogg streams, each joined to a sink that feeds the sound channel
 * of the same number. DSLstreamInit has to come first: it sets the hooks that create and delete
 * stream objects, and the master that answers file lookups. DSLstreamOpen then fills a slot,
 * DSLstreamPlay starts it, and decoded blocks go from the stream into its sink. The calls share
 * one global record and take no lock over it here; only the sink guards its own state.
 */
#include "sound/stream_manager.h"

#include <array>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/system/app_info.h"
#include "platform/system/environment.h"
#include "platform/platform_state.h"
#include "sound/dsl.h"
#include "sound/ogg_stream.h"
#include "sound/stream_sink.h"

namespace {

// Stream objects are raw pointers owned by this record and released through deleteHook, whereas
// the sinks delete themselves. A stream borrows its sink's pointer, so the sink has to outlive it.
struct StreamManager {
    bool initialised = false;
    StreamSource* (*newHook)() = nullptr;
    void (*deleteHook)(StreamSource*) = nullptr;
    void (*tableFreeHook)() = nullptr;
    StreamSource* master = nullptr;
    std::array<StreamSource*, kStreamCount> streams{};
    std::array<std::unique_ptr<DsStreamSink>, kStreamCount> sinks;
};

StreamManager gStreams;

bool ready() { return gStreams.initialised && gStreams.newHook && gStreams.deleteHook && gStreams.tableFreeHook; }
bool valid(int32_t n) { return n >= 0 && n < kStreamCount; }
// A slot is usable only with both halves present. The range test comes first because it guards the
// array indexing: 31 goes on to the lookups, 32 and -1 stop there.
bool pair(int32_t n) { return valid(n) && gStreams.streams[size_t(n)] && gStreams.sinks[size_t(n)]; }

// The caller must have checked n. An empty slot is left empty, so this may be called before every
// open.
void deleteStream(int32_t n) {
    // The stream's destructor stops its thread before the sink it writes to goes.
    if (gStreams.streams[size_t(n)] && gStreams.deleteHook) gStreams.deleteHook(gStreams.streams[size_t(n)]);
    gStreams.streams[size_t(n)] = nullptr;
    gStreams.sinks[size_t(n)].reset();
}

// A constant turned into the key value the master is handed; it has no effect.
int32_t streamKeyValue() { return int32_t(0x5A4E3450u ^ 0x00FF00FFu); }

}  // namespace

int32_t DSLoggIgnoreEvent(int32_t, int32_t, void*) { return 0; }

int32_t DSLstreamInit() {
    if (!gStreams.initialised) {
        DSLoggTableInit();
        gStreams.initialised = true;
    }
    gStreams.newHook = &DSLoggNew;
    gStreams.deleteHook = &DSLoggDelete;
    gStreams.tableFreeHook = &DSLoggTableFree;
    // A repeated init keeps the existing master but closes every stream below.
    if (!gStreams.master) gStreams.master = gStreams.newHook();
    if (!gStreams.master) {
        // Without a master the whole record returns to its start values, so ready() fails and a
        // later init builds the table again.
        gStreams.tableFreeHook();
        gStreams = StreamManager{};
        return 0;
    }
    for (int32_t n = 0; n < kStreamCount; ++n) deleteStream(n);
    StreamSource& m = *gStreams.master;
    m.DSLoggSetOwner(nullptr, gPlatform.appTitle);
    m.DSLoggSetPaths(gPlatform.moduleDir, gPlatform.altDir, 1);
    m.DSLoggKeyMode(0);
    m.DSLoggPassValue(streamKeyValue());
    m.DSLoggPassValue2(2);
    return 1;
}

// Streams go first, then the master, then the table. The hooks are cleared last because
// deleteStream needs deleteHook.
int32_t DSLstreamExit() {
    for (int32_t n = 0; n < kStreamCount; ++n) deleteStream(n);
    if (gStreams.master && gStreams.deleteHook) gStreams.deleteHook(gStreams.master);
    gStreams.master = nullptr;
    if (gStreams.initialised && gStreams.tableFreeHook) gStreams.tableFreeHook();
    gStreams.initialised = false;
    gStreams.newHook = nullptr;
    gStreams.deleteHook = nullptr;
    return 1;
}

int32_t DSLstreamSetOwner() {
    if (!ready() || !gStreams.master) return 0;
    gStreams.master->DSLoggSetOwner(nullptr, gPlatform.appTitle);
    gStreams.master->DSLoggSetPaths(gPlatform.moduleDir, gPlatform.altDir, 1);
    return 1;
}

int32_t DSLstreamExists(std::string_view name) {
    if (!ready() || !gStreams.master) return 0;
    return gStreams.master->DSLoggExists(name);
}

int32_t DSLstreamOpen(int32_t n, std::string_view name) {
    if (!DSLcreated() || !ready() || !valid(n)) return 0;
    // The old pair goes before the new sink takes over, since a sink's destructor stops and
    // releases the channel both would share.
    deleteStream(n);
    auto sink = std::make_unique<DsStreamSink>(n);
    StreamSource* s = gStreams.newHook();
    if (!s) return 0;
    gStreams.sinks[size_t(n)] = std::move(sink);
    gStreams.streams[size_t(n)] = s;
    s->DSLoggSetSink(gStreams.sinks[size_t(n)].get());
    s->DSLoggSetCallback(&DSLoggIgnoreEvent, nullptr);
    // If the open fails the pair stays in its slot, until DSLstreamClose or the next open removes
    // it.
    return s->DSLoggOpen(name);
}

int32_t DSLstreamClose(int32_t n) {
    if (!pair(n)) return 0;
    deleteStream(n);
    return 1;
}

int32_t DSLstreamPlay(int32_t n, std::string_view name, int32_t loopStart, int32_t loopEnd, int32_t left,
                      int32_t right) {
    if (!pair(n)) return 0;
    StreamSource& s = *gStreams.streams[size_t(n)];
    DsStreamSink& sink = *gStreams.sinks[size_t(n)];
    DSLstreamStop(n);
    // The sink applies its stored levels when the first block starts the channel, so zeros keep
    // that start silent until the requested levels are set below. With left 80 and right 60 the
    // channel then gets volume 80 and pan -20.
    sink.DSLsinkSetLR(0, 0);
    s.DSLoggSetLoopStart(loopStart);
    s.DSLoggSetLoopEnd(loopEnd);
    if (!s.DSLoggStart()) return 0;
    // The decode thread's first block starts the sink, normally within milliseconds. This
    // waits on the real clock, not the host's, so a headless run's time does not depend on
    // how fast that thread was; after five seconds the stream is left to itself.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Ends when the sink plays, the stream has stopped or the time is up. All three lead to a
    // return of 1, which therefore means started, not audible.
    while (!sink.DSLsinkPlaying() && s.DSLoggGetState() != kOggStopped && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    sink.DSLsinkSetLR(left, right);
    DSLsetFileName(n, name);
    return 1;
}

int32_t DSLstreamStop(int32_t n) {
    if (!pair(n)) return 0;
    gStreams.streams[size_t(n)]->DSLoggStopWait();
    return 1;
}

int32_t DSLstreamSetLoop(int32_t n, int32_t loopStart, int32_t loopEnd) {
    if (!pair(n)) return 0;
    gStreams.streams[size_t(n)]->DSLoggSetLoopStart(loopStart);
    gStreams.streams[size_t(n)]->DSLoggSetLoopEnd(loopEnd);
    return 1;
}

int32_t DSLstreamSetLR(int32_t n, int32_t left, int32_t right) {
    if (pair(n)) gStreams.sinks[size_t(n)]->DSLsinkSetLR(left, right);
    return 1;
}

// The stream only tells whether there is a position; the value returned is the channel's sample
// counter. -1 stands for no pair or a negative stream position.
int32_t DSLstreamGetPos(int32_t n) {
    if (!pair(n) || gStreams.streams[size_t(n)]->DSLoggGetPcmPos() < 0) return -1;
    return DSLgetSampleCounter(n);
}

// Needs only the stream, not its sink, because the target is channel n itself.
int32_t DSLstreamDecodeToChannel(int32_t n) {
    if (!valid(n) || !gStreams.streams[size_t(n)]) return -1;
    return gStreams.streams[size_t(n)]->DSLoggDecodeToChannel(n);
}

bool DSLstreamSinkPlaying(int32_t n) { return pair(n) && gStreams.sinks[size_t(n)]->DSLsinkPlaying(); }

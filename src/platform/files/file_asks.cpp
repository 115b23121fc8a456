/*
 * Forwards file requests to one process-wide callback, run on the asking thread.
 */
#include "platform/files/file_asks.h"

namespace {
FileAskWatch gWatch = nullptr;
}

FileAskWatch FPKwatchAsks(FileAskWatch watch) {
    // Kept so the caller can restore it later.
    const FileAskWatch old = gWatch;
    gWatch = watch;
    return old;
}

void FPKasked(FileAsk kind, std::string_view name) {
    if (gWatch && !name.empty()) gWatch(kind, name);
}

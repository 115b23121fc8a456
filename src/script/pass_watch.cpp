/*
 * Passes one question and one answer between two threads. The asker clears the old answer, raises
 * an atomic flag and sleeps; the runner sees the flag, fills in the answer under the lock and
 * wakes it.
 */
#include "script/pass_watch.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "script/asker.h"

std::atomic<bool> gScrWhereAsked{false};

namespace {
std::mutex gLock;
std::condition_variable gAnswered;
std::string gAnswer;
bool gHasAnswer = false;
}  // namespace

std::string SCRwherePass(int waitMs) {
    std::unique_lock lock(gLock);
    // An answer that came after an earlier wait timed out must not pass for this one.
    gHasAnswer = false;
    gScrWhereAsked.store(true, std::memory_order_release);
    gAnswered.wait_for(lock, std::chrono::milliseconds(waitMs), [] { return gHasAnswer; });
    gScrWhereAsked.store(false, std::memory_order_relaxed);
    return gHasAnswer ? gAnswer : std::string();
}

void SCRanswerWhere(int32_t slot, int32_t ip) {
    std::string statement;
    std::string where = SCRplaceOf(slot, ip, &statement);
    if (!statement.empty()) where += ": " + statement;
    {
        std::lock_guard lock(gLock);
        gAnswer = std::move(where);
        gHasAnswer = true;
        gScrWhereAsked.store(false, std::memory_order_relaxed);
    }
    gAnswered.notify_all();
}

#include "platform/files/loose_files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "common/cp932.h"
#include "common/name_key.h"
#include "platform/files/misdecoded_names.h"
#include "platform/system/environment.h"
#include "platform/system/work_meter.h"
#include "platform/platform_state.h"

namespace {

struct Listing {
    struct Entry {
        std::string name;
        bool folder;
        bool secondReading;  // found under the CP932 reading of a name that is also UTF-8
    };
    std::unordered_map<std::string, Entry> byKey;  // gsx::looseNameKey of each reading
    timespec mtime{};                              // the folder's time the listing was taken at
    timespec taken{};                              // the coarse clock when the scan began
};

std::mutex gCacheMutex;
std::unordered_map<std::string, std::shared_ptr<const Listing>> gCache;

// Raw bytes with ASCII letters folded: the key of a name that is neither UTF-8 nor CP932.
std::string rawKey(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return r;
}

// One reading of a listed name under key: the name's own reading beats another's second one;
// between two of one rank the smaller name wins, so the choice is stable.
void index(Listing& l, std::string key, const Listing::Entry& e) {
    auto [it, fresh] = l.byKey.try_emplace(std::move(key), e);
    if (fresh) return;
    Listing::Entry& had = it->second;
    if (had.secondReading != e.secondReading ? had.secondReading : std::string_view(had.name) > e.name) had = e;
}

// A name copied from Windows reaches the disk as UTF-8 (converted), as the raw CP932 bytes
// (not converted) or, rarely, as both at once (ﾃｽ is C3 BD, ý in UTF-8): each listed name is
// found under every reading it has.
void indexName(Listing& l, const std::string& dir, const std::string& name, bool folder) {
    if (gsx::isAscii(name)) {
        index(l, rawKey(name), {name, folder, false});
        return;
    }
    const bool utf8 = gsx::isUtf8(name);
    std::string cp932;
    const bool readsAsCp932 = gsx::cp932ReadsAs(name, cp932);
    if (utf8) index(l, gsx::looseNameKey(name), {name, folder, false});
    if (readsAsCp932) index(l, gsx::looseNameKey(cp932), {name, folder, utf8});
    if (!utf8 && !readsAsCp932) index(l, rawKey(name), {name, folder, false});
    FPKnoteMisdecoded(dir, name, utf8, readsAsCp932 ? &cp932 : nullptr);
}

// The key a CP932 component of a game name is looked up by.
std::string componentKey(std::string_view component) {
    if (gsx::isAscii(component)) return rawKey(component);
    std::string utf8;
    if (!gsx::cp932ReadsAs(component, utf8)) return rawKey(component);
    return gsx::looseNameKey(utf8);
}

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }
bool notBefore(const timespec& a, const timespec& b) {
    return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec >= b.tv_nsec);
}

std::atomic<int64_t> gScans{0};
std::atomic<int64_t> gClockShiftSeconds{0};

// The coarse clock is the one the file system stamps a folder's time with.
timespec coarseNow() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME_COARSE, &t);
    t.tv_sec += time_t(gClockShiftSeconds.load());
    return t;
}

// A change made after the scan stamps the folder with a time from the scan's start to now;
// only when the listing's own time lies in that span can such a change have left it as it
// was, so only then may a miss be a change the listing lacks. A folder dated ahead of the
// clock, or a clock set back, puts the time outside it until the clock reaches it.
bool mayBeStale(const Listing& l) { return notBefore(l.mtime, l.taken) && notBefore(coarseNow(), l.mtime); }

std::shared_ptr<const Listing> scan(const std::string& dir, const timespec& mtime) {
    auto l = std::make_shared<Listing>();
    l->mtime = mtime;
    l->taken = coarseNow();
    DIR* d = opendir(dir.c_str());
    if (!d) return nullptr;
    ++gScans;
    while (dirent* e = readdir(d)) {
        const std::string_view n = e->d_name;
        if (n == "." || n == "..") continue;
        bool folder = e->d_type == DT_DIR;
        if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            struct stat st {};
            folder = stat((dir + "/" + e->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        indexName(*l, dir, std::string(n), folder);
    }
    closedir(d);
    return l;
}

// The listings already checked in this thread's open scope.
thread_local int tScopeDepth = 0;
thread_local std::vector<std::pair<std::string, std::shared_ptr<const Listing>>> tScoped;

void rememberInScope(const std::string& dir, const std::shared_ptr<const Listing>& l) {
    if (tScopeDepth == 0) return;
    for (auto& [d, cached] : tScoped)
        if (d == dir) {
            cached = l;
            return;
        }
    tScoped.emplace_back(dir, l);
}

std::shared_ptr<const Listing> checkedListing(const std::string& dir, bool rescan) {
    struct stat st {};
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        std::lock_guard lock(gCacheMutex);
        gCache.erase(dir);
        return nullptr;
    }
    std::lock_guard lock(gCacheMutex);
    auto it = gCache.find(dir);
    if (it != gCache.end() && !rescan && sameTime(it->second->mtime, st.st_mtim)) return it->second;
    auto l = scan(dir, st.st_mtim);
    if (l) gCache[dir] = l;
    else gCache.erase(dir);
    return l;
}

std::shared_ptr<const Listing> listing(const std::string& dir, bool rescan) {
    if (tScopeDepth > 0 && !rescan)
        for (const auto& [d, l] : tScoped)
            if (d == dir) return l;
    auto l = checkedListing(dir, rescan);
    rememberInScope(dir, l);
    return l;
}

bool kindMatches(bool folder, LooseKind kind) {
    return kind == LooseKind::Any || (kind == LooseKind::Folder) == folder;
}

}  // namespace

std::string FPKhostName(std::string_view component) {
    return gsx::isAscii(component) ? std::string(component) : gsx::cp932ToUtf8(component);
}

std::string FPKfindInFolder(const std::string& hostDir, std::string_view component, LooseKind kind) {
    // Once a name, whether its folder was listed afresh or not: the same run counts the same.
    work::charge(work::kLookup);
    const std::string key = componentKey(component);
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto l = listing(hostDir, attempt == 1);
        if (!l) return {};
        auto it = l->byKey.find(key);
        if (it != l->byKey.end() && kindMatches(it->second.folder, kind)) return it->second.name;
        if (!mayBeStale(*l)) return {};
    }
    return {};
}

bool FPKfindLoose(const std::string& root, const std::vector<std::string_view>& components, LooseKind kind,
                  std::string& hostPath) {
    std::string path = root;
    for (size_t i = 0; i < components.size(); ++i) {
        const bool last = i + 1 == components.size();
        const std::string name = FPKfindInFolder(path, components[i], last ? kind : LooseKind::Folder);
        if (name.empty()) return false;
        path += '/';
        path += name;
    }
    hostPath = std::move(path);
    return !components.empty();
}

LooseScope::LooseScope() { ++tScopeDepth; }
LooseScope::~LooseScope() {
    if (--tScopeDepth == 0) tScoped.clear();
}

void FPKforgetFolder(const std::string& hostDir) {
    std::erase_if(tScoped, [&](const auto& e) { return e.first == hostDir; });
    std::lock_guard lock(gCacheMutex);
    gCache.erase(hostDir);
}

void FPKforgetAllFolders() {
    tScoped.clear();
    std::lock_guard lock(gCacheMutex);
    gCache.clear();
}

int64_t FPKfolderScans() { return gScans.load(); }
void FPKshiftListingClock(int64_t seconds) { gClockShiftSeconds.store(seconds); }

std::string FPKgameRoot() { return gPlatform.moduleDir.empty() ? std::string(".") : gPlatform.moduleDir; }

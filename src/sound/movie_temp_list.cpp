// The temporary copies of archived movies: listed while a slot plays them, deleted when the
// slot closes or the layer is released.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/cp932.h"
#include "sound/movie_layer.h"

namespace {
// Null until MOVtempListCreate has run. The length is set there; an empty string marks a free
// entry.
std::unique_ptr<std::vector<std::string>> gMovieTempList;

void deleteFile(const std::string& path) {
    // With an error code remove reports a failure instead of throwing, and a file that cannot be
    // deleted is passed over.
    std::error_code ec;
    std::filesystem::remove(path, ec);
}
}  // namespace

void MOVtempListCreate() { gMovieTempList = std::make_unique<std::vector<std::string>>(kMovieTempEntries); }

void MOVtempListDestroy() {
    if (!gMovieTempList) return;
    for (const std::string& p : *gMovieTempList)
        if (!p.empty()) deleteFile(p);
    gMovieTempList.reset();
}

// Takes the first free entry. 0 means the path is not listed: no list, no path, or every entry in
// use.
int32_t MOVtempListAdd(const char* path) {
    if (!gMovieTempList || !path || !*path) return 0;
    for (std::string& e : *gMovieTempList) {
        if (e.empty()) {
            e = path;
            return 1;
        }
    }
    return 0;
}

int32_t MOVtempListRemove(const char* path) {
    if (!gMovieTempList || !path) return 0;
    for (std::string& e : *gMovieTempList) {
        // Without the test for a free entry an empty path would match one. Only the first match
        // goes, so a path added twice needs two removals.
        if (!e.empty() && gsx::equalsNoCase(e, path)) {
            deleteFile(e);
            e.clear();
            return 1;
        }
    }
    return 0;
}

int32_t MOVtempListCount() {
    if (!gMovieTempList) return 0;
    int32_t n = 0;
    for (const std::string& e : *gMovieTempList) n += !e.empty();
    return n;
}

/*
 * Points three graphics hooks at the one live SaveTables object until its destructor restores
 * them.
 */
#include "testkit/save_tables.h"

#include <cstdlib>

namespace testkit {
namespace {

// The lambdas capture nothing, so they reach the object through this pointer.
SaveTables* gLive = nullptr;

}  // namespace

SaveTables::SaveTables() {
    // A nested object would take over gLive, and its end would null it under the first one's
    // hooks.
    if (gLive) std::abort();
    gLive = this;
    saved_ = gGraphicsHooks;
    gGraphicsHooks.surfListing = [](int32_t i) {
        return (i >= 0 && i < kSurfListings) ? gLive->iSurfSet[size_t(i)] : 0;
    };
    gGraphicsHooks.infoFileKey = [](int32_t k) { return (k >= 0 && k < kInfoFiles) ? gLive->iFileKeys[size_t(k)] : 0; };
    gGraphicsHooks.infoFileName = [](int32_t k) {
        static constexpr char kNoName[32] = {};
        return (k >= 0 && k < kInfoFiles) ? gLive->iFileNames[size_t(k)].data() : kNoName;
    };
}

SaveTables::~SaveTables() {
    gGraphicsHooks = saved_;
    gLive = nullptr;
}

}  // namespace testkit

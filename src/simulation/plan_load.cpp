// Finding and reading the plan file through the file layer.
#include <cstring>
#include <memory>

#include "platform/files/files.h"
#include "simulation/calendar.h"
#include "simulation/plan_file.h"
#include "simulation/sim_state.h"


namespace {

std::string_view folderText(const std::array<char, 260>& f) {
    return std::string_view(f.data(), strnlen(f.data(), f.size()));
}

// The name as given when it has an extension, then with ".FBX" and ".CPD" in its place.
void addPass(std::vector<PlanCandidate>& out, const std::string& base, int32_t useAlt) {
    const std::string_view ext = FPKext(base);
    std::string stem = base;
    if (!ext.empty()) {
        out.push_back({base, 1, useAlt});
        stem.resize(base.size() - ext.size());  // keeps the dot
    } else if (stem.empty() || stem.back() != '.') {
        stem += '.';
    }
    out.push_back({stem + "FBX", 1, useAlt});
    out.push_back({stem + "CPD", 1, useAlt});
}

void addSearch(std::vector<PlanCandidate>& out, const std::string& base) {
    addPass(out, base, 0);
    addPass(out, base, 1);
}

std::string withFolder(std::string_view folder, std::string_view name) {
    std::string s(folder);
    if (!s.empty()) s += '\\';
    return s.append(name);
}

}  // namespace

std::vector<PlanCandidate> CALplanCandidates(std::string_view base, std::string_view name) {
    std::vector<PlanCandidate> out;
    const std::string_view folder = folderText(gSim.planFolder);
    if (!base.empty()) addSearch(out, withFolder(base, withFolder(folder, name)));
    addSearch(out, withFolder(folder, name));
    return out;
}

namespace {

const PlanCandidate* firstExisting(const std::vector<PlanCandidate>& candidates) {
    for (const PlanCandidate& c : candidates)
        if (FPKexists(c.path, c.useArchives, c.useAltFolder)) return &c;
    return nullptr;
}

}  // namespace

int32_t CALloadPlans(CalendarState& state, std::string_view name, uint32_t tag) {
    const std::string_view base = folderText(gSim.planBaseFolder);
    std::vector<PlanCandidate> candidates;
    const PlanCandidate* found = nullptr;
    if (!base.empty()) {
        candidates = CALplanCandidates(base, name);
        candidates.resize(candidates.size() / 2);  // the base-folder half
        found = firstExisting(candidates);
        // Bit 31 of the tag keeps the search to the base folder.
        if (!found && (tag & 0x80000000u)) return 0;
    }
    if (!found) {
        candidates = CALplanCandidates({}, name);
        found = firstExisting(candidates);
    }
    if (!found) return 0;

    uint32_t size = 0;
    // No box: a plan file that vanished between the search and the read is just absent.
    std::unique_ptr<uint8_t, FpkFree> data(FPKload(found->path, found->useArchives, found->useAltFolder, 0, &size));
    if (!data) return 0;
    CALparsePlans(state, std::span<const uint8_t>(data.get(), size), tag);
    return 1;
}

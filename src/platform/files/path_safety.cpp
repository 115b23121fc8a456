#include "platform/files/path_safety.h"

#include "common/cp932.h"

bool FPKsplitSafe(std::string_view name, std::vector<std::string_view>& components, bool* trailingSep) {
    components.clear();
    if (trailingSep) *trailingSep = false;
    if (name.empty()) return false;
    if (name[0] == '\\' || name[0] == '/') return false;  // rooted: absolute on either system
    size_t start = 0;
    for (size_t i = 0; i <= name.size();) {
        const bool end = i == name.size();
        const char c = end ? '\\' : name[i];
        if (c == '\0' || c == ':') return false;  // drive letters, streams, embedded zeros
        if (c == '\\' || c == '/') {
            const std::string_view part = name.substr(start, i - start);
            if (part == "..") return false;
            if (!part.empty() && part != ".") components.push_back(part);
            if (end) break;
            if (trailingSep) *trailingSep = i + 1 == name.size();
            ++i;
            start = i;
            continue;
        }
        i += gsx::charLen(name, i);
    }
    return !components.empty();
}

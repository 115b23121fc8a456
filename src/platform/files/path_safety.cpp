/*
 * Guards paths in two stages. FPKsplitSafe works on the text of a name alone, while
 * FPKfolderInside asks the file system where a folder really lies, which catches links that the
 * text cannot show. FPKwriteAllowed adds the debug line to that second test.
 */
#include "platform/files/path_safety.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/cp932.h"
#include "platform/system/environment.h"

// The components are views into name, so its storage must outlive them. A name such as "." leaves
// no component and is refused too.
bool FPKsplitSafe(std::string_view name, std::vector<std::string_view>& components, bool* trailingSep) {
    components.clear();
    if (trailingSep) *trailingSep = false;
    if (name.empty()) return false;
    if (name[0] == '\\' || name[0] == '/') return false;  // rooted: absolute on either system
    size_t start = 0;
    // The loop runs one step past the last byte and treats the end as a separator, so the last
    // component is stored by the same branch.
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

bool FPKfolderInside(const std::string& dir, const std::string& root) {
    using Real = std::unique_ptr<char, decltype(&std::free)>;
    const Real d(::realpath(dir.c_str(), nullptr), &std::free), r(::realpath(root.c_str(), nullptr), &std::free);
    if (!d || !r) return false;
    const size_t n = std::strlen(r.get());
    if (std::strncmp(d.get(), r.get(), n) != 0) return false;
    // After the common prefix must come the end or a '/': /game2 is not inside /game. A root of
    // "/" already ends in its separator, hence the extra case.
    return d.get()[n] == '\0' || d.get()[n] == '/' || (n == 1 && r.get()[0] == '/');
}

bool FPKwriteAllowed(const std::string& dir, const std::string& root, const char* what) {
    if (FPKfolderInside(dir, root)) return true;
    SYSdebugOutHost("%s not written: %s leads outside %s\n", what, dir.c_str(), root.c_str());
    return false;
}

#include "script/asker.h"

#include <optional>
#include <vector>

#include "platform/files/files.h"
#include "platform/system/environment.h"
#include "platform/system/work_meter.h"
#include "script/compiled_image.h"
#include "script/compiler.h"
#include "script/script_files.h"
#include "script/slots.h"
#include "script/script_state.h"


std::string_view SCRlabelAt(const ScriptSlot& s, int32_t ip) {
    int32_t best = -1;
    std::string_view name;
    for (const ScrLabel& l : s.image.labels) {
        if (l.target < 0 || l.target > ip || l.target <= best) continue;
        best = l.target;
        name = s.text(l.nameOffset);
        name = name.substr(0, SCRidentLength(name));
    }
    return name;
}

int32_t SCRsourceLine(std::string_view source, int32_t pos) {
    // A command carries where its line's reading began: blank and comment lines before the
    // statement come first.
    const size_t at = SCRskipBlanks(source, size_t(pos), kSkipSpaces | kSkipTabs | kSkipBreaks | kSkipComments);
    int32_t line = 1;
    for (size_t i = 0; i < at && i < source.size(); ++i)
        if (source[i] == '\n') ++line;
    return line;
}

std::string SCRaskedAt() { return SCRplaceOf(gScript.asker.slot, gScript.asker.ip); }

std::string SCRplaceOf(int32_t slotIndex, int32_t ip, std::string* statement) {
    if (statement) statement->clear();
    const ScriptSlot* s = SCRslot(slotIndex);
    if (!s || !s->inUse() || ip < 0 || ip >= s->tokenCount()) return {};
    const int32_t pos = s->image.tokens[size_t(ip)].value;
    std::string_view source(s->source.data(), s->source.size());
    // A script loaded compiled has no text with it: its source, when the game has one. Read
    // only to report, so the read costs the script nothing and leaves it the file state it had.
    const work::Uncounted reporting;
    const SYSquietMissing quiet;
    const int32_t fileError = gFileError;
    std::optional<std::vector<char>> read;
    if (source.empty() && (read = SCRreadSource(s->path)) &&
        !SCRlooksCompiled({reinterpret_cast<const uint8_t*>(read->data()), read->size()}))
        source = {read->data(), read->size()};
    gFileError = fileError;
    if (pos >= 0 && size_t(pos) < source.size()) {
        if (statement) {
            const size_t at = SCRskipBlanks(source, size_t(pos), kSkipSpaces | kSkipTabs | kSkipBreaks | kSkipComments);
            size_t end = at;
            while (end < source.size() && source[end] != '\n' && source[end] != '\r') ++end;
            *statement = std::string(source.substr(at, end - at));
        }
        return s->path + ":" + std::to_string(SCRsourceLine(source, pos));
    }
    const std::string_view label = SCRlabelAt(*s, ip);
    if (!label.empty()) return s->path + ", label " + std::string(label);
    return s->path + ", instruction " + std::to_string(ip);
}

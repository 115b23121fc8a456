#include "common/i18n.h"

#include <libintl.h>

#include <clocale>
#include <cstring>
#include <filesystem>

#include "common/cp932.h"

namespace gsx {
namespace {

constexpr const char* kDomain = "gsx";

}  // namespace

// %s, %N$s and %% are filled; anything else after a % is kept as it stands.
std::string fillText(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%' || i + 1 >= pattern.size()) {
            out += pattern[i];
            continue;
        }
        size_t j = i + 1, index = 0;
        bool numbered = false;
        while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9' && index < 100) {
            index = index * 10 + size_t(pattern[j++] - '0');
            numbered = true;
        }
        if (numbered && j + 1 < pattern.size() && pattern[j] == '$' && pattern[j + 1] == 's' && index >= 1) {
            if (index <= args.size()) out += args.begin()[index - 1];
            i = j + 1;
        } else if (pattern[i + 1] == 's') {
            if (next < args.size()) out += args.begin()[next];
            ++next;
            ++i;
        } else if (pattern[i + 1] == '%') {
            out += '%';
            ++i;
        } else {
            out += '%';
        }
    }
    return out;
}

void startLocale(const std::vector<std::string>& catalogueFolders) {
    std::setlocale(LC_ALL, "");
    // Numbers in files, scripts and reports are read and written the one way.
    std::setlocale(LC_NUMERIC, "C");
    std::error_code ec;
    for (const std::string& f : catalogueFolders) {
        if (f.empty() || !std::filesystem::is_directory(f, ec)) continue;
        bindtextdomain(kDomain, f.c_str());
        break;
    }
    bind_textdomain_codeset(kDomain, "UTF-8");
}

// The empty text stays empty: the catalogue keeps its own header under it.
const char* tr(const char* english) { return *english ? dgettext(kDomain, english) : english; }

std::string trFill(const char* english, std::initializer_list<std::string_view> args) {
    return fillText(tr(english), args);
}

std::string trCp932(const char* english) { return utf8ToCp932(tr(english)); }

std::string errorText(int error) {
    char buf[256];
    // The GNU strerror_r: the text may be in buf or a static string of the C library's, in the
    // locale's character set.
    const char* text = strerror_r(error, buf, sizeof buf);
    return localeToUtf8(text ? text : "");
}

}  // namespace gsx

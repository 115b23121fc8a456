// Stand-ins until the text room is built: the text and menu words the other rooms read.
#include "text/text_services.h"

int32_t gConfigTextCode = 0;

// The rectangle printers draw nothing yet; their calls are kept so that their callers can be
// checked.
#include "text/text_print.h"

std::vector<PrintRectCall> gPrintRectCalls;

namespace {

constexpr size_t kKeptCalls = 256;

template <typename C>
std::string bytesOf(const C* s) {
    std::string out;
    for (size_t i = 0; s && s[i] != 0 && i < 4096; ++i)
        for (size_t b = 0; b < sizeof(C); ++b) out.push_back(char((uint32_t(s[i]) >> (8 * b)) & 0xFF));
    return out;
}

template <typename C>
int32_t record(bool wide, const PrintRectWords& words, const C* format, const C* text) {
    if (gPrintRectCalls.size() >= kKeptCalls) gPrintRectCalls.erase(gPrintRectCalls.begin());
    gPrintRectCalls.push_back({wide, words, bytesOf(format), bytesOf(text)});
    return 1;
}

}  // namespace

int32_t TXTprintRectA(const PrintRectWords& words, const char* format, const char* text) {
    return record(false, words, format, text);
}
int32_t TXTprintRectW(const PrintRectWords& words, const char16_t* format, const char16_t* text) {
    return record(true, words, format, text);
}

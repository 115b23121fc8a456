#pragma once
// The command sweep's argument generator, shared by the tests that run every command of the
// table: arguments drawn from the extremes, the jumps' and calls' labels, well-formed blocks,
// the set-up that gives each command something to work on, the sweep's picture, and the
// processor time the tests measure a game's work by.
#include <cstdint>
#include <ctime>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "script/command_table.h"
#include "script/compiled_image.h"
#include "script/compiler.h"
#include "script/variables.h"
#include "testkit/fresh_game.h"

namespace sweep {

// Whether this build runs under the thread or the address sanitizer.
#if defined(__SANITIZE_THREAD__)
inline constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr bool kThreadSanitizer = true;
#else
inline constexpr bool kThreadSanitizer = false;
#endif
#else
inline constexpr bool kThreadSanitizer = false;
#endif
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

inline const std::string kGothic = "IPA\x83\x53\x83\x56\x83\x62\x83\x4E";

inline const char* const kInts[] = {"0",    "1", "-1", "0x7FFFFFFF", "0x80000000", "0x7FFF", "0x10000",
                                    "-101", "2", "10", "100",        "255",        "64",     "-32768"};

inline std::string hugeText() { return "\"" + std::string(2000, 'A') + "\""; }

// A string argument: empty, huge, a format, a path out of the game, names of the set-up's
// files, double-byte text.
inline std::string stringArg(std::mt19937& rng) {
    static const std::vector<std::string> kStrings = {"\"\"",
                                                      hugeText(),
                                                      "\"%s%s%s%n%d%x\"",
                                                      "\"..\\..\\..\\etc\\passwd\"",
                                                      "\"sweep\"",
                                                      "\"sweep.bmp\"",
                                                      "\"" + kGothic + "\"",
                                                      "\"a\"",
                                                      "\"\x82\xA0\x82\xA2\x82\xA4\""};
    return kStrings[rng() % kStrings.size()];
}

// A variable reference: the first and last variables, and numbers outside the table.
inline std::string varArg(std::mt19937& rng) {
    static const char* const kVars[] = {"@0", "@1", "@4999", "@(0x7FFFFFFF)", "@(0x80000000)", "@(-1)", "@(5000)"};
    return kVars[rng() % (sizeof kVars / sizeof kVars[0])];
}

inline std::string intArg(std::mt19937& rng) { return kInts[rng() % (sizeof kInts / sizeof kInts[0])]; }

inline bool isWait(std::string_view name) { return name == "Wait" || name == "WaitR"; }

// Where the jumps and calls take their label, and the module file beside it.
struct LabelArgs {
    const char* name;
    int32_t label;  // the label's argument; every one from it on for On
    int32_t file;   // -1 none
};
inline constexpr LabelArgs kLabelArgs[] = {{"Jump", 0, -1},    {"ExtJump", 1, 0},    {"Call", 0, -1}, {"ExtCall", 1, 0},
                                           {"CallSub", 0, -1}, {"ExtCallSub", 1, 0}, {"If", 1, -1},   {"On", 1, -1},
                                           {"KeyJump", 2, -1}, {"ReserveJump", 3, 2}};

inline const LabelArgs* labelArgs(std::string_view name) {
    for (const LabelArgs& l : kLabelArgs)
        if (name == l.name) return &l;
    return nullptr;
}

// Line length: the compiler takes lines of at most 8,191 bytes.
inline constexpr size_t kLineRoom = 7000;

inline std::string argument(std::mt19937& rng, std::string_view name, int32_t position, size_t lineSoFar,
                            const std::string& nextLabel) {
    if (isWait(name) || (name == "CSrcA" && position == 1) || (name == "CSrcAC" && position == 7) ||
        (name == "CCellA" && position == 2)) {
        static const char* const kWaits[] = {"0", "1", "2", "-1", "0x80000000", "-101"};
        // A timed source change with 0 frames holds its task for good.
        return kWaits[(name == "Wait" || name == "WaitR" ? 0 : 1) + rng() % 5];
    }
    if (name == "CellTSet" && position == 1) return "\"c" + nextLabel + "\"";
    // The choices finish: Menu polls, and both cancel on the cancel button or a stray release.
    if ((name == "Menu" || name == "SMenu") && position == 2) {
        static const char* const kFlags[] = {"0x8044", "0xFFFFFFFF", "0x80008047", "0x7FFFFFFF", "0x80C4"};
        return kFlags[rng() % 5];
    }
    if (name == "IPageEnd" && position == 1) return "0";
    // Jumps and calls land on the next line, in the sweep's own module.
    if (const LabelArgs* l = labelArgs(name); l && !nextLabel.empty()) {
        if (position == l->file) return "\"_system\"";
        if (position == l->label || (name == "On" && position > l->label)) return "\"" + nextLabel + "\"";
    }
    const uint32_t kind = rng() % 10;
    if (kind < 6) return intArg(rng);
    if (kind < 8) {
        std::string a = stringArg(rng);
        return lineSoFar + a.size() < kLineRoom ? a : "\"a\"";
    }
    return varArg(rng);
}

// The block commands get well-formed blocks whose conditions come from the extremes.
inline std::string blockCall(std::mt19937& rng, std::string_view name, int32_t k) {
    const std::string cond = intArg(rng) + " == " + intArg(rng);
    const std::string n = std::to_string(k);
    if (name == "If2" || name == "Else" || name == "EndIf")
        return "If2 " + cond + "\n@4988 = 1\nElse\n@4988 = 2\nEndIf\n";
    if (name == "Switch" || name == "Case" || name == "EndSwitch")
        return "Switch " + intArg(rng) + "\nCase " + intArg(rng) + "\n@4988 = 3\nCase " + intArg(rng) +
               "\nBreak\nEndSwitch\n";
    // Loop, Continue and Break: each block left after three turns whatever the extremes say.
    return "@4987 = 0\nIf2 @4987 < 3\n@4987 = @4987 + 1\nIf2 " + cond +
           "\nBreak\nEndIf\nContinue\nEndIf\n"
           "@4987 = 0\n:loop" +
           n + "\n@4987 = @4987 + 1\nIf @4987 > 3 \"out" + n + "\"\nLoop " + intArg(rng) + " \"loop" + n + "\"\n:out" +
           n + "\n";
}

inline bool isBlock(std::string_view name) {
    for (const char* n : {"If2", "Else", "EndIf", "Switch", "Case", "EndSwitch", "Continue", "Break", "Loop"})
        if (name == n) return true;
    return false;
}

inline const std::string kSetUp =
    "FontCtrl 0, 0x100\nFontCtrl 0, 0x111, 0, 1\nFontCtrl 0, 0x112, 0, \"" + kGothic +
    "\"\nFontCtrl 0, 0x121, 0, 20, 10, 400\nFontCtrl 0, 0x131, 24, 0, 0\nFontCtrl 0, 0\n"
    // A page, a message window and its text settings.
    "SMake 1, 800, 600\nSFillR 1, 0, 0, -1, -1, 0xFF000000\nCMake 1, 1, 0, 0, 800, 600, 0, 0, 0, -100\nCShow 1, 1\n"
    "SMake 10, 600, 100\nSFillR 10, 0, 0, -1, -1, 0xFFE0E0E0\n"
    "CMake 10, 10, 0, 0, 600, 100, 100, 400, 0, 10\nCShow 10, 1\nTSet 10, 24, 0, 0, 0, 1, 0, 0\n"
    // A picture, a surface and characters on them.
    "LoadPic 2, \"sweep\"\nSMake 3, 64, 64\nCMake 2, 2, 0, 0, 64, 64, 300, 300, 0, 5\nCShow 2, 1\n"
    "CMake 3, 3, 0, 0, 64, 64, 400, 200, 0, 6\nCShow 3, 1\n"
    // Tables of each kind.
    "PalAlloc 0, 16\nRstExAlloc 1, 64\nPDiv16Alloc 2, 8, 8\nLTblAlloc 3, 16\nAxisMapCtrl 0, 4, 8, 8, 8, 64\n"
    // A menu, an emitter and an automatic-display slot on a variable block.
    "MenuInit\nSetMenu 0, 2, 1\nSetMenu 1, 3, 1\n"
    "ChipAlloc 4900, 0, 0, 1, 1500, 2, 65536\n"
    "@106 = 400\n@107 = 300\n@108 = 100\n@109 = 5\n@117 = 1065353216\n@118 = 1065353216\n@123 = 1\n"
    "AutoDBCtrl 0, 0x100, 0, 0, 100\n";

// Any count the compiler takes: from the least to the most, or 16 past the least for the
// open-ended ones; the menus and IPageEnd get the flags and the wait flag given above.
inline int32_t argCount(std::mt19937& rng, const ScrCommandEntry& e) {
    const int32_t most = e.most == 999 ? e.least + 16 : e.most;
    const int32_t n = e.least + int32_t(rng() % uint32_t(most - e.least + 1));
    const std::string_view name = e.name;
    if (name == "Menu" || name == "SMenu") return std::max(n, 3);
    if (name == "IPageEnd") return 2;
    return n;
}

// A 64 x 64 24-bit picture.
inline std::string bmp() {
    const int32_t w = 64, h = 64, row = w * 3, size = 54 + row * h;
    std::string b(size_t(size), '\0');
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B', b[1] = 'M';
    put32(2, uint32_t(size));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    b[26] = 1, b[28] = 24;
    for (int32_t i = 54; i < size; ++i) b[size_t(i)] = char(i * 7);
    return b;
}


// A script compiled here, its errors (the first few) in errors.
inline ScrImage compiledScript(const std::string& source, std::string& errors) {
    ScrCompileContext ctx;
    ctx.errorSink = [&](int32_t line, const std::string& m) {
        if (errors.size() < 400) errors += std::to_string(line) + ": " + m.substr(0, 200);
    };
    ScrImage img;
    SCRcompile(0, source, img, ctx);
    return img;
}

// A compiled script as the file a game ships.
inline std::string shippedImage(const ScrImage& img) {
    const std::vector<uint8_t> bytes = SCRbuildImage(img, gScrSignature);
    return std::string(bytes.begin(), bytes.end());
}

using testkit::freshHeadlessGame;

// Return and a left click over the first menu item, released in the next pass; every
// other time X (the cancel button) instead.
inline void press(host::HeadlessHost* hh, int64_t p) {
    host::Event e;
    e.type = host::EventType::KeyDown;
    e.key = p % 2 ? 0x1C : 0x2D;
    hh->scripted->schedule(p, e);
    e.type = host::EventType::KeyUp;
    hh->scripted->schedule(p + 1, e);
    host::Event m;
    m.type = host::EventType::MouseMove;
    m.x = 320, m.y = 320;
    hh->scripted->schedule(p, m);
    if (p % 2 == 0) return;
    host::Event b = m;
    b.type = host::EventType::MouseButton;
    b.value = 1;
    hh->scripted->schedule(p, b);
    b.value = 0;
    hh->scripted->schedule(p + 1, b);
}

// The processor time the game has used, its band workers included: the work of a pass,
// however busy the machine.
inline double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

}  // namespace sweep

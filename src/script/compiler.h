#pragma once
// The compiler: source text of one script to the sections of its compiled form.
//
// Stages: scanning (scan.cpp: lines, blanks, tokens, command lookup), the expression
// machinery (SCRemit: operator precedence, constant folding through the handlers' fold forms,
// emission in run order) and the line loop with its contexts (compiler.cpp).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "script/args.h"
#include "script/compiled_image.h"

// One command as compiled, with its arguments as the compiler saw them (a literal, a variable,
// or a value computed at run time: tag kTagRuntime). For the tools that check a game.
struct ScrCommandUse {
    struct Arg {
        uint16_t tag;
        int32_t value;
        std::string text;  // a string literal's bytes
    };
    int32_t index;
    int32_t line;
    std::vector<Arg> args;
};

// What a compile reports to and counts in, handed to it by its caller: the runtime's load,
// gsxc and its --check each have their own, so no compile hears another's messages.
struct ScrCompileContext {
    using LineSink = std::function<void(int32_t line, const std::string& message)>;
    // Errors with the 1-based line; unset, they go to the debug output.
    LineSink errorSink;
    // Told of what compiles but is likely a slip (a string without its closing quote); not errors.
    LineSink warningSink;
    // Each command as compiled, for the tools that check a game.
    std::function<void(const ScrCommandUse&)> commandUseSink;
    // Bytes of source scanned to number lines, over every compile with this context (work that
    // must grow with the source, not with the square of its messages).
    uint64_t lineCountBytes = 0;
    // The operand stack: what a statement's commands wait on, and where constants are folded
    // by the handlers' fold forms (never the interpreter's, which a handler may still be reading).
    ScrArgStack operands;
};

// Compiles source into out, reporting to ctx; compiling always goes on to the end.
// Returns the number of errors.
int32_t SCRcompile(int32_t slot, std::string_view source, ScrImage& out, ScrCompileContext& ctx);
// The same with a context of its own: errors to the debug output, warnings dropped.
int32_t SCRcompile(int32_t slot, std::string_view source, ScrImage& out);

// The deepest nesting of blocks, and the longest label name, a compiled script can hold.
inline constexpr int32_t kMaxBlockDepth = 32767;
inline constexpr size_t kMaxLabelLength = 255;

// Scanning routines.
enum : uint32_t { kSkipCommas = 1, kSkipSpaces = 2, kSkipTabs = 4, kSkipBreaks = 8, kSkipComments = 16 };
size_t SCRskipBlanks(std::string_view s, size_t pos, uint32_t flags);
size_t SCRtokenLength(std::string_view s, size_t pos);
// Length of the character at pos: 2 for a lead byte followed by a trail byte, else 1 (a lead
// byte before a quote or a line end is no pair: text saved as UTF-8 holds such bytes).
size_t SCRcharLen(std::string_view s, size_t pos);
// The entry the token at pos names in the context, or -1.
int32_t SCRfindCommand(uint32_t context, std::string_view s, size_t pos);
// Line kinds of SCRreadLine.
enum : int32_t {
    kLineEnd = 0,
    kLineDirective = 0x10000,
    kLineInclude = 0x10001,
    kLineIncdef = 0x10002,
    kLineDefine = 0x10003,
    kLineLabel = 0x20000,
    kLineAt = 0x30000,
    kLineMessage = 0x40000,
    kLineOther = 0x7FFFFFFF,
};
inline constexpr size_t kLineBufferSize = 8192;
// Reads the line at pos into line (at most 8,191 bytes); pos moves past its line breaks.
// Sets overflow when the line was cut.
int32_t SCRreadLine(std::string_view s, size_t& pos, std::string& line, bool& overflow);

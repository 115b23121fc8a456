// The compiler's expression machinery and its line loop.
#include "script/compiler.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "common/cp932.h"
#include "platform/system/environment.h"
#include "script/args.h"
#include "script/command_args.h"
#include "script/command_table.h"
#include "script/fold.h"
#include "script/slots.h"
#include "script/source_check.h"
#include "script/variables.h"

namespace {

// A command waiting on the operator stack for its arguments.
struct Stacked {
    int32_t index;
    int32_t firstArg;   // operand depth when it was stacked
    int32_t lineStart;  // the line it was written on, which its instruction carries
};

class Compiler {
public:
    Compiler(std::string_view src, ScrImage& out, ScrCompileContext& ctx)
        : src_(src), out_(out), ctx_(ctx), operands_(ctx.operands) {}
    int32_t run();

private:
    std::string_view src_;
    ScrImage& out_;
    ScrCompileContext& ctx_;
    size_t readPos_ = 0;
    size_t lineStart_ = 0;    // value of every command instruction of the line
    size_t lineTextPos_ = 0;  // where the line's text starts, for error line numbers
    std::string line_;
    uint32_t context_ = kCtxStatement;
    bool textPending_ = false;
    int32_t blockLine_ = 0;  // the line of the last message block's "{"
    int32_t blockDepth_ = 0;
    bool depthReported_ = false;
    std::array<Stacked, 256> ops_{};
    int32_t opDepth_ = 0;
    ScrArgStack& operands_;
    int32_t flushed_ = 0;
    int32_t errors_ = 0;
    size_t countedPos_ = 0;
    int32_t countedLine_ = 1;

    std::unordered_map<std::string, int32_t> labelLines_;  // folded name: the line defining it

    int32_t lineAt(size_t pos);
    void noteLabel(std::string_view name);

    const ScrCommandEntry& entry(int32_t i) const { return gScrCommands[size_t(i)]; }
    int32_t special(int32_t id) const { return gScrSpecialIds[size_t(id)]; }
    char at(size_t i) const { return i < line_.size() ? line_[i] : '\0'; }

    void error(const char* fmt, bool withLine = true);
    void warning(const char* text);
    void write(const ScrToken& t) { out_.tokens.push_back(t); }
    void pushOperand(const ScrToken& t) {
        if (operands_.depth < kArgStackSize) operands_.e[size_t(operands_.depth++)] = t;
    }
    void emitOperand(const ScrToken& t) { pushOperand(t); }
    bool emitCommand(int32_t index);
    bool emit(int32_t index) { return emitCommand(index); }
    bool reduce();
    void checkArguments(int32_t index, int32_t first, int32_t n);
    void checkVariable(const ScrToken& a);
    void clearStacks() {
        opDepth_ = 0;
        operands_.depth = 0;
        flushed_ = 0;
    }

    size_t compileRoutine(int32_t index, size_t pos);
    void emitIndexOperand(int32_t v) { emitOperand(SCRmakeOperand(kTagInt, v)); }
    void appendCtrl(uint16_t kind, int32_t target) { out_.ctrl.push_back({int16_t(blockDepth_), kind, target}); }

    void compileLine(int32_t kind);
    size_t step(size_t pos);
    size_t commandAt(size_t pos, bool escapeContext);
    size_t literal(size_t pos);
    size_t skipLiteral(size_t pos) {
        const size_t q = line_.find('"', pos + 1);
        return q == std::string::npos ? line_.size() : q + 1;
    }
    size_t stringLiteral(size_t pos);
    size_t numberLiteral(size_t pos);
    size_t copyTextChar(size_t pos, bool escaped);
    void endRun() { out_.data.push_back('\0'); }
    void startRun() {
        emit(special(kSpMsgOut));
        emitOperand(SCRmakeOperand(kTagString, int32_t(out_.data.size()), kTokString));
    }
};

// The line of a position, counted on from the last one asked for: the compiler asks in
// reading order, so the whole source is scanned once however many lines are asked for.
int32_t Compiler::lineAt(size_t pos) {
    pos = std::min(pos, src_.size());
    if (pos < countedPos_) {
        countedPos_ = 0;
        countedLine_ = 1;
    }
    for (const char c : src_.substr(countedPos_, pos - countedPos_))
        if (c == '\n') ++countedLine_;
    ctx_.lineCountBytes += pos - countedPos_;
    countedPos_ = pos;
    return countedLine_;
}

// Jumps match a label's name in any case: a second definition of it is never reached by one.
void Compiler::noteLabel(std::string_view name) {
    std::string key(name);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    const int32_t line = lineAt(lineTextPos_);
    const auto [it, fresh] = labelLines_.emplace(std::move(key), line);
    if (fresh) return;
    const std::string m = "label \"" + std::string(name) + "\" is defined again (first at line " +
                          std::to_string(it->second) + "): a jump reaches only one of them";
    warning(m.c_str());
}

void Compiler::warning(const char* text) {
    if (ctx_.warningSink) ctx_.warningSink(lineAt(lineTextPos_), text);
}

void Compiler::error(const char* fmt, bool withLine) {
    ++errors_;
    char buf[kLineBufferSize + 128];
    if (withLine) std::snprintf(buf, sizeof buf, fmt, line_.c_str());
    else std::snprintf(buf, sizeof buf, "%s", fmt);
    // A sink prints it with its file and line; the bare text would say it twice.
    if (ctx_.errorSink) ctx_.errorSink(lineAt(lineTextPos_), buf);
    else SYSdebugOut("%s", buf);
}

// A text literal where the handler reads a number is dropped for the argument's preset:
// the command then acts on something else, silently. Told to the command-use sink too.
void Compiler::checkArguments(int32_t index, int32_t first, int32_t n) {
    // A sub-command written out reads its own kinds; a computed one any sub-command's.
    const int32_t selector = SCRargSelector(index);
    std::string_view kinds = SCRargKinds(index);
    if (selector >= 0 && selector < n && SCRtag(operands_.e[size_t(first + selector)]) == kTagInt)
        kinds = SCRargKindsOf(index, operands_.e[size_t(first + selector)].value);
    for (int32_t i = 0; i < n && size_t(i) < kinds.size(); ++i) {
        const ScrToken& a = operands_.e[size_t(first + i)];
        if (SCRtag(a) != kTagString || (kinds[size_t(i)] != 'n' && kinds[size_t(i)] != 'k')) continue;
        const std::string m = gsx::cp932ToUtf8(entry(index).name) + ": argument " + std::to_string(i + 1) +
                              " is a string where a number belongs; the command reads its preset instead";
        warning(m.c_str());
    }
    if (!ctx_.commandUseSink) return;
    ScrCommandUse use{index, lineAt(lineTextPos_), {}};
    for (int32_t i = 0; i < n; ++i) {
        const ScrToken& a = operands_.e[size_t(first + i)];
        ScrCommandUse::Arg arg{SCRtag(a), a.value, {}};
        if (SCRtag(a) == kTagString && a.value >= 0 && size_t(a.value) < out_.data.size())
            arg.text = std::string(out_.data.data() + a.value);
        use.args.push_back(std::move(arg));
    }
    ctx_.commandUseSink(use);
}

// A variable's number written out must be one of the table's: the runtime reads and writes
// nothing for another.
void Compiler::checkVariable(const ScrToken& a) {
    if (SCRtag(a) != kTagInt || (a.value >= 0 && a.value < kVarCount)) return;
    const std::string m = "variable @" + std::to_string(a.value) + " is outside @0 to @" +
                          std::to_string(kVarCount - 1) + ", the game's " + std::to_string(kVarCount) + " variables";
    warning(m.c_str());
}

// Reduces the top of the operator stack: folds it when it may run now on constants, else
// writes its pending operands and itself. false after an argument-count error; the entry
// is then dropped with its arguments, so the statement can still end cleanly.
bool Compiler::reduce() {
    const Stacked t = ops_[size_t(opDepth_ - 1)];
    const ScrCommandEntry& e = entry(t.index);
    const int32_t d = operands_.depth;
    const int32_t n = d - t.firstArg;
    const int32_t base = std::max(0, t.firstArg - e.left);
    auto pushResults = [&] {
        for (int32_t r = 0; r < e.results; ++r) pushOperand(SCRmakeOperand(kTagRuntime, 0));
    };
    // The run-time count is a signed byte; a grouping bracket writes none, so only its own
    // bounds hold.
    const bool writesCount = !(e.flags & kCmdGroupOnly);
    if (n < e.least || n > e.most || (writesCount && n + e.left > 127)) {
        std::string m = "Script Compile Error:Invalid right param num.\n";
        // Named for an author: which command, and how many it takes.
        if (t.index == special(kSpOpenMsg)) {
            m += "[a message block's \"{\" takes its window's number right after it, as in {2]\n";
        } else if (n >= e.least && n <= e.most) {
            m += "[" + gsx::cp932ToUtf8(e.name) + " given " + std::to_string(n) +
                 " arguments: a command takes at most 127]\n";
        } else if (t.index >= kScrFnMouseX) {
            const std::string name = gsx::cp932ToUtf8(e.name);
            const std::string takes = e.least == e.most ? std::to_string(e.least)
                                      : e.most == 999   ? std::to_string(e.least) + " or more"
                                                        : std::to_string(e.least) + " to " + std::to_string(e.most);
            m += "[" + name + " takes " + takes + " argument" + (e.most == 1 && e.least == 1 ? "" : "s") + ", given " +
                 std::to_string(n) + "]\n";
        }
        error(m.c_str(), false);
        --opDepth_;
        operands_.depth = base;
        flushed_ = std::min(flushed_, base);
        pushResults();
        return false;
    }
    if (t.index >= kScrFnMouseX) checkArguments(t.index, t.firstArg, n);
    if ((t.index == SCRcmd("@") || t.index == SCRcmd("@@")) && n == 1) checkVariable(operands_.e[size_t(t.firstArg)]);
    bool constants = !(e.flags & kCmdNoFold);
    for (int32_t i = base; i < d && constants; ++i)
        if (SCRtag(operands_.e[size_t(i)]) & 0x30) constants = false;
    const ScrFoldFn fold = constants ? SCRfoldAt(t.index) : nullptr;
    --opDepth_;
    if (fold) {
        operands_.depth = base;
        // A grouping bracket's handler reads its first argument only: the cursor counts at
        // most what it can hold.
        ArgCursor c{0, int8_t(std::min(d - base, 127)), int16_t(t.index), 0};
        fold(operands_, c);
        // Exactly the entry's results stay, whatever the handler pushed.
        const int32_t want = std::min(base + e.results, kArgStackSize);
        for (int32_t i = operands_.depth; i < want; ++i) operands_.e[size_t(i)] = SCRmakeOperand(kTagInt, 0);
        operands_.depth = want;
        return true;
    }
    for (int32_t i = flushed_; i < d; ++i)
        if (SCRtag(operands_.e[size_t(i)]) != kTagRuntime) write(operands_.e[size_t(i)]);
    operands_.depth = base;
    flushed_ = base;
    if (!(e.flags & kCmdGroupOnly)) write(ScrToken{kTokCommand, uint8_t(n), int16_t(t.index), t.lineStart});
    pushResults();
    return true;
}

bool Compiler::emitCommand(int32_t index) {
    const ScrCommandEntry& e = entry(index);
    // A failed reduction drops its entry and reducing goes on, so a statement always ends.
    bool ok = true;
    while (opDepth_ > 0) {
        if (e.prec == kClassCommand) break;
        const ScrCommandEntry& top = entry(ops_[size_t(opDepth_ - 1)].index);
        if (e.prec != kClassClose) {
            if (top.prec < e.prec || ((e.flags & kCmdRightAssoc) && top.prec == e.prec)) break;
        }
        const bool opener = top.prec == kClassCommand;
        if (!reduce()) ok = false;
        if (e.prec == kClassClose && opener) break;
    }
    if (!(e.flags & kCmdStacked)) return ok;
    if (operands_.depth < e.left) {
        error("Script Compile Error:Invalid left param num.\n", false);
        return false;
    }
    if (e.prec == kClassStatementEnd) {
        if (!out_.tokens.empty() && !(out_.tokens.back().code == index && !SCRisOperand(out_.tokens.back())))
            write(ScrToken{kTokCommand, 0, int16_t(index), int32_t(lineStart_)});
        clearStacks();
        return ok;
    }
    if (opDepth_ < int32_t(ops_.size())) ops_[size_t(opDepth_++)] = {index, operands_.depth, int32_t(lineStart_)};
    return ok;
}

size_t Compiler::compileRoutine(int32_t index, size_t pos) {
    const size_t after = pos + std::strlen(entry(index).name);
    const int32_t close = special(kSpClose), end = special(kSpStatementEnd);
    const int32_t nextCtrl = int32_t(out_.ctrl.size());
    switch (index) {
        case kScrIf2:
        case kScrSwitch: {
            const int32_t p = int32_t(out_.tokens.size());
            emit(index);
            emitIndexOperand(nextCtrl);
            // The control table keeps a block's depth in 16 bits: a deeper block would
            // match the wrong end. Said once, at the first block too deep.
            if (blockDepth_ >= kMaxBlockDepth && !depthReported_) {
                depthReported_ = true;
                error("Script Compile Error:Blocks nested too deep.\n[%s]\n");
            }
            ++blockDepth_;
            appendCtrl(index == kScrIf2 ? kCtrlIf2 : kCtrlSwitch, p);
            return after;
        }
        case kScrElse:
        case kScrEndIf:
        case kScrEndSwitch:
            emit(index);
            emitIndexOperand(nextCtrl);
            emit(close);
            emit(end);
            appendCtrl(index == kScrElse    ? kCtrlElse
                       : index == kScrEndIf ? kCtrlEndIf
                                            : kCtrlEndSwitch,
                       int32_t(out_.tokens.size()));
            if (index != kScrElse) --blockDepth_;
            return after;
        case kScrCase: {  // ends the previous case first
            emit(kScrBreak);
            emitIndexOperand(nextCtrl);
            emit(close);
            emit(end);
            const int32_t p = int32_t(out_.tokens.size());
            emit(index);
            emitIndexOperand(nextCtrl);
            appendCtrl(kCtrlCase, p);
            return after;
        }
        case kScrContinue:
        case kScrBreak:
            emit(index);
            emitIndexOperand(nextCtrl);
            emit(close);
            emit(end);
            return after;
        default:
            emit(index);
            if (entry(index).flags & kCmdNoArgList) emit(close);
            return after;
    }
}

size_t Compiler::stringLiteral(size_t pos) {
    const int32_t start = int32_t(out_.data.size());
    ++pos;
    while (pos < line_.size() && line_[pos] != '"') {
        const size_t n = SCRcharLen(line_, pos);
        if (n == 2) {
            out_.data.push_back(line_[pos]);
            out_.data.push_back(line_[pos + 1]);
        } else if (line_[pos] == '\\') {
            if (pos + 1 >= line_.size()) {
                ++pos;
                break;
            }
            const char next = line_[pos + 1];
            out_.data.push_back(next == 'n' ? '\n' : next);
            pos += 2;
            continue;
        } else {
            out_.data.push_back(line_[pos]);
        }
        pos += n;
    }
    if (pos < line_.size()) ++pos;  // the closing quote
    else warning("string without its closing quote: it runs to the end of the line");
    out_.data.push_back('\0');
    emitOperand(SCRmakeOperand(kTagString, start, kTokString));
    return pos;
}

// Like the C library's long conversion with automatic base on a 32-bit long; values past
// 0x7FFFFFFF take the unsigned conversion, which stops at 0xFFFFFFFF.
size_t Compiler::numberLiteral(size_t pos) {
    int base = 10;
    size_t i = pos;
    if (at(i) == '0' && (at(i + 1) == 'x' || at(i + 1) == 'X') && std::isxdigit(uint8_t(at(i + 2)))) {
        base = 16;
        i += 2;
    } else if (at(i) == '0') {
        base = 8;
    }
    uint64_t v = 0;
    for (;; ++i) {
        const char c = at(i);
        int dgt;
        if (c >= '0' && c <= '9') dgt = c - '0';
        else if (c >= 'a' && c <= 'f') dgt = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') dgt = c - 'A' + 10;
        else break;
        if (dgt >= base) break;
        v = std::min<uint64_t>(v * uint64_t(base) + uint64_t(dgt), 0x100000000ull);
    }
    emitOperand(SCRmakeOperand(kTagInt, int32_t(uint32_t(std::min<uint64_t>(v, 0xFFFFFFFFull)))));
    return i;
}

size_t Compiler::literal(size_t pos) { return at(pos) == '"' ? stringLiteral(pos) : numberLiteral(pos); }

// Looks the token at pos up and runs its compile routine; the next context follows from
// whether the entry takes arguments.
size_t Compiler::commandAt(size_t pos, bool escapeContext) {
    const int32_t i = SCRfindCommand(context_, line_, pos);
    if (i < 0) {
        // At a statement's start the rest of the line is skipped; elsewhere the token.
        if (context_ == kCtxStatement) {
            error("Script Compile Error:Undefined command.\n[%s]\n");
            return line_.size();
        }
        error("Script Compile Error:Undefined command or macro.\n[%s]\n");
        return pos + std::max(SCRcharLen(line_, pos), SCRtokenLength(line_, pos));
    }
    const size_t after = compileRoutine(i, pos);
    const bool takesArgs = entry(i).most != 0;
    if (escapeContext) context_ = takesArgs ? kCtxEscArg : kCtxEscAfterArg;
    else context_ = takesArgs ? kCtxOperand : kCtxAfterOperand;
    return after;
}

// Copies one character of message text; an unescaped "#" takes the character after it along.
size_t Compiler::copyTextChar(size_t pos, bool escaped) {
    size_t n = SCRcharLen(line_, pos);
    if (!escaped && n == 1 && line_[pos] == '#' && pos + 1 < line_.size()) n = 1 + SCRcharLen(line_, pos + 1);
    out_.data.insert(out_.data.end(), line_.begin() + ptrdiff_t(pos), line_.begin() + ptrdiff_t(pos + n));
    return pos + n;
}

size_t Compiler::step(size_t pos) {
    const char c = at(pos);
    const bool isLiteral = c == '"' || std::isdigit(uint8_t(c));
    const int32_t comma = special(kSpComma), close = special(kSpClose);
    switch (context_) {
        case kCtxStatement:
            if (c == ':') {
                out_.labels.push_back({int32_t(out_.data.size()), int32_t(out_.tokens.size())});
                const std::string_view rest = std::string_view(line_).substr(pos + 1);
                const size_t n = SCRidentLength(rest);
                // A jump carries at most this many characters of a name: no jump could reach it.
                if (n > kMaxLabelLength) error("Script Compile Error:Label name too long.\n[%s]\n");
                out_.data.insert(out_.data.end(), rest.begin(), rest.begin() + ptrdiff_t(n));
                out_.data.push_back('\0');
                noteLabel(rest.substr(0, n));
                return line_.size();
            }
            if (c == '{') {
                blockLine_ = lineAt(lineTextPos_);
                const size_t after = compileRoutine(special(kSpOpenMsg), pos);
                textPending_ = true;
                context_ = kCtxOperand;
                return after;
            }
            if (c == '"') {
                error("Script Compile Error:Invalid char.\n[%s]\n");
                return skipLiteral(pos);
            }
            if (isLiteral) {
                // One slip, one error: the rest of the line means nothing after it.
                error("Script Compile Error:Invalid char.\n[%s]\n");
                return line_.size();
            }
            return commandAt(pos, false);
        case kCtxAfterOperand:
        case kCtxOperand:
            if (c == ':' || c == '{') {
                error("Script Compile Error:Invalid char.\n[%s]\n");
                return pos + 1;
            }
            if (isLiteral) {
                if (context_ == kCtxAfterOperand) emit(comma);
                const size_t after = literal(pos);
                context_ = kCtxAfterOperand;
                return after;
            }
            return commandAt(pos, false);
        case kCtxText:
        case kCtxTextRun: {
            const bool run = context_ == kCtxTextRun;
            if (c == '\\') {
                const int32_t i = SCRfindCommand(context_, line_, pos);
                if (i >= 0 && gScrCommands[size_t(i)].prec == kClassCommand) {
                    if (run) {
                        endRun();
                        emit(close);
                    }
                    const size_t after = compileRoutine(i, pos);
                    const ScrCommandEntry& e = entry(i);
                    context_ = (e.flags & kCmdNoArgList) ? kCtxText : e.most != 0 ? kCtxEscArg : kCtxEscAfterArg;
                    return after;
                }
                if (!run) startRun();
                context_ = kCtxTextRun;
                return pos + 1 < line_.size() ? copyTextChar(pos + 1, true) : pos + 1;
            }
            if (c == '}') {
                if (run) {
                    endRun();
                    emit(close);
                    emit(special(kSpCloseMsg));
                    emit(special(kSpStatementEnd));
                    context_ = kCtxOperand;
                } else {
                    emit(special(kSpCloseMsg));
                    context_ = kCtxStatement;
                }
                return pos + 1;
            }
            if (!run) startRun();
            context_ = kCtxTextRun;
            return copyTextChar(pos, false);
        }
        case kCtxEscAfterArg:
        case kCtxEscArg:
            if (c == ')' || c == ';') {
                if (context_ == kCtxEscArg) {
                    error("Script Compile Error:Invalid char.\n[%s]\n");
                    return pos + 1;
                }
                emit(close);
                context_ = kCtxText;
                return pos + 1;
            }
            if (c == ':' || c == '{') {
                error("Script Compile Error:Invalid char.\n[%s]\n");
                return pos + 1;
            }
            if (isLiteral) {
                if (context_ == kCtxEscAfterArg) emit(comma);
                const size_t after = literal(pos);
                context_ = kCtxEscAfterArg;
                return after;
            }
            return commandAt(pos, true);
        default: return line_.size();
    }
}

void Compiler::compileLine(int32_t kind) {
    size_t pos = 0;
    // The text runs on over it, as compiled; the author surely meant a "}" before it.
    if (kind == kLineMessage && (context_ & (kCtxText | kCtxTextRun | kCtxEscArg | kCtxEscAfterArg))) {
        const std::string m =
            "message block \"{\" inside the block opened at line " + std::to_string(blockLine_) +
            ": that block has no \"}\" before it, so this line and the next ones up to a \"}\" are its text";
        warning(m.c_str());
    }
    for (;;) {
        const char c = at(pos);
        if (textPending_ && (c == '\0' || c == '\r' || c == '\n' || c == '\t' || c == ' ')) {
            emit(special(kSpClose));
            textPending_ = false;
            context_ = kCtxText;
        }
        pos = SCRskipBlanks(line_, pos,
                            context_ == kCtxTextRun ? (kSkipTabs | kSkipBreaks | kSkipComments)
                                                    : (kSkipSpaces | kSkipTabs | kSkipBreaks | kSkipComments));
        if (pos >= line_.size()) {
            if (context_ == kCtxAfterOperand || context_ == kCtxOperand) {
                emit(special(kSpStatementEnd));
                context_ = kCtxStatement;
            } else if (context_ == kCtxEscAfterArg || context_ == kCtxEscArg) {
                context_ = kCtxText;
            }
            return;
        }
        const size_t next = step(pos);
        pos = std::max(next, pos + 1);
    }
}

int32_t Compiler::run() {
    out_ = ScrImage{};
    operands_ = ScrArgStack{};
    context_ = kCtxStatement;
    SCRcheckSourceText(src_, ctx_.warningSink);
    // No CP932 text starts with these bytes; compiled, the mark would hide the first line.
    if (src_.substr(0, 3) == "\xEF\xBB\xBF") readPos_ = 3;
    for (;;) {
        lineStart_ = readPos_;
        bool overflow = false;
        const size_t before = readPos_;
        const int32_t kind = SCRreadLine(src_, readPos_, line_, overflow);
        lineTextPos_ = SCRskipBlanks(src_, before, kSkipSpaces | kSkipTabs | kSkipBreaks | kSkipComments);
        if (overflow) error("Line Buffer Overflow.\n", false);
        if (kind == kLineInclude) {
            error("Script Compile Error:Invalid include exist.\n[%s]\n");
        } else if (kind != kLineIncdef && kind != kLineDefine) {
            compileLine(kind);
        }
        if (kind == kLineEnd) break;
    }
    // The text runs to the end of the file, as compiled; the author surely meant a "}".
    if (textPending_ || (context_ & (kCtxText | kCtxTextRun | kCtxEscArg | kCtxEscAfterArg)))
        if (ctx_.warningSink) ctx_.warningSink(blockLine_, "message block \"{\" not closed by the end of the file");
    while (out_.data.size() % 8) out_.data.push_back('\0');
    return errors_;
}

}  // namespace

int32_t SCRcompile(int32_t, std::string_view source, ScrImage& out, ScrCompileContext& ctx) {
    Compiler c(source, out, ctx);
    return c.run();
}

int32_t SCRcompile(int32_t slot, std::string_view source, ScrImage& out) {
    ScrCompileContext ctx;
    return SCRcompile(slot, source, out, ctx);
}

// Random modules, saved with call frames, a task and a page, then edited one or two ways by
// the test, which therefore knows where every statement went: each load must put every
// position exactly where its statement now stands, or be refused. A position may be carried
// only where the edit kept its statement and, right after it, the statement it runs next (for
// a return, the statement after the call), and left it inside the saved page or outside it as
// it was. The plain edits (lines put in, copied, removed, changed) are always placed where
// they may be; pages renumbered, blocks moved and labels renamed (alone, or with the calls and
// jumps that name them) never resume wrongly, and the share refused where a resume was
// possible is printed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/le.h"
#include "platform/files/save_folder.h"
#include "save/page_state.h"
#include "save/place_records.h"
#include "save/quick_ring.h"
#include "save/save_names.h"
#include "save/save_state.h"
#include "save/slot_saves.h"
#include "save/save_sets.h"
#include "save/saved_places.h"
#include "save/snapshot.h"
#include "save/snapshot_restore.h"
#include "save/snapshot_services.h"
#include "save_fixture.h"
#include "script/call_stack.h"
#include "script/char_table.h"
#include "script/compiled_image.h"
#include "script/runner.h"
#include "script/slots.h"
#include "script/statements.h"
#include "script/script_state.h"

namespace {

enum class Kind { Fixed, Plain, Call, Wait, Label, Page };

struct Line {
    std::string text;
    Kind kind;
    int origin;     // its index in the module as saved; -1 added or changed by the edit (a
                    // label renamed with every text naming it changes none of them)
    int page = -1;  // a page's number
};

// A module whose every line compiles to one statement or one label, most of them unique.
struct Module {
    std::vector<Line> lines;
    std::vector<std::pair<std::string, std::string>> renames;  // labels renamed with what names them, in turn
    std::string text() const {
        std::string s;
        for (size_t i = 1; i < lines.size(); ++i) s += lines[i].text + "\n";  // the fixture writes :start
        return s;
    }
};

bool isLabel(const Line& l) { return !l.text.empty() && l.text[0] == ':'; }

// A line's text with label `from` named `to`: the label itself, and each text naming it.
std::string renamed(std::string text, const std::string& from, const std::string& to) {
    if (text == ":" + from) return ":" + to;
    const std::string quoted = "\"" + from + "\"";
    for (size_t at = text.find(quoted); at != std::string::npos; at = text.find(quoted, at + to.size() + 2))
        text.replace(at, quoted.size(), "\"" + to + "\"");
    return text;
}
// A saved line's text as the renames of the edit left it.
std::string renamed(std::string text, const Module& now) {
    for (const auto& [from, to] : now.renames) text = renamed(text, from, to);
    return text;
}

// The line after line i that runs (no label), or the count.
int nextRun(const Module& m, int i) {
    int n = i + 1;
    while (size_t(n) < m.lines.size() && isLabel(m.lines[size_t(n)])) ++n;
    return n;
}

class AlignedPlaces : public SaveVm {
protected:
    std::mt19937 rng{20261220};
    int fresh = 1000;
    int pick(int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); }

    Line freshLine() {
        const int u = ++fresh;
        switch (pick(4)) {
            case 0: return {"CallSub \"r\", " + std::to_string(u), Kind::Call, -1};
            case 1: return {":l" + std::to_string(u), Kind::Label, -1};
            default: return {"@1 = " + std::to_string(u), Kind::Plain, -1};
        }
    }
    static Line pageLine(int n) { return {"IPageStart " + std::to_string(n), Kind::Page, -1, n}; }

    // Pages 5, 6 ... in the body, one to three of them.
    Module generate() {
        Module m;
        const char* fixed[] = {":start", "IChrSet 20", "CMake 20, 0, 0, 0, 1, 1, 0, 0", "CAnime 20, \"w\"", "Wait 100"};
        for (const char* f : fixed) m.lines.push_back({f, Kind::Fixed, 0});
        const int body = 6 + pick(30);
        std::vector<bool> pageAt(size_t(body), false);
        for (int p = 0, n = 1 + pick(3); p < n; ++p) pageAt[size_t(pick(body))] = true;
        int number = 5;
        for (int i = 0; i < body; ++i) {
            if (pageAt[size_t(i)]) m.lines.push_back(pageLine(number++));
            // Waits repeat: only their neighbours tell them apart.
            m.lines.push_back(pick(4) == 0 ? Line{"Wait 1", Kind::Wait, 0} : freshLine());
        }
        for (const char* f : {":w", "Wait 1", "Jump \"w\"", ":r", "Return"}) m.lines.push_back({f, Kind::Fixed, 0});
        m.lines[m.lines.size() - 4].kind = Kind::Wait;
        for (size_t i = 0; i < m.lines.size(); ++i) m.lines[i].origin = int(i);
        return m;
    }

    // Pages numbered from `from` on take `by` more.
    static void renumber(Module& m, int from, int by) {
        for (Line& l : m.lines)
            if (l.kind == Kind::Page && l.page >= from && l.page < 100) {
                l = pageLine(l.page + by);
            }
    }

    // One edit among the body's lines (never the fixed ones around it). The plain kinds 0-3;
    // `more` adds pages renumbered by a page put in or taken out, blocks moved and labels renamed.
    void edit(Module& m, bool more) {
        const int first = 5, last = int(m.lines.size()) - 5;  // [first, last)
        const int at = first + pick(last - first);
        switch (pick(more ? 8 : 4)) {
            case 0: {  // fresh lines put in
                const int n = 1 + pick(3);
                for (int i = 0; i < n; ++i) m.lines.insert(m.lines.begin() + at, freshLine());
                break;
            }
            case 1: {  // a copy of a call, a wait or the page, between fresh lines, as a branch puts it
                std::vector<int> copies;
                for (int i = first; i < last; ++i)
                    if (m.lines[size_t(i)].kind == Kind::Call || m.lines[size_t(i)].kind == Kind::Wait ||
                        m.lines[size_t(i)].kind == Kind::Page)
                        copies.push_back(i);
                if (copies.empty()) return;
                Line copy = m.lines[size_t(copies[size_t(pick(int(copies.size())))])];
                copy.origin = -1;
                const Line block[] = {{"@1 = " + std::to_string(++fresh), Kind::Plain, -1},
                                      copy,
                                      {"@1 = " + std::to_string(++fresh), Kind::Plain, -1}};
                m.lines.insert(m.lines.begin() + at, std::begin(block), std::end(block));
                break;
            }
            case 2: {  // a line removed; not one of two alike side by side, which no one could tell apart
                const std::string& l = m.lines[size_t(at)].text;
                if (l == m.lines[size_t(at - 1)].text || l == m.lines[size_t(at + 1)].text) return;
                if (m.lines[size_t(at)].kind != Kind::Page || pick(2) == 0) m.lines.erase(m.lines.begin() + at);
                break;
            }
            case 3: {  // a line changed
                Line& l = m.lines[size_t(at)];
                if (l.kind == Kind::Plain) l.text = "@1 = " + std::to_string(++fresh);
                else if (l.kind == Kind::Call) l.text = "CallSub \"r\", " + std::to_string(++fresh);
                else if (l.kind == Kind::Wait) l.text = "Wait 2";
                else if (l.kind == Kind::Page) l = pageLine(200 + ++fresh % 1000);
                else return;
                l.origin = -1;
                break;
            }
            case 4: {  // a page put in before another, or one taken out, the later ones renumbered
                std::vector<int> pages;
                for (int i = first; i < last; ++i)
                    if (m.lines[size_t(i)].kind == Kind::Page && m.lines[size_t(i)].page < 100) pages.push_back(i);
                if (pages.empty()) return;
                const int p = pages[size_t(pick(int(pages.size())))];
                const int number = m.lines[size_t(p)].page;
                if (pick(2) == 0) {
                    renumber(m, number, 1);
                    const Line added[] = {pageLine(number), {"@1 = " + std::to_string(++fresh), Kind::Plain, -1}};
                    m.lines.insert(m.lines.begin() + p, std::begin(added), std::end(added));
                } else {
                    m.lines.erase(m.lines.begin() + p);
                    renumber(m, number + 1, -1);
                }
                break;
            }
            case 5: {  // a block of lines moved elsewhere in the body
                const int n = 1 + pick(std::min(6, last - at));
                if (at + n > last) return;
                std::vector<Line> block(m.lines.begin() + at, m.lines.begin() + at + n);
                m.lines.erase(m.lines.begin() + at, m.lines.begin() + at + n);
                const int to = first + pick(last - n - first + 1);
                m.lines.insert(m.lines.begin() + to, block.begin(), block.end());
                break;
            }
            case 6: {  // a label that calls and jumps name renamed, and they with it: all they run kept
                const std::string from = pick(2) == 0 ? "w" : "r";
                for (const auto& r : m.renames)
                    if (r.first == from) return;  // only once
                const std::string to = from + std::to_string(++fresh);
                for (Line& l : m.lines) l.text = renamed(l.text, from, to);
                m.renames.emplace_back(from, to);
                break;
            }
            default: {  // the labels of the body renamed
                for (int i = first; i < last; ++i)
                    if (m.lines[size_t(i)].kind == Kind::Label) {
                        m.lines[size_t(i)].text = ":m" + m.lines[size_t(i)].text.substr(2);
                        m.lines[size_t(i)].origin = -1;
                    }
            }
        }
    }

    const ScriptSlot* loaded() { return SCRslot(SCRloadScript(-1, name)); }

    struct Tally {
        int resumed = 0, refused = 0, drawnAgain = 0, missed = 0;
    };
    void play(bool more, int games, Tally& t);
};

// Instruction where line i's statement starts, and where it ends.
struct Span {
    int32_t start, end;
};
std::vector<Span> spans(const ScriptSlot& s) {
    std::vector<Span> out;
    for (const ScrStatement& st : SCRstatements(s)) out.push_back({st.start, st.start + st.length});
    return out;
}

// Whether the text alone tells where the line saved as `origin` went, as the test knows it.
// An edit can make two readings equally short: a copy of the line put in beside it while the
// line's other neighbour went, or the line removed while a copy of it stays. Such edits are
// drawn again: no alignment could tell them apart.
bool textTells(const Module& was, const Module& now, int origin) {
    if (size_t(origin) >= was.lines.size()) return true;
    const std::string text = renamed(was.lines[size_t(origin)].text, now);
    int at = -1, alike = 0;
    for (size_t i = 0; i < now.lines.size(); ++i) {
        if (now.lines[i].origin == origin) at = int(i);
        if (now.lines[i].text == text) ++alike;
    }
    const auto kept = [&](int i, int by) {
        const int n = i + by;
        return n >= 0 && size_t(n) < now.lines.size() && now.lines[size_t(n)].origin == origin + by;
    };
    if (at < 0) {
        for (const Line& l : now.lines)
            if (l.origin < 0 && l.text == text) return false;
        return true;
    }
    if (alike == 1) return true;
    if (!kept(at, -1) && !kept(at, 1)) return false;
    for (size_t i = 0; i < now.lines.size(); ++i)
        if (int(i) != at && now.lines[i].text == text && (kept(int(i), -1) || kept(int(i), 1))) return false;
    return true;
}

// Where the line saved as `origin` is now, -1 when the edit removed or changed it.
int nowIndex(const Module& m, int origin) {
    for (size_t i = 0; i < m.lines.size(); ++i)
        if (m.lines[i].origin == origin) return int(i);
    return -1;
}

// Whether line l lies in the page that line p opens.
bool inPage(const Module& m, int p, int l) {
    if (p < 0 || l < p) return false;
    for (int i = p + 1; i <= l; ++i)
        if (m.lines[size_t(i)].kind == Kind::Page) return false;
    return true;
}

// Whether the position on line l (saved) may be carried: its line kept and, right after it
// (labels aside), the line it runs next.
bool carries(const Module& was, const Module& now, int l) {
    const int i = nowIndex(now, l);
    if (i < 0) return false;
    const int next = nextRun(was, l), nowNext = nextRun(now, i);
    if (size_t(next) >= was.lines.size()) return size_t(nowNext) >= now.lines.size();
    return size_t(nowNext) < now.lines.size() && now.lines[size_t(nowNext)].origin == next;
}

void AlignedPlaces::play(bool more, int games, Tally& tally) {
    for (int g = 0; g < games; ++g) {
        SCOPED_TRACE("game " + std::to_string(g));
        gSave.iChrSet.fill(0);
        gSave.iChrSetCount = 0;
        const Module was = generate();
        script(was.text());
        ASSERT_EQ(frames(1), 1);
        const ScriptSlot* s = loaded();
        ASSERT_NE(s, nullptr);
        const std::vector<Span> before = spans(*s);
        ASSERT_EQ(before.size(), was.lines.size()) << was.text();

        // Frames returning after up to four calls, the task at a wait, one page's start.
        std::vector<int> calls, waits, pages;
        for (size_t i = 0; i < was.lines.size(); ++i) {
            if (was.lines[i].kind == Kind::Call) calls.push_back(int(i));
            if (was.lines[i].kind == Kind::Wait) waits.push_back(int(i));
            if (was.lines[i].kind == Kind::Page) pages.push_back(int(i));
        }
        ASSERT_FALSE(pages.empty());
        ASSERT_FALSE(waits.empty());
        const int page = pages[size_t(pick(int(pages.size())))];
        std::vector<int> frameLines;
        for (int f = 0, n = calls.empty() ? 0 : pick(5); f < n; ++f)
            frameLines.push_back(calls[size_t(pick(int(calls.size())))]);
        const int waitLine = waits[size_t(pick(int(waits.size())))];
        gScript.callDepth[kMainCallSlot] = int32_t(frameLines.size());
        for (size_t f = 0; f < frameLines.size(); ++f) {
            CallFrame& fr = gScript.callStacks[kMainCallSlot][f];
            fr = CallFrame{};
            std::strcpy(fr.moduleName, name.c_str());
            // A call returns to its statement's end, after the call itself.
            fr.returnOffset = (before[size_t(frameLines[f])].end - 1) * 8;
        }
        CharRec* task = SCRcharAt(20);
        ASSERT_NE(task, nullptr);
        task->pc = before[size_t(waitLine)].start + 1;
        gPageId = was.lines[size_t(page)].page;
        gSave.pageStartOffset = before[size_t(page)].start * 8;
        gScript.curModuleSlot = SCRcharAt(kMainTask)->moduleSlot;
        SAVtakeSnapshot(0);
        const auto saved = std::make_unique<SaveSnapshot>(gSave.snapshot);

        Module now = was;
        std::vector<int> lines = frameLines;
        for (const int l : {page, waitLine}) lines.push_back(l);
        for (size_t i = 0, n = lines.size(); i < n; ++i) lines.push_back(nextRun(was, lines[i]));
        for (bool told = false; !told;) {
            now = was;
            for (int e = 0, n = 1 + pick(2); e < n; ++e) edit(now, more);
            told = true;
            for (const int l : lines) told = told && textTells(was, now, l);
            tally.drawnAgain += told ? 0 : 1;
        }
        SCRfreeSlot(SCRfindLoadedScript(-1, name));
        testkit::writeFile(game / name, ":start\n" + now.text());
        const ScriptSlot* t = loaded();
        ASSERT_NE(t, nullptr);
        const std::vector<Span> after = spans(*t);
        ASSERT_EQ(after.size(), now.lines.size()) << now.text();

        // What the edited game may do: every position at its statement, or refuse.
        const int pageNow = nowIndex(now, page);
        bool placeable = carries(was, now, page) && carries(was, now, waitLine) &&
                         now.lines[size_t(pageNow)].page == was.lines[size_t(page)].page &&
                         inPage(was, page, waitLine) == inPage(now, pageNow, nowIndex(now, waitLine));
        // Where each frame's call is now.
        std::vector<int> frameNow;
        for (const int l : frameLines) {
            const int at = carries(was, now, l) ? nowIndex(now, l) : -1;
            frameNow.push_back(at);
            placeable = placeable && at >= 0 && inPage(was, page, l) == inPage(now, pageNow, at);
        }
        const int32_t done = SAVrestoreSnapshot(*saved);
        if (!done) {
            ++tally.refused;
            // The plain edits are placed wherever they may be.
            if (placeable) {
                ++tally.missed;
                EXPECT_TRUE(more) << "saved:\n" << was.text() << "edited:\n" << now.text();
            }
            continue;
        }
        ++tally.resumed;
        ASSERT_TRUE(placeable) << "resumed where it may not: saved:\n" << was.text() << "edited:\n" << now.text();
        ASSERT_EQ(gScript.callDepth[kMainCallSlot], int32_t(frameLines.size()));
        for (size_t f = 0; f < frameLines.size(); ++f)
            EXPECT_EQ(gScript.callStacks[kMainCallSlot][f].returnOffset, (after[size_t(frameNow[f])].end - 1) * 8)
                << "frame " << f;
        ASSERT_NE(SCRcharAt(20), nullptr);
        EXPECT_EQ(SCRcharAt(20)->pc, after[size_t(nowIndex(now, waitLine))].start + 1);
        EXPECT_EQ(SCRcharAt(kMainTask)->pc, after[size_t(pageNow)].start + 1);
    }
}

TEST_F(AlignedPlaces, EachPositionGoesWhereItsStatementWentOrTheLoadIsRefused) {
    Tally t;
    play(false, 320, t);
    // Both outcomes are met often enough to matter.
    EXPECT_GT(t.resumed, 100);
    EXPECT_GT(t.refused, 20);
    EXPECT_LT(t.drawnAgain, 60);
    EXPECT_EQ(t.missed, 0);
}

TEST_F(AlignedPlaces, PagesRenumberedBlocksMovedAndLabelsRenamedNeverResumeWrongly) {
    Tally t;
    play(true, 480, t);
    std::printf("resumed %d, refused %d, of them %d where a resume was possible (%.1f%% of the loads)\n", t.resumed,
                t.refused, t.missed, 100.0 * t.missed / (t.resumed + t.refused));
    EXPECT_GT(t.resumed, 100);
    EXPECT_GT(t.refused, 40);
    // Refusing all is no answer: most loads that may resume do.
    EXPECT_LT(t.missed * 4, t.resumed);
}

}  // namespace

namespace {

// A save forged with every field consistent, its block of places written again over the
// forged offsets: a task or a return resumes only at the start of a statement or right after
// its last command, wherever the save puts it; a page start only at the page's IPageStart.
TEST_F(AlignedPlaces, AForgedOffsetNeverResumesInsideAStatement) {
    script(
        "IChrSet 20\nCMake 20, 0, 0, 0, 1, 1, 0, 0\nCAnime 20, \"w\"\nWait 100\nCallSub \"r\", 5\n"
        "@1 = @2 + 3 * @4\nIPageStart 5\nDebugS \"a b\"\n:w\nWait 1\nJump \"w\"\n:r\nReturn\n");
    ASSERT_EQ(frames(1), 1);
    const ScriptSlot* s = SCRslot(SCRloadScript(-1, name));
    ASSERT_NE(s, nullptr);
    const auto& t = s->image.tokens;
    const int32_t n = int32_t(t.size());
    // Where a statement starts (after a statement end, or at a label) and where its last
    // command has run (at its statement end).
    std::vector<bool> start(size_t(n) + 1, false), last(size_t(n) + 1, false);
    start[0] = start[size_t(n)] = true;
    int32_t page = -1;
    for (int32_t i = 0; i < n; ++i) {
        const ScrToken& k = t[size_t(i)];
        if (k.kind != kTokCommand) continue;
        if (k.code == gScrSpecialIds[kSpStatementEnd]) {
            start[size_t(i) + 1] = true;
            last[size_t(i)] = i > 0 && t[size_t(i - 1)].kind == kTokCommand;
        }
        if (k.code == gScrSpecialIds[kSpPageStart]) page = i - 1;  // its one argument
    }
    for (const ScrLabel& l : s->image.labels) start[size_t(l.target)] = true;
    ASSERT_GE(page, 0);
    ASSERT_TRUE(start[size_t(page)]);
    gPageId = 5;
    gSave.pageStartOffset = page * 8;
    gScript.curModuleSlot = SCRcharAt(kMainTask)->moduleSlot;
    int accepted = 0, refused = 0;
    for (int32_t ip = 0; ip <= n; ++ip) {
        SCOPED_TRACE("instruction " + std::to_string(ip));
        const bool may = start[size_t(ip)] || last[size_t(ip)];
        // The task.
        SAVtakeSnapshot(0);
        auto forged = std::make_unique<SaveSnapshot>(gSave.snapshot);
        gsx::writeLE32(&forged->bytes[snap::kChars + offsetof(CharRec, pc)], uint32_t(ip * 8));
        SAVwritePlaces(*forged);
        ASSERT_EQ(SAVreadPlaces(*forged).size(), 2u);
        ASSERT_EQ(SAVrestoreSnapshot(*forged), may ? 1 : 0);
        if (may) {
            EXPECT_EQ(SCRcharAt(20)->pc, ip + 1);
        }
        // A return address on the main stack.
        gScript.callDepth[kMainCallSlot] = 1;
        gScript.callStacks[kMainCallSlot][0] = CallFrame{};
        std::strcpy(gScript.callStacks[kMainCallSlot][0].moduleName, name.c_str());
        gScript.callStacks[kMainCallSlot][0].returnOffset = ip * 8;
        SAVtakeSnapshot(0);
        gScript.callDepth[kMainCallSlot] = 0;
        ASSERT_EQ(SAVrestoreSnapshot(gSave.snapshot), may ? 1 : 0);
        if (may) {
            EXPECT_EQ(gScript.callStacks[kMainCallSlot][0].returnOffset, ip * 8);
        }
        gScript.callDepth[kMainCallSlot] = 0;
        // The page start: wherever the save puts it, the page resumes at its IPageStart.
        auto moved = std::make_unique<SaveSnapshot>(gSave.snapshot);
        const size_t top = snap::kCallStacks + snap::kCallFrame * (size_t(kMainCallSlot) * kCallFrames);
        gsx::writeLE32(&moved->bytes[snap::kStackDepths + 4 * kMainCallSlot], 1);
        gsx::writeLE32(&moved->bytes[top + 32], uint32_t(ip * 8));
        SAVwritePlaces(*moved);
        ASSERT_EQ(SAVrestoreSnapshot(*moved), 1);
        EXPECT_EQ(SCRcharAt(kMainTask)->pc, page + 1);
        (may ? accepted : refused) += 1;
    }
    EXPECT_GT(accepted, 10);
    EXPECT_GT(refused, 10);
}

}  // namespace

namespace {

// A module's place record is written with the first slot save that refers to it and goes when
// the last slot save that referred to it is written over.
TEST_F(AlignedPlaces, APlaceRecordGoesWhenNoSlotSaveRefersToItAnyMore) {
    const auto saveIn = [&](const std::string& saves, int mark) {
        script("@1 = " + std::to_string(mark) + "\nIPageStart 1\n" + saves + "Wait 100\n");
        EXPECT_EQ(frames(1), 1);
        const ScriptSlot* s = SCRslot(SCRloadScript(-1, name));
        return s ? SAVimageOfSlot(*s) : PlaceImage{};
    };
    const auto kept = [](const PlaceImage& image) { return FPKsaveExists(SAVrecordFileName(image)); };
    const PlaceImage a = saveIn("ISave 1\nISave 2\n", 1);
    EXPECT_TRUE(kept(a));
    const PlaceImage b = saveIn("ISave 1\n", 2);  // slot 2 still refers to a
    EXPECT_TRUE(kept(a));
    EXPECT_TRUE(kept(b));
    const PlaceImage c = saveIn("ISave 2\n", 3);  // now none does
    EXPECT_FALSE(kept(a));
    EXPECT_TRUE(kept(b));
    EXPECT_TRUE(kept(c));
    // A quick save keeps no record in the folder.
    const PlaceImage d = saveIn("ISave 0x800000\n", 4);
    EXPECT_FALSE(kept(d));
    EXPECT_NE(SAVringEntry(0, nullptr), nullptr);
}

}  // namespace

namespace {

// Two module images whose 32-bit fingerprints are equal, one a line longer than the other: a
// save made with one is placed in the other by aligning their statements, never taken for
// the image it was made with.
TEST_F(AlignedPlaces, ImagesWithEqual32BitFingerprintsAreToldApart) {
    const auto text = [](bool longer, int32_t n) {
        return std::string("IChrSet 20\nCMake 20, 0, 0, 0, 1, 1, 0, 0\nCAnime 20, \"w\"\nWait 100\n") +
               (longer ? "@5 = 5\n" : "") + "@1 = " + std::to_string(n) +
               "\nIPageStart 5\n@2 = 2\n:w\nWait 1\nJump \"w\"\n";
    };
    // Ten digits, as every value tried has: the source's positions, which the image keeps, stay.
    constexpr int32_t kMark = 1111111111;
    // The image of each text and its token holding n.
    const auto imageOf = [&](bool longer, size_t& at) {
        script(text(longer, kMark));
        const ScriptSlot* s = SCRslot(SCRloadScript(-1, name));
        EXPECT_NE(s, nullptr);
        ScrImage img = s ? s->image : ScrImage{};
        at = 0;
        while (at < img.tokens.size() && img.tokens[at].value != kMark) ++at;
        EXPECT_LT(at, img.tokens.size());
        return img;
    };
    size_t atA = 0, atB = 0;
    ScrImage a = imageOf(false, atA), b = imageOf(true, atB);
    ASSERT_LT(atA, a.tokens.size());
    ASSERT_LT(atB, b.tokens.size());
    // A birthday search: some 2^17 values each side meet on 32 bits (every byte of the value
    // varies, so that nothing in how the hash takes them keeps the two sides apart).
    std::unordered_map<uint32_t, int32_t> seen;
    int32_t na = -1, nb = -1;
    uint32_t x = 20261220;
    for (int i = 0; i < (1 << 19) && na < 0; ++i) {
        x = x * 1664525u + 1013904223u;
        const auto v = int32_t(1000000000u + x % 1147483647u);
        a.tokens[atA].value = v;
        seen.emplace(SCRimageFingerprint(a), v);
        b.tokens[atB].value = v;
        if (const auto it = seen.find(SCRimageFingerprint(b)); it != seen.end()) na = it->second, nb = v;
    }
    ASSERT_GT(na, 0) << "no pair met";

    script(text(false, na));
    ASSERT_EQ(frames(1), 1);
    const ScriptSlot* s = SCRslot(SCRloadScript(-1, name));
    ASSERT_NE(s, nullptr);
    const uint32_t fingerprint = s->fingerprint;
    const std::vector<Span> before = spans(*s);
    // Statements: :start, IChrSet, CMake, CAnime, Wait 100, @1, IPageStart, @2, :w, Wait 1, Jump.
    ASSERT_EQ(before.size(), 11u);
    SCRcharAt(20)->pc = before[9].start + 1;
    gPageId = 5;
    gSave.pageStartOffset = before[6].start * 8;
    gScript.curModuleSlot = SCRcharAt(kMainTask)->moduleSlot;
    SAVtakeSnapshot(0);
    const auto saved = std::make_unique<SaveSnapshot>(gSave.snapshot);

    SCRfreeSlot(SCRfindLoadedScript(-1, name));
    testkit::writeFile(game / name, ":start\n" + text(true, nb));
    const ScriptSlot* t = SCRslot(SCRloadScript(-1, name));
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->fingerprint, fingerprint) << "the images meet on 32 bits";
    const std::vector<Span> after = spans(*t);
    ASSERT_EQ(after.size(), 12u);
    ASSERT_EQ(SAVrestoreSnapshot(*saved), 1);
    EXPECT_EQ(SCRcharAt(20)->pc, after[10].start + 1);
    EXPECT_EQ(SCRcharAt(kMainTask)->pc, after[7].start + 1);
}

}  // namespace

namespace {

// A record's bytes as versions before the labels named were kept laid them out.
std::vector<uint8_t> olderRecord(const PlaceRecord& r, uint32_t version) {
    const size_t n = r.hashes.size(), head = version == 1 ? kPlaceRecordHeadV1 : kPlaceRecordHead;
    std::vector<uint8_t> b(head + n * kPlaceRecordEntry, 0);
    std::memcpy(b.data(), "GSXR", 4);
    gsx::writeLE32(&b[4], version);
    for (size_t i = 0; i < n; ++i) {
        uint8_t* e = &b[head + i * kPlaceRecordEntry];
        gsx::writeLE32(e, uint32_t(r.hashes[i]));
        gsx::writeLE32(e + 4, uint32_t(r.hashes[i] >> 32));
        gsx::writeLE32(e + 8, uint32_t(r.lengths[i]) | (version > 1 && r.pages[i] ? 0x80000000u : 0));
    }
    const uint32_t sum = gsx::fnv1a32(gsx::kFnv32Basis, &b[head], n * kPlaceRecordEntry);
    if (version == 1) {
        gsx::writeLE32(&b[8], uint32_t(r.image.id.lo));
        gsx::writeLE32(&b[12], uint32_t(n));
        gsx::writeLE32(&b[16], sum);
    } else {
        gsx::writeLE32(&b[8], uint32_t(n));
        gsx::writeLE32(&b[12], sum);
        for (int w = 0; w < 4; ++w)
            gsx::writeLE32(&b[16 + 4 * size_t(w)], uint32_t((w < 2 ? r.image.id.lo : r.image.id.hi) >> (32 * (w % 2))));
    }
    return b;
}

// The records of each version are read; only those of the newest keep the labels each
// statement names, so only they carry a place through a label renamed with what names it.
// A record of the newest version that is not whole is not read.
TEST_F(AlignedPlaces, RecordsOfEveryVersionAreReadAndOnlyWholeOnes) {
    const std::string head = "IChrSet 20\nCMake 20, 0, 0, 0, 1, 1, 0, 0\nCAnime 20, \"w\"\nWait 100\n";
    script(head + "@1 = 1\n:w\nWait 1\nJump \"w\"\n");
    ASSERT_EQ(frames(1), 1);
    const ScriptSlot* s = SCRslot(SCRloadScript(-1, name));
    ASSERT_NE(s, nullptr);
    const auto kept = SAVrecordOfSlot(*s);
    const std::vector<Span> before = spans(*s);
    // :start, IChrSet, CMake, CAnime, Wait 100, @1, :w, Wait 1, Jump.
    ASSERT_EQ(before.size(), 9u);
    const int32_t atWait = (before[7].end - 1) * 8;  // the task after its wait, the jump next
    const std::vector<uint8_t> newest = SAVencodeRecord(*kept);
    PlaceRecord r;
    ASSERT_TRUE(SAVdecodeRecord(newest, kept->image, r));
    EXPECT_EQ(r.hashes, kept->hashes);
    EXPECT_EQ(r.shapes, kept->shapes);
    EXPECT_EQ(r.refStart, kept->refStart);
    EXPECT_EQ(r.refs, kept->refs);
    ASSERT_FALSE(r.refs.empty());  // the CAnime and the jump name :w
    PlaceRecord v2, v1;
    ASSERT_TRUE(SAVdecodeRecord(olderRecord(*kept, 2), kept->image, v2));
    EXPECT_TRUE(v2.shapes.empty());
    const PlaceImage narrow{{s->fingerprint, 0}, false};
    PlaceRecord keptNarrow = *kept;
    keptNarrow.image = narrow;
    ASSERT_TRUE(SAVdecodeRecord(olderRecord(keptNarrow, 1), narrow, v1));
    EXPECT_TRUE(v1.shapes.empty() && v1.pages.empty());

    // Damaged forms of the newest: cut short, a byte more, a label named that is no label,
    // statements that name labels out of order.
    std::vector<std::vector<uint8_t>> damaged = {{newest.begin(), newest.end() - 1}, newest};
    damaged[1].push_back(0);
    const auto resum = [](std::vector<uint8_t>& b) {
        gsx::writeLE32(&b[12], gsx::fnv1a32(gsx::kFnv32Basis, &b[kPlaceRecordHead], b.size() - kPlaceRecordHead));
    };
    resum(damaged[1]);
    const size_t namers = kPlaceRecordHead + kept->hashes.size() * kPlaceRecordEntry;
    ASSERT_EQ(gsx::readLE32(&newest[namers]), 2u);
    damaged.push_back(newest);
    gsx::writeLE32(&damaged.back()[namers + 4 + kPlaceRecordNamer], 1);  // the CAnime names the IChrSet
    resum(damaged.back());
    damaged.push_back(newest);
    gsx::writeLE32(&damaged.back()[namers + 4], 8);  // the first namer after the second
    resum(damaged.back());
    for (size_t d = 0; d < damaged.size(); ++d) {
        PlaceRecord out;
        EXPECT_FALSE(SAVdecodeRecord(damaged[d], kept->image, out)) << "damaged form " << d;
    }

    // Edited: a line put in, and :w renamed with all that names it.
    SCRfreeSlot(SCRfindLoadedScript(-1, name));
    std::string edited = head + "@1 = 1\n@2 = 2\n:beat\nWait 1\nJump \"beat\"\n";
    edited.replace(edited.find("\"w\""), 3, "\"beat\"");
    testkit::writeFile(game / name, ":start\n" + edited);
    const ScriptSlot* t = SCRslot(SCRloadScript(-1, name));
    ASSERT_NE(t, nullptr);
    std::vector<Span> after = spans(*t);
    ASSERT_EQ(after.size(), 10u);
    EXPECT_EQ(SAVmapOffset(r, *t, atWait), (after[8].end - 1) * 8);
    EXPECT_EQ(SAVmapOffset(v2, *t, atWait), -1);
    EXPECT_EQ(SAVmapOffset(v1, *t, atWait), -1);
    // The records of older versions still carry what an edit kept under its own names.
    SAVplacesInit();
    SCRfreeSlot(SCRfindLoadedScript(-1, name));
    testkit::writeFile(game / name, ":start\n" + head + "@1 = 1\n@2 = 2\n:w\nWait 1\nJump \"w\"\n");
    t = SCRslot(SCRloadScript(-1, name));
    ASSERT_NE(t, nullptr);
    after = spans(*t);
    ASSERT_EQ(after.size(), 10u);
    for (const PlaceRecord* rec : {&r, &v2, &v1}) EXPECT_EQ(SAVmapOffset(*rec, *t, atWait), (after[8].end - 1) * 8);
}

}  // namespace

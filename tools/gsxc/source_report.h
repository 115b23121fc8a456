#pragma once
// One script compiled with everything it tells its author printed as SHOWN:LINE: message: its
// errors, its warnings, and the labels, scripts and (when checking a game) files it asks for
// and the game does not hold.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "flow_check.h"
#include "game_index.h"
#include "image_uses.h"
#include "script/compiled_image.h"
#include "script/compiler.h"

class SourceReport {
public:
    // Labels (folded) by their place, in order of it.
    using PlacedLabels = std::vector<std::pair<int32_t, std::string>>;
    // game: the game the script belongs to, or null. check: what is missing is counted as
    // missing (gsxc --check) rather than warned of, and files are looked for too.
    SourceReport(std::string shown, GameIndex* game, bool check)
        : shown_(std::move(shown)), game_(game), check_(check) {}
    void compile(const std::string& text, ScrImage& img);
    // Whether the script is the one the game starts in.
    void startScript(bool on) { start_ = on; }
    // A script shipped only compiled: what its commands ask for, each placed by its label.
    void checkImage(const ScrImage& img);

    int32_t errors = 0;
    int32_t warnings = 0;
    int32_t missing = 0;
    int32_t refused = 0;  // files found that the runtime cannot play or show
    int32_t asked = 0;    // literal names looked for
    int32_t choices = 0;  // choices' options started
    int32_t words = 0;    // of message text

private:
    void say(int32_t line, const std::string& message);
    void warn(int32_t line, const std::string& message);
    void lack(int32_t line, const std::string& message);
    // wheres: for each use, where it is when it has no line (a compiled script's).
    void checkUses(const std::vector<ScrCommandUse>& uses, const ScrImage& img,
                   const std::vector<std::string>& wheres = {});

    // Blocks, pages and tasks down the script (flow_check.h).
    void checkFlow(const std::vector<ScrCommandUse>& uses, const PlacedLabels& labels, const PlaceOf& placeOf,
                   const std::vector<std::string>* wheres = nullptr);
    void print();
    void notePage(const ScrCommandUse& u);
    // The characters the use makes, and a task it starts on one by number.
    void noteCharacters(const ScrCommandUse& u);
    // The face box a \FaceInit( lays out to show faces.
    void noteFaceBox(const ScrCommandUse& u);
    // From the place of labels[start] on (a line, or an instruction of a compiled script).
    void checkStartReturns(const std::vector<ScrCommandUse>& uses, const PlacedLabels& labels, size_t start,
                           const std::vector<std::string>& wheres = {});
    bool start_ = false;
    std::map<int32_t, std::string> pages_;  // without a game: this script's pages

    struct Said {
        int32_t line;
        std::string text;
        std::string where;  // in place of the line, where none is known
        bool compileError = false;
    };
    // The slips of the source's text in place of what the compile said of them.
    void checkText(const std::string& text);
    std::set<int32_t> changedNames_;  // lines whose text names the compile changes
    std::string where_;               // given to what is said meanwhile
    std::vector<Said> said_;

    std::string shown_;
    GameIndex* game_;
    bool check_;
};

// gsxc --check GAME_FOLDER: every script of the game, then a summary; 1 when something is
// missing or a script does not compile, 2 when the folder is no game folder.
int checkGame(const std::string& folder);

// The program's own words all come from the catalogues: every text the sources mark for
// translation is translated, whole and not fuzzy, in each language's catalogue; and no place
// that shows the player a text (the launcher's status and reasons, its drawn words, the boxes,
// the window's title, the program's lines on standard error) is handed a bare literal.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

struct Entry {
    std::string text;
    bool fuzzy = false;
};

// The entries of a PO file or template: msgid to msgstr (header and obsolete ones left out).
std::map<std::string, Entry> readPo(const std::string& po) {
    std::map<std::string, Entry> out;
    std::istringstream in(po);
    std::string id, str, *into = nullptr;
    bool fuzzy = false, have = false;
    auto flush = [&] {
        if (have && !id.empty()) out[id] = {str, fuzzy};
        id.clear(), str.clear(), fuzzy = false, have = false, into = nullptr;
    };
    auto quoted = [](const std::string& line) {
        const size_t a = line.find('"'), b = line.rfind('"');
        return a == std::string::npos || b <= a ? std::string() : line.substr(a + 1, b - a - 1);
    };
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) flush();
        else if (line.rfind("#,", 0) == 0) fuzzy |= line.find("fuzzy") != std::string::npos;
        else if (line.rfind("msgid ", 0) == 0) have = true, id = quoted(line), into = &id;
        else if (line.rfind("msgstr ", 0) == 0) str = quoted(line), into = &str;
        else if (line[0] == '"' && into) *into += quoted(line);
    }
    flush();
    return out;
}

std::vector<std::string> languages() {
    std::istringstream in(testkit::readFile(testkit::sourceDir() / "po" / "LINGUAS"));
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        for (std::string w; words >> w;) out.push_back(w);
    }
    return out;
}

TEST(Catalogue, EveryMarkedTextIsTranslatedInEveryLanguage) {
    testkit::TempDir dir;
    const fs::path now = dir / "now.pot";
    const auto r = testkit::run("'" + (testkit::sourceDir() / "scripts" / "update-po").string() + "' --check '" +
                                now.string() + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    const auto wanted = readPo(testkit::readFile(now));
    ASSERT_GT(wanted.size(), 50u) << "the sources' marked texts";
    const auto langs = languages();
    ASSERT_GE(langs.size(), 2u);
    for (const std::string& lang : langs) {
        SCOPED_TRACE(lang);
        const auto have = readPo(testkit::readFile(testkit::sourceDir() / "po" / (lang + ".po")));
        for (const auto& [id, e] : wanted) {
            const auto it = have.find(id);
            ASSERT_NE(it, have.end()) << "not in po/" << lang << ".po (run scripts/update-po): " << id;
            EXPECT_FALSE(it->second.text.empty()) << "untranslated: " << id;
            EXPECT_FALSE(it->second.fuzzy) << "fuzzy: " << id;
        }
        // Nothing left over that no source asks for.
        for (const auto& [id, e] : have) EXPECT_TRUE(wanted.count(id)) << "asked for by no source: " << id;
    }
    // The template a new language starts from holds the same texts.
    const auto pot = readPo(testkit::readFile(testkit::sourceDir() / "po" / "gsx.pot"));
    std::set<std::string> a, b;
    for (const auto& [id, e] : pot) a.insert(id);
    for (const auto& [id, e] : wanted) b.insert(id);
    EXPECT_EQ(a, b) << "po/gsx.pot is stale: run scripts/update-po";
}

// The places that show a text, each with the shape a bare literal handed to it takes.
struct Sink {
    const char* what;
    const char* under;  // the folder of src/ it is looked for in
    std::regex bare;
};

TEST(Catalogue, NoShownTextIsABareLiteral) {
    const Sink sinks[] = {
        {"a launcher status", "launcher", std::regex(R"(\bsay\(\s*"([^"]*[^\\"])?[A-Za-z])")},
        {"a launcher reason", "launcher", std::regex(R"(\b(reason|why)\s*=\s*"([^"]*[^\\"])?[A-Za-z])")},
        {"a drawn word", "launcher", std::regex(R"(u"([^"]*[^\\"])?[A-Za-z][^"]*")")},
        {"a drawn word", "host/ui", std::regex(R"(u"([^"]*[^\\"])?[A-Za-z][^"]*")")},
        {"a box's text", "", std::regex(R"(\b(SYSmessageBox|messageBox|SAVstackMessage)\(\s*"([^"]*[^\\"])?[A-Za-z])")},
        {"a box's text made of a literal", "", std::regex(R"(\bconst std::string text = "([^"]*[^\\"])?[A-Za-z])")},
        {"a window title", "", std::regex(R"(setTitle\(\s*"([^"]*[^\\"])?[A-Za-z])")},
        {"a line on standard error", "", std::regex(R"(fprintf\(\s*stderr,\s*"([^"]*[^\\"])?[A-Za-z])")},
        {"a line on standard error", "", std::regex(R"(fputs\(\s*"([^"]*[^\\"])?[A-Za-z][^"]*",\s*stderr)")},
    };
    // Words for the programmer, never a player: an engine without a host is a build fault.
    const std::set<std::string> allowed = {"host/host.cpp"};
    const fs::path src = testkit::sourceDir() / "src";
    int files = 0;
    for (const auto& f : fs::recursive_directory_iterator(src)) {
        const std::string ext = f.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        const std::string rel = fs::relative(f.path(), src).generic_string();
        if (allowed.count(rel)) continue;
        ++files;
        std::istringstream in(testkit::readFile(f.path()));
        int n = 0;
        for (std::string line; std::getline(in, line);) {
            ++n;
            if (line.find("//") != std::string::npos && line.find("//") < line.find('"')) continue;  // a comment
            for (const Sink& s : sinks)
                if (rel.rfind(s.under, 0) == 0 && std::regex_search(line, s.bare))
                    ADD_FAILURE() << s.what << " not from the catalogue: src/" << rel << ":" << n << ": " << line;
        }
    }
    EXPECT_GT(files, 100);
}

}  // namespace

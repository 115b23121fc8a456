#pragma once
// A game folder as the runtime sees it, read only: its archives mounted, names found through
// the runtime's own resolvers, a script's labels from its source or its compiled form.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <cstdint>
#include <vector>

#include "asked_names.h"
#include "label_set.h"

struct GameScript {
    std::string module;  // the name a script asks for it by: "story.gks", "part\\more.gks";
                         // "" for a folder of scripts that cannot be listed
    std::string shown;   // where it is, for messages: "Script/story.gks", "ZN4P_Sys.fpk:Script\\x.gks"
    std::string source;  // its text; empty when it cannot be read
    // A script the game ships only compiled (no source beside it): its image's bytes.
    bool compiled = false;
    std::vector<uint8_t> image;
    std::string unreadable;  // why it cannot be read; empty when it was
};

// A loose file beside an archive entry of the same name and other bytes: the runtime reads
// the entry, so an edit of the loose file is not seen.
struct Shadowed {
    std::string loose;   // "Graph/bg.png"
    std::string packed;  // "ZN4P_Grp.fpk:Graph\\bg.png"
};

// The labels of a script, as jumps match them: from its compile or compiled form, or (quick)
// the name of every line of its source that starts with one.
struct ScriptLabels {
    LabelSet keys;
    // Whether a label of that folded name is there.
    bool has(const std::string& key) const { return keys.has(key); }
};

class GameIndex {
public:
    // Mounts the folder's archives; false when the folder does not exist.
    bool open(const std::string& folder);
    // Whether the game holds what the loader of that kind would find for name.
    bool holds(AskKind kind, const std::string& name);
    // Why the runtime would refuse the file the loader of that kind finds for name ("Sound/x.wav
    // is a WAV of format tag 0x0002 ..."); "" when it takes it, or when nothing is found.
    std::string unusable(AskKind kind, const std::string& name);
    // Where the loader looks for name, for a message ("Graph/bg as .png, .bmp, .FBX or .dds").
    static std::string lookedFor(AskKind kind, const std::string& name);
    // Whether another script's labels are read from its source's text, not from its compile:
    // every line that starts with a label, inside a message block too, so no label is missed
    // (a plain compile's warnings), at a small part of the cost.
    void quickLabels(bool on) { quick_ = on; }
    // The pages the game's scripts start so far, by number: where each was first started.
    std::map<int32_t, std::string> pages;
    // The characters the game's commands make, and whether one makes a computed one.
    std::set<int32_t> charsMade;
    bool charsComputed = false;
    // A task started on a character by number, as its report would be printed.
    struct TaskStart {
        int32_t character;
        std::string command, shown, at;
    };
    std::vector<TaskStart> taskStarts;
    // The face boxes (pairs 0 and 1) some \FaceInit( of the game lays out to show faces; a
    // face's picture is looked for only where its box is.
    bool faceBoxes[2] = {false, false};
    // A face picture asked for, told once the whole game is read, as its report would be printed.
    struct FaceAsk {
        int32_t pair;
        std::string name, shown, at;
    };
    std::vector<FaceAsk> faceAsks;
    // The pictures, the sounds and music, and the voice lines asked for, by name.
    std::set<std::string> media[3];
    // The labels (folded to lower case) of the script a jump to file reaches; none when the game
    // holds no such script.
    const ScriptLabels* labelsOf(const std::string& file);
    // The picture files and the sound files the game holds, loose and in its archives,
    // whether a script names them or not: by their extensions.
    std::pair<int32_t, int32_t> heldMedia() const;
    // For a name the loader does not find: a file of the game of the same name in another
    // place or with another extension, told as what to write or how to pack it ("" none).
    std::string heldElsewhere(AskKind kind, const std::string& name);
    // Every loose file an archive entry shadows with other bytes.
    std::vector<Shadowed> shadowed();
    // Every script of the folder and its archives in name order: the sources, and the compiled
    // scripts that have none.
    std::vector<GameScript> scripts();

private:
    std::map<std::string, std::optional<ScriptLabels>> labels_;
    std::string movieWhy(const std::string& path);
    std::map<std::string, std::string> unusable_;
    struct Held {
        std::string shown;     // "ZN4P_Grp.fpk:Graph/bg.png", "Graph/sky.pal"
        std::string base;      // its name without folder and extension, folded
        std::string prefix;    // an archive's prefix, as the archive spells it
        std::string asLoaded;  // the name a script writes for it (a loose file's path from the game folder)
    };
    std::optional<std::vector<Held>> held_;
    bool quick_ = false;
};

// A script's module name as the runtime makes it from a jump's file argument.
std::string moduleOf(const std::string& file);
// The labels of a compiled image, folded to lower case.
std::set<std::string> labelsOfImage(const ScrImage& img);
// A label name as jumps match it: its identifier, folded to lower case.
std::string labelKey(const std::string& name);

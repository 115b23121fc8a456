// Game files that are not files: a named pipe, a socket or a device node in the place of an
// archive, a script, a picture, a movie or the global save is taken for a missing file by the runtime
// and by the tools, at once; nothing waits on it.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "../graphics/picture_files.h"
#include "testkit/game_run.h"
#include "testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

enum class Kind { Missing, Fifo, Socket, Device };
const char* kindName(Kind k) {
    switch (k) {
        case Kind::Missing: return "missing";
        case Kind::Fifo: return "fifo";
        case Kind::Socket: return "socket";
        case Kind::Device: return "device";
    }
    return "";
}

// Places a thing of kind k at p; the socket stays bound while the returned holder lives.
std::shared_ptr<int> place(Kind k, const fs::path& p) {
    fs::create_directories(p.parent_path());
    fs::remove(p);
    switch (k) {
        case Kind::Missing: return nullptr;
        case Kind::Fifo: EXPECT_EQ(::mkfifo(p.c_str(), 0644), 0) << p; return nullptr;
        case Kind::Device:
            // The node of /dev/zero where one may be made, else a link to it.
            if (::mknod(p.c_str(), S_IFCHR | 0644, makedev(1, 5)) != 0) {
                EXPECT_EQ(::symlink("/dev/zero", p.c_str()), 0) << p;
            }
            return nullptr;
        case Kind::Socket: {
            auto fd = std::shared_ptr<int>(new int(::socket(AF_UNIX, SOCK_STREAM, 0)), [](int* f) {
                if (*f >= 0) ::close(*f);
                delete f;
            });
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            EXPECT_LT(p.string().size(), sizeof a.sun_path) << p;
            std::strncpy(a.sun_path, p.c_str(), sizeof a.sun_path - 1);
            EXPECT_EQ(::bind(*fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << p << ": " << std::strerror(errno);
            return fd;
        }
    }
    return nullptr;
}

struct Role {
    const char* name;
    const char* file;  // what is replaced, in the game folder
};
const Role kRoles[] = {
    {"archive", "ZN4P_Grp.fpk"}, {"script", "Script/other.gks"}, {"picture", "Graph/bg.bmp"},
    {"save", "ZN4P_gbl.dat"},    {"movie", "Movie/m.mpg"},
};

// Asks for each role's file, then sets @2; the picture's and the script's asks say what
// they found.
const std::string kStart =
    ":start\n"
    "@1 = 1\n"
    "LoadPic 1, \"bg\"\n"
    "FileExist 3, 0, \"Graph\", \"bg.bmp\"\n"
    "ExtCall \"other\", \"there\"\n"
    "MovieS 0, 0, \"m\", 0, 0, 0\n"
    "@2 = 1\n"
    ":idle\nWait 1\nJump \"idle\"\n";

struct Outcome {
    testkit::GameRun run;
    int check = -1, list = -1;  // the statuses of gsxc --check and, for the archive, gsxpack list
    std::string toolsSaid;
};

std::string tool(const char* name) { return "'" + testkit::builtProgram(name).string() + "'"; }

Outcome playWith(Kind k, const Role& role) {
    testkit::Game g;
    testkit::writeFile(g.dir / "Graph" / "bg.bmp", testpics::bmp24(8, 8, 0x40));
    g.file("Script/other.gks", ":there\n@4 = 1\nReturn\n");
    g.source(kStart);
    const std::shared_ptr<int> holder = place(k, g.dir / role.file);
    Outcome o;
    o.run = g.play({.frames = 6, .prefix = "GSX_DEBUG_OUT=1 ", .timeoutSeconds = 60});
    const auto check = testkit::run(tool("gsxc") + " --check '" + g.dir.path().string() + "'", 60);
    o.check = check.status;
    o.toolsSaid = check.output;
    if (std::string(role.name) == "archive") {
        const auto list = testkit::run(tool("gsxpack") + " list '" + (g.dir / role.file).string() + "'", 60);
        o.list = list.status;
        o.toolsSaid += list.output;
    }
    return o;
}

TEST(E2eHostileKinds, APipeSocketOrDeviceIsAMissingFileAndNothingWaitsOnIt) {
    for (const Role& role : kRoles) {
        const Outcome missing = playWith(Kind::Missing, role);
        ASSERT_EQ(missing.run.status, 0) << role.name << "\n" << missing.run.output;
        for (const Kind k : {Kind::Fifo, Kind::Socket, Kind::Device}) {
            const Outcome o = playWith(k, role);
            const std::string what = std::string(role.name) + " as a " + kindName(k);
            EXPECT_EQ(o.run.status, 0) << what << "\n" << o.run.output;
            for (const size_t v : {1, 2, 3, 4})
                EXPECT_EQ(o.run.vars[v], missing.run.vars[v]) << what << ": @" << v << "\n" << o.run.output;
            // The tools finish, as they do when the file is missing.
            EXPECT_EQ(o.check, missing.check) << what << "\n" << o.toolsSaid;
            EXPECT_EQ(o.list, missing.list) << what << "\n" << o.toolsSaid;
        }
    }
}

// A picture the player may not read is found and not read: the line says why, and --check
// does not count it as present; a folder of scripts it may not list is said to be one.
TEST(E2eHostileKinds, AnUnreadablePictureOrScriptFolderIsSaidToBeOne) {
    testkit::Game g;
    testkit::writeFile(g.dir / "Graph" / "secret.png", testpics::bmp24(8, 8, 0x40));
    g.file("Script/a/x.gks", ":there\nReturn\n");
    g.source(":start\n@1 = 1\nLoadPic 1, \"secret\"\n@2 = 1\n:idle\nWait 1\nJump \"idle\"\n");
    std::string as;
    if (::geteuid() == 0) {
        // File modes do not stop root: the runs are nobody's.
        for (const auto& e : fs::recursive_directory_iterator(g.dir.path()))
            ASSERT_EQ(::chown(e.path().c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chown(g.dir.path().c_str(), 65534, 65534), 0);
        as = "setpriv --reuid=65534 --regid=65534 --clear-groups env GSX_LOCK_DIR='" + g.dir.path().string() + "/run' ";
    }
    fs::permissions(g.dir / "Graph" / "secret.png", fs::perms::none);
    fs::permissions(g.dir / "Script" / "a", fs::perms::none);
    const testkit::GameRun r = g.play({.frames = 4, .prefix = as + "GSX_DEBUG_OUT=1 "});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.vars[2], 1) << r.output;
    EXPECT_NE(r.output.find("Surface Load Error:[secret] cannot read"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Permission denied"), std::string::npos) << r.output;
    const auto check = testkit::run(as + tool("gsxc") + " --check '" + g.dir.path().string() + "'", 60);
    fs::permissions(g.dir / "Script" / "a", fs::perms::owner_all);
    EXPECT_EQ(check.status, 1) << check.output;
    EXPECT_NE(check.output.find("1 missing"), std::string::npos) << check.output;
    EXPECT_NE(check.output.find("Script/a/: the folder cannot be read: Permission denied"), std::string::npos)
        << check.output;
}

}  // namespace

// Opening game data and saves: only a regular file opens, and nothing else is waited on or
// read (a named pipe with no writer, a socket, a device, a folder), each refused for what it is.
#include "common/regular_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "testkit/testkit.h"

namespace {

TEST(RegularFile, OnlyARegularFileOpensAndNothingWaits) {
    testkit::TempDir d;
    testkit::writeFile(d / "file", "12345");
    std::filesystem::create_directory(d / "folder");
    ASSERT_EQ(::mkfifo((d / "fifo").c_str(), 0644), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, (d / "socket").c_str(), sizeof a.sun_path - 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    std::filesystem::create_symlink("/dev/zero", d / "device");
    std::filesystem::create_symlink(d / "file", d / "link");
    struct Case {
        const char* name;
        gsx::OpenFail fail;
        const char* says;
    } cases[] = {
        {"file", gsx::OpenFail::None, ""},
        {"link", gsx::OpenFail::None, ""},  // a link to a file is the file
        {"folder", gsx::OpenFail::Folder, "it is a folder"},
        {"fifo", gsx::OpenFail::NotRegular, "not a regular file"},
        {"socket", gsx::OpenFail::NotRegular, "not a regular file"},
        {"device", gsx::OpenFail::NotRegular, "not a regular file"},
        {"missing", gsx::OpenFail::System, "No such file"},
    };
    for (const Case& c : cases) {
        const gsx::RegularFile f = gsx::openRegularFile((d / c.name).string());
        EXPECT_EQ(f.fail, c.fail) << c.name;
        EXPECT_EQ(bool(f), c.fail == gsx::OpenFail::None) << c.name;
        EXPECT_NE(gsx::openFailText(f).find(c.says), std::string::npos) << c.name << ": " << gsx::openFailText(f);
        if (!f) continue;
        EXPECT_EQ(f.size, 5u) << c.name;
        EXPECT_EQ(::fcntl(f.fd, F_GETFL) & O_NONBLOCK, 0) << c.name << ": reads as an ordinary open gives them";
        EXPECT_NE(::fcntl(f.fd, F_GETFD) & FD_CLOEXEC, 0) << c.name;
        char buf[8];
        EXPECT_EQ(::read(f.fd, buf, sizeof buf), 5) << c.name;
        ::close(f.fd);
    }
    ::close(sock);
}

}  // namespace

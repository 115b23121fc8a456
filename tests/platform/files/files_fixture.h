#pragma once
// A fresh game folder for each test, with the file layer in its start state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host.h"
#include "platform/files/archive.h"
#include "platform/files/archive_write.h"
#include "platform/system/environment.h"
#include "platform/files/files.h"
#include "platform/files/scrambler.h"
#include "platform/platform_state.h"
#include "testkit/testkit.h"

class GameFolder : public ::testing::Test {
protected:
    void SetUp() override {
        savedDir_ = gPlatform.moduleDir;
        gPlatform.moduleDir = dir.path().string();
        FPKinitFiles();
        FPKinitScrambler();
        FPKsetKey(FPKarchiveKey());
    }
    void TearDown() override {
        FPKinitFiles();
        FPKinitScrambler();
        gPlatform.moduleDir = savedDir_;
        if (host::installed()) host::uninstall();
    }

    static std::vector<uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }
    static std::string str(const uint8_t* p, uint32_t n) { return std::string(reinterpret_cast<const char*>(p), n); }
    // Writes an archive image built from items into the game folder.
    void writeArchive(const std::string& file, std::vector<PackItem> items, std::string_view prefix = "") {
        std::string error;
        const auto image = FPKbuildArchive(std::move(items), prefix, &error);
        ASSERT_FALSE(image.empty()) << error;
        testkit::writeFile(dir / file, std::string(image.begin(), image.end()));
    }
    // Loads a name through the file layer; "" and the error code when it fails.
    std::string load(std::string_view name, uint32_t offset = 0, uint32_t length = 0) {
        uint32_t n = 0;
        uint8_t* p = FPKload(name, 1, 1, 0, &n, offset, length);
        if (!p) return {};
        std::string s = str(p, n);
        FPKfree(p);
        return s;
    }

    testkit::TempDir dir;

private:
    std::string savedDir_;
};

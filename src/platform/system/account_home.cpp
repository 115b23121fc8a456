/*
 * Reads the home folder from the password entry of the process's real user id, unless a non-empty
 * override is set; a failed lookup gives "".
 */
#include "platform/system/account_home.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace {
std::string gOverride;
}  // namespace

std::string SYSaccountHome() {
    if (!gOverride.empty()) return gOverride;
    std::vector<char> buf(16384);
    passwd pw{}, *found = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found || !pw.pw_dir) return {};
    return pw.pw_dir;
}

void SYSsetAccountHome(const std::string& folder) { gOverride = folder; }

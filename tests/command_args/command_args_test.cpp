// The argument kinds the compiler warns with and the files the author's check looks for are
// the handlers' own: what each handler reads (probe.h) must match script/command_args.inc, as
// built in and as kept in the sources; `cmake --build build --target command_args` writes the
// file again from the handlers.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "probe.h"
#include "testkit/engine_vm.h"
#include "testkit/testkit.h"

namespace {

using CommandArgs = testkit::EngineVm;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

TEST_F(CommandArgs, TheTableMatchesTheHandlers) {
    const cmdargs::ProbedTable probed = cmdargs::probeCommandArgs();
    for (const std::string& d : probed.differences) ADD_FAILURE() << d;
    const std::vector<std::string> kept =
        lines(testkit::readFile(testkit::sourceDir() / "src" / "script" / "command_args.inc"));
    const std::vector<std::string> made = lines(probed.text);
    const auto at = std::mismatch(kept.begin(), kept.end(), made.begin(), made.end());
    if (at.first != kept.end() || at.second != made.end())
        ADD_FAILURE() << "src/script/command_args.inc is stale at line " << (at.first - kept.begin()) + 1
                      << ": it holds \"" << (at.first == kept.end() ? "" : *at.first) << "\", the handlers make \""
                      << (at.second == made.end() ? "" : *at.second)
                      << "\" (cmake --build build --target command_args writes it again)";
}

}  // namespace

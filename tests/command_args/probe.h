#pragma once
// The argument kinds each command handler reads, found by running it over probe arguments:
// the table script/command_args.inc holds, which the compiler warns with and the author's check
// looks for files by. Runs inside a fresh script engine (testkit::EngineVm's).
#include <string>
#include <vector>

namespace cmdargs {

struct ProbedTable {
    std::string text;                      // script/command_args.inc as the handlers make it
    std::vector<std::string> differences;  // each place the table built in says otherwise
};
ProbedTable probeCommandArgs();

}  // namespace cmdargs

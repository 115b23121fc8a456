// Writes the table of the commands' argument kinds (script/command_args.inc) from the handlers.
//   make_command_args FILE
#include <cstdio>
#include <string>

#include "engine/hooks.h"
#include "probe.h"
#include "testkit/engine_vm.h"
#include "testkit/testkit.h"

namespace {

// The script engine the probe runs in, started as the test's is.
class Engine : public testkit::EngineVm {
public:
    Engine() { SetUp(); }
    ~Engine() override { TearDown(); }
    void TestBody() override {}
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_command_args FILE\n");
        return 2;
    }
    // Every room's commands bound, as the game's start binds them.
    ENGinstallHooks();
    std::string text;
    {
        Engine engine;
        text = cmdargs::probeCommandArgs().text;
    }
    testkit::writeFile(argv[1], text);
    return 0;
}

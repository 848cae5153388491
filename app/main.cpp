// The kidsvet program: the game in a window, or headless from a script.
#include <unistd.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/Program.h"
#include "Classes/AppDelegate.h"
#include "Classes/layers/HomeLayerBase.h"

namespace {

std::string executablePath() {
    std::vector<char> buffer(4096);
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    return n > 0 ? std::string(buffer.data(), static_cast<size_t>(n)) : std::string();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    AppDelegate* game = nullptr;
    kv::GameHooks hooks;
    hooks.makeApplication = [&game] {
        auto app = std::make_unique<AppDelegate>();
        game = app.get();
        return std::unique_ptr<eng::Application>(std::move(app));
    };
    // A new window size: the game lays its design frame out again, as at start-up.
    hooks.onResize = [&game](int, int) {
        if (game) {
            game->onFrameResized();
        }
    };
    // The game's "exit?" answered yes: end the frame loop and leave through main, so the
    // trace, the mixer and the window close in order.
    HomeLayerBase::s_fExitProcess = [](int status) { kv::requestExit(status); };
    kv::ProgramContext context;
    context.executablePath = executablePath();
    return kv::runProgram(args, hooks, context, std::cout, std::cerr);
}

#include <csignal>
#include <iostream>
#include <string_view>
#include <vector>

#include "tools/sim_tool.h"

int main(int argc, char** argv) {
    // A save that hits a file-size limit should fail and be cleaned up, not
    // kill the tool half way.
    std::signal(SIGXFSZ, SIG_IGN);
    // A reader that went away should give the report's failure (exit 1 and a
    // line on stderr), not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    // runSimTool flushes std::cout and checks it, so its status already
    // counts the report; nothing is left for the flush at exit to lose.
    return quillow::runSimTool(args, std::cout, std::cerr);
}

#include <csignal>
#include <iostream>
#include <string_view>
#include <vector>

#include "tools/sim_tool.h"

int main(int argc, char** argv) {
    // A save that hits a file-size limit should fail and be cleaned up, not
    // kill the tool half way.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return quillow::runSimTool(args, std::cout, std::cerr);
}

#include <iostream>
#include <string_view>
#include <vector>

#include "tools/sim_tool.h"

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return quillow::runSimTool(args, std::cout, std::cerr);
}

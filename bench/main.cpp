#include "BenchCommand.h"

#include <exception>
#include <iostream>

namespace tamrel::bench {

std::map<std::string, BenchCommand>& benchCommands() {
    static std::map<std::string, BenchCommand> commands;
    return commands;
}

} // namespace tamrel::bench

static int printUsage() {
    std::cerr << "usage: tamrel-bench COMMAND [ARGS...]\n\ncommands:\n";
    for (const auto& [name, command] : tamrel::bench::benchCommands())
        std::cerr << "  " << name << ' ' << command.usage << '\n';
    return 2;
}

int main(int argc, char** argv) {
    if (argc < 2)
        return printUsage();
    auto& commands = tamrel::bench::benchCommands();
    auto it = commands.find(argv[1]);
    if (it == commands.end())
        return printUsage();
    try {
        return it->second.run(std::vector<std::string>(argv + 2, argv + argc));
    } catch (const std::exception& error) {
        std::cerr << "tamrel-bench " << argv[1] << ": " << error.what() << '\n';
        return 1;
    }
}

#include "BenchCommand.h"

#include <exception>
#include <filesystem>
#include <iostream>

namespace tamrel::bench {

std::map<std::string, BenchCommand>& benchCommands() {
    static std::map<std::string, BenchCommand> commands;
    return commands;
}

} // namespace tamrel::bench

static int printUsage(const char* program) {
    std::cerr << "usage: " << program << " COMMAND [ARGS...]\n\ncommands:\n";
    for (const auto& [name, command] : tamrel::bench::benchCommands())
        std::cerr << "  " << name << ' ' << command.usage << '\n';
    return 2;
}

int main(int argc, char** argv) {
    // tamrel-bench or tamrel-photo-bench, whichever was built with this file.
    const std::string program =
        argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "tamrel-bench";
    if (argc < 2)
        return printUsage(program.c_str());
    auto& commands = tamrel::bench::benchCommands();
    auto it = commands.find(argv[1]);
    if (it == commands.end())
        return printUsage(program.c_str());
    try {
        return it->second.run(std::vector<std::string>(argv + 2, argv + argc));
    } catch (const std::exception& error) {
        std::cerr << program << ' ' << argv[1] << ": " << error.what() << '\n';
        return 1;
    }
}

#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tamrel::bench {

// One subcommand of tamrel-bench. `run` gets the arguments after the subcommand's name and
// returns the process exit code. Commands print one JSON object per line on standard output.
struct BenchCommand {
    std::string usage;
    std::function<int(const std::vector<std::string>& args)> run;
};

std::map<std::string, BenchCommand>& benchCommands();

// Registers a subcommand at static-initialisation time: one file per subcommand declares
//   static const tamrel::bench::BenchRegistration reg{"name", {"usage", &runName}};
struct BenchRegistration {
    BenchRegistration(const std::string& name, BenchCommand command) {
        benchCommands().emplace(name, std::move(command));
    }
};

} // namespace tamrel::bench

/*
 * Builds the worker's limits from its command line in two passes: a loop takes each option by
 * itself, then the two processor-time values are settled against each other. A later repeat of an
 * option overwrites the earlier one.
 */
#include "worker/WorkerSettings.h"

#include <charconv>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tamrel::worker {
namespace {

rlim_t parseNumber(std::string_view name, const char* text, rlim_t lowest, rlim_t highest) {
    const std::string_view digits(text);
    unsigned long long value = 0;
    // from_chars skips no spaces and takes no sign here, and it stops at the first non-digit, so
    // "60s" is caught only by comparing end below.
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        value < lowest || value > highest)
        throw std::invalid_argument(std::string(name) + " needs a number from " +
                                    std::to_string(lowest) + " to " + std::to_string(highest));
    return static_cast<rlim_t>(value);
}

} // namespace

WorkerSettings parseWorkerArguments(int argc, const char* const* argv) {
    WorkerSettings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // A value option given last fails its test and ends in the "unexpected argument" throw.
        const bool hasValue = i + 1 < argc;
        if (argument == "--cpu-seconds" && hasValue)
            settings.cpuSeconds = parseNumber(argument, argv[++i], 1, 86'400);
        else if (argument == "--cpu-ceiling" && hasValue)
            settings.cpuCeilingSeconds = parseNumber(argument, argv[++i], 2, 864'000);
        else if (argument == "--address-space" && hasValue)
            settings.addressSpaceBytes = parseNumber(argument, argv[++i], 64ull << 20, 1ull << 40);
        else if (argument == "--test-hooks")
            settings.testHooks = true;
        else
            throw std::invalid_argument("unexpected argument \"" + std::string(argument) + "\"");
    }
    // Waits until the loop is done, so option order does not matter. The largest request share,
    // 86,400, gives 864,000, the option's own maximum.
    if (settings.cpuCeilingSeconds == 0)
        settings.cpuCeilingSeconds = settings.cpuSeconds * 10;
    if (settings.cpuCeilingSeconds < settings.cpuSeconds * 2)
        throw std::invalid_argument("--cpu-ceiling needs at least twice --cpu-seconds");
    return settings;
}

} // namespace tamrel::worker

#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tamrel {

// The service or website a downloaded file came from: one of fourteen known services, or a
// generic origin named after the address's host. Derived on demand from a record's address;
// nothing stores it.
struct DownloadOrigin {
    std::string id;     // a known service's id, or the host
    std::string name;   // display name
    std::string symbol; // symbol name shown for the origin

    bool operator==(const DownloadOrigin&) const = default;

    // The origin of an http or https address with a non-empty host; nothing for anything else.
    // Pure and safe from any thread.
    static std::optional<DownloadOrigin> from(const std::optional<std::string>& address);

    // Among a file's where-from entries (in attribute order), the first that belongs to a known
    // service, else the first with any origin, else nothing. Returns the entry unchanged.
    static std::optional<std::string> preferredURL(const std::vector<std::string>& entries);

    // True when `id` names one of the known services.
    static bool isKnownServiceId(const std::string& id);
};

} // namespace tamrel

#pragma once

#include "common/UniqueFd.h"

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// The messages between Tamrel and its parser worker process. The worker reads requests on its
// channel, a socket at descriptor 3 (not standard output, which a library may print on), and
// answers each one, in order, on the same socket. The file a request is about travels with it as
// an open descriptor (SCM_RIGHTS): the worker never opens a user's file by name.
//
// Wire form of one message: a native-endian uint32 field count, then per field a native-endian
// uint32 byte length and the bytes. A request's fields are the operation name, the path (only a
// label for messages), then key and value of each parameter; a response's fields are the status
// word and the payload.
namespace tamrel::worker {

struct Request {
    std::string operation;                         // a name from the worker's operation table
    std::string path;                              // the file's name, for messages only
    std::map<std::string, std::string> parameters; // operation-specific

    bool operator==(const Request&) const = default;
};

// The status word of a failed request; its payload is the failure's sentence.
inline constexpr const char* kStatusError = "error";
// The status word of a worker whose processor time over its life is nearly spent: it exits, and
// the request goes again to a fresh worker.
inline constexpr const char* kStatusReplaceWorker = "replace-worker";

struct Response {
    std::string status;  // an operation-defined word, or "error"
    std::string payload; // operation-defined bytes (extracted text, say), or the error sentence

    bool operator==(const Response&) const = default;
};

// The worker's end of the connection.
inline constexpr int kChannelDescriptor = 3;

// Upper bounds a reader enforces before allocating.
inline constexpr std::uint32_t kMaxFields = 256;
inline constexpr std::uint32_t kMaxFieldBytes = 64u << 20;
// What the application accepts of a worker's response: a status word, and an error sentence of
// valid UTF-8, each far longer than any the worker writes. Other payloads are bounded per request.
inline constexpr std::uint32_t kMaxStatusBytes = 64;
inline constexpr std::uint32_t kMaxErrorBytes = 4096;

std::string encode(const Request& request);
std::string encode(const Response& response);

// Reads one message's fields from `fd`, waiting at most until `deadline` (monotonic seconds; no
// deadline when absent). A descriptor that came with the message is put in `passed` (when given;
// else, and beyond the first, closed). Returns nothing at a clean end of input before the first
// byte. Throws std::system_error on a read error, a malformed message or a truncated one, and
// TimedOut when the deadline passes.
std::optional<std::vector<std::string>> readFields(int fd, std::optional<double> deadline = {},
                                                   UniqueFd* passed = nullptr);

// Reads one response the way the application reads the worker's: exactly two fields, checked
// before anything is allocated for them; a status of at most kMaxStatusBytes; an error sentence of
// at most kMaxErrorBytes of valid UTF-8; any other payload of at most `maxPayloadBytes`. Returns
// nothing at a clean end of input; throws std::system_error (EBADMSG for a response outside those
// bounds) and TimedOut as readFields does.
std::optional<Response> readResponse(int fd, std::optional<double> deadline,
                                     std::uint32_t maxPayloadBytes = kMaxFieldBytes);

std::optional<Request> decodeRequest(const std::vector<std::string>& fields);
std::optional<Response> decodeResponse(const std::vector<std::string>& fields);

// Writes all of `bytes` to `fd` (a socket: no SIGPIPE), with a copy of `passedDescriptor`
// attached when it is not -1. Throws std::system_error.
void writeAll(int fd, const std::string& bytes, int passedDescriptor = -1);

// A read that ran past its deadline.
class TimedOut : public std::runtime_error {
public:
    TimedOut() : std::runtime_error("The file parser did not answer in time.") {}
};

} // namespace tamrel::worker

/*
 * Turns lists of byte strings into length-prefixed messages and moves them over a stream socket,
 * with an open descriptor attached on request. A sender builds the whole message in memory with
 * encode, then hands it to writeAll. A reader pulls in each count, length and field through
 * readExactly, which loops over receive, and checks counts and lengths against a bound before
 * allocating by them. Nothing is kept between calls, so an error part way through a message loses
 * the place in the stream and the connection cannot be used for another one.
 */
#include "platform/ParserWorkerProtocol.h"

#include "common/Date.h"
#include "common/SystemError.h"
#include "common/Unicode.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace tamrel::worker {

namespace {

void appendField(std::string& out, const std::string& field) {
    auto length = static_cast<std::uint32_t>(field.size());
    out.append(reinterpret_cast<const char*>(&length), sizeof length);
    out.append(field);
}

// The fields "ab" and "" give 14 bytes: 4 for the count 2, 4 + 2 for the first field and 4 + 0 for
// the second.
std::string encodeFields(const std::vector<std::string>& fields) {
    std::string out;
    auto count = static_cast<std::uint32_t>(fields.size());
    out.append(reinterpret_cast<const char*>(&count), sizeof count);
    for (const std::string& field : fields)
        appendField(out, field);
    return out;
}

// Reads up to `size` bytes, keeping the first descriptor that comes with them in `passed` and
// closing any other.
ssize_t receive(int fd, char* buffer, std::size_t size, UniqueFd* passed) {
    iovec data{buffer, size};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 4)];
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    // Close-on-exec is set as the descriptor arrives, leaving no moment in which another thread's
    // spawn could inherit it.
    ssize_t got = ::recvmsg(fd, &message, MSG_CMSG_CLOEXEC);
    if (got < 0)
        return got;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
         header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS)
            continue;
        // cmsg_len covers the header too, so that is taken off first: one descriptor leaves 4
        // bytes, a count of 1.
        const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int received = -1;
            std::memcpy(&received, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
            UniqueFd owned(received);
            // readExactly hands the same `passed` to each call, so a descriptor kept from an
            // earlier part of the message also wins over later ones.
            if (passed != nullptr && !*passed)
                *passed = std::move(owned);
        }
    }
    return got;
}

// Reads exactly `size` bytes. Returns false at end of input before the first byte when
// `endAllowed`; a later end of input is an error.
bool readExactly(int fd, char* buffer, std::size_t size, std::optional<double> deadline,
                 bool endAllowed, UniqueFd* passed) {
    // A size of 0 skips the loop and succeeds without touching the socket, which is how empty
    // fields are read.
    std::size_t done = 0;
    while (done < size) {
        if (deadline) {
            // The deadline is a fixed moment, not a wait per read, so a peer that trickles single
            // bytes cannot stretch it.
            double left = *deadline - monotonicSeconds();
            if (left <= 0)
                throw TimedOut{};
            pollfd entry{fd, POLLIN, 0};
            // Rounded up: with 0.4 ms left, a wait of 0 would make the loop spin until the
            // deadline.
            int ready = ::poll(&entry, 1, static_cast<int>(std::ceil(left * 1000)));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready < 0)
                throwErrno("parser worker");
            if (ready == 0)
                continue;
        }
        ssize_t got = receive(fd, buffer + done, size - done, passed);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throwErrno("parser worker");
        if (got == 0) {
            if (done == 0 && endAllowed)
                return false;
            throwSystemError("parser worker", EPIPE);
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace

std::string encode(const Request& request) {
    // Two fixed fields plus two per parameter keep the count even, which decodeRequest relies on.
    std::vector<std::string> fields{request.operation, request.path};
    for (const auto& [key, value] : request.parameters) {
        fields.push_back(key);
        fields.push_back(value);
    }
    return encodeFields(fields);
}

std::string encode(const Response& response) {
    return encodeFields({response.status, response.payload});
}

std::optional<std::vector<std::string>> readFields(int fd, std::optional<double> deadline,
                                                   UniqueFd* passed) {
    std::uint32_t count = 0;
    if (!readExactly(fd, reinterpret_cast<char*>(&count), sizeof count, deadline, true, passed))
        return std::nullopt;
    // The limit of 256 includes the operation and path, leaving room for 127 parameters.
    if (count > kMaxFields)
        throwSystemError("parser worker", EBADMSG);
    std::vector<std::string> fields;
    fields.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t length = 0;
        readExactly(fd, reinterpret_cast<char*>(&length), sizeof length, deadline, false, passed);
        if (length > kMaxFieldBytes)
            throwSystemError("parser worker", EBADMSG);
        std::string field(length, '\0');
        readExactly(fd, field.data(), length, deadline, false, passed);
        fields.push_back(std::move(field));
    }
    return fields;
}

// Reads field by field instead of through readFields, because the limit on the payload depends on
// the status that comes before it.
std::optional<Response> readResponse(int fd, std::optional<double> deadline,
                                     std::uint32_t maxPayloadBytes) {
    std::uint32_t count = 0;
    if (!readExactly(fd, reinterpret_cast<char*>(&count), sizeof count, deadline, true, nullptr))
        return std::nullopt;
    if (count != 2)
        throwSystemError("parser worker", EBADMSG);
    const auto readField = [&](std::uint32_t limit) {
        std::uint32_t length = 0;
        readExactly(fd, reinterpret_cast<char*>(&length), sizeof length, deadline, false, nullptr);
        if (length > limit)
            throwSystemError("parser worker", EBADMSG);
        std::string field(length, '\0');
        readExactly(fd, field.data(), length, deadline, false, nullptr);
        return field;
    };
    Response response;
    response.status = readField(kMaxStatusBytes);
    const bool error = response.status == kStatusError;
    response.payload = readField(error ? kMaxErrorBytes : maxPayloadBytes);
    if (error && !unicode::isValidUtf8(response.payload))
        throwSystemError("parser worker", EBADMSG);
    return response;
}

std::optional<Request> decodeRequest(const std::vector<std::string>& fields) {
    // Two fields are a request without parameters; five would leave a key without its value.
    if (fields.size() < 2 || fields.size() % 2 != 0)
        return std::nullopt;
    Request request{fields[0], fields[1], {}};
    // If a key comes twice, the later value wins.
    for (std::size_t i = 2; i < fields.size(); i += 2)
        request.parameters[fields[i]] = fields[i + 1];
    return request;
}

std::optional<Response> decodeResponse(const std::vector<std::string>& fields) {
    if (fields.size() != 2)
        return std::nullopt;
    return Response{fields[0], fields[1]};
}

void writeAll(int fd, const std::string& bytes, int passedDescriptor) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        iovec data{const_cast<char*>(bytes.data() + done), bytes.size() - done};
        msghdr message{};
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        // The descriptor rides on the first bytes that go out.
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
        // Once some bytes are out, later rounds carry no control data, so the peer gets one copy.
        // An interrupted first send leaves `done` at 0 and attaches it again. With empty `bytes`
        // the loop never runs and no descriptor is sent.
        if (passedDescriptor >= 0 && done == 0) {
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            cmsghdr* header = CMSG_FIRSTHDR(&message);
            header->cmsg_level = SOL_SOCKET;
            header->cmsg_type = SCM_RIGHTS;
            header->cmsg_len = CMSG_LEN(sizeof(int));
            std::memcpy(CMSG_DATA(header), &passedDescriptor, sizeof(int));
        }
        ssize_t sent = ::sendmsg(fd, &message, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0)
            throwErrno("parser worker");
        // A stream socket may take only part of the data; the next round goes on from the first
        // unsent byte.
        done += static_cast<std::size_t>(sent);
    }
}

} // namespace tamrel::worker

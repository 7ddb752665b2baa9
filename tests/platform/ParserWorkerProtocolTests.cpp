/*
 * Tests the messages exchanged with a parser worker, sent over local socket pairs. In the
 * fixture's pair, bytes made by encode go into ends[0]; readFields takes one message at a time
 * from ends[1], and decodeRequest or decodeResponse turns its fields into a value. Loops over
 * broken input open a new pair for each case, so that unread bytes of one case cannot pass for the
 * start of the next. readResponse is held to tighter bounds and to a deadline.
 */
#include "common/Date.h"
#include "platform/ParserWorkerProtocol.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace tamrel {
namespace {

using namespace worker;

class ParserWorkerProtocolTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0); }
    void TearDown() override {
        for (int fd : ends)
            if (fd >= 0)
                ::close(fd);
    }
    // Closing this end is what lets the reader see the end of the stream. The -1 keeps TearDown
    // from closing the same number again, when it might already belong to another descriptor.
    void closeWriter() {
        ::close(ends[0]);
        ends[0] = -1;
    }
    int ends[2] = {-1, -1};
};

TEST_F(ParserWorkerProtocolTest, RequestsAndResponsesRoundTrip) {
    const Request request{"pdf-text", "/home/me/a b.pdf", {{"size", "64"}, {"mode", ""}}};
    // The length is spelled out because a string made from the literal alone would end at the nul:
    // 4 + 1 + 8 + 1 = 14 bytes.
    const Response response{"complete", std::string("text\0with nul\n", 14)};
    // Both messages are sent in one write, so reading the first must leave the bytes of the second
    // on the stream.
    writeAll(ends[0], encode(request) + encode(response));
    EXPECT_EQ(decodeRequest(*readFields(ends[1])), request);
    EXPECT_EQ(decodeResponse(*readFields(ends[1])), response);
    closeWriter();
    EXPECT_FALSE(readFields(ends[1]).has_value()); // a clean end between messages
}

TEST_F(ParserWorkerProtocolTest, DescriptorTravelsWithItsRequestOnly) {
    UniqueFd file(::open("/proc/self/exe", O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(file);
    const Request first{"pdf-text", "a.pdf", {}};
    const Request second{"pdf-text", "b.pdf", {{"big", std::string(300'000, 'x')}}};
    writeAll(ends[0], encode(first), file.get());
    // A message this large may not fit in the socket's buffer, and the write would then block
    // until someone reads; on this thread that would be a deadlock.
    std::thread writer([&] { writeAll(ends[0], encode(second)); });
    UniqueFd passed;
    EXPECT_EQ(decodeRequest(*readFields(ends[1], std::nullopt, &passed)), first);
    ASSERT_TRUE(passed);
    struct stat sent {
    }, received{};
    ASSERT_EQ(::fstat(file.get(), &sent), 0);
    ASSERT_EQ(::fstat(passed.get(), &received), 0);
    // A passed descriptor gets a number of its own, so device and inode have to show that it
    // refers to the same file.
    EXPECT_EQ(received.st_ino, sent.st_ino);
    EXPECT_EQ(received.st_dev, sent.st_dev);
    UniqueFd none;
    EXPECT_EQ(decodeRequest(*readFields(ends[1], std::nullopt, &none)), second);
    EXPECT_FALSE(none);
    writer.join();
}

TEST_F(ParserWorkerProtocolTest, MalformedInputIsRefused) {
    // Lays out a field count, the first field's length and then the given bytes, both numbers in
    // the machine's own byte order. raw(2, 3, "abc") promises two fields and ends where the second
    // length should begin.
    auto raw = [](std::uint32_t count, std::uint32_t length, std::string tail) {
        std::string bytes(reinterpret_cast<const char*>(&count), 4);
        bytes.append(reinterpret_cast<const char*>(&length), 4);
        return bytes + tail;
    };
    const std::string cases[] = {
        raw(kMaxFields + 1, 0, ""),      // too many fields
        raw(1, kMaxFieldBytes + 1, "x"), // a field too large to allocate
        raw(2, 3, "abc"),                // cut off after the first field
        std::string("\x01\x00", 2),      // cut off inside the count
    };
    for (const std::string& bytes : cases) {
        int pair[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        // The writing end is closed before the read, so a reader that wants more bytes meets the
        // end of the stream; this call has no deadline to end a wait.
        writeAll(pair[0], bytes);
        ::close(pair[0]);
        EXPECT_THROW(readFields(pair[1]), std::system_error);
        ::close(pair[1]);
    }
    // A request is an operation and a path followed by pairs of key and value, so one field is too
    // few and three leave a key alone.
    EXPECT_FALSE(decodeRequest({"only-operation"}).has_value());
    EXPECT_FALSE(decodeRequest({"op", "/p", "key-without-value"}).has_value());
    EXPECT_FALSE(decodeResponse({"status"}).has_value());
}

// The application's reader refuses a response outside its bounds as soon as the header says so:
// the writer below sends only headers and keeps the connection open, so a reader that allocated
// and waited for the bytes would run into the deadline instead.
TEST_F(ParserWorkerProtocolTest, ResponseOutsideTheApplicationsBoundsIsRefusedBeforeReading) {
    auto header = [](std::uint32_t count, std::uint32_t length) {
        std::string bytes(reinterpret_cast<const char*>(&count), 4);
        bytes.append(reinterpret_cast<const char*>(&length), 4);
        return bytes;
    };
    auto field = [](const std::string& text) {
        auto length = static_cast<std::uint32_t>(text.size());
        return std::string(reinterpret_cast<const char*>(&length), 4) + text;
    };
    const std::uint32_t two = 2;
    const std::string count2(reinterpret_cast<const char*>(&two), 4);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The substr(4) drops the count and leaves a bare length, which then stands for the second
    // field, its bytes never sent.
    const Case cases[] = {
        {"twelve fields", header(12, kMaxFieldBytes)},
        {"one field", header(1, 4)},
        {"a huge status", header(2, kMaxFieldBytes)},
        {"a status just too long", header(2, kMaxStatusBytes + 1)},
        {"a huge error", count2 + field(kStatusError) + header(1, kMaxErrorBytes + 1).substr(4)},
        {"an error that is not UTF-8", count2 + field(kStatusError) + field("bad \xff\xfe text")},
        {"text over the request's bound", count2 + field("complete") + header(1, 1001).substr(4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int pair[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        writeAll(pair[0], c.bytes);
        try {
            // The payload bound is 1000, so an announced length of 1001 is the smallest that must
            // be refused.
            readResponse(pair[1], monotonicSeconds() + 10, 1000);
            ADD_FAILURE() << "accepted";
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code(), std::errc::bad_message) << error.what();
        } catch (const TimedOut&) {
            ADD_FAILURE() << "waited for bytes it should have refused";
        }
        ::close(pair[0]);
        ::close(pair[1]);
    }
    // Within the bounds: an error sentence and a payload of exactly the request's bound.
    writeAll(ends[0], encode(Response{kStatusError, "The file is damaged."}) +
                          encode(Response{"complete", std::string(1000, 'x')}));
    EXPECT_EQ(readResponse(ends[1], std::nullopt, 1000),
              (Response{kStatusError, "The file is damaged."}));
    EXPECT_EQ(readResponse(ends[1], std::nullopt, 1000)->payload.size(), 1000u);
    closeWriter();
    EXPECT_FALSE(readResponse(ends[1], std::nullopt, 1000).has_value());
}

TEST_F(ParserWorkerProtocolTest, DeadlinePassesWhileWaiting) {
    // Nothing is written and the other end stays open, so only the deadline can end this read.
    EXPECT_THROW(readFields(ends[1], monotonicSeconds() + 0.05), TimedOut);
}

} // namespace
} // namespace tamrel

/*
 * Checks the journal's form on disk by writing text to the journal path, opening a service on it,
 * and comparing the history, the error or the file left behind. Opening is the step under test:
 * makeService() reads the journal, so a second service shows what was really stored, apart from
 * what the first holds in memory. The malformed cases start from one valid receipt and spoil a
 * single field. Dates are stored relative to a reference date and shifted by kReferenceDateOffset
 * when read, and the history lists the newest receipt first while the file has the oldest first.
 */
#include "ActionTestFixture.h"
#include "common/AtomicFile.h"
#include "common/Json.h"
#include "platform/DamagedFile.h"

#include <filesystem>
#include <sys/stat.h>

namespace tamrel::test {
namespace {

// A valid receipt that also tries the reader's tolerance: a lower-case id, escaped slashes,
// unknown keys, and neither "error" nor "bookmark". Tests parse it and change one thing, so it has
// to stay valid itself.
const char* const kReceipt = R"({
  "id": "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d",
  "title": "Move 1 file to Trash",
  "date": 12.5,
  "undone": false,
  "unknown": [1, 2],
  "entries": [{
    "originalPath": "\/home\/u\/a.txt",
    "currentPath": "/home/u/.local/share/Trash/files/a.txt",
    "operation": "trash",
    "restored": false,
    "extra": true,
    "snapshot": {"size": 5, "modified": 100.25, "inode": 18446744073709551615, "device": 2049,
                 "digest": "aa"}
  }]
})";

class JournalTest : public ActionTest {
protected:
    void writeJournal(const std::string& text) {
        createDirectories(paths::parent(journal));
        writeFileAtomically(journal, text);
    }

    // The mask drops the file type and keeps the permission bits with set-user-id, set-group-id
    // and sticky, so a stray special bit also fails a comparison with 0700.
    static mode_t modeOf(const std::string& path) {
        struct stat info {};
        ::stat(path.c_str(), &info);
        return info.st_mode & 07777;
    }
};

TEST_F(JournalTest, MissingJournalGivesAnEmptyHistoryAndAPrivateFolder) {
    auto service = makeService();
    EXPECT_TRUE(service->history().empty());
    EXPECT_EQ(modeOf(paths::parent(journal)), 0700u);
    EXPECT_EQ(modeOf(paths::parent(paths::parent(journal))), 0700u);
    // Opening creates the folders but no journal.
    EXPECT_FALSE(exists(journal));

    writeJournal("[]");
    EXPECT_TRUE(makeService()->history().empty());
}

TEST_F(JournalTest, ReadsTheRecordFormWithOptionalKeysAbsentOrNull) {
    writeJournal(std::string("[") + kReceipt + "]");
    std::vector<ActionReceipt> history = makeService()->history();
    ASSERT_EQ(history.size(), 1u);
    const ActionReceipt& receipt = history[0];
    EXPECT_EQ(receipt.id, "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
    EXPECT_EQ(receipt.date, kReferenceDateOffset + 12.5);
    EXPECT_FALSE(receipt.error);
    ASSERT_EQ(receipt.entries.size(), 1u);
    const ActionEntry& entry = receipt.entries[0];
    EXPECT_EQ(entry.originalPath, "/home/u/a.txt"); // "\/" is read as "/"
    EXPECT_FALSE(entry.bookmark);
    // This is the largest unsigned 64-bit number. Passing through a double would round it up to 2
    // to the 64th, so the match shows that it was read as an integer.
    EXPECT_EQ(entry.snapshot.inode, 18446744073709551615u);
    EXPECT_EQ(entry.snapshot.modified, kReferenceDateOffset + 100.25);

    // An explicit null must read the same as a missing key, so the history has to equal the one
    // above.
    Json withNulls = Json::parse(kReceipt);
    withNulls["error"] = nullptr;
    withNulls["entries"][0]["bookmark"] = nullptr;
    writeJournal(Json::array({withNulls}).dump());
    EXPECT_EQ(makeService()->history(), history);
}

TEST_F(JournalTest, MalformedJournalIsRefusedAndLeftUntouched) {
    struct Case {
        std::string name;
        std::function<void(Json&)> spoil;
    };
    const std::vector<Case> cases = {
        {"unknown operation", [](Json& r) { r["entries"][0]["operation"] = "move"; }},
        {"receipt without undone", [](Json& r) { r.erase("undone"); }},
        {"entry without restored", [](Json& r) { r["entries"][0].erase("restored"); }},
        {"malformed id", [](Json& r) { r["id"] = "0A1B2C3D"; }},
        {"malformed bookmark", [](Json& r) { r["entries"][0]["bookmark"] = "not base64!"; }},
        {"negative size", [](Json& r) { r["entries"][0]["snapshot"]["size"] = -1; }},
        {"fractional inode", [](Json& r) { r["entries"][0]["snapshot"]["inode"] = 1.5; }},
        {"text date", [](Json& r) { r["date"] = "yesterday"; }},
        {"null title", [](Json& r) { r["title"] = nullptr; }},
        {"string flag", [](Json& r) { r["undone"] = "false"; }},
    };
    for (const Case& test : cases) {
        Json receipt = Json::parse(kReceipt);
        test.spoil(receipt);
        const std::string text = Json::array({receipt}).dump();
        writeJournal(text);
        EXPECT_THROW(makeService(), std::runtime_error) << test.name;
        // The refused file must keep its bytes, so that the history in it is not lost to a failed
        // opening.
        EXPECT_EQ(readFile(journal), text) << test.name;
    }
    // These are wrong as a whole: "{}" and "[1]" are valid JSON but no array of receipts, while
    // "[" breaks off too early.
    for (std::string text : {"{}", "[1]", "[", ""}) {
        writeJournal(text);
        EXPECT_THROW(makeService(), std::runtime_error) << text;
    }
}

TEST_F(JournalTest, DecodeFailureNamesTheJournal) {
    // Valid JSON whose receipt lacks its keys, so the failure comes from decoding, not from
    // parsing.
    writeJournal("[{}]");
    try {
        makeService();
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_TRUE(
            std::string(error.what())
                .starts_with(journal +
                             ": The data couldn't be read because it isn't in the correct format."))
            << error.what();
    }
}

TEST_F(JournalTest, JournalThatIsNotARegularFileIsRefusedAtOnce) {
    struct Case {
        std::string name;
        std::function<void(const std::string&)> make;
    };
    // Opening a pipe to read can wait for a writer that never comes, and /dev/zero has no end, so
    // the kind of file must be checked before any reading. The link to a valid journal shows that
    // links are refused whatever they point to.
    const std::vector<Case> cases = {
        {"pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"link to a device",
         [](const std::string& path) { ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); }},
        {"link to a journal",
         [this](const std::string& path) {
             const std::string real = dir.createFile("real.json", "[]");
             ASSERT_EQ(::symlink(real.c_str(), path.c_str()), 0);
         }},
        {"folder", [](const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0700), 0); }},
    };
    for (const Case& test : cases) {
        createDirectories(paths::parent(journal));
        // Clears what the previous case made, or the next mkfifo, symlink or mkdir would fail
        // because the name exists. For a link this removes the link, not its target.
        std::filesystem::remove_all(journal);
        test.make(journal);
        try {
            makeService();
            ADD_FAILURE() << test.name << " was read";
        } catch (const DamagedFileError& error) {
            // Damaged, so the caller keeps it aside and starts a new history.
            EXPECT_STREQ(error.what(), (journal + " is not a regular file.").c_str()) << test.name;
        }
    }
}

TEST_F(JournalTest, ErrorTextNeverQuotesTheJournalsBytes) {
    for (std::string text : {"[{\"id\": secret-token}]", "secret-token", "[\"secret-token\""}) {
        writeJournal(text);
        try {
            makeService();
            ADD_FAILURE() << text << " was read";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()).find("secret"), std::string::npos) << error.what();
            // The message gives a byte position instead of the text found there.
            EXPECT_NE(std::string(error.what()).find("not valid JSON (at byte"), std::string::npos)
                << error.what();
        }
    }
}

// A number too large to hold is a range error of the JSON library, whose text quotes the bytes.
TEST_F(JournalTest, NumberOverflowIsDescribedWithoutTheJournalsBytes) {
    writeJournal("[{\"id\": 1e9999999999}]");
    try {
        makeService();
        ADD_FAILURE() << "was read";
    } catch (const std::runtime_error& error) {
        // The digits stand in the journal's number, so finding them in the message would mean that
        // it was quoted.
        EXPECT_EQ(std::string(error.what()).find("9999"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("a value is out of range"), std::string::npos)
            << error.what();
    }
}

// Each change is one appended line of compact JSON after the array; a journal written whole (as a
// crash's cut-short line makes it, the next time it is opened) is the compact array alone, as
// earlier Tamrels wrote it.
TEST_F(JournalTest, WrittenJournalIsCompactPrivateAndReadsBackIdentically) {
    auto service = makeService();
    std::string a = file("a.txt", "alpha");
    std::string b = file("b.txt", "bravo");
    std::string c = file("c.txt", "charlie");
    ActionPlan first = service->plan(records({a}), FileOperation::trash, std::nullopt, roots());
    ActionPlan second = service->plan(records({b}), FileOperation::rename, "renamed.txt", roots());
    ActionPlan third = service->plan(records({c}), FileOperation::trash, std::nullopt, roots());
    service->execute(first, first.id, roots());
    // Widens the mode on purpose: the check for 0600 below passes only if a later write makes the
    // journal private again.
    ASSERT_EQ(::chmod(journal.c_str(), 0644), 0);
    service->execute(second, second.id, roots());
    service->undo(first.id, roots());
    // Deletes the file just before it is moved, so the third run fails and its receipt carries an
    // error.
    service->setHooks({[&](const PlannedFileAction&) { ::unlink(c.c_str()); }, {}});
    service->execute(third, third.id, roots());

    std::vector<ActionReceipt> history = service->history();
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0].id, third.id);
    EXPECT_EQ(history[2].id, first.id);
    EXPECT_EQ(makeService()->history(), history);
    EXPECT_EQ(modeOf(journal), 0600u);

    const std::string appended = readFile(journal);
    std::size_t lines = 0;
    // Splits at newlines. The last piece has none after it: end becomes npos, substr takes the
    // rest, and the loop ends after counting it. "[]" followed by one change counts as 2 lines.
    for (std::size_t start = 0, end = 0; end != std::string::npos; start = end + 1, ++lines) {
        end = appended.find('\n', start);
        const Json line = Json::parse(appended.substr(start, end - start));
        EXPECT_TRUE(lines == 0 ? line.is_array() : line.is_object()) << line.dump();
    }
    EXPECT_GT(lines, 3u);

    // A crash cut the last change short: it is left out, and the journal written whole.
    writeFileAtomically(journal, appended + "\n{\"moved\":{\"id\":\"" + third.id);
    // The half line is dropped without changing the history. This opening also rewrites the file,
    // which the checks below rely on.
    EXPECT_EQ(makeService()->history(), history);
    const std::string text = readFile(journal);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    Json written = Json::parse(text);
    ASSERT_TRUE(written.is_array());
    EXPECT_EQ(written[0]["id"], first.id); // oldest first
    EXPECT_FALSE(written[0].contains("error"));
    EXPECT_FALSE(written[0]["entries"][0].contains("bookmark"));
    EXPECT_TRUE(written[2].contains("error"));
    // Index 1 is the middle of three receipts, so it names the same one in both orders.
    EXPECT_EQ(written[1]["date"].get<double>(), history[1].date - kReferenceDateOffset);
    // The five keys are size, modified, inode, device and digest.
    EXPECT_EQ(written[0]["entries"][0]["snapshot"].size(), 5u);
}

TEST_F(JournalTest, PlanHasAJsonFormWithoutItsMonotonicStamp) {
    auto service = makeService();
    std::string a = file("a.txt", "alpha");
    ActionPlan plan = service->plan(records({a}), FileOperation::rename, "b.txt", roots());
    Json json = plan;
    EXPECT_EQ(json.size(), 6u);
    EXPECT_EQ(json["items"][0]["destinationPath"], root + "/b.txt");
    EXPECT_EQ(json["items"][0]["operation"], "rename");
    EXPECT_EQ(json["createdAt"].get<double>(), plan.createdAt - kReferenceDateOffset);
    ActionPlan back = json.get<ActionPlan>();
    EXPECT_FALSE(back.monotonicCreatedAt);
    // The stamp is not in the JSON and comes back empty, so it is copied over to let the
    // comparison cover all the other fields.
    back.monotonicCreatedAt = plan.monotonicCreatedAt;
    EXPECT_EQ(back, plan);

    PlannedFileAction trash = plan.items[0];
    // Without a destination the key is left out, not written as null.
    trash.destinationPath.reset();
    EXPECT_FALSE(Json(trash).contains("destinationPath"));
}

} // namespace
} // namespace tamrel::test

#include "worker/FileSystemRules.h"

#include "common/UniqueFd.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <linux/landlock.h>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace tamrel::worker {
namespace {

// What the parsers' libraries read after start-up: shared code they load late (image format
// modules, character set converters), the loader's cache, Tesseract's language data, poppler's
// encoding data, fonts and their configuration, the MIME database and locale messages. A missing
// entry is skipped.
constexpr const char* kReadableFolders[] = {
    "/usr/lib",
    "/lib",
    "/lib64",
    "/usr/lib64",
    "/etc/ld.so.cache",
    "/usr/share/tesseract-ocr",
    "/usr/share/tessdata",
    "/usr/share/poppler",
    "/usr/share/fonts",
    "/usr/local/share/fonts",
    "/etc/fonts",
    "/var/cache/fontconfig",
    "/usr/share/mime",
    "/usr/share/locale",
    "/sys/devices/system/cpu",
    "/dev/urandom",
    "/etc/localtime",
};

[[noreturn]] void failFileSystemRule(const std::string& step) {
    throw std::runtime_error(step + ": " + std::strerror(errno));
}

// Every file-system right this kernel's Landlock knows of, so that all of them are refused
// unless a rule grants them.
__u64 handledRights(int abi) {
    __u64 rights =
        LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_READ_FILE |
        LANDLOCK_ACCESS_FS_READ_DIR | LANDLOCK_ACCESS_FS_REMOVE_DIR |
        LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_CHAR |
        LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG | LANDLOCK_ACCESS_FS_MAKE_SOCK |
        LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK | LANDLOCK_ACCESS_FS_MAKE_SYM;
    if (abi >= 2)
        rights |= LANDLOCK_ACCESS_FS_REFER;
    // Truncation, a right of the third version, is defined here: the system headers predate it.
    if (abi >= 3)
        rights |= 1ull << 14;
    return rights;
}

// The rule set's attributes as the sixth version of Landlock reads them: the system headers know
// only the first field. Passed with the size of the fields this kernel knows.
struct RulesetAttributes {
    __u64 handledAccessFs = 0;
    __u64 handledAccessNet = 0;
    __u64 scoped = 0;
};

// Scopes of the sixth version: no connecting to abstract local sockets and no signals to
// processes outside the worker's own domain.
constexpr __u64 kScopeAbstractUnixSocket = 1ull << 0;
constexpr __u64 kScopeSignal = 1ull << 1;

} // namespace

bool restrictFileSystem(const std::string& moduleFolder) {
    const long abi =
        ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi < 1)
        return false;
    RulesetAttributes attributes;
    attributes.handledAccessFs = handledRights(static_cast<int>(abi));
    std::size_t attributesSize = sizeof attributes.handledAccessFs;
    if (abi >= 6) {
        attributes.scoped = kScopeAbstractUnixSocket | kScopeSignal;
        attributesSize = sizeof attributes;
    }
    UniqueFd ruleset(
        static_cast<int>(::syscall(SYS_landlock_create_ruleset, &attributes, attributesSize, 0)));
    if (!ruleset)
        failFileSystemRule("Landlock rule set");
    std::vector<std::string> readable(std::begin(kReadableFolders), std::end(kReadableFolders));
    if (!moduleFolder.empty())
        readable.push_back(moduleFolder);
    for (const std::string& folder : readable) {
        const char* path = folder.c_str();
        UniqueFd place(::open(path, O_PATH | O_CLOEXEC));
        if (!place)
            continue;
        struct stat info {};
        if (::fstat(place.get(), &info) != 0)
            failFileSystemRule(std::string("Landlock rule for ") + path);
        landlock_path_beneath_attr rule{};
        rule.allowed_access = LANDLOCK_ACCESS_FS_READ_FILE;
        if (S_ISDIR(info.st_mode))
            rule.allowed_access |= LANDLOCK_ACCESS_FS_READ_DIR;
        rule.parent_fd = place.get();
        if (::syscall(SYS_landlock_add_rule, ruleset.get(), LANDLOCK_RULE_PATH_BENEATH, &rule, 0) !=
            0)
            failFileSystemRule(std::string("Landlock rule for ") + path);
    }
    if (::syscall(SYS_landlock_restrict_self, ruleset.get(), 0) != 0)
        failFileSystemRule("Landlock");
    return true;
}

} // namespace tamrel::worker

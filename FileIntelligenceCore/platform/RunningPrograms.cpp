/*
 * Lists the user's running programs by walking the numeric folders of /proc, and reads this
 * process's own executable link. For each process the AppImage path in its environment wins over
 * the exe link. A process that cannot be read is skipped, so the list is a best-effort snapshot.
 */
#include "platform/RunningPrograms.h"

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <fstream>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace tamrel {

namespace {

std::string runningLinkTarget(const std::string& link) {
    char buffer[4096];
    // readlink writes no terminating zero, so the returned length alone says where the target
    // ends.
    const ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
    if (length <= 0)
        return {};
    return std::string(buffer, static_cast<std::size_t>(length));
}

// A program whose file was replaced or removed while it runs still runs from that path; the
// link says so with a suffix.
std::string runningExecutableOf(const std::string& processFolder) {
    std::string program = runningLinkTarget(processFolder + "/exe");
    constexpr std::string_view kDeleted = " (deleted)";
    if (program.ends_with(kDeleted))
        program.resize(program.size() - kDeleted.size());
    return program;
}

std::string runningAppImageOf(const std::string& processFolder) {
    std::ifstream environ(processFolder + "/environ", std::ios::binary);
    std::string entry;
    // Entries are separated by zero bytes. "APPIMAGE=" is 9 characters, so index 9 is the value's
    // first; the size test guards that access.
    while (std::getline(environ, entry, '\0'))
        if (entry.starts_with("APPIMAGE=") && entry.size() > 9 && entry[9] == '/')
            return entry.substr(9);
    return {};
}

} // namespace

std::vector<std::string> runningProgramPaths() {
    std::vector<std::string> programs;
    DIR* folder = ::opendir("/proc");
    if (!folder)
        return programs;
    const uid_t user = ::getuid();
    while (dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name.empty() ||
            !std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c); }))
            continue;
        const std::string process = "/proc/" + name;
        struct stat info {};
        // The process may have ended since readdir named it; stat then fails and it is passed
        // over.
        if (::stat(process.c_str(), &info) != 0 || info.st_uid != user)
            continue;
        std::string program = runningAppImageOf(process);
        if (program.empty())
            program = runningExecutableOf(process);
        // Both lookups return an empty string on failure, which is dropped here.
        if (!program.empty() && program.front() == '/')
            programs.push_back(std::move(program));
    }
    ::closedir(folder);
    return programs;
}

std::string ownProgramPath() {
    return runningLinkTarget("/proc/self/exe");
}

} // namespace tamrel

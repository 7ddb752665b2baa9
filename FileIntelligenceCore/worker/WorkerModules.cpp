#include "worker/WorkerModules.h"

#include "worker/WorkerModule.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <dlfcn.h>
#include <map>
#include <stdexcept>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace tamrel::worker {
namespace {

struct ModuleFile {
    const char* file; // in moduleFolder()
    // What the file's status says when the module cannot be loaded: the reader is named, never
    // the folder it was looked for in, since the sentence lands in every such file's status.
    const char* missing;  // not installed beside the worker
    const char* unusable; // installed, but it does not load (a library of its own is missing)
};

const ModuleFile kPdfModule{"tamrel-parser-pdf.so", "The PDF reader is not installed.",
                            "The PDF reader could not be started."};
const ModuleFile kPictureModule{"tamrel-parser-picture.so", "The picture reader is not installed.",
                                "The picture reader could not be started."};
const ModuleFile kImageTextModule{"tamrel-parser-image-text.so",
                                  "Text recognition is not installed.",
                                  "Text recognition could not be started."};

bool namesPdf(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
        return false;
    const std::string_view extension = std::string_view(path).substr(dot + 1);
    if (extension.size() != 3)
        return false;
    constexpr std::string_view pdf = "pdf";
    for (std::size_t i = 0; i < 3; ++i)
        if ((extension[i] | 0x20) != pdf[i])
            return false;
    return true;
}

// The module that serves a request. A thumbnail's request names a PDF or a picture by its path.
const ModuleFile* moduleServing(const Request& request) {
    const std::string& operation = request.operation;
    if (operation == "pdf-text")
        return &kPdfModule;
    if (operation == "image-text")
        return &kImageTextModule;
    if (operation == "photo-raster")
        return &kPictureModule;
    if (operation == "thumbnail")
        return namesPdf(request.path) ? &kPdfModule : &kPictureModule;
    return nullptr;
}

using OperationTable = std::map<std::string, Response (*)(const Request&, int), std::less<>>;

// The loaded modules' tables by file name. Modules stay loaded for the worker's life.
std::map<std::string, OperationTable>& loadedModules() {
    static std::map<std::string, OperationTable> modules;
    return modules;
}

const OperationTable& load(const ModuleFile& module) {
    auto found = loadedModules().find(module.file);
    if (found != loadedModules().end())
        return found->second;
    // The loader's own text names the module's path; it goes to the worker's error output for
    // whoever installs Tamrel, never into the answer.
    const auto refuse = [&](const char* sentence, const char* detail) -> const OperationTable& {
        if (detail != nullptr)
            std::fprintf(stderr, "tamrel-parser-worker: %s\n", detail);
        throw std::runtime_error(sentence);
    };
    if (moduleFolder().empty())
        return refuse(module.missing, "the worker's own folder is unknown");
    const std::string path = moduleFolder() + "/" + module.file;
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        struct stat status {};
        const bool missing =
            ::stat(path.c_str(), &status) != 0 && (errno == ENOENT || errno == ENOTDIR);
        return refuse(missing ? module.missing : module.unusable, reason);
    }
    using Entry = const ModuleOperation* (*)(std::size_t*);
    auto entry = reinterpret_cast<Entry>(::dlsym(handle, TAMREL_WORKER_MODULE_ENTRY));
    if (entry == nullptr)
        return refuse(module.unusable, (path + " has no table of operations").c_str());
    std::size_t count = 0;
    const ModuleOperation* operations = entry(&count);
    OperationTable table;
    for (std::size_t i = 0; i < count; ++i)
        table.emplace(operations[i].name, operations[i].run);
    return loadedModules().emplace(module.file, std::move(table)).first->second;
}

} // namespace

const std::string& moduleFolder() {
    static const std::string folder = [] {
        char buffer[PATH_MAX];
        const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        if (length <= 0)
            return std::string();
        std::string executable(buffer, static_cast<std::size_t>(length));
        const std::size_t slash = executable.rfind('/');
        if (slash == std::string::npos)
            return std::string();
        return executable.substr(0, slash) + "/tamrel-parser-modules";
    }();
    return folder;
}

std::optional<Response> runInModule(const Request& request, int file) {
    const ModuleFile* module = moduleServing(request);
    if (module == nullptr)
        return std::nullopt;
    const OperationTable& table = load(*module);
    auto found = table.find(request.operation);
    if (found == table.end())
        return std::nullopt;
    return found->second(request, file);
}

} // namespace tamrel::worker

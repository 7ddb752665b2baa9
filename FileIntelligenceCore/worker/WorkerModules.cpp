#include "worker/WorkerModules.h"

#include "worker/WorkerModule.h"

#include <climits>
#include <dlfcn.h>
#include <map>
#include <stdexcept>
#include <string_view>
#include <unistd.h>

namespace tamrel::worker {
namespace {

struct ModuleFile {
    const char* file;  // in moduleFolder()
    const char* title; // for the sentence when it cannot be loaded
};

const ModuleFile kPdfModule{"tamrel-parser-pdf.so", "PDF reader"};
const ModuleFile kPictureModule{"tamrel-parser-picture.so", "picture decoder"};
const ModuleFile kImageTextModule{"tamrel-parser-image-text.so", "text recognition"};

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
    const auto refuse = [&](const std::string& reason) -> const OperationTable& {
        throw std::runtime_error("The file parser could not load its " + std::string(module.title) +
                                 " (" + reason + ").");
    };
    if (moduleFolder().empty())
        return refuse("the worker's own folder is unknown");
    const std::string path = moduleFolder() + "/" + module.file;
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        return refuse(reason != nullptr ? reason : path);
    }
    using Entry = const ModuleOperation* (*)(std::size_t*);
    auto entry = reinterpret_cast<Entry>(::dlsym(handle, TAMREL_WORKER_MODULE_ENTRY));
    if (entry == nullptr)
        return refuse(path + " has no table of operations");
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

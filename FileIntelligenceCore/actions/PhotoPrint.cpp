/*
 * Turns one image file into a print for comparing photos: a 64-bit difference hash, a feature
 * vector, a SHA-256 and an aspect ratio. A record first passes checks on its kind, size, extension
 * and path; then the file is read once through a single descriptor and checked for changes. The
 * bytes held in memory go to a decoding function, whose raster supplies the hash, the vector and
 * the ratio. A file that fails a check yields nothing, while read errors and cancellation leave as
 * exceptions. The decoding function made here hands the bytes to a worker.
 */
#include "actions/PhotoFeaturePrint.h"
#include "actions/SimilarPhotoScanner.h"
#include "common/Cancelled.h"
#include "common/Digest.h"
#include "common/Paths.h"
#include "common/SystemError.h"
#include "common/Unicode.h"
#include "common/UniqueFd.h"
#include "index/IndexingPolicy.h"
#include "platform/ParserWorker.h"

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace tamrel {
namespace {

// Photo bytes are read in pieces of this size, testing for cancellation before each is kept.
constexpr std::size_t kReadPieceSize = 262'144;

// The worker operation that turns photo bytes into rasters.
constexpr const char* kPhotoRasterOperation = "photo-raster";

// Splits at slashes and drops empty parts, keeping a leading slash as its own component: "/a//b"
// gives "/", "a", "b".
std::vector<std::string> components(const std::string& path) {
    std::vector<std::string> result;
    if (!path.empty() && path.front() == '/')
        result.emplace_back("/");
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            result.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

// A double holding present-day seconds resolves only to about a quarter of a microsecond, so
// results are compared with a tolerance, not for equality.
double seconds(const timespec& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1'000'000'000.0;
}

bool samePhotoModification(const struct stat& a, const struct stat& b) {
    return a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

std::string workerExecutable() {
    std::string beside = ParserWorker::defaultExecutablePath();
#ifdef TAMREL_PARSER_WORKER_PATH
    // The built-in path is used only when the worker at the default place cannot be executed.
    if (::access(beside.c_str(), X_OK) != 0)
        return TAMREL_PARSER_WORKER_PATH;
#endif
    return beside;
}

} // namespace

const std::set<std::string>& SimilarPhotoScanner::supported() {
    // Entries are lower case without a dot; eligible() lowercases the extension before looking it
    // up.
    static const std::set<std::string> extensions = {"jpg",  "jpeg", "png",  "heic",
                                                     "heif", "tif",  "tiff", "webp"};
    return extensions;
}

bool SimilarPhotoScanner::eligible(const FileRecord& record, const std::vector<std::string>& roots,
                                   std::int64_t maximumBytes) {
    const std::string path = paths::standardize(record.path);
    if (record.kind != FileKind::image)
        return false;
    if (record.size < 1 || record.size > maximumBytes)
        return false;
    if (!supported().contains(unicode::lowercased(paths::extension(path))))
        return false;
    // Any symbolic link along the path makes the resolved form differ, so this refuses links in
    // parent folders as well as in the last component.
    if (paths::resolveSymlinks(path) != path)
        return false;
    bool inside = false;
    for (const std::string& root : roots) {
        // The path equals its resolved form by now, so each root is resolved too; a root given
        // through a link would otherwise match nothing.
        if (path.starts_with(paths::rootPrefix(paths::resolveSymlinks(paths::standardize(root))))) {
            inside = true;
            break;
        }
    }
    if (!inside)
        return false;
    // Components of the root itself are tested as well, so a root below a hidden folder makes no
    // photo eligible.
    for (const std::string& component : components(path)) {
        if (IndexingPolicy::isExcludedName(component) || IndexingPolicy::isSensitiveName(component))
            return false;
        if (component != "/" && component.starts_with('.'))
            return false;
    }
    return IndexingPolicy::isAvailableLocally(path);
}

std::optional<PhotoPrint> SimilarPhotoScanner::makePrint(const FileRecord& record,
                                                         const std::vector<std::string>& roots,
                                                         std::int64_t maximumBytes,
                                                         const PhotoDecoding& decoding,
                                                         std::stop_token stop) {
    const std::string path = paths::standardize(record.path);
    if (!eligible(record, roots, maximumBytes))
        return std::nullopt;
    // O_NONBLOCK keeps a named pipe that poses as a photo from stalling the open; it changes
    // nothing for regular files.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!fd)
        return std::nullopt;
    // Taken from the open descriptor, so the size and date describe the file being read even if
    // the path is changed meanwhile.
    struct stat first {};
    if (::fstat(fd.get(), &first) != 0 || !S_ISREG(first.st_mode) || first.st_size != record.size ||
        first.st_size > maximumBytes)
        return std::nullopt;
    // Written as a negated "less than" so that a date that is not a number is refused too.
    if (!(std::fabs(seconds(first.st_mtim) - record.modifiedAt) < 0.000001))
        return std::nullopt;

    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(first.st_size));
    std::vector<std::uint8_t> piece(kReadPieceSize);
    for (;;) {
        ssize_t count = ::read(fd.get(), piece.data(), piece.size());
        if (count < 0) {
            if (errno == EINTR)
                continue;
            throwErrno(path);
        }
        if (count == 0)
            break;
        throwIfCancelled(stop);
        // Tested before the piece is added, so a file that grows during the read cannot push the
        // buffer past the limit.
        if (static_cast<std::int64_t>(bytes.size()) + count > maximumBytes)
            return std::nullopt;
        bytes.insert(bytes.end(), piece.begin(), piece.begin() + count);
    }

    struct stat second {};
    struct stat link {};
    if (::fstat(fd.get(), &second) != 0 || ::lstat(path.c_str(), &link) != 0)
        return std::nullopt;
    // The descriptor's second status shows whether the file changed while it was read; the path's
    // own status shows whether the path still names that file. Both must hold for the bytes to
    // belong to the record.
    if (first.st_dev != link.st_dev || first.st_ino != link.st_ino ||
        first.st_size != second.st_size || !samePhotoModification(first, second))
        return std::nullopt;
    fd.reset();
    if (static_cast<std::int64_t>(bytes.size()) != first.st_size)
        return std::nullopt;
    // Repeated because folders along the path may have been moved or replaced by links during the
    // read.
    if (!eligible(record, roots, maximumBytes))
        return std::nullopt;

    // Decoding gets the bytes already read, and the digest below covers the same bytes, so the
    // print and its SHA-256 describe one content.
    std::optional<PhotoRaster> raster = decoding(bytes, path, stop);
    if (!raster || raster->width < 1 || raster->height < 1)
        return std::nullopt;
    PhotoPrint print;
    print.differenceHash = differenceHash(raster->hashPixels);
    throwIfCancelled(stop);
    print.feature = photoFeaturePrint(raster->descriptorPixels);
    throwIfCancelled(stop);
    if (print.feature.empty())
        return std::nullopt;
    print.file = record;
    print.file.sha256 = hex(
        Sha256::of(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    print.aspectRatio = static_cast<double>(raster->width) / static_cast<double>(raster->height);
    return print;
}

// Each row of 9 pixels gives 8 comparisons with the right-hand neighbour, hence 72 pixels for 64
// bits. Row 1, column 2 compares pixels 11 and 12 and sets bit 10 when the left one is brighter.
// Equal neighbours leave the bit clear, so a flat raster hashes to 0.
std::uint64_t SimilarPhotoScanner::differenceHash(const std::array<std::uint8_t, 72>& pixels) {
    std::uint64_t hash = 0;
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column)
            if (pixels[9 * row + column] > pixels[9 * row + column + 1])
                hash |= std::uint64_t{1} << (8 * row + column);
    return hash;
}

PhotoDecoding workerPhotoDecoding() {
    // The shared pointer lets copies of the returned function use one worker, which is created at
    // the first call and kept for later ones.
    auto worker = std::make_shared<std::unique_ptr<ParserWorker>>();
    return [worker](std::span<const std::uint8_t> bytes, const std::string& path,
                    std::stop_token stop) -> std::optional<PhotoRaster> {
        if (!*worker) {
            ParserWorkerOptions options;
            options.executable = workerExecutable();
            *worker = std::make_unique<ParserWorker>(options);
        }
        worker::Request request{kPhotoRasterOperation, path, {}};
        request.parameters.emplace(
            "bytes", std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        worker::Response response = (*worker)->run(request, stop);
        if (response.status == "raster")
            return decodePhotoRaster(response.payload);
        // An error status becomes an exception that passes through makePrint(), whereas any other
        // status without a raster only means no print for this photo.
        if (response.status == worker::kStatusError)
            throw std::runtime_error(response.payload);
        return std::nullopt;
    };
}

} // namespace tamrel

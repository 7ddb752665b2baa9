// tamrel-photo-bench thumbnails [--count N] [--pixels P] [--dir DIR]: renders the thumbnails of N
// files (images and PDFs, half each, made up in DIR or a temporary folder) through the thumbnail
// loader and the parser worker, two renders at a time as in the application, and prints one JSON
// line with the rate.

#include "BenchCommand.h"
#include "PhotoSynthesis.h"
#include "desktop/ThumbnailLoader.h"
#include "desktop/WorkerThumbnailRenderer.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace {

using namespace tamrel;

// A one-page PDF with a few lines of text.
std::string onePagePdf(int number) {
    std::string text = "BT /F1 24 Tf 72 700 Td (Report " + std::to_string(number) +
                       ") Tj 0 -40 Td (Quarterly figures and notes) Tj ET";
    // The position in this list sets the object number: objects[i] is written as object i + 1, so
    // references such as "5 0 R" for the text stream hold only in this order. /Length has to equal
    // the byte count of the text.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R "
        ">> >> /Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "\nendstream"};
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it is the byte where "N 0 obj" begins. The first
        // is 9, the length of the header line.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        // A cross-reference entry is exactly 20 bytes: ten digits, a space, five digits, a space,
        // "n", a space and a newline. The last byte of the array holds the terminating null.
        char line[21];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

std::vector<std::string> makeFiles(const std::filesystem::path& folder, int count) {
    if (VIPS_INIT("tamrel-bench") != 0)
        throw std::runtime_error("libvips could not be started");
    std::filesystem::create_directories(folder);
    // The seed is fixed, so runs that fill an empty folder start from the same random sequence.
    // Photos that already exist draw nothing from it, which shifts the numbers later photos get.
    std::mt19937 random(17);
    std::vector<std::string> files;
    for (int i = 0; i < count; ++i) {
        std::filesystem::path path;
        if (i % 2 == 0) {
            // Camera-sized photos, mostly JPEG, some PNG.
            const bool png = i % 10 == 0;
            path = folder / ("photo" + std::to_string(i) + (png ? ".png" : ".jpg"));
            // A file left by an earlier run is used again as it is, so a change to the synthesis
            // or the encoding shows only in an empty folder.
            if (!std::filesystem::exists(path)) {
                bench::PhotoTheme theme = bench::randomTheme(random);
                vips::VImage scene = bench::synthesiseScene(theme, random, 2400, 1600);
                std::vector<std::uint8_t> bytes = bench::encode(scene, png ? 0 : 85);
                std::ofstream(path, std::ios::binary)
                    .write(reinterpret_cast<const char*>(bytes.data()),
                           static_cast<std::streamsize>(bytes.size()));
            }
        } else {
            path = folder / ("report" + std::to_string(i) + ".pdf");
            if (!std::filesystem::exists(path))
                std::ofstream(path, std::ios::binary) << onePagePdf(i);
        }
        files.push_back(path.string());
    }
    return files;
}

int runThumbnails(const std::vector<std::string>& args) {
    int count = 500;
    int pixels = 68;
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "tamrel-bench-thumbs";
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--count")
            count = std::stoi(args[i + 1]);
        else if (args[i] == "--pixels")
            pixels = std::stoi(args[i + 1]);
        else if (args[i] == "--dir")
            folder = args[i + 1];
        else
            throw std::invalid_argument("unknown option " + args[i]);
    }
    // The files are made before the clock starts, so the time for synthesis and encoding stays out
    // of the rate.
    const std::vector<std::string> files = makeFiles(folder, count);

    ThumbnailLoader loader(WorkerThumbnailRenderer::make());
    std::mutex mutex;
    std::condition_variable done;
    int answered = 0, pictures = 0, failures = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& file : files) {
        loader.image({file, 0, 0, pixels}, [&](SharedThumbnail thumbnail) {
            std::lock_guard lock(mutex);
            ++answered;
            if (thumbnail && !thumbnail->isFailure())
                ++pictures;
            else
                ++failures;
            // Notifying while the lock is held keeps the waiting thread from seeing the last
            // answer and leaving, which would destroy the condition variable during this call.
            done.notify_all();
        });
    }
    {
        std::unique_lock lock(mutex);
        // The callbacks hold references to locals of this function, so it must not return before
        // the last answer. The predicate also covers answers that all came before the wait began.
        // A file whose callback never ran would block here.
        done.wait(lock, [&] { return answered == count; });
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The ordered type prints the keys in the order given here. The rate counts failures too: 500
    // files in 10 seconds give 50, even if some had no picture.
    nlohmann::ordered_json line = {
        {"files", count},       {"pixels", pixels},   {"pictures", pictures},
        {"failures", failures}, {"seconds", seconds}, {"thumbnailsPerSecond", count / seconds},
    };
    std::cout << line.dump() << std::endl;
    return failures == 0 ? 0 : 1;
}

const tamrel::bench::BenchRegistration reg{
    "thumbnails", {"[--count N] [--pixels P] [--dir DIR]", &runThumbnails}};

} // namespace

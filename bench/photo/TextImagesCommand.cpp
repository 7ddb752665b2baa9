// tamrel-photo-bench text-images --out DIR [--count N]: writes N PNG pages of printed English
// lines (1,600 by 1,000 pixels) for the text-recognition measurements.

#include "BenchCommand.h"

#include <stdexcept>
#include <string>
#include <vips/vips8>

namespace tamrel::bench {
namespace {

constexpr const char* kLines[] = {
    "Quarterly report on household expenses and savings",
    "Invoice number 2024-0117 due within thirty days",
    "Boarding pass: gate 14, seat 22A, departure 09:45",
    "Meeting notes from the planning session in March",
    "Lease agreement for the apartment on Elm Street",
};

int runTextImages(const std::vector<std::string>& args) {
    std::string out;
    int count = 10;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--out" && i + 1 < args.size())
            out = args[++i];
        else if (args[i] == "--count" && i + 1 < args.size())
            count = std::stoi(args[++i]);
        else
            throw std::invalid_argument("usage: text-images --out DIR [--count N]");
    }
    if (out.empty() || count < 1)
        throw std::invalid_argument("usage: text-images --out DIR [--count N]");
    if (VIPS_INIT("tamrel-photo-bench") != 0)
        throw std::runtime_error("libvips could not be started");
    for (int n = 0; n < count; ++n) {
        std::string text;
        for (int line = 0; line < 8; ++line)
            text += std::string(kLines[(n + line) % 5]) + " " + std::to_string(n * 8 + line) + "\n";
        vips::VImage mask = vips::VImage::text(
            text.c_str(), vips::VImage::option()->set("font", "DejaVu Sans 20")->set("dpi", 150));
        vips::VImage page =
            (255 - mask).embed(60, 60, 1600, 1000, vips::VImage::option()->set("extend", "white"));
        page.cast(VIPS_FORMAT_UCHAR)
            .write_to_file((out + "/page-" + std::to_string(n) + ".png").c_str());
    }
    return 0;
}

const BenchRegistration registration{"text-images", {"--out DIR [--count N]", &runTextImages}};

} // namespace
} // namespace tamrel::bench

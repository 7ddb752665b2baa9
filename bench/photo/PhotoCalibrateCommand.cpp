// tamrel-photo-bench photo-calibrate: measures how the photo descriptor separates near-duplicates
// from different pictures of similar scenes, against the scanner's distance limit of 0.32.
// tamrel-photo-bench photo-tree: writes such photos into a folder for the similar-photo
// measurements.

#include "BenchCommand.h"
#include "PhotoSynthesis.h"
#include "actions/PhotoFeaturePrint.h"
#include "actions/SimilarPhotoScanner.h"
#include "common/AtomicFile.h"
#include "common/Json.h"
#include "parsers/PhotoDecoder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <iostream>
#include <map>
#include <optional>

namespace tamrel::bench {
namespace {

constexpr float kLimit = 0.32f;
constexpr int kMaximumDifferingBits = 18;
constexpr double kMinimumAspectRatio = 0.72;

struct Analysed {
    std::vector<float> feature;
    std::uint64_t hash = 0;
    double aspect = 0;
};

Analysed analyse(const std::vector<std::uint8_t>& bytes) {
    std::optional<PhotoRaster> raster = decodePhoto(bytes);
    if (!raster)
        throw std::runtime_error("a synthetic photo could not be decoded");
    return {photoFeaturePrint(raster->descriptorPixels),
            SimilarPhotoScanner::differenceHash(raster->hashPixels),
            static_cast<double>(raster->width) / raster->height};
}

float distance(const Analysed& a, const Analysed& b) {
    return photoFeatureDistance(a.feature, b.feature).value_or(2.0f);
}

bool passesCheapGates(const Analysed& a, const Analysed& b) {
    double ratio = std::min(a.aspect, b.aspect) / std::max(a.aspect, b.aspect);
    return ratio >= kMinimumAspectRatio && std::popcount(a.hash ^ b.hash) <= kMaximumDifferingBits;
}

double quantile(std::vector<float> values, double q) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    std::size_t index = static_cast<std::size_t>(std::round(q * (values.size() - 1)));
    return values[index];
}

Json summary(const std::string& set, const std::vector<float>& values) {
    Json line;
    line["set"] = set;
    line["pairs"] = values.size();
    for (auto [name, q] : {std::pair{"min", 0.0},
                           {"p01", 0.01},
                           {"p05", 0.05},
                           {"median", 0.5},
                           {"p95", 0.95},
                           {"p99", 0.99},
                           {"max", 1.0}})
        line[name] = std::round(quantile(values, q) * 10000) / 10000;
    line["atOrBelowLimit"] =
        std::count_if(values.begin(), values.end(), [](float d) { return d <= kLimit; });
    return line;
}

int runCalibrate(const std::vector<std::string>& args) {
    int scenes = 40;
    unsigned seed = 7;
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--scenes")
            scenes = std::stoi(args[i + 1]);
        else if (args[i] == "--seed")
            seed = static_cast<unsigned>(std::stoul(args[i + 1]));
    }
    if (VIPS_INIT("tamrel-bench") != 0)
        throw std::runtime_error("libvips could not be started");
    std::mt19937 random(seed);
    std::vector<float> near, sameTheme, otherTheme;
    std::map<std::string, std::vector<float>> byEdit;
    int nearGatePasses = 0;
    std::vector<Analysed> originals;
    for (int s = 0; s < scenes; ++s) {
        PhotoTheme theme = randomTheme(random);
        std::mt19937 layout(random());
        vips::VImage image = synthesiseScene(theme, layout, 1024, 768);
        Analysed original = analyse(encode(image, 92));
        for (const PhotoEdit& edit : nearDuplicates(image)) {
            Analysed copy = analyse(edit.bytes);
            float d = distance(original, copy);
            near.push_back(d);
            byEdit[edit.name].push_back(d);
            nearGatePasses += passesCheapGates(original, copy) ? 1 : 0;
        }
        for (int other = 0; other < 3; ++other) {
            std::mt19937 otherLayout(random());
            sameTheme.push_back(distance(
                original, analyse(encode(synthesiseScene(theme, otherLayout, 1024, 768), 92))));
        }
        for (const Analysed& earlier : originals)
            otherTheme.push_back(distance(original, earlier));
        originals.push_back(std::move(original));
    }
    Json nearLine = summary("near-duplicates", near);
    nearLine["passCheapGates"] = nearGatePasses;
    std::cout << nearLine.dump() << '\n';
    for (const auto& [name, values] : byEdit) {
        Json line;
        line["edit"] = name;
        line["max"] = std::round(quantile(values, 1.0) * 10000) / 10000;
        line["median"] = std::round(quantile(values, 0.5) * 10000) / 10000;
        std::cout << line.dump() << '\n';
    }
    std::cout << summary("same-theme-different-scene", sameTheme).dump() << '\n';
    std::cout << summary("different-theme", otherTheme).dump() << '\n';
    std::vector<float> unrelated = sameTheme;
    unrelated.insert(unrelated.end(), otherTheme.begin(), otherTheme.end());
    Json margins;
    margins["limit"] = kLimit;
    margins["nearDuplicateMargin"] = std::round((kLimit - quantile(near, 1.0)) * 10000) / 10000;
    margins["unrelatedMargin"] = std::round((quantile(unrelated, 0.0) - kLimit) * 10000) / 10000;
    std::cout << margins.dump() << '\n';
    return 0;
}

// Writes `scenes` photos with their near-duplicates, a byte-identical copy of every fifth, and
// unrelated scenes of the same themes, under DIR/photos.
int runPhotoTree(const std::vector<std::string>& args) {
    std::string out;
    int scenes = 50;
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--out")
            out = args[i + 1];
        else if (args[i] == "--scenes")
            scenes = std::stoi(args[i + 1]);
    }
    if (out.empty())
        throw std::runtime_error("--out DIR is required");
    if (VIPS_INIT("tamrel-bench") != 0)
        throw std::runtime_error("libvips could not be started");
    std::mt19937 random(11);
    int written = 0;
    auto write = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
        createDirectories(out + "/photos", 0755);
        writeFileAtomically(
            out + "/photos/" + name,
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), 0644);
        ++written;
    };
    for (int s = 0; s < scenes; ++s) {
        PhotoTheme theme = randomTheme(random);
        std::mt19937 layout(random());
        vips::VImage image = synthesiseScene(theme, layout, 1600, 1200);
        std::string base = "scene-" + std::to_string(s);
        std::vector<std::uint8_t> original = encode(image, 90);
        write(base + ".jpg", original);
        if (s % 5 == 0)
            write(base + "-copy.jpg", original);
        std::vector<PhotoEdit> edits = nearDuplicates(image);
        for (std::size_t e = 0; e < edits.size(); e += 4)
            write(base + "-" + edits[e].name + (edits[e].name == "png" ? ".png" : ".jpg"),
                  edits[e].bytes);
        std::mt19937 otherLayout(random());
        write(base + "-other.jpg", encode(synthesiseScene(theme, otherLayout, 1600, 1200), 90));
    }
    Json line;
    line["photos"] = written;
    line["folder"] = out + "/photos";
    std::cout << line.dump() << '\n';
    return 0;
}

const BenchRegistration calibrate{"photo-calibrate", {"[--scenes N] [--seed S]", &runCalibrate}};
const BenchRegistration tree{"photo-tree", {"--out DIR [--scenes N]", &runPhotoTree}};

} // namespace
} // namespace tamrel::bench

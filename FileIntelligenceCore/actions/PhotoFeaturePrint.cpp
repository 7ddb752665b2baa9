#include "actions/PhotoFeaturePrint.h"

#include "platform/PhotoRaster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace tamrel {
namespace {

constexpr int kSide = kPhotoDescriptorSide;

// Squared weights of the parts; they add up to 1, so the joined print keeps unit length. The edge
// part carries most weight: where edges run survives re-encoding, resizing, small crops and shifts
// and brightness changes best, and tells different pictures apart best.
constexpr double kLayoutWeight = 0.20; // 4 by 4 light layout
constexpr double kEdgeWeight = 0.60;   // 4 by 4 cells of 8 edge directions
constexpr double kColourWeight = 0.20; // 4 by 4 colour layout

// Blur passes before anything is measured (each a 1 4 6 4 1 kernel across and down).
constexpr int kBlurPasses = 8;

using Plane = std::vector<double>; // kSide by kSide values, row after row

// Keeps the logarithm of black finite and noise in dark areas small.
constexpr double kDarkFloor = 0.05;

// Separable blur with the kernel 1 4 6 4 1 (edges repeated), applied `passes` times, so that a
// shift of a few pixels moves values smoothly between cells instead of across their borders.
Plane blurred(Plane plane, int side, int passes) {
    constexpr double kernel[] = {1 / 16.0, 4 / 16.0, 6 / 16.0, 4 / 16.0, 1 / 16.0};
    Plane next(plane.size());
    for (int pass = 0; pass < passes; ++pass) {
        for (int horizontal = 0; horizontal < 2; ++horizontal) {
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    double sum = 0;
                    for (int k = -2; k <= 2; ++k) {
                        int sx = horizontal ? std::clamp(x + k, 0, side - 1) : x;
                        int sy = horizontal ? y : std::clamp(y + k, 0, side - 1);
                        sum += kernel[k + 2] * plane[static_cast<std::size_t>(sy * side + sx)];
                    }
                    next[static_cast<std::size_t>(y * side + x)] = sum;
                }
            plane.swap(next);
        }
    }
    return plane;
}

// Averages square blocks of `plane` (side `side`) down to `cells` by `cells`.
Plane pooled(const Plane& plane, int side, int cells) {
    const int block = side / cells;
    Plane result(static_cast<std::size_t>(cells * cells), 0.0);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            result[static_cast<std::size_t>((y / block) * cells + x / block)] +=
                plane[static_cast<std::size_t>(y * side + x)];
    for (double& value : result)
        value /= block * block;
    return result;
}

// Scales `values` to unit length in place; a zero vector stays zero.
void normalize(std::vector<double>& values) {
    double sum = 0;
    for (double value : values)
        sum += value * value;
    if (sum <= 1e-18) {
        std::fill(values.begin(), values.end(), 0.0);
        return;
    }
    double scale = 1.0 / std::sqrt(sum);
    for (double& value : values)
        value *= scale;
}

// Zero mean, unit length: only the pattern of light and dark is left.
std::vector<double> layout(const Plane& luma, int cells) {
    std::vector<double> values = pooled(luma, kSide, cells);
    double mean = 0;
    for (double value : values)
        mean += value;
    mean /= static_cast<double>(values.size());
    for (double& value : values)
        value -= mean;
    normalize(values);
    return values;
}

// Histograms of gradient direction (8 directions, split linearly between neighbours, weighted
// by strength) in 4 by 4 cells of the half-size light plane; square roots tame strong edges.
std::vector<double> edges(const Plane& luma) {
    constexpr int side = kSide / 2;
    constexpr int cells = 4;
    constexpr int bins = 8;
    const Plane half = pooled(luma, kSide, side);
    std::vector<double> histogram(static_cast<std::size_t>(cells * cells * bins), 0.0);
    auto at = [&](int x, int y) {
        x = std::clamp(x, 0, side - 1);
        y = std::clamp(y, 0, side - 1);
        return half[static_cast<std::size_t>(y * side + x)];
    };
    const double cellSize = static_cast<double>(side) / cells;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            double gx = at(x + 1, y) - at(x - 1, y);
            double gy = at(x, y + 1) - at(x, y - 1);
            double magnitude = std::sqrt(gx * gx + gy * gy);
            if (magnitude <= 1e-9)
                continue;
            double angle = std::atan2(gy, gx) + std::numbers::pi; // 0 to 2π
            double position = angle / (2 * std::numbers::pi) * bins;
            int low = static_cast<int>(std::floor(position)) % bins;
            double share = position - std::floor(position);
            // Each pixel is shared between the four nearest cells, so that a small shift moves
            // weight gradually from one cell to the next.
            const double fx = (x + 0.5) / cellSize - 0.5, fy = (y + 0.5) / cellSize - 0.5;
            const int cx = static_cast<int>(std::floor(fx)), cy = static_cast<int>(std::floor(fy));
            const double wx = fx - cx, wy = fy - cy;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    const int px = cx + dx, py = cy + dy;
                    if (px < 0 || px >= cells || py < 0 || py >= cells)
                        continue;
                    const double part = (dx ? wx : 1 - wx) * (dy ? wy : 1 - wy) * magnitude;
                    const std::size_t cell = static_cast<std::size_t>(py * cells + px);
                    histogram[cell * bins + static_cast<std::size_t>(low)] += part * (1 - share);
                    histogram[cell * bins + static_cast<std::size_t>((low + 1) % bins)] +=
                        part * share;
                }
            }
        }
    }
    for (double& value : histogram)
        value = std::sqrt(value);
    normalize(histogram);
    return histogram;
}

// Mean opponent colours (red against green, yellow against blue) in 4 by 4 cells, with a constant
// part so that a grey picture still has a direction and colour strength counts.
std::vector<double> colours(const Plane& redGreen, const Plane& yellowBlue) {
    std::vector<double> values = pooled(redGreen, kSide, 4);
    std::vector<double> second = pooled(yellowBlue, kSide, 4);
    values.insert(values.end(), second.begin(), second.end());
    values.push_back(1.0);
    normalize(values);
    return values;
}

} // namespace

std::vector<float> photoFeaturePrint(std::span<const std::uint8_t> rgbPixels) {
    const std::size_t count = static_cast<std::size_t>(kSide) * kSide;
    Plane luma(count), redGreen(count), yellowBlue(count);
    for (std::size_t i = 0; i < count && 3 * i + 2 < rgbPixels.size(); ++i) {
        double r = rgbPixels[3 * i] / 255.0;
        double g = rgbPixels[3 * i + 1] / 255.0;
        double b = rgbPixels[3 * i + 2] / 255.0;
        // Logarithmic light: a brightness change becomes an offset that the zero mean removes, and
        // highlights that clip when brightened weigh less.
        luma[i] = std::log(0.299 * r + 0.587 * g + 0.114 * b + kDarkFloor);
        redGreen[i] = r - g;
        yellowBlue[i] = (r + g) / 2 - b;
    }
    const Plane soft = blurred(luma, kSide, kBlurPasses);
    const std::array<std::pair<double, std::vector<double>>, 3> parts = {{
        {kLayoutWeight, layout(soft, 4)},
        {kEdgeWeight, edges(soft)},
        {kColourWeight, colours(redGreen, yellowBlue)},
    }};
    std::vector<double> joined;
    for (const auto& [weight, values] : parts)
        for (double value : values)
            joined.push_back(std::sqrt(weight) * value);
    // A flat picture has no layout or edges; unit length is restored over what is left.
    normalize(joined);
    return std::vector<float>(joined.begin(), joined.end());
}

std::optional<float> photoFeatureDistance(std::span<const float> a, std::span<const float> b) {
    if (a.size() != b.size())
        return std::nullopt;
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        double difference = static_cast<double>(a[i]) - static_cast<double>(b[i]);
        sum += difference * difference;
    }
    float distance = static_cast<float>(std::sqrt(sum));
    if (!std::isfinite(distance))
        return std::nullopt;
    return distance;
}

} // namespace tamrel

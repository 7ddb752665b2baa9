#pragma once

#include <QColor>
#include <algorithm>
#include <cmath>

namespace tamrel::test {

// The relative luminance of a colour and the contrast ratio of two, as readability guidelines
// define them (text wants 4.5:1, shapes 3:1).
inline double luminance(const QColor& color) {
    const auto channel = [](double value) {
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

inline double contrast(const QColor& a, const QColor& b) {
    const double first = luminance(a) + 0.05;
    const double second = luminance(b) + 0.05;
    return std::max(first, second) / std::min(first, second);
}

} // namespace tamrel::test

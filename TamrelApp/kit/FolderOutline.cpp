/*
 * Builds a folder silhouette as a list of path steps and writes such a list as SVG path data.
 * `svgPath` chains the two for views, and neither step keeps state.
 */
#include "kit/FolderOutline.h"

namespace tamrel {

namespace {

// The corner share is a fraction of the height; the tab values below are fractions of the width.
constexpr double kCornerShare = 0.15;
constexpr double kTabEnd = 0.30;
constexpr double kTabSlopeControl = 0.36;
constexpr double kTabSlopeEnd = 0.43;

} // namespace

std::vector<PathStep> folderOutline(QSizeF size) {
    const double w = size.width();
    const double h = size.height();
    const double r = kCornerShare * h;
    using K = PathStep::Kind;
    // Runs clockwise from the top left, y pointing down. For 100 by 80, r is 12: the tab's top
    // edge goes from (12, 0) to (30, 0), then curves down to the body's top edge at (43, 12). Each
    // rounded corner uses the sharp corner as its control point.
    return {
        {K::move, {r, 0}, {}},
        {K::line, {kTabEnd * w, 0}, {}},
        {K::quad, {kTabSlopeEnd * w, r}, {kTabSlopeControl * w, 0}},
        {K::line, {w - r, r}, {}},
        {K::quad, {w, 2 * r}, {w, r}},
        {K::line, {w, h - r}, {}},
        {K::quad, {w - r, h}, {w, h}},
        {K::line, {r, h}, {}},
        {K::quad, {0, h - r}, {0, h}},
        {K::line, {0, r}, {}},
        {K::quad, {r, 0}, {0, 0}},
        {K::close, {}, {}},
    };
}

QString svgPathData(const std::vector<PathStep>& steps) {
    // QString::number ignores the user's locale, so the decimal point stays the "." that SVG
    // needs.
    auto point = [](QPointF p) {
        return QString::number(p.x(), 'g', 6) + QLatin1Char(' ') + QString::number(p.y(), 'g', 6);
    };
    QStringList parts;
    for (const auto& step : steps) {
        switch (step.kind) {
        case PathStep::Kind::move:
            parts << QStringLiteral("M ") + point(step.to);
            break;
        case PathStep::Kind::line:
            parts << QStringLiteral("L ") + point(step.to);
            break;
        case PathStep::Kind::quad:
            // SVG expects the control point before the end point, the reverse of the order in
            // `PathStep`.
            parts << QStringLiteral("Q ") + point(step.control) + QLatin1Char(' ') + point(step.to);
            break;
        case PathStep::Kind::close:
            parts << QStringLiteral("Z");
            break;
        }
    }
    return parts.join(QLatin1Char(' '));
}

QString FolderOutline::svgPath(qreal width, qreal height) {
    return svgPathData(folderOutline({width, height}));
}

} // namespace tamrel

#include "moc_FolderOutline.cpp"

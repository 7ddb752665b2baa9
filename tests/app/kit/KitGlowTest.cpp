// The glow is painted into a smaller texture and stretched over its item: drawn, it must match a
// radial gradient painted in full, pixel for pixel within a colour level or two.
#include "support/ModelHarness.h"
#include "view_support/ViewHost.h"

#include <QImage>
#include <QPainter>
#include <QQuickPaintedItem>
#include <QRadialGradient>
#include <cmath>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

const QByteArray kGlowScene = R"(
import QtQuick
import Tamrel
Window {
    width: 900; height: 600
    color: "white"
    KitGlow {
        objectName: "glow"
        anchors.fill: parent
        color: Qt.rgba(0.2, 0.3, 0.9, 0.4)
        centerX: 1
        centerY: 0
        radius: 700
    }
}
)";

TEST(KitGlowTest, AGlowFromItsSmallerTextureLooksLikeOnePaintedInFull) {
    ModelHarness h;
    h.open();
    ViewHost host(h.model.get());
    QQuickWindow* window = host.show(kGlowScene);
    ASSERT_NE(window, nullptr);
    auto* glow = qobject_cast<QQuickPaintedItem*>(host.find("glow"));
    ASSERT_NE(glow, nullptr);
    EXPECT_LT(glow->textureSize().width(), 900 / 2) << "the glow is painted in full";
    const QImage drawn = window->grabWindow().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(drawn.size(), QSize(900, 600));

    // The same glow painted pixel for pixel, as the item did before.
    QImage expected(900, 600, QImage::Format_RGB32);
    expected.fill(Qt::white);
    {
        QPainter painter(&expected);
        QRadialGradient gradient(QPointF(900, 0), 700);
        const QColor colour = QColor::fromRgbF(0.2f, 0.3f, 0.9f, 0.4f);
        QColor clear = colour;
        clear.setAlpha(0);
        gradient.setColorAt(0, colour);
        gradient.setColorAt(1, clear);
        painter.fillRect(expected.rect(), gradient);
    }
    int worst = 0;
    for (int y = 0; y < 600; y += 7)
        for (int x = 0; x < 900; x += 7) {
            const QColor a = drawn.pixelColor(x, y);
            const QColor b = expected.pixelColor(x, y);
            worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                              std::abs(a.blue() - b.blue())});
        }
    EXPECT_LE(worst, 2) << "colour levels apart";
}

} // namespace
} // namespace tamrel::test

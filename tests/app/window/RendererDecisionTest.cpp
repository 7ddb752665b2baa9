// Which renderer Qt Quick is given at start-up, from what the process and the machine say; no
// GPU and no display are needed.
#include "window/SoftwareOpenGl.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace tamrel {
namespace {

// Checks three functions one at a time, each by feeding it plain values and comparing the answer.
// The renderer choice takes the device's presence as a ready-made flag, so its cases touch no
// file, and the rasterizer check sees only a name string. The device check alone reads the file
// system, using ordinary files in a temporary directory in place of device nodes. No result is
// passed from one test to the next, so each can fail or run alone.
TEST(RendererDecisionTest, SoftwareOnX11WithoutAGraphicsDeviceAndAskingOnlyWithOne) {
    struct Case {
        const char* platform;
        bool chosenInEnvironment;
        bool gpuDevice;
        RendererDecision expected;
    };
    // Only xcb with no choice in the environment depends on the device: false gives software, true
    // gives askOpenGl. An environment choice or another platform, the empty name included, gives
    // platformDefault.
    const Case cases[] = {
        {"xcb", false, false, RendererDecision::software},
        {"xcb", false, true, RendererDecision::askOpenGl},
        {"xcb", true, false, RendererDecision::platformDefault},
        {"xcb", true, true, RendererDecision::platformDefault},
        {"wayland", false, false, RendererDecision::platformDefault},
        {"wayland", false, true, RendererDecision::platformDefault},
        {"offscreen", false, false, RendererDecision::platformDefault},
        {"", false, false, RendererDecision::platformDefault},
    };
    for (const Case& c : cases) {
        const RendererCircumstances circumstances{
            .platform = QString::fromLatin1(c.platform),
            .rendererChosenInEnvironment = c.chosenInEnvironment,
            .gpuDeviceReachable = c.gpuDevice,
        };
        EXPECT_EQ(decideRenderer(circumstances), c.expected)
            << c.platform << " chosen=" << c.chosenInEnvironment << " gpu=" << c.gpuDevice;
    }
}

TEST(RendererDecisionTest, KnowsMesasSoftwareRasterizersByTheirRendererNames) {
    // A match on "LLVM" or "Mesa" alone would be too wide: the AMD name holds the first and the
    // Intel name the second, yet both expect false.
    const std::pair<const char*, bool> names[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa DRI swrast", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
        {"NVIDIA GeForce GTX 1080/PCIe/SSE2", false},
        {"virgl (Mesa)", false},
        {"", false},
    };
    for (const auto& [name, software] : names)
        EXPECT_EQ(isSoftwareRasterizer(name), software) << name;
}

TEST(RendererDecisionTest, ADeviceCountsOnlyWhenItExistsAndThisUserMayOpenIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString open = dir.filePath(QStringLiteral("renderD128"));
    const QString closed = dir.filePath(QStringLiteral("card0"));
    const QString missing = dir.filePath(QStringLiteral("renderD129"));
    for (const QString& path : {open, closed}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The mode is cleared only after the loop has created the file, which stays in place with no
    // permission for anyone.
    ASSERT_TRUE(QFile::setPermissions(closed, QFileDevice::Permissions{}));
    // The missing path comes first, so one failed candidate must not end the search.
    EXPECT_TRUE(anyDeviceReachable({missing, open}));
    EXPECT_FALSE(anyDeviceReachable({missing}));
    EXPECT_FALSE(anyDeviceReachable({}));
    // Root may open any file whatever its mode; only for another user does the mode hide it.
    if (::geteuid() != 0) {
        EXPECT_FALSE(anyDeviceReachable({closed}));
    }
}

} // namespace
} // namespace tamrel

/*
 * Switches Qt Quick to its software renderer when X11's OpenGL would run without a GPU. The device
 * check comes first because it is cheap; an OpenGL context is made only when a device opens but
 * may not serve the display. Any doubt, such as a context that cannot be made, leaves Qt's own
 * choice in place.
 */
#include "window/SoftwareOpenGl.h"

#include <QDir>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <unistd.h>

namespace tamrel {

RendererDecision decideRenderer(const RendererCircumstances& circumstances) {
    // On "wayland", or with either variable set, the device result is ignored, even when no GPU
    // was found.
    if (circumstances.platform != QStringLiteral("xcb") ||
        circumstances.rendererChosenInEnvironment)
        return RendererDecision::platformDefault;
    return circumstances.gpuDeviceReachable ? RendererDecision::askOpenGl
                                            : RendererDecision::software;
}

bool isSoftwareRasterizer(std::string_view openGlRenderer) {
    // Matched as a case-sensitive substring, since drivers add details around the name: "llvmpipe
    // (LLVM, 256 bits)" counts.
    for (std::string_view name : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
        if (openGlRenderer.find(name) != std::string_view::npos)
            return true;
    return false;
}

bool anyDeviceReachable(const QStringList& devicePaths) {
    for (const QString& path : devicePaths)
        if (::access(QFile::encodeName(path).constData(), R_OK | W_OK) == 0)
            return true;
    return false;
}

bool openGlIsSoftwareRasterizer() {
    QOpenGLContext context;
    if (!context.create())
        return false;
    QOffscreenSurface surface;
    // The surface takes the format the context really got, as makeCurrent needs the two to be
    // compatible.
    surface.setFormat(context.format());
    surface.create();
    if (!context.makeCurrent(&surface))
        return false;
    const auto* renderer =
        reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    // A null name must be caught before it becomes a string_view, which cannot be built from null.
    const bool software = renderer != nullptr && isSoftwareRasterizer(renderer);
    context.doneCurrent();
    return software;
}

namespace {

// The devices a GPU driver draws through: Mesa's DRI nodes and NVIDIA's own driver.
QStringList graphicsDevices() {
    QStringList devices;
    const QDir dri(QStringLiteral("/dev/dri"));
    // Device nodes are listed only with QDir::System; a missing directory gives an empty list.
    for (const QString& name : dri.entryList(QDir::System | QDir::NoDotAndDotDot))
        devices << dri.filePath(name);
    devices << QStringLiteral("/dev/nvidiactl");
    return devices;
}

} // namespace

void preferSoftwareRendererWithoutGpu() {
    const RendererCircumstances circumstances{
        .platform = QGuiApplication::platformName(),
        .rendererChosenInEnvironment = qEnvironmentVariableIsSet("QT_QUICK_BACKEND") ||
                                       qEnvironmentVariableIsSet("QSG_RHI_BACKEND"),
        .gpuDeviceReachable = anyDeviceReachable(graphicsDevices()),
    };
    switch (decideRenderer(circumstances)) {
    case RendererDecision::platformDefault:
        return;
    case RendererDecision::askOpenGl:
        if (!openGlIsSoftwareRasterizer())
            return;
        break;
    case RendererDecision::software:
        break;
    }
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

} // namespace tamrel

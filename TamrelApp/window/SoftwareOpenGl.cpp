#include "window/SoftwareOpenGl.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <cstring>

namespace tamrel {

bool openGlIsSoftwareRasterizer() {
    QOpenGLContext context;
    if (!context.create())
        return false;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!context.makeCurrent(&surface))
        return false;
    const auto* renderer =
        reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    bool software = false;
    if (renderer != nullptr)
        for (const char* name : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
            software = software || std::strstr(renderer, name) != nullptr;
    context.doneCurrent();
    return software;
}

void preferSoftwareRendererWithoutGpu() {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        return;
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND") ||
        qEnvironmentVariableIsSet("QSG_RHI_BACKEND"))
        return;
    if (openGlIsSoftwareRasterizer())
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

} // namespace tamrel

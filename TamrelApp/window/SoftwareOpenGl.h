#pragma once

#include <QString>
#include <QStringList>
#include <string_view>

namespace tamrel {

// What chooses Qt Quick's renderer at start-up, as read from the process and the machine.
struct RendererCircumstances {
    // Qt's platform plugin: "xcb", "wayland", "offscreen"…
    QString platform;
    // QT_QUICK_BACKEND or QSG_RHI_BACKEND is set: the person chose a renderer.
    bool rendererChosenInEnvironment = false;
    // A graphics device this user may open: a DRI node or NVIDIA's control device.
    bool gpuDeviceReachable = false;
};

enum class RendererDecision {
    // Qt Quick's own choice: the GPU renderer, or what the environment asks for.
    platformDefault,
    // Qt Quick's software renderer.
    software,
    // Only OpenGL's own renderer name can tell: a GPU device exists but may not serve this
    // display (a virtual X server drawing with a software rasterizer on a machine with a GPU).
    askOpenGl,
};

// On X11 without a GPU the first OpenGL frame spends most of a second compiling shaders,
// building glyph textures and copying buffers through a software rasterizer, and the window stays
// black meanwhile; Qt Quick's software renderer draws it sooner. Without any graphics device
// OpenGL can only be such a rasterizer, so no context is made to ask (loading the rasterizer
// alone took a third of a second).
RendererDecision decideRenderer(const RendererCircumstances& circumstances);

// Whether OpenGL's renderer name (GL_RENDERER) is one of Mesa's software rasterizers.
bool isSoftwareRasterizer(std::string_view openGlRenderer);

// Whether one of `devicePaths` (as /dev/dri/renderD128, /dev/nvidiactl) exists and this user may
// read and write it.
bool anyDeviceReachable(const QStringList& devicePaths);

// Whether the desktop's OpenGL is a software rasterizer: asks a small offscreen context once;
// false when none can be made.
bool openGlIsSoftwareRasterizer();

// Chooses Qt Quick's software renderer where X11's OpenGL would be a software rasterizer (see
// decideRenderer). A renderer chosen in the environment is left as it is. Call before the first
// window is made.
void preferSoftwareRendererWithoutGpu();

} // namespace tamrel

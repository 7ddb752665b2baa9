#pragma once

namespace tamrel {

// Whether the desktop's OpenGL is a software rasterizer (no GPU: a virtual machine, a virtual or
// remote X display). Asks a small offscreen context once; false when none can be made.
bool openGlIsSoftwareRasterizer();

// Chooses Qt Quick's own software renderer where OpenGL is only a software rasterizer on X11:
// there the first OpenGL frame spends most of a second compiling shaders, building glyph
// textures and copying buffers, and the window stays black meanwhile. A renderer chosen in the
// environment is left as it is. Call before the first window is made.
void preferSoftwareRendererWithoutGpu();

} // namespace tamrel

#pragma once

#include <QImage>
#include <QString>
#include <array>
#include <map>
#include <string>

namespace tamrel {

// A logo file the application carries for a download source.
struct SourceLogoFile {
    const char* id;
    const char* file;
};

inline constexpr std::array<SourceLogoFile, 3> kSourceLogoFiles{{
    {"instagram", "Instagram.webp"},
    {"chatgpt", "ChatGPT.png"},
    {"canva", "Canva.jpg"},
}};

// The longest side, in pixels, of a decoded logo.
inline constexpr int kSourceLogoMaximumSide = 128;

// Decodes the image at `path` with its orientation applied, reduced proportionally to at most
// kSourceLogoMaximumSide pixels on its longer side. A null image when the file is missing or
// cannot be decoded.
QImage loadSourceLogo(const QString& path);

// The logos of kSourceLogoFiles that decode from `folder`, by source id; the others are left out.
std::map<std::string, QImage> loadSourceLogos(const QString& folder);

// The application's own logos, decoded from its resources on the first call, once per process.
const std::map<std::string, QImage>& sourceLogos();

} // namespace tamrel

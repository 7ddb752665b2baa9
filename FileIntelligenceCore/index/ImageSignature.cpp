#include "index/ImageSignature.h"

namespace tamrel {

namespace {

bool textStartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The text after a UTF-8 byte order mark and white space.
std::string_view afterWhiteSpace(std::string_view text) {
    if (textStartsWith(text, "\xEF\xBB\xBF"))
        text.remove_prefix(3);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' ||
                             text.front() == '\n'))
        text.remove_prefix(1);
    return text;
}

// An icon or cursor directory: a reserved zero, type 1 or 2, at least one image, each image's
// reserved byte zero. (A box-based format such as HEIF never has "ftyp" there.)
bool isIconDirectory(std::string_view head) {
    if (head.size() < 22 || head[0] != '\0' || head[1] != '\0' ||
        (head[2] != '\x01' && head[2] != '\x02') || head[3] != '\0')
        return false;
    const unsigned count = static_cast<unsigned char>(head[4]) |
                           static_cast<unsigned>(static_cast<unsigned char>(head[5])) << 8;
    return count > 0 && head.substr(4, 4) != "ftyp" && head[6 + 3] == '\0';
}

// A bitmap: "BM", then a header size that a bitmap can have at byte 14.
bool isBitmap(std::string_view head) {
    if (head.size() < 18 || !textStartsWith(head, "BM"))
        return false;
    const unsigned headerSize = static_cast<unsigned char>(head[14]) |
                                static_cast<unsigned>(static_cast<unsigned char>(head[15])) << 8;
    return head[16] == '\0' && head[17] == '\0' && headerSize >= 12 && headerSize <= 124;
}

// SVG (XML whose first element is svg, or an svg element itself).
bool isSvg(std::string_view head) {
    const std::string_view text = afterWhiteSpace(head);
    if (textStartsWith(text, "<svg"))
        return true;
    return (textStartsWith(text, "<?xml") || textStartsWith(text, "<!DOCTYPE svg") ||
            textStartsWith(text, "<!--")) &&
           head.find("<svg") != std::string_view::npos;
}

} // namespace

bool isImageTheWorkerNeverDecodes(std::string_view head) {
    return isBitmap(head) || isIconDirectory(head) || textStartsWith(head, "AT&TFORM") ||
           textStartsWith(afterWhiteSpace(head), "#define ") || textStartsWith(head, "/* XPM */") ||
           textStartsWith(head, "! XPM2") || isSvg(head);
}

} // namespace tamrel

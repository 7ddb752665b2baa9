#include "parsers/ImageText.h"

#include "common/Unicode.h"
#include "parsers/VipsRuntime.h"
#include "platform/TextLimits.h"

#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>
#include <unistd.h>
#include <vector>
#include <vips/vips8>

namespace tamrel {

namespace {

void setUpVips() {
    if (!startVipsForUntrustedInput())
        throw std::runtime_error("The image library could not be started.");
}

// The recognition engine, set up once per process: English plus every other installed language.
tesseract::TessBaseAPI& engine() {
    static std::unique_ptr<tesseract::TessBaseAPI> api;
    if (api)
        return *api;
    auto created = std::make_unique<tesseract::TessBaseAPI>();
    if (created->Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) != 0)
        throw std::runtime_error("Tesseract OCR could not load its English language data.");
    std::vector<std::string> available;
    created->GetAvailableLanguagesAsVector(&available);
    std::string languages = "eng";
    for (const std::string& language : available)
        if (language != "eng" && language != "osd" && language != "equ")
            languages += "+" + language;
    if (languages != "eng" &&
        created->Init(nullptr, languages.c_str(), tesseract::OEM_LSTM_ONLY) != 0 &&
        created->Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) != 0)
        throw std::runtime_error("Tesseract OCR could not load its language data.");
    created->SetVariable("debug_file", "/dev/null");
    // The page's layout is found first: the library's own default reads the whole picture as one
    // block, which joins words of columns side by side into one line and reads drawings and
    // rotated labels as lines of stray letters, at twice the time on a chart or a screenshot.
    created->SetPageSegMode(tesseract::PSM_AUTO);
    api = std::move(created);
    return *api;
}

// Whether the file starts like a picture format no loader here reads: Windows bitmaps, icons and
// cursors. Other unknown bytes are a broken picture.
bool looksLikeUnreadFormat(int fd) {
    unsigned char head[4] = {};
    if (::pread(fd, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head))
        return false;
    const bool bitmap = head[0] == 'B' && head[1] == 'M';
    const bool iconOrCursor =
        head[0] == 0 && head[1] == 0 && (head[2] == 1 || head[2] == 2) && head[3] == 0;
    return bitmap || iconOrCursor;
}

// What a first look at the picture behind `fd` says of it.
enum class PictureVerdict {
    readable,
    unreadKind, // a vector drawing (whose renderer is not trusted with hostile input), or a
                // format no loader here knows
    tooLarge,   // a kind read here, with more pixels than may be decoded
};

PictureVerdict lookAtPicture(int fd) {
    VipsSource* source = vips_source_new_from_descriptor(fd);
    if (source == nullptr) {
        vips_error_clear();
        return PictureVerdict::readable; // left to the decoder, which reports it
    }
    const char* loader = vips_foreign_find_load_source(source);
    const bool vector =
        loader != nullptr && std::string_view(loader).find("Svg") != std::string_view::npos;
    g_object_unref(source);
    vips_error_clear();
    if (vector)
        return PictureVerdict::unreadKind;
    if (loader == nullptr)
        return looksLikeUnreadFormat(fd) ? PictureVerdict::unreadKind : PictureVerdict::readable;
    try {
        return hasDecodableImageSize(fd) ? PictureVerdict::readable : PictureVerdict::tooLarge;
    } catch (const vips::VError&) {
        vips_error_clear();
        return PictureVerdict::readable; // a known kind whose header is broken: the file is at
                                         // fault
    }
}

// The image as 8-bit grey pixels, upright and at most 2,400 pixels on its longer side.
std::optional<vips::VImage> loadForRecognition(int fd) {
    if (fd < 0)
        return std::nullopt;
    try {
        if (!hasDecodableImageSize(fd))
            return std::nullopt;
        vips::VSource source = vips::VSource::new_from_descriptor(fd);
        vips::VImage image =
            vips::VImage::thumbnail_source(source, kRecognitionMaxPixelSize,
                                           vips::VImage::option()
                                               ->set("height", kRecognitionMaxPixelSize)
                                               ->set("size", VIPS_SIZE_DOWN)
                                               ->set("fail_on", VIPS_FAIL_ON_ERROR));
        if (image.has_alpha())
            image =
                image.flatten(vips::VImage::option()->set("background", std::vector<double>{255}));
        image = image.colourspace(VIPS_INTERPRETATION_B_W);
        if (image.bands() > 1)
            image = image.extract_band(0);
        if (image.format() != VIPS_FORMAT_UCHAR)
            image = image.cast(VIPS_FORMAT_UCHAR);
        // Decode now, inside the try, so a broken file shows here.
        image = image.copy_memory();
        return image;
    } catch (const vips::VError&) {
        vips_error_clear();
        return std::nullopt;
    }
}

} // namespace

ImageText recognizeImageText(int fd) {
    setUpVips();
    if (fd >= 0) {
        switch (lookAtPicture(fd)) {
        case PictureVerdict::readable:
            break;
        case PictureVerdict::unreadKind:
            return {.decoded = false, .text = {}, .supported = false};
        case PictureVerdict::tooLarge:
            return {.decoded = false, .text = {}, .supported = true, .tooLarge = true};
        }
    }
    auto image = loadForRecognition(fd);
    if (!image || image->width() <= 0 || image->height() <= 0)
        return {false, {}};

    tesseract::TessBaseAPI& api = engine();
    // The decoded pixels are handed over where they lie (the image is held in memory).
    api.SetImage(static_cast<const unsigned char*>(image->data()), image->width(), image->height(),
                 1, image->width());
    api.SetSourceResolution(300);
    std::string text;
    if (api.Recognize(nullptr) == 0) {
        std::unique_ptr<tesseract::ResultIterator> lines(api.GetIterator());
        if (lines) {
            do {
                if (lines->Confidence(tesseract::RIL_TEXTLINE) < kRecognitionConfidenceFloor)
                    continue;
                std::unique_ptr<char[]> line(lines->GetUTF8Text(tesseract::RIL_TEXTLINE));
                if (!line)
                    continue;
                std::string trimmed = unicode::trimmed(line.get());
                if (trimmed.empty())
                    continue;
                if (!text.empty())
                    text += '\n';
                text += trimmed;
            } while (lines->Next(tesseract::RIL_TEXTLINE));
        }
    }
    api.Clear();
    return {true, std::string(unicode::graphemePrefix(text, kTextCharacterLimit))};
}

} // namespace tamrel

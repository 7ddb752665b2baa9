#include "parsers/ImageText.h"

#include "common/Unicode.h"
#include "parsers/VipsRuntime.h"
#include "platform/TextLimits.h"

#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>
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
    api = std::move(created);
    return *api;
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
    auto image = loadForRecognition(fd);
    if (!image || image->width() <= 0 || image->height() <= 0)
        return {false, {}};

    tesseract::TessBaseAPI& api = engine();
    std::size_t size = 0;
    void* pixels = image->write_to_memory(&size);
    std::unique_ptr<void, decltype(&g_free)> owned(pixels, &g_free);
    api.SetImage(static_cast<const unsigned char*>(pixels), image->width(), image->height(), 1,
                 image->width());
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

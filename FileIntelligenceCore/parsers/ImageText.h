#pragma once

#include <string>

namespace tamrel {

// What text recognition in an image gave.
struct ImageText {
    bool decoded = false; // false: the image could not be read or scaled
    std::string text;     // recognised lines joined by line feeds, cut to 200,000 characters
    // false: a kind of picture Tamrel does not read (no loader knows it, a vector drawing), which
    // is no fault of the file
    bool supported = true;
    // true: a kind Tamrel reads, whose header claims more pixels than may be decoded
    bool tooLarge = false;

    bool operator==(const ImageText&) const = default;
};

// The longest side an image is scaled down to before recognition.
inline constexpr int kRecognitionMaxPixelSize = 2400;

// Lines Tesseract is less sure of than this (0 to 100) are dropped.
inline constexpr float kRecognitionConfidenceFloor = 50.0f;

// Decodes the image open at descriptor `fd` with libvips (untrusted loaders blocked); one whose
// header claims more than 30,000 pixels on a side or 100,000,000 in all is not decoded. It is
// shrunk on load so its longer side is at most 2,400 pixels (never enlarged) and turned upright by
// its EXIF orientation, then recognises its text with Tesseract's LSTM engine in English plus every
// installed language, after finding the page's layout (columns and blocks are read apart). Runs
// inside the parser worker. Throws std::runtime_error when the recognition engine cannot be set up.
ImageText recognizeImageText(int fd);

} // namespace tamrel

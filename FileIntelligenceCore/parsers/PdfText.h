#pragma once

#include "platform/TextLimits.h"

#include <string>

namespace tamrel {

// What reading a PDF's text gave.
struct PdfText {
    enum class Outcome {
        complete, // every page read, text within the character limit
        partial,  // stopped by the page or character limit
        noText,   // the gathered text is empty or only white space
        locked,   // the document needs a password
        invalid,  // not a PDF the parser can open
    };
    Outcome outcome = Outcome::invalid;
    std::string text; // the gathered text, cut to the character limit

    bool operator==(const PdfText&) const = default;
};

inline constexpr int kPdfPageLimit = 100;

// The most bytes of a document the parser reads; anything longer is `invalid`.
inline constexpr std::size_t kPdfReadLimit = 64u << 20;

// Reads the text of up to the first 100 pages of the PDF open at descriptor `fd` (from its
// start) with poppler: each page's text followed by one line feed, stopping once 200,000
// characters are gathered. Runs inside the parser worker; never throws for a bad document or a
// descriptor that cannot be read (it is `invalid`).
PdfText readPdfText(int fd);

} // namespace tamrel

/*
 * Turns a PDF into searchable text by loading the whole file into memory, letting poppler parse it
 * there and joining the pages' text in order. The outcome is settled in steps: unreadable bytes
 * first, then a locked document, then what the page loop gathered.
 */
#include "parsers/PdfText.h"

#include "common/Unicode.h"
#include "parsers/DescriptorBytes.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>
#include <vector>

namespace tamrel {

namespace {

void ignorePdfTextPopplerMessage(const std::string&, void*) {}

bool isOnlyWhiteSpace(const std::string& text) {
    return unicode::trimmed(text).empty();
}

} // namespace

PdfText readPdfText(int fd) {
    // Broken documents make poppler chatty; its messages are of no use to anyone here.
    poppler::set_debug_error_function(&ignorePdfTextPopplerMessage, nullptr);
    std::optional<std::vector<char>> bytes = readDescriptorBytes(fd, kPdfReadLimit);
    // The upper bound is there because poppler takes the length as an `int`.
    if (!bytes || bytes->empty() || bytes->size() > static_cast<std::size_t>(INT_MAX))
        return {PdfText::Outcome::invalid, {}};
    // The document borrows the bytes; it goes before they do.
    std::unique_ptr<poppler::document> document(
        poppler::document::load_from_raw_data(bytes->data(), static_cast<int>(bytes->size())));
    if (!document)
        return {PdfText::Outcome::invalid, {}};
    if (document->is_locked())
        return {PdfText::Outcome::locked, {}};

    const int count = document->pages();
    const int limit = std::min(count, kPdfPageLimit);
    std::string gathered;
    int pagesRead = 0;
    std::size_t characters = 0;
    for (int i = 1; i <= limit; ++i) {
        // `i` counts from 1 so that it doubles as the number of pages read, while poppler's index
        // starts at 0. A page that cannot be created adds only its line feed and still counts as
        // read.
        std::unique_ptr<poppler::page> page(document->create_page(i - 1));
        std::string pageText;
        if (page) {
            poppler::byte_array utf8 = page->text().to_utf8();
            pageText.assign(utf8.begin(), utf8.end());
        }
        gathered += pageText;
        gathered += '\n';
        pagesRead = i;
        // A character takes at least one byte: count exactly only once the bytes could reach
        // the limit.
        characters = gathered.size() < kTextCharacterLimit ? gathered.size()
                                                           : unicode::graphemeCount(gathered);
        if (characters >= kTextCharacterLimit)
            break;
    }
    // With 150 pages the loop ends at 100, and 100 < 150 makes it partial. Text that reaches
    // exactly 200,000 characters on the last page is complete, since nothing is cut.
    const bool partial = pagesRead < count || characters > kTextCharacterLimit;
    const bool noText = isOnlyWhiteSpace(gathered);
    std::string content(unicode::graphemePrefix(gathered, kTextCharacterLimit));
    // Tested before `partial`, so 100 blank pages out of 150 give `noText`.
    if (noText)
        return {PdfText::Outcome::noText, std::move(content)};
    return {partial ? PdfText::Outcome::partial : PdfText::Outcome::complete, std::move(content)};
}

} // namespace tamrel

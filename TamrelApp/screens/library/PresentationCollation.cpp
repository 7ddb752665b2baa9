/*
 * Provides two ways to order text: sort keys for names, whose bytes compare in the collator's
 * order, and a plain comparison of NFC-composed text. Key building writes to the buffer units_
 * even though the method is const, so threads must not share one object without locking.
 */
#include "screens/library/PresentationCollation.h"

#include "common/IcuText.h"
#include "common/NameCollator.h"

#include <algorithm>
#include <string_view>
#include <unicode/coll.h>
#include <unicode/normalizer2.h>

namespace tamrel {

namespace {

bool isAscii(std::string_view text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the test without the
    // cast.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

PresentationCollation::PresentationCollation()
    : standard_(makeNameCollator(icu::Collator::TERTIARY)) {}

PresentationCollation::~PresentationCollation() = default;

std::string PresentationCollation::standardKey(std::string_view name) const {
    std::string key;
    standardKey(name, key);
    return key;
}

void PresentationCollation::standardKey(std::string_view name, std::string& key) const {
    // Most names are ASCII: they are widened into a reused buffer, without a new string each.
    icu::UnicodeString converted;
    // Points into units_ or converted, which is declared outside the branches so that it outlives
    // both getSortKey calls.
    const char16_t* text = nullptr;
    int32_t textLength = 0;
    if (isAscii(name)) {
        units_.assign(name.begin(), name.end());
        text = units_.data();
        textLength = static_cast<int32_t>(units_.size());
    } else {
        converted = icutext::fromUtf8(name);
        text = converted.getBuffer();
        textLength = converted.length();
    }
    // A first guess that usually avoids a second pass: a 10-byte name gets at least 40 bytes, and
    // a reused key offers its whole capacity.
    key.resize(std::max<std::size_t>({32, name.size() * 4, key.capacity()}));
    auto length = standard_->getSortKey(text, textLength, reinterpret_cast<uint8_t*>(key.data()),
                                        static_cast<int32_t>(key.size()));
    // getSortKey returns the length it needs even when the buffer is too small, so one retry
    // suffices.
    if (static_cast<std::size_t>(length) > key.size()) {
        key.resize(static_cast<std::size_t>(length));
        length = standard_->getSortKey(text, textLength, reinterpret_cast<uint8_t*>(key.data()),
                                       static_cast<int32_t>(key.size()));
    }
    // The key ends with a zero byte that adds nothing to comparisons.
    key.resize(length > 0 ? static_cast<std::size_t>(length) - 1 : 0);
}

// The result views either text or storage, so both must outlive it. If ICU fails, the text comes
// back uncomposed.
std::string_view composedForOrder(std::string_view text, std::string& storage) {
    if (isAscii(text))
        return text;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return text;
    if (nfc->isNormalizedUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())),
                              status) &&
        U_SUCCESS(status))
        return text;
    // ICU calls do nothing when handed a failed status, so it is cleared first.
    status = U_ZERO_ERROR;
    const icu::UnicodeString unicodeText = icutext::fromUtf8(text);
    const icu::UnicodeString composed = nfc->normalize(unicodeText, status);
    if (U_FAILURE(status))
        return text;
    storage = icutext::toUtf8(composed);
    return storage;
}

int comparePlain(std::string_view composedA, std::string_view rawA, std::string_view composedB,
                 std::string_view rawB) {
    // A composed é and an e with a combining accent tie here, so their raw bytes decide; 0 means
    // the raw texts are identical too.
    if (const int order = composedA.compare(composedB))
        return order;
    return rawA.compare(rawB);
}

} // namespace tamrel

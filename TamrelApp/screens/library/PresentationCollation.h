#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unicode/unistr.h>
#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Collator;
U_NAMESPACE_END

namespace tamrel {

// The locale-aware comparisons of one presentation run, set up once and used for every record:
// the file manager's order of names (digit runs by numeric value) as byte-comparable sort keys.
// One instance per thread.
class PresentationCollation {
public:
    // The user's current locale (ICU's default, which follows the locale variables).
    PresentationCollation();
    ~PresentationCollation();
    PresentationCollation(const PresentationCollation&) = delete;
    PresentationCollation& operator=(const PresentationCollation&) = delete;

    // Compare the keys of two names with plain byte comparison.
    std::string standardKey(std::string_view name) const;
    // The same into `key`, reusing its storage.
    void standardKey(std::string_view name, std::string& key) const;

private:
    std::unique_ptr<icu::Collator> standard_;
    // The UTF-16 units of the last ASCII name keyed, reused from name to name.
    mutable std::u16string units_;
};

// The text in canonical composition (NFC), or `text` itself when it already is; `storage` holds
// a composed copy when one was needed. UTF-8 byte order of the result is code point order.
std::string_view composedForOrder(std::string_view text, std::string& storage);

// Plain character order: code points after canonical composition, then the bytes, so that two
// byte-distinct names are never equal.
int comparePlain(std::string_view composedA, std::string_view rawA, std::string_view composedB,
                 std::string_view rawB);

} // namespace tamrel

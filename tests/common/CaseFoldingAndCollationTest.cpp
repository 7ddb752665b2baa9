#include "common/IcuText.h"
#include "common/NameCollator.h"
#include "common/Unicode.h"

#include <gtest/gtest.h>
#include <string>
#include <unicode/locid.h>

namespace tamrel::test {
namespace {

TEST(CaseFolding, TextsThatDifferInCaseOrCompositionFoldAlike) {
    struct Case {
        const char* a;
        const char* b;
        bool alike;
    };
    const Case cases[] = {
        {"Report.PDF", "report.pdf", true},
        {"Stra\xc3\x9f\x65", "STRASSE", true},         // full folding: "ß" is "ss"
        {"\xc3\x89\x63ole", "E\xcc\x81\x63OLE", true}, // composed and decomposed "É"
        {"\xc7\xb0", "J\xcc\x8c", true},               // "ǰ" folds to a decomposed pair
        {"\xce\xa3\xce\xb9\xcf\x83", "\xcf\x83\xce\xb9\xcf\x82", true}, // Greek final sigma
        {"\xc3\xa9\x63ole", "ecole", false},                            // an accent stays
        {"file1", "file01", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(unicode::caseFolded(c.a) == unicode::caseFolded(c.b), c.alike)
            << c.a << " / " << c.b;
    EXPECT_EQ(unicode::caseFolded("MiXeD 42_-"), "mixed 42_-");
    // The result is composed, so byte containment finds a composed word in it.
    EXPECT_NE(unicode::caseFolded("CAFE\xcc\x81 MENU").find("caf\xc3\xa9"), std::string::npos);
}

// The locale the collator follows, restored afterwards.
class IcuDefaultLocale {
public:
    explicit IcuDefaultLocale(const char* name) : saved_(icu::Locale::getDefault()) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(name), status);
    }
    ~IcuDefaultLocale() {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(saved_, status);
    }

private:
    icu::Locale saved_;
};

int compareNames(const icu::Collator& collator, const char* a, const char* b) {
    UErrorCode status = U_ZERO_ERROR;
    return collator.compare(icutext::fromUtf8(a), icutext::fromUtf8(b), status);
}

TEST(NameCollator, OrdersNamesAsAFileManagerInEveryLocale) {
    for (const char* locale : {"en_US", "de_DE", "C", "en_US_POSIX"}) {
        SCOPED_TRACE(locale);
        const IcuDefaultLocale chosen(locale);
        const auto collator = makeNameCollator(icu::Collator::TERTIARY);
        EXPECT_LT(compareNames(*collator, "file2", "file10"), 0); // digit runs by value
        EXPECT_LT(compareNames(*collator, "apple", "Banana"), 0); // not capitals first
        EXPECT_NE(compareNames(*collator, "file", "File"), 0);    // tertiary: case counts
        const auto caseless = makeNameCollator(icu::Collator::SECONDARY);
        EXPECT_EQ(compareNames(*caseless, "file", "File"), 0);
        EXPECT_NE(compareNames(*caseless, "cafe", "caf\xc3\xa9"), 0); // accents kept
    }
}

} // namespace
} // namespace tamrel::test

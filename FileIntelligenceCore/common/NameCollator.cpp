/*
 * Builds an ICU collator for names from the default locale, replaces locales without a useful
 * language by the root one, and falls back to root again when creation fails.
 */
#include "common/NameCollator.h"

#include <stdexcept>
#include <string_view>

namespace tamrel {

std::unique_ptr<icu::Collator> makeNameCollator(icu::Collator::ECollationStrength strength) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::getDefault();
    // Both views point into locale, so they must not be used after it is reassigned below.
    const std::string_view variant = locale.getVariant();
    const std::string_view language = locale.getLanguage();
    if (variant == "POSIX" || language.empty() || language == "c")
        locale = icu::Locale::getRoot();
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || !collator) {
        // ICU calls do nothing when handed a failed status, so it is cleared before the second
        // attempt.
        status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    if (U_FAILURE(status) || !collator)
        throw std::runtime_error("The collation of names could not be set up.");
    collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    collator->setStrength(strength);
    return collator;
}

} // namespace tamrel

#pragma once

#include <memory>
#include <unicode/coll.h>

namespace tamrel {

// The one collation set-up for ordering and comparing names: the user's current locale (ICU's
// default, which follows the locale variables), digit runs by numeric value as a file manager
// orders them, at `strength`. The C and POSIX locales order by code point, capitals first, so
// names take the root collation there instead. Throws when ICU cannot set up a collator.
std::unique_ptr<icu::Collator> makeNameCollator(icu::Collator::ECollationStrength strength);

} // namespace tamrel

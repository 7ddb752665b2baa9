/*
 * Writes an extended attribute to a temporary file and checks that it can be read back and listed,
 * skipping that part where attributes are not supported.
 */
#include "platform/ExtendedAttributes.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace tamrel;

TEST(ExtendedAttributes, ReadsWrittenValuesAndAbsenceIsNoError) {
    test::TempDir dir;
    std::string file = dir.createFile("f.pdf", "x");
    // These reads precede the support check, so absence must give an empty result everywhere.
    EXPECT_FALSE(xattr::read(file, xattr::kOriginUrl));
    EXPECT_FALSE(xattr::read(dir / "missing", xattr::kOriginUrl));
    if (!xattr::supported(file))
        GTEST_SKIP() << "this machine lacks user extended attributes in its temporary folder";
    xattr::write(file, xattr::kOriginUrl, "https://example.com/f.pdf");
    EXPECT_EQ(xattr::read(file, xattr::kOriginUrl), "https://example.com/f.pdf");
    auto names = xattr::list(file);
    EXPECT_NE(std::find(names.begin(), names.end(), xattr::kOriginUrl), names.end());
}

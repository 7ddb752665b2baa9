#pragma once

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tamrel::test {

// CTest runs some executables one suite at a time and would count a suite whose cases were
// skipped as passed. When cases were skipped and none failed, this prints one line per skipped
// case, starting with kSkipMarker, which the suite's SKIP_REGULAR_EXPRESSION turns into a skipped
// test; each line names the case and says why it was skipped.
class ReportSkips : public ::testing::EmptyTestEventListener {
public:
    static constexpr const char* kSkipMarker = "TAMREL-SKIPPED";

    // Adds the listener to GoogleTest's; call after InitGoogleTest.
    static void install() {
        ::testing::UnitTest::GetInstance()->listeners().Append(new ReportSkips);
    }

    void OnTestEnd(const ::testing::TestInfo& info) override {
        const ::testing::TestResult& result = *info.result();
        if (!result.Skipped())
            return;
        std::string reason;
        for (int i = 0; i < result.total_part_count(); ++i)
            if (result.GetTestPartResult(i).skipped())
                reason = result.GetTestPartResult(i).message();
        skipped_.push_back(std::string(info.test_suite_name()) + "." + info.name() + ": " + reason);
    }

    void OnTestProgramEnd(const ::testing::UnitTest& unit) override {
        if (unit.failed_test_count() > 0)
            return;
        for (const std::string& line : skipped_)
            std::printf("%s %s\n", kSkipMarker, line.c_str());
        std::fflush(stdout);
    }

private:
    std::vector<std::string> skipped_;
};

} // namespace tamrel::test

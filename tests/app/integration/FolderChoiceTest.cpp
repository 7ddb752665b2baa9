/*
 * Checks that a folder request gets exactly one answer: the chosen paths, or nullopt when
 * cancelled. Answers are collected in a vector, so a missing or repeated call shows in its size.
 */
#include "integration/FolderChoice.h"

#include "integration/QuickFolderPicker.h"

#include <gtest/gtest.h>

namespace tamrel {
namespace {

using Answer = std::optional<std::vector<std::string>>;

TEST(FolderChoiceTest, AnswersOnceWithTheChosenLocalFolder) {
    std::vector<Answer> answers;
    {
        FolderChoice choice([&](Answer answer) { answers.push_back(std::move(answer)); });
        choice.accept(QUrl::fromLocalFile(QStringLiteral("/home/user/Documents")));
        // A cancel and then the destructor follow the accept; neither may add a second answer.
        choice.cancel();
    }
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], (std::vector<std::string>{"/home/user/Documents"}));
}

TEST(FolderChoiceTest, ARemoteAddressOrADialogGoneUnansweredCountsAsCancelled) {
    std::vector<Answer> answers;
    FolderChoice remote([&](Answer answer) { answers.push_back(std::move(answer)); });
    remote.accept(QUrl(QStringLiteral("sftp://host/folder")));
    {
        // Destroyed without accept or cancel, so the nullopt has to come from its destructor.
        FolderChoice dropped([&](Answer answer) { answers.push_back(std::move(answer)); });
    }
    EXPECT_EQ(answers, (std::vector<Answer>{std::nullopt, std::nullopt}));
}

TEST(QuickFolderPickerTest, WithoutAWindowEveryRequestEndsCancelled) {
    // Nothing was attached, so present has no window to show and must still answer, before it
    // returns.
    QuickFolderPicker picker;
    std::vector<Answer> answers;
    picker.present({"Choose a folder for Tamrel", "", "Allow this folder", std::nullopt},
                   [&](Answer answer) { answers.push_back(std::move(answer)); });
    EXPECT_EQ(answers, (std::vector<Answer>{std::nullopt}));
}

} // namespace
} // namespace tamrel

#include "index/DownloadOrigin.h"

#include <gtest/gtest.h>

using tamrel::DownloadOrigin;

TEST(DownloadOrigin, fromAddress) {
    struct Case {
        std::optional<std::string> address;
        std::optional<DownloadOrigin> expected;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {"not a url", std::nullopt},
        {"ftp://github.com/x", std::nullopt},
        {"file:///tmp/x", std::nullopt},
        {"mailto:a@b.com", std::nullopt},
        {"http://", std::nullopt},
        {"https:///path", std::nullopt},
        {"https://github.com/a/b.zip",
         DownloadOrigin{"github", "GitHub", "chevron.left.forwardslash.chevron.right"}},
        {"HTTPS://WWW.GitHub.com/a",
         DownloadOrigin{"github", "GitHub", "chevron.left.forwardslash.chevron.right"}},
        {"https://objects.githubusercontent.com/x",
         DownloadOrigin{"github", "GitHub", "chevron.left.forwardslash.chevron.right"}},
        {"https://notgithub.com/x", DownloadOrigin{"notgithub.com", "notgithub.com", "globe"}},
        {"https://Example.ORG:8443/x?y#z", DownloadOrigin{"example.org", "example.org", "globe"}},
        {"https://www.www.example.org/",
         DownloadOrigin{"www.example.org", "www.example.org", "globe"}},
        {"https://user:pw@files.slack-edge.com/f",
         DownloadOrigin{"slack", "Slack", "bubble.left.and.bubble.right"}},
        {"https://mail.google.com/mail/u/0", DownloadOrigin{"gmail", "Gmail", "envelope"}},
        {"https://drive.google.com/file", DownloadOrigin{"drive", "Google Drive", "externaldrive"}},
        {"https://google.com/", DownloadOrigin{"google.com", "google.com", "globe"}},
        {"https://pbs.twimg.com/media/x.jpg", DownloadOrigin{"x", "X", "bubble.left"}},
        {"https://twitter.com/a", DownloadOrigin{"x", "X", "bubble.left"}},
        {"http://[::1]:8080/x", DownloadOrigin{"[::1]", "[::1]", "globe"}},
        {"https://host:notaport/x", std::nullopt},
        {"https://exa mple.com/x", std::nullopt},
        {"https://github.com/a b.zip",
         DownloadOrigin{"github", "GitHub", "chevron.left.forwardslash.chevron.right"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DownloadOrigin::from(c.address), c.expected) << c.address.value_or("<none>");
}

TEST(DownloadOrigin, preferredURL) {
    using V = std::vector<std::string>;
    EXPECT_EQ(DownloadOrigin::preferredURL(V{}), std::nullopt);
    EXPECT_EQ(DownloadOrigin::preferredURL(V{"junk", "ftp://x.com/"}), std::nullopt);
    EXPECT_EQ(DownloadOrigin::preferredURL(
                  V{"https://cdn.example.com/f.zip", "https://www.dropbox.com/s/f.zip"}),
              "https://www.dropbox.com/s/f.zip");
    EXPECT_EQ(DownloadOrigin::preferredURL(
                  V{"junk", "https://cdn.example.com/f.zip", "https://b.example.net/"}),
              "https://cdn.example.com/f.zip");
}

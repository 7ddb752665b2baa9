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

// A host that holds characters drawn as nothing, or that turn the text around, could pass for
// another service or site: it names no origin, so the file counts among the other downloads.
TEST(DownloadOrigin, hostsWithHiddenCharactersHaveNoOrigin) {
    const char* const hidden[] = {
        "https://evil\u202Emoc.elgoog/x",     // right-to-left override
        "https://git\u200Bhub.com/a.zip",     // zero-width space
        "https://git\u00ADhub.com/a.zip",     // soft hyphen
        "https://github\u2060.com/a.zip",     // word joiner
        "https://\uFEFFgithub.com/a.zip",     // byte order mark
        "https://git\u034Fhub.com/a.zip",     // combining grapheme joiner
        "https://slack\u200E.com/f",          // left-to-right mark
        "https://slack.com\u2066/f",          // left-to-right isolate
        "https://git\u0085hub.com/a.zip",     // next line (C1 control)
        "https://git\u2028hub.com/a.zip",     // line separator
        "https://git\u3164hub.com/a.zip",     // Hangul filler, drawn as nothing
        "https://git\U000E0041hub.com/a.zip", // tag letter
        "https://git\xC3hub.com/a.zip",       // not UTF-8
    };
    for (const char* address : hidden)
        EXPECT_EQ(DownloadOrigin::from(std::string(address)), std::nullopt) << address;

    // Letters of other scripts are drawn as themselves: the host names its website.
    EXPECT_EQ(DownloadOrigin::from(std::string("https://b\u00FCcher.de/x")),
              (DownloadOrigin{"b\u00FCcher.de", "b\u00FCcher.de", "globe"}));
    // Hidden characters after the host do not matter to the origin.
    EXPECT_EQ(DownloadOrigin::from(std::string("https://github.com/a\u202Eb.zip")),
              (DownloadOrigin{"github", "GitHub", "chevron.left.forwardslash.chevron.right"}));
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

/*
 * Checks how URL text is split into parts, how relative references resolve against a base, and how
 * paths become names and file URLs. Parsing gives an empty optional for text it refuses. The parts
 * keep the spelling of the input, escapes and letter case included, so absoluteString can give the
 * same text back. Decoding shows up later, in lastPathComponent and filePath.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Url.h"

using namespace velora::platform;

TEST(UrlTest, SplitsEveryPart) {
    auto url = Url::parse("HTTP://user:pw@Example.com:8080/a/b.txt?x=1&y=%20#frag");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme(), "HTTP");
    EXPECT_EQ(url->user(), "user");
    EXPECT_EQ(url->password(), "pw");
    EXPECT_EQ(url->host(), "Example.com");
    EXPECT_EQ(url->port(), 8080);
    EXPECT_EQ(url->path(), "/a/b.txt");
    EXPECT_EQ(url->query(), "x=1&y=%20");
    EXPECT_EQ(url->fragment(), "frag");
    EXPECT_EQ(url->absoluteString(), "HTTP://user:pw@Example.com:8080/a/b.txt?x=1&y=%20#frag");
}

TEST(UrlTest, AbsentPartsStayAbsent) {
    auto plain = Url::parse("https://h");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->port(), std::nullopt);
    EXPECT_EQ(plain->path(), "");
    EXPECT_EQ(plain->absoluteString(), "https://h");

    auto relative = Url::parse("/devapp/list?");
    ASSERT_TRUE(relative);
    EXPECT_EQ(relative->scheme(), "");
    EXPECT_EQ(relative->host(), "");
    // The lone question mark survives, so an empty query has to be kept apart from an absent one.
    EXPECT_EQ(relative->absoluteString(), "/devapp/list?");

    auto ipv6 = Url::parse("http://[::1]:81/");
    ASSERT_TRUE(ipv6);
    // The brackets belong to the host. They keep the colons of the address from being taken for
    // the start of the port.
    EXPECT_EQ(ipv6->host(), "[::1]");
    EXPECT_EQ(ipv6->port(), 81);
}

TEST(UrlTest, InvalidTextGivesNoUrl) {
    // The rows before the colon cases cover a space, a raw non-ASCII character, a port above
    // 65535, a port with a letter, escapes without two hex digits, an unclosed bracket and braces.
    for (const char* text : {"http://a b/", "http://h/中", "http://h:99999/", "http://h:8x/", "http://h/%zz",
                             "http://h/%4", "http://[::1/", "http://h/{x}",
                             // a host has no colon: the text after the first one is the port
                             "http://a:b:/", "http://u:p@h]:x!y:/home"}) {
        EXPECT_EQ(Url::parse(text), std::nullopt) << text;
    }
}

TEST(UrlTest, ResolvesReferencesLikeABrowser) {
    auto base = Url::parse("http://a/b/c/d;p?q");
    ASSERT_TRUE(base);
    struct Case {
        const char* reference;
        const char* resolved;
    };
    // A relative path replaces what follows the last slash of /b/c/d;p. "../../../g" climbs from
    // /b/c/ to /b/ to /, and the third step has no effect. An empty reference or a bare fragment
    // keeps the base query, while "g" drops it. In the last row, removing the dots leaves //h/x,
    // which would read as a host, so "/." is put in front.
    for (const Case& c : {Case{"g:h", "g:h"}, Case{"g", "http://a/b/c/g"}, Case{"./g", "http://a/b/c/g"},
                          Case{"g/", "http://a/b/c/g/"}, Case{"/g", "http://a/g"}, Case{"//g", "http://g"},
                          Case{"?y", "http://a/b/c/d;p?y"}, Case{"g?y#s", "http://a/b/c/g?y#s"},
                          Case{"#s", "http://a/b/c/d;p?q#s"}, Case{"", "http://a/b/c/d;p?q"},
                          Case{".", "http://a/b/c/"}, Case{"..", "http://a/b/"}, Case{"../g", "http://a/b/g"},
                          Case{"../../../g", "http://a/g"}, Case{"/./g", "http://a/g"}, Case{"g/../h", "http://a/b/c/h"},
                          Case{"https://x/./y/../z", "https://x/z"}, Case{"g:/..//h/x", "g:/.//h/x"}}) {
        auto resolved = Url::parse(c.reference, *base);
        ASSERT_TRUE(resolved) << c.reference;
        EXPECT_EQ(resolved->absoluteString(), c.resolved) << c.reference;
    }
    // The base path is empty, so a slash must be added or "next" would run into the port.
    auto hostOnly = Url::parse("http://h:8080");
    ASSERT_TRUE(hostOnly);
    EXPECT_EQ(Url::parse("next", *hostOnly)->absoluteString(), "http://h:8080/next");
    EXPECT_EQ(Url::parse("a b", *base), std::nullopt);
}

TEST(UrlTest, LastComponentAndExtensionAreDecodedNames) {
    struct Case {
        const char* text;
        const char* last;
        const char* extension;
    };
    // The query is left out before the name is taken, so "=.y" gives no extension. A trailing
    // slash is skipped, and a dot that starts or ends the name begins no extension.
    for (const Case& c : {Case{"http://h/a/b.tar.gz?x=.y", "b.tar.gz", "gz"}, Case{"http://h/dir/", "dir", ""},
                          Case{"http://h/", "/", ""}, Case{"http://h", "", ""},
                          Case{"http://h/%E6%96%87%20x.TXT", "文 x.TXT", "TXT"}, Case{"http://h/.hidden", ".hidden", ""},
                          Case{"http://h/trail.", "trail.", ""}}) {
        auto url = Url::parse(c.text);
        ASSERT_TRUE(url) << c.text;
        EXPECT_EQ(url->lastPathComponent(), c.last) << c.text;
        EXPECT_EQ(url->pathExtension(), c.extension) << c.text;
    }
}

TEST(UrlTest, FileUrlsCarryAnyPath) {
    // Unescaped, the # or ? in the second path would end the path when the text is parsed again.
    for (const char* path : {"/tmp/plain.txt", "/home/u/Documents/docFile/读书 笔记 #1?;100%.txt", "/"}) {
        Url url = Url::fileURLWithPath(path);
        EXPECT_TRUE(url.isFileURL());
        EXPECT_EQ(url.filePath(), path);
        EXPECT_EQ(Url::parse(url.absoluteString()), url) << url.absoluteString();
    }
    EXPECT_EQ(Url::fileURLWithPath("/a b/c.mov").absoluteString(), "file:///a%20b/c.mov");
    EXPECT_TRUE(Url::parse("FILE:///x")->isFileURL());
    EXPECT_EQ(Url::parse("http://host/x")->filePath(), std::nullopt);
}

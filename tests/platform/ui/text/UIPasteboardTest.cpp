/*
 * Checks that the general pasteboard is one shared object and that new text replaces the old
 * whole, keeping non-ASCII characters and CRLF line ends.
 */
#include <gtest/gtest.h>

#include "platform/ui/text/UIPasteboard.h"

using namespace velora::platform::ui;

TEST(UIPasteboardTest, TheGeneralPasteboardKeepsTheLastTextCopied) {
    UIPasteboard& pasteboard = UIPasteboard::generalPasteboard();
    EXPECT_EQ(&pasteboard, &UIPasteboard::generalPasteboard());
    pasteboard.setString("http://example.com/a");
    pasteboard.setString("下载地址为：http://example.com/b\r\nhttp://example.com/c");
    EXPECT_EQ(pasteboard.string(), "下载地址为：http://example.com/b\r\nhttp://example.com/c");
}

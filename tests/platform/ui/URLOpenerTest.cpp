/*
 * Opens addresses through an opener that can start a recording program, then compares what the
 * program was given with what the opener remembers. The constructor flag decides whether the
 * program is run; the record of opened addresses is kept either way.
 */
#include "platform/ui/URLOpener.h"

#include <gtest/gtest.h>

#include "support/system/RecordingProgram.h"
#include "support/system/TempDirectory.h"

using namespace velora::platform;
using namespace velora::platform::ui;
using velora::testsupport::RecordingProgram;
using velora::testsupport::TempDirectory;

TEST(URLOpenerTest, OnlyWebAndMailAddressesGoToTheDesktopAndOnlyWhenAllowed) {
    TempDirectory folder;
    RecordingProgram desktop(folder.path().string());
    URLOpener opener(true, desktop.path());

    for (const char* address : {"sms://10612345", "http://example.com/a%20b", "itms-apps://store.example/app/id1",
                                "mailto:a@example.com?subject=x", "HTTPS://example.com/"}) {
        EXPECT_TRUE(opener.openURL(*Url::parse(address))) << address;
    }
    // The sms and itms-apps addresses count as opened, yet are absent here. The capitals of HTTPS
    // and the %20 arrive unchanged, so the scheme is matched without regard to case.
    EXPECT_EQ(desktop.arguments(3), "[http://example.com/a%20b]\n[mailto:a@example.com?subject=x]\n[HTTPS://example.com/]\n");
    EXPECT_EQ(opener.openedURLs().size(), 5u);

}

TEST(URLOpenerTest, WithoutTheHandOffNothingRuns) {
    TempDirectory folder;
    RecordingProgram desktop(folder.path().string());
    URLOpener recorder(false, desktop.path());
    EXPECT_TRUE(recorder.openURL(*Url::parse("https://example.com/recorded")));
    EXPECT_EQ(recorder.openedURLs().front().absoluteString(), "https://example.com/recorded");

    // A run the test can wait for: had the recorder run the program, its
    // address would be written too.
    URLOpener(true, desktop.path()).openURL(*Url::parse("https://example.com/handed"));
    EXPECT_EQ(desktop.arguments(), "[https://example.com/handed]\n");
}

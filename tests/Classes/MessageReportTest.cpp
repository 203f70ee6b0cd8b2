/*
 * Runs the message report against a loopback cloud and compares what it writes to two string
 * streams with the expected text. The fixture points the data directory into the test's folder and
 * gives the shared context the cloud account's number as user ID, which is how run() learns whose
 * records to show. Both settings are process-wide, so TearDown() clears them before the base
 * fixture goes.
 */
#include "Classes/MessageReport.h"

#include <gtest/gtest.h>

#include <sstream>

#include "Classes/session/core/AppContextManagement.h"
#include "platform/foundation/Paths.h"
#include "support/cloud/ClientLoopbackFixture.h"
#include "testserver/MessageSeeds.h"

using namespace velora::app;
using namespace velora::testsupport;

namespace {

// The pager paces itself on the system clock here, as in velora.
class MessageReportTest : public ClientLoopbackFixture {
protected:
    std::ostringstream out;
    std::ostringstream err;

    void SetUp() override {
        ClientLoopbackFixture::SetUp();
        Paths::setDataDirectory(folder / "data");
        AppContextManagement::shareAppContextManagement().setUserID(cloud->account().mobileNumber());
    }

    void TearDown() override {
        AppContextManagement::shareAppContextManagement().setUserID(std::nullopt);
        Paths::setDataDirectory("");
        ClientLoopbackFixture::TearDown();
    }
};

TEST_F(MessageReportTest, ShowsTheFirstPageWithTheAttachmentsOfEachMms) {
    EXPECT_EQ(MessageReport(out, err).run(), 0) << err.str();
    // The records come newest first, and an attachments line follows the MMS ones alone.
    EXPECT_EQ(out.str(),
              "SMS and MMS records 1 to 7 of 7\n"
              "  2013-01-09 09:00:00  13912345678: 彩信\n"
              "    attachments: photo.jpg caption.txt\n"
              "  2013-01-08 09:00:00  13912345678: 彩信\n"
              "    attachments: smile.gif greeting.txt\n"
              "  2013-01-07 09:00:00  13912345678: 彩信\n"
              "    attachments: photo.jpg note.txt voice.amr\n"
              "  2013-01-06 10:17:00  13698765432: markup ]]> & more ]]>\n"
              "  2013-01-06 10:15:00  13698765432: if a < b && b > c then <done>\n"
              "  2013-01-05 08:35:12  13800138000: OK, see you at 3.\n"
              "  2013-01-05 08:30:15  13912345678: 明天下午三点开会，请准时参加。\n");
    EXPECT_EQ(err.str(), "");
}

TEST_F(MessageReportTest, ATextThatCouldSteerTheTerminalIsShownEscaped) {
    // The title below is split into two literals because a hex escape takes in the hex digits
    // after it: unsplit, the "2" would join \x9B.
    MessageStore::Record record;
    record.msgID = "steering";
    record.snd = MessageSeeds::kPeer;
    // The C1 control sequence introducer (U+009B), which XML lets through.
    record.ttl = "\xC2\x9B" "2Jcleared";
    // Lies after the newest seeded record (2013-01-09), so the text heads the first page.
    record.t = "20991231235959";
    cloud->messages().put(cloud->account().mobileNumber(), std::move(record));
    EXPECT_EQ(MessageReport(out, err).run(), 0) << err.str();
    // The control character must appear as six visible characters, and its two raw bytes must be
    // gone.
    EXPECT_NE(out.str().find(std::string(": \\u009b2Jcleared\n")), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("\xC2\x9B"), std::string::npos);
}

}  // namespace

/*
 * Checks how the body of a contact sync request is taken apart: the frame markers, the key=value
 * header lines and the payload after an empty line. Parsing the frame and reading people from its
 * payload are separate steps, and each reports failure by an empty result.
 */
#include "testserver/ContactSyncFrame.h"

#include <gtest/gtest.h>

namespace velora::testserver {
namespace {

const char* kVCard = "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=UTF-8:;A;;B;;;\nEND:VCARD\n";

TEST(ContactSyncFrameTest, StepZeroAndStepOneBodies) {
    auto init = ContactSyncFrame::parse("BEGIN[[\nimei=D1\nfrom=zenlink_sdk_zerozu\naction=syncKarsto\ncmd=init\n"
                                        "zenlink_session=t\n]]END");
    ASSERT_TRUE(init);
    EXPECT_EQ(init->field("cmd"), "init");
    EXPECT_EQ(init->field("from"), "zenlink_sdk_zerozu");
    // A missing field reads as empty, just like one sent without a value, such as uuid below.
    EXPECT_EQ(init->field("missing"), "");
    EXPECT_EQ(init->payload(), "");

    // People follow each other without a separator, each as a local ID, a colon and a vCard.
    // Negative IDs are accepted.
    auto send = ContactSyncFrame::parse(std::string("BEGIN[[\nuuid=\ncmd=send_data\nzenlink_session=t\n\n12:") + kVCard +
                                        "-1:" + kVCard + "]]END");
    ASSERT_TRUE(send);
    EXPECT_EQ(send->field("uuid"), "");
    auto people = send->devicePeople();
    ASSERT_TRUE(people);
    ASSERT_EQ(people->size(), 2u);
    EXPECT_EQ((*people)[0].localID, 12);
    EXPECT_EQ((*people)[0].vcard, kVCard);
    EXPECT_EQ((*people)[1].localID, -1);
}

TEST(ContactSyncFrameTest, MalformedBodiesAndPayloads) {
    for (const char* body : {"", "BEGIN[[\n]]EN", "cmd=init\n]]END", "BEGIN[[\nno equals sign\n]]END"})
        EXPECT_FALSE(ContactSyncFrame::parse(body)) << body;
    // In turn: an ID that is not a number, no colon after the ID, no BEGIN line, no END line and
    // an empty ID. The frame itself still parses, because the payload is judged later, in
    // devicePeople().
    for (std::string payload : {std::string("x:") + kVCard, std::string("12") + kVCard, std::string("12:N:x\n"),
                                std::string("12:BEGIN:VCARD\nN:x\n"), std::string(":") + kVCard}) {
        auto frame = ContactSyncFrame::parse("BEGIN[[\ncmd=send_data\n\n" + payload + "]]END");
        ASSERT_TRUE(frame) << payload;
        EXPECT_FALSE(frame->devicePeople()) << payload;
    }
}

}  // namespace
}  // namespace velora::testserver

/*
 * Checks how a vCard is read into comparable and listable fields. canonical() reduces a card to a
 * text in which differences of notation vanish, so that two cards can be compared as strings, and
 * items() picks the values of one property by its parameters.
 */
#include "testserver/ContactVCardFields.h"

#include <gtest/gtest.h>

namespace velora::testserver {
namespace {

using Texts = std::vector<std::string>;

TEST(ContactVCardFieldsTest, VCardsThatSayTheSameCompareEqual) {
    const std::string device =
        "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=UTF-8:;王;;小明;;;\nTEL;VOICE;WORK:010\n"
        "NOTE:a  b\nORG:Acme;;\nX-GID:Work\nEND:VCARD\n";
    // Says the same as the device card with other line ends, property and parameter order, a
    // quoted-printable name split by a soft line break, and no trailing semicolons in ORG.
    // Unfolding NOTE removes the line break but keeps both spaces, giving "a  b".
    const std::string web =
        "BEGIN:VCARD\r\nVERSION:2.1\r\nTEL;WORK;VOICE;CHARSET=UTF-8:010\r\n"
        "N;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:;=E7=8E=8B;;=E5=B0=8F=\r\n=E6=98=8E\r\n"
        "NOTE:a\r\n  b\r\nORG:Acme\r\nX-GID:Home\r\nEND:VCARD\r\n";
    EXPECT_EQ(ContactVCardFields(device).canonical(false), ContactVCardFields(web).canonical(false));
    // The groups are Work and Home, so the cards differ once the argument asks for groups to be
    // included.
    EXPECT_NE(ContactVCardFields(device).canonical(true), ContactVCardFields(web).canonical(true));
    EXPECT_NE(ContactVCardFields(device).canonical(false),
              ContactVCardFields("BEGIN:VCARD\nN;CHARSET=UTF-8:;王;;小明;;;\nEND:VCARD\n").canonical(false));
    // A name whose parts are all empty equals no name at all.
    EXPECT_EQ(ContactVCardFields("BEGIN:VCARD\nN;CHARSET=UTF-8:;;;;;;\nEND:VCARD\n").canonical(true),
              ContactVCardFields("BEGIN:VCARD\nEND:VCARD\n").canonical(true));
}

TEST(ContactVCardFieldsTest, TheFieldsOfTheContactList) {
    ContactVCardFields fields(
        "BEGIN:VCARD\nN;CHARSET=UTF-8:;陈\\;;;静;;;\nTEL;CELL:137\\/138\nTEL;CELL:139\nTEL;VOICE;HOME:021\n"
        "EMAIL;HOME:a\\\\b@x\nTEL;FAX;HOME:022\nEND:VCARD\n");
    // An escaped semicolon belongs to the name and does not separate parts.
    EXPECT_EQ(fields.familyName(), "陈;");
    EXPECT_EQ(fields.givenName(), "静");
    // One CELL line holding 137\/138 yields two numbers, followed by the one from the next line.
    EXPECT_EQ(fields.items("TEL", {"CELL"}), (Texts{"137", "138", "139"}));
    EXPECT_EQ(fields.items("TEL", {"HOME", "VOICE"}), (Texts{"021"}));
    EXPECT_EQ(fields.items("EMAIL", {"HOME"}), (Texts{"a\\b@x"}));
    EXPECT_EQ(fields.items("TEL", {"FAX", "HOME"}), (Texts{"022"}));
    // The parameters must match as a whole set, in any order: VOICE alone does not select the line
    // marked VOICE and HOME.
    EXPECT_TRUE(fields.items("TEL", {"VOICE"}).empty());
    // An N value without any semicolon is read as the given name.
    EXPECT_EQ(ContactVCardFields("BEGIN:VCARD\nN;CHARSET=UTF-8:San\nEND:VCARD\n").givenName(), "San");
}

}  // namespace
}  // namespace velora::testserver

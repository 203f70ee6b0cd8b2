/*
 * Checks how single vCard lines are written and read back. Values without line ends are written
 * raw, others as quoted-printable under a rewritten header, and reading undoes that encoding as
 * well as line folding.
 */
#include "Classes/contacts/vcard/VCardLines.h"

#include <gtest/gtest.h>

namespace velora::app {
namespace {

TEST(VCardLinesTest, ValuesWithoutLineEndsAreWrittenAsTheyAre) {
    EXPECT_EQ(VCardLines::line("TEL;CELL:", "138"), "TEL;CELL:138\n");
    EXPECT_EQ(VCardLines::line("NOTE:", "a = b\t"), "NOTE:a = b\t\n");
}

TEST(VCardLinesTest, ValuesWithLineEndsGoQuotedPrintableAndReadBack) {
    // The CRLF forces the encoding, the = signs must themselves be escaped, and the length calls
    // for a soft break.
    const std::string note = "第一行\r\n=second line= with a long tail that needs a soft line break somewhere along it";
    std::string line = VCardLines::line("NOTE:", note);
    EXPECT_EQ(line.rfind("NOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:=E7=AC=AC", 0), 0u) << line;
    EXPECT_NE(line.find("=\n"), std::string::npos);
    EXPECT_EQ(std::count(line.begin(), line.end(), '\r'), 0);
    auto read = VCardLines::read("BEGIN:VCARD\n" + line + "END:VCARD\n");
    // Three entries, BEGIN, NOTE and END, show that the soft-broken lines were joined again.
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[1].name, "NOTE");
    EXPECT_TRUE(read[1].parameters.empty());
    EXPECT_TRUE(read[1].utf8Charset);
    EXPECT_EQ(read[1].value, note);
    std::string name = VCardLines::line("N;CHARSET=UTF-8:", ";a\nb;;;;;");
    EXPECT_EQ(name.rfind("N;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:", 0), 0u) << name;
}

TEST(VCardLinesTest, ReadsTheVersionTwoOneForms) {
    auto read = VCardLines::read(
        "TEL;WORK;VOICE;CHARSET=UTF-8:010\r\n"
        "NOTE:folded\r\n"
        " once\r\n"
        "\tand twice\r\n"
        "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;=E5=BC=A0;;=\r\n"
        "=E4=B8=89\r\n"
        "no colon here\r\n"
        "X-QP;ENCODING=QUOTED-PRINTABLE:=4\r\n");
    // Folded lines join their predecessor and keep the leading space or tab, a line without a
    // colon is dropped, and the incomplete escape =4 stays as text.
    ASSERT_EQ(read.size(), 4u);
    EXPECT_EQ(read[0].name, "TEL");
    EXPECT_EQ(read[0].parameters, (std::vector<std::string>{"WORK", "VOICE"}));
    EXPECT_TRUE(read[0].utf8Charset);
    EXPECT_EQ(read[0].value, "010");
    EXPECT_EQ(read[1].value, "folded once\tand twice");
    EXPECT_EQ(read[2].value, ";张;;三");
    EXPECT_EQ(read[3].value, "=4");
}

}  // namespace
}  // namespace velora::app

#include "CloudClient/int/pdu/PduPart.h"

#include <gtest/gtest.h>

#include "support/foundation/Octets.h"

using namespace velora::cloud;
using namespace velora::testsupport;

namespace {

// Data given to keep are copied from the caller's bytes; a header set whole
// replaces every field, and nothing leaves none.
TEST(PduPartTest, DataAndHeaderAreSetWhole) {
    PduPart part;
    Bytes buffer = Bytes() + "JPEG";
    part.setPartData(buffer);
    buffer[0] = 'X';
    EXPECT_EQ(part.mPartData(), Bytes() + "JPEG");

    part.setContentLocation(Bytes() + "old");
    part.setMPartHeader(Dict::make({{PduPart::kName, Bytes() + "a.jpg"}, {PduPart::kCharset, 106}}));
    EXPECT_EQ(part.getName(), Bytes() + "a.jpg");
    EXPECT_EQ(part.getCharser(), 106);
    EXPECT_EQ(part.getContentLocation(), std::nullopt);
    part.setMPartHeader(nullptr);
    EXPECT_EQ(part.getName(), std::nullopt);
    part.setContentId(Bytes() + "1");
    EXPECT_EQ(part.getContentId(), Bytes() + "<1>");
}

}  // namespace

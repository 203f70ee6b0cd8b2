// The part list and its maps: a part leaves the list by its index, and its
// names still find it.
#include "CloudClient/int/pdu/PduBody.h"

#include <gtest/gtest.h>

#include "support/foundation/Octets.h"

using namespace velora::cloud;
using namespace velora::testsupport;

namespace {

PduPartRef named(std::string_view name) {
    auto part = std::make_shared<PduPart>();
    part->setName(Bytes() + name);
    return part;
}

// Adding layout at 0 shifts the others, so the order is layout, photo, note: note sits at 2 and
// removePart(1) takes out photo.
TEST(PduBodyTest, PartsAreFoundByIndexAndLeaveTheListButNotTheMaps) {
    PduBody body;
    const auto photo = named("a.jpg"), note = named("b.txt"), layout = named("c.smil");
    body.addPart(photo);
    body.addPart(note);
    body.addPart(0, layout);
    EXPECT_EQ(body.getPartIndex(layout), 0u);
    EXPECT_EQ(body.getPartIndex(note), 2u);
    // Lookup compares the pointer, so an equal name is not enough.
    EXPECT_EQ(body.getPartIndex(named("a.jpg")), PduBody::kNotFound) << "the part itself, not one named alike";
    EXPECT_EQ(body.getPartIndex(nullptr), PduBody::kNotFound);

    EXPECT_EQ(body.removePart(1), photo);
    EXPECT_EQ(body.getAllParts(), (std::vector<PduPartRef>{layout, note}));
    EXPECT_EQ(body.getPartIndex(photo), PduBody::kNotFound);
    EXPECT_EQ(body.getPartByName("a.jpg"), photo);
    // With two parts left, index 2 is one past the end; the call gives null and the count stays at
    // 2.
    EXPECT_EQ(body.removePart(2), nullptr);
    EXPECT_EQ(body.getPartsNum(), 2u);

    body.removeAll();
    EXPECT_EQ(body.getPartsNum(), 0u);
    // removeAll empties the list alone, so the name map still keeps note reachable.
    EXPECT_EQ(body.getPartByName("b.txt"), note);
}

}  // namespace

/*
 * Compares the library's table of content types with a second copy written out here. A type's
 * position in that table is its assigned number, so an entry added, dropped or moved in the middle
 * would change the meaning of every number after it. The copy spells out each number as a key,
 * which makes such a shift visible as a mismatch at the exact place where it begins. Whoever
 * extends the table has to extend this list as well, or the size check fails.
 */
#include "CloudClient/int/pdu/PduContentTypes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace velora::cloud;

namespace {

// The well-known content types by assigned number, as WAP-230 (WSP),
// Appendix A, Table 40 and the registry's later assignments give them
// (0x0E with the standard's own spelling).
const std::map<int, std::string> kAssigned = {
    {0x00, "*/*"},
    {0x01, "text/*"},
    {0x02, "text/html"},
    {0x03, "text/plain"},
    {0x04, "text/x-hdml"},
    {0x05, "text/x-ttml"},
    {0x06, "text/x-vCalendar"},
    {0x07, "text/x-vCard"},
    {0x08, "text/vnd.wap.wml"},
    {0x09, "text/vnd.wap.wmlscript"},
    {0x0A, "text/vnd.wap.wta-event"},
    {0x0B, "multipart/*"},
    {0x0C, "multipart/mixed"},
    {0x0D, "multipart/form-data"},
    {0x0E, "multipart/byterantes"},
    {0x0F, "multipart/alternative"},
    {0x10, "application/*"},
    {0x11, "application/java-vm"},
    {0x12, "application/x-www-form-urlencoded"},
    {0x13, "application/x-hdmlc"},
    {0x14, "application/vnd.wap.wmlc"},
    {0x15, "application/vnd.wap.wmlscriptc"},
    {0x16, "application/vnd.wap.wta-eventc"},
    {0x17, "application/vnd.wap.uaprof"},
    {0x18, "application/vnd.wap.wtls-ca-certificate"},
    {0x19, "application/vnd.wap.wtls-user-certificate"},
    {0x1A, "application/x-x509-ca-cert"},
    {0x1B, "application/x-x509-user-cert"},
    {0x1C, "image/*"},
    {0x1D, "image/gif"},
    {0x1E, "image/jpeg"},
    {0x1F, "image/tiff"},
    {0x20, "image/png"},
    {0x21, "image/vnd.wap.wbmp"},
    {0x22, "application/vnd.wap.multipart.*"},
    {0x23, "application/vnd.wap.multipart.mixed"},
    {0x24, "application/vnd.wap.multipart.form-data"},
    {0x25, "application/vnd.wap.multipart.byteranges"},
    {0x26, "application/vnd.wap.multipart.alternative"},
    {0x27, "application/xml"},
    {0x28, "text/xml"},
    {0x29, "application/vnd.wap.wbxml"},
    {0x2A, "application/x-x968-cross-cert"},
    {0x2B, "application/x-x968-ca-cert"},
    {0x2C, "application/x-x968-user-cert"},
    {0x2D, "text/vnd.wap.si"},
    {0x2E, "application/vnd.wap.sic"},
    {0x2F, "text/vnd.wap.sl"},
    {0x30, "application/vnd.wap.slc"},
    {0x31, "text/vnd.wap.co"},
    {0x32, "application/vnd.wap.coc"},
    {0x33, "application/vnd.wap.multipart.related"},
    {0x34, "application/vnd.wap.sia"},
    {0x35, "text/vnd.wap.connectivity-xml"},
    {0x36, "application/vnd.wap.connectivity-wbxml"},
    {0x37, "application/pkcs7-mime"},
    {0x38, "application/vnd.wap.hashed-certificate"},
    {0x39, "application/vnd.wap.signed-certificate"},
    {0x3A, "application/vnd.wap.cert-response"},
    {0x3B, "application/xhtml+xml"},
    {0x3C, "application/wml+xml"},
    {0x3D, "text/css"},
    {0x3E, "application/vnd.wap.mms-message"},
    {0x3F, "application/vnd.wap.rollover-certificate"},
    {0x40, "application/vnd.wap.locc+wbxml"},
    {0x41, "application/vnd.wap.loc+xml"},
    {0x42, "application/vnd.syncml.dm+wbxml"},
    {0x43, "application/vnd.syncml.dm+xml"},
    {0x44, "application/vnd.syncml.notification"},
    {0x45, "application/vnd.wap.xhtml+xml"},
    {0x46, "application/vnd.wv.csp.cir"},
    {0x47, "application/vnd.oma.dd+xml"},
    {0x48, "application/vnd.oma.drm.message"},
    {0x49, "application/vnd.oma.drm.content"},
    {0x4A, "application/vnd.oma.drm.rights+xml"},
    {0x4B, "application/vnd.oma.drm.rights+wbxml"},
    {0x4C, "application/vnd.wv.csp+xml"},
    {0x4D, "application/vnd.wv.csp+wbxml"},
    {0x4E, "application/vnd.syncml.ds.notification"},
    {0x4F, "audio/*"},
    {0x50, "video/*"},
    {0x51, "application/vnd.oma.dd2+xml"},
    {0x52, "application/mikey"},
};

// The keys run from 0x00 to 0x52 without a gap, which makes 83 entries. Equal sizes together with
// a match at every key therefore prove the two tables identical, with nothing extra at the end of
// the library's one.
TEST(PduContentTypesTest, TheTableIsTheStandardsAssignment) {
    const auto types = PduContentTypes::contentTypes();
    // Stops the test before the lookups, since a shorter table would have no entry for the last
    // numbers. A key typed twice in the list above would also show up here, because a map keeps
    // only one entry per key and its size would fall short.
    ASSERT_EQ(types.size(), kAssigned.size());
    for (const auto& [number, name] : kAssigned) {
        // The number is used directly as an index, so 0x03 has to find "text/plain" as the fourth
        // entry. On a mismatch it is printed in hexadecimal, the way the list writes it: entry 62
        // is reported as 3e.
        EXPECT_EQ(types.at(static_cast<std::size_t>(number)), name) << std::hex << number;
    }
}

}  // namespace

/*
 * Supplies XML replies for parser tests: a small fixed one with both catalogs and contents, and a
 * generated one whose content list is as long as the caller asks.
 */
#include "support/foundation/SampleReplies.h"

#include "platform/foundation/Format.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

const std::string& SampleReplies::catalogReply() {
    // Built on the first call and kept, so the returned reference stays valid. The first catalog
    // name is in CDATA, where "&" and "<more>" are text and not markup.
    static const std::string reply =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<result resultCode=\"0\">\n"
        "  <getDiskResult>\n"
        "    <parentCatalogID>00019700101000000001</parentCatalogID>\n"
        "    <catalogList length=\"2\">\n"
        "      <catalogInfo><catalogID>1001</catalogID><catalogName><![CDATA[Photos & <more>]]></catalogName></catalogInfo>\n"
        "      <catalogInfo><catalogID>1002</catalogID><catalogName>Music</catalogName></catalogInfo>\n"
        "    </catalogList>\n"
        "    <contentList length=\"1\">\n"
        "      <contentInfo><contentID>c1</contentID><contentName>a.jpg</contentName><contentSize>1024</contentSize></contentInfo>\n"
        "    </contentList>\n"
        "  </getDiskResult>\n"
        "</result>\n";
    return reply;
}

std::string SampleReplies::catalogReplyWithEntries(int count) {
    // The length attribute states the same count as the loop below writes; 0 gives an empty list.
    std::string reply = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><result resultCode=\"0\"><getDiskResult>"
                        "<contentList length=\"" + std::to_string(count) + "\">";
    for (int i = 0; i < count; ++i) {
        // Entries differ by index: number 2 has the ID 2, the name file-2.jpg and the size 1002,
        // while time and digest stay the same.
        reply += format("<contentInfo><contentID>%d</contentID><contentName>file-%d.jpg</contentName>"
                        "<contentSize>%d</contentSize><updateTime>20240101120000</updateTime>"
                        "<digest>0123456789ABCDEF0123456789ABCDEF</digest></contentInfo>",
                        i, i, 1000 + i);
    }
    reply += "</contentList></getDiskResult></result>";
    return reply;
}

}  // namespace velora::testsupport

/*
 * Maps the numbers WSP assigns to content types to their text names through one fixed table, where
 * a name's position is its number. PduParser is the caller that relies on this: it strips the high
 * bit of a well-known octet, checks the result against kCount and then asks for the name. Octet
 * 0x83, for example, becomes number 3 and gives "text/plain". Inserting, removing or moving an
 * entry would rename every type after it, so new names go at the end, together with a higher
 * kCount.
 */
#include "CloudClient/int/pdu/PduContentTypes.h"

#include <array>

#include "CloudClient/Namespace.h"

namespace velora::cloud {

namespace {

// In assigned order; 0x0E keeps the spelling of the assignment itself.
constexpr std::array<std::string_view, PduContentTypes::kCount> kNames = {
    "*/*", "text/*", "text/html", "text/plain", "text/x-hdml", "text/x-ttml", "text/x-vCalendar",
    "text/x-vCard", "text/vnd.wap.wml", "text/vnd.wap.wmlscript", "text/vnd.wap.wta-event", "multipart/*",
    "multipart/mixed", "multipart/form-data", "multipart/byterantes", "multipart/alternative", "application/*",
    "application/java-vm", "application/x-www-form-urlencoded", "application/x-hdmlc", "application/vnd.wap.wmlc",
    "application/vnd.wap.wmlscriptc", "application/vnd.wap.wta-eventc", "application/vnd.wap.uaprof",
    "application/vnd.wap.wtls-ca-certificate", "application/vnd.wap.wtls-user-certificate",
    "application/x-x509-ca-cert", "application/x-x509-user-cert", "image/*", "image/gif", "image/jpeg",
    "image/tiff", "image/png", "image/vnd.wap.wbmp", "application/vnd.wap.multipart.*",
    "application/vnd.wap.multipart.mixed", "application/vnd.wap.multipart.form-data",
    "application/vnd.wap.multipart.byteranges", "application/vnd.wap.multipart.alternative", "application/xml",
    "text/xml", "application/vnd.wap.wbxml", "application/x-x968-cross-cert", "application/x-x968-ca-cert",
    "application/x-x968-user-cert", "text/vnd.wap.si", "application/vnd.wap.sic", "text/vnd.wap.sl",
    "application/vnd.wap.slc", "text/vnd.wap.co", "application/vnd.wap.coc", "application/vnd.wap.multipart.related",
    "application/vnd.wap.sia", "text/vnd.wap.connectivity-xml", "application/vnd.wap.connectivity-wbxml",
    "application/pkcs7-mime", "application/vnd.wap.hashed-certificate", "application/vnd.wap.signed-certificate",
    "application/vnd.wap.cert-response", "application/xhtml+xml", "application/wml+xml", "text/css",
    "application/vnd.wap.mms-message", "application/vnd.wap.rollover-certificate", "application/vnd.wap.locc+wbxml",
    "application/vnd.wap.loc+xml", "application/vnd.syncml.dm+wbxml", "application/vnd.syncml.dm+xml",
    "application/vnd.syncml.notification", "application/vnd.wap.xhtml+xml", "application/vnd.wv.csp.cir",
    "application/vnd.oma.dd+xml", "application/vnd.oma.drm.message", "application/vnd.oma.drm.content",
    "application/vnd.oma.drm.rights+xml", "application/vnd.oma.drm.rights+wbxml", "application/vnd.wv.csp+xml",
    "application/vnd.wv.csp+wbxml", "application/vnd.syncml.ds.notification", "audio/*", "video/*",
    "application/vnd.oma.dd2+xml", "application/mikey",
};

}  // namespace

// Builds a new vector on each call, but the views in it point at string literals and so stay valid
// for the life of the program.
std::vector<std::string_view> PduContentTypes::contentTypes() { return {kNames.begin(), kNames.end()}; }

// The bounds-checked at() throws std::out_of_range for a number of kCount or more, so a number
// taken from a message has to be compared with kCount first, as PduParser does.
std::string_view PduContentTypes::name(std::size_t number) { return kNames.at(number); }

}  // namespace velora::cloud

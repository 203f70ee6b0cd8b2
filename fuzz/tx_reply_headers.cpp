// What the transport reads from reply header values: the "Content-Type"
// (MIME type and charset, looked up through ICU), the "Content-Length", and
// the "Content-Range" that decides whether a reply continues a partial file.
#include <cstdint>
#include <string>

#include "platform/foundation/Dict.h"
#include "transport/TxDownloadFile.h"
#include "transport/TxResponse.h"

using namespace velora::platform;
using namespace velora::transport;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string value(reinterpret_cast<const char*>(data), size);
    std::string mimeType;
    std::uint32_t encoding = 0;
    TxResponse::parseMimeType(&mimeType, &encoding, value);
    TxResponse::announcedLength(Dict::make({{"Content-Length", Value(value)}}));

    TxDownloadFile file;
    file.setDestinationPath("/nonexistent/fuzz");
    file.setAllowResume(true);
    const TxDownloadFile::Reply reply{206, Dict::make({{"Content-Range", Value(value)}}), true, false, false};
    file.replyResumesPartialFile(reply);
    file.replyIsStrayRange(reply);
    file.replyCompletesPartialFile({416, reply.headers, true, false, false});
    return 0;
}

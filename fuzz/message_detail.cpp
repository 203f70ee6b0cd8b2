// IMessage's detail reader on arbitrary bytes, read as the transport reads a
// reply without a character set (Latin-1), with the multipart boundary the
// loopback service announces.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "CloudClient/int/business/IMessage.h"
#include "platform/foundation/TextEncoding.h"

using namespace velora::cloud;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    IMessage handler;
    handler.setStrBoundary("velora-message-part");
    auto output = std::make_shared<Dict>();
    const std::string reply = TextEncoding::fromLatin1(std::string_view(reinterpret_cast<const char*>(data), size));
    handler.parseXml(reply, IMessage::CloudRequestGetUniMsgByID, output);
    return 0;
}

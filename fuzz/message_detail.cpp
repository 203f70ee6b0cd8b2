// IMessage's detail reader on arbitrary bytes, read as the transport reads a
// reply without a character set (Latin-1), with the multipart boundary the
// loopback service announces, and what it read made into the message record
// the screens show (UniMessage, its descriptors and texts, and its MMS parts
// stored under Documents). A descriptor's address is never fetched from
// outside (LoopbackOnly).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "CloudClient/int/business/IMessage.h"
#include "Classes/messages/MessageFiles.h"
#include "Classes/messages/UniMessage.h"
#include "fuzz/ScratchDataFolder.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/TextEncoding.h"

using namespace velora::cloud;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    velora::fuzz::useScratchDataFolder("message");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    IMessage handler;
    handler.setStrBoundary("velora-message-part");
    auto output = std::make_shared<Dict>();
    const std::string reply = TextEncoding::fromLatin1(std::string_view(reinterpret_cast<const char*>(data), size));
    handler.parseXml(reply, IMessage::CloudRequestGetUniMsgByID, output);
    const auto message = velora::app::UniMessage::initWithResponse(output);
    if (message->hasPDUAttached() && message->attachFileNameArray()) {
        const std::string descriptor = message->ctnList().front()->name().value_or("");
        for (const auto& name : *message->attachFileNameArray()) velora::app::MessageFiles::place(descriptor, name);
    }
    std::error_code ignored;
    std::filesystem::remove_all(Paths::documentsDirectory(), ignored);
    return 0;
}

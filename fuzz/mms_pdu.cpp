// PduParser on arbitrary bytes: every field of every part of what decodes is
// read. The same bytes then come as the message service hands an MMS body
// over, in Base64 (PduInternalManager), and as Base64 text of their own.
#include <cstddef>
#include <cstdint>

#include "CloudClient/int/pdu/PduInternalManager.h"
#include "CloudClient/int/pdu/PduParser.h"
#include "formats/codec/Base64Codec.h"

using namespace velora::cloud;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (auto base64 = velora::formats::codec::Base64Codec::encodeData({data, size})) {
        PduInternalManager::parsePduData(*base64);
    }
    PduInternalManager::parsePduData({data, size});
    PduParser parser;
    auto body = parser.parseData({data, size});
    if (!body) return 0;
    std::size_t total = 0;
    for (const auto& part : body->getAllParts()) {
        total += part->mPartData().size() + part->getContentType().value_or(Bytes()).size() +
                 part->getName().value_or(Bytes()).size() + part->getFilename().value_or(Bytes()).size() +
                 part->getContentLocation().value_or(Bytes()).size() + part->getContentId().value_or(Bytes()).size();
    }
    volatile std::size_t read = total;
    (void)read;
    return 0;
}

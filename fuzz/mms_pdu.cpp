// PduParser on arbitrary bytes: every field of every part of what decodes is read.
#include <cstddef>
#include <cstdint>

#include "CloudClient/int/pdu/PduParser.h"

using namespace velora::cloud;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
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

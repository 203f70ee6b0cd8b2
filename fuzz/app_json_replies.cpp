// The application's readings of JSON from outside: a contact of the contacts
// service made into a ContactModel, and the App Store lookup reply read for
// its published version. The first byte picks the reading.
#include <cstdint>
#include <string>

#include "Classes/session/StoreVersionLookup.h"
#include "Classes/session/content/ContactModel.h"
#include "formats/json/JSONDecoder.h"

using namespace velora::app;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1) {
        StoreVersionLookup::publishedVersion(text);
        return 0;
    }
    const Value decoded = velora::formats::json::JSONDecoder::objectFromJSONString(text);
    if (const DictRef fields = decoded.dict()) {
        auto contact = BasicModel::initFromDictionary<ContactModel>(fields);
        contact->parseFromDictionary(*fields);
    }
    return 0;
}

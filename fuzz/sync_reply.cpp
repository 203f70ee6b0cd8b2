// libFuzzer target: the parts of a contact-sync step-1 reply the device
// book's write-back reads (AddrBook::changeVCardToSynInfos: map section,
// counters, add, replace and delete records) on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "Classes/contacts/AddrBook.h"

using namespace velora::app;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    std::vector<SyncInfoRef> map;
    std::vector<SyncInfoRef> records;
    AddrBook::changeVCardToSynInfos(reply, map, records);
    for (const SyncInfoRef& record : records) {
        if (record->vcard && record->vcard->size() > reply.size()) __builtin_trap();
    }
    return 0;
}

// libFuzzer target: every reader of a contact-sync reply on arbitrary bytes:
// the count query's JSON, the AUTH check, the step-0 init values, the INFO
// result, the query and delete JSON cuts, and the parts of a step-1 reply the
// device book's write-back reads (AddrBook::changeVCardToSynInfos: map
// section, counters, add, replace and delete records).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/contacts/book/AddrBook.h"
#include "Classes/contacts/sync/DeleteContactEngine.h"
#include "Classes/contacts/sync/InitStrParseEngine.h"
#include "Classes/contacts/sync/OnLineContactsEngine.h"
#include "Classes/contacts/sync/QueryContactsEngine.h"
#include "Classes/contacts/sync/UploadContactEngine.h"

using namespace velora::app;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    const std::string text(reply);

    OnLineContactsEngine::readCountReply(reply);
    auto engine = std::make_shared<UploadContactEngine>();
    engine->checkErrorResponse(text);
    engine->parseSynResult(text);
    if (engine->synResult().size() > reply.size() + 64) __builtin_trap();
    if (auto init = InitStrParseEngine::parseInitStr(reply)) {
        if (init->session.size() + init->uuid.size() > reply.size()) __builtin_trap();
    }
    auto query = QueryContactsEngine::jsonOfQueryReply(reply);
    if (query && query->size() > reply.size()) __builtin_trap();
    auto removal = DeleteContactEngine::jsonOfDeleteReply(reply);
    if (removal && removal->size() > reply.size()) __builtin_trap();

    std::vector<SyncInfoRef> map;
    std::vector<SyncInfoRef> records;
    AddrBook::changeVCardToSynInfos(reply, map, records);
    for (const SyncInfoRef& record : records) {
        if (record->vcard && record->vcard->size() > reply.size()) __builtin_trap();
    }
    return 0;
}

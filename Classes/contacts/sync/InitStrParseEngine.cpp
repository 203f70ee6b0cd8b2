/*
 * Turns the text of a step-0 reply into an InitData and copies that into an Owner. Parsing touches
 * no shared state, while saving may install a new shared Owner. A caller therefore parses first
 * and saves only when a result came back.
 */
#include "Classes/contacts/sync/InitStrParseEngine.h"

#include "Classes/contacts/book/GlobalDataManager.h"
#include "platform/foundation/Value.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr std::string_view kResponseSection = "BEGIN:RSP\n";
constexpr std::string_view kSessionLine = "session=";
constexpr std::string_view kUuidLine = "uuid=";
constexpr std::string_view kEnableSyncLine = "enableSync=";

}  // namespace

std::optional<InitData> InitStrParseEngine::parseInitStr(std::string_view reply) {
    const std::size_t section = reply.find(kResponseSection);
    if (section == std::string_view::npos) return std::nullopt;
    std::string_view rest = reply.substr(section + kResponseSection.size());
    InitData data;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        // The last line may lack a line break: find then gives npos, the line is the whole rest,
        // and the loop ends. With "uuid=7\nsession=ab" the first pass leaves "session=ab".
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.starts_with(kSessionLine)) {
            data.session = line.substr(kSessionLine.size());
        } else if (line.starts_with(kUuidLine)) {
            data.uuid = line.substr(kUuidLine.size());
        } else if (line.starts_with(kEnableSyncLine)) {
            data.enableSync = static_cast<std::uint8_t>(Value(line.substr(kEnableSyncLine.size())).intValue());
        }
    }
    return data;
}

void InitStrParseEngine::saveToOwer(std::shared_ptr<Owner> owner, const InitData& initData) {
    if (!owner) {
        owner = std::make_shared<Owner>();
        if (!GlobalDataManager::Global_owner()) GlobalDataManager::setGlobal_owner(owner);
    }
    // All three fields are overwritten, so a line absent from the reply resets its field to the
    // InitData default.
    owner->session = initData.session;
    owner->uuid = initData.uuid;
    owner->enableSync = initData.enableSync != 0;
}

}  // namespace velora::app

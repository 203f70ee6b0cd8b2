#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"
#include "Classes/Namespace.h"

namespace velora::app {

struct SyncInfo;
using SyncInfoRef = std::shared_ptr<SyncInfo>;

// One record of a sync reply: a contact to add, replace or delete on the
// device, or a map entry pairing a device record id with the server's id.
// The reply's record section (after "END:INFO\n"): add and replace records
// "A:local:source" / "R:local:source" followed by a vCard ending in
// "END:VCARD\n", then a delete block opened by a line "Delete:" with one
// "D:local:source" per line; map entries "S:local:source" between
// "BEGIN:MAP\n" and "END:MAP\n"; the counters "add:", "replace:" and
// "delete:" say which parts to read. A plain record; the parsers are
// stateless and thread-safe.
struct SyncInfo {
    enum Type { kAdd = 0, kReplace = 1, kDelete = 2, kMap = 3 };

    SyncInfo() = default;
    // initWithID:sid:date:type:
    SyncInfo(std::int32_t localID, std::int32_t sourseID, std::optional<Date> date, int type)
        : type(type), localID(localID), sourseID(sourseID), date(date) {}

    int type = kAdd;
    // After an add is written: the new person's record id.
    std::int32_t localID = 0;
    std::int32_t sourseID = 0;
    std::optional<Date> date;
    // Add and replace: the whole record text, record line included.
    std::optional<std::string> vcard;

    // One record text; none when it is not a record of the kind asked for.
    static SyncInfoRef fromRecordText(std::string_view text, bool isInMap);
    // Fills `map` with the map entries and `records` with the add, replace
    // and delete records, in reply order.
    static void parseReply(std::string_view reply, std::vector<SyncInfoRef>& map, std::vector<SyncInfoRef>& records);
};

}  // namespace velora::app

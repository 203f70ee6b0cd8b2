/*
 * Turns the text of a sync reply into SyncInfo records. Map entries are read first, then the
 * counters decide whether the text after "END:INFO\n" is read as vCard records, as delete lines or
 * as both. The counters open or close a part; they don't limit how many records it yields. Each
 * part is cut into pieces that go through SyncInfo::fromRecordText, which turns away those of the
 * wrong kind, and results are appended to the caller's vectors.
 */
#include "Classes/contacts/book/SyncInfo.h"

namespace velora::app {

namespace {

constexpr std::string_view kBeginMap = "BEGIN:MAP\n";
constexpr std::string_view kEndMap = "END:MAP\n";
constexpr std::string_view kEndInfo = "END:INFO\n";
constexpr std::string_view kEndVCard = "END:VCARD\n";
constexpr std::string_view kBeginVCard = "BEGIN:VCARD";
constexpr std::string_view kDeleteOpening = "Delete:";
constexpr std::string_view kDeleteLine = "\nDelete:";

// The pieces are views into the text and must not outlive it. A separator at the end leaves a last
// empty piece, so "a\n" gives "a" and "", which addRecords skips.
std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(separator, start)) != std::string_view::npos;
         start = end + separator.size()) {
        pieces.push_back(text.substr(start, end - start));
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

std::int32_t integerValue(std::string_view text) { return Value(text).intValue(); }

// The number after the first `marker`, up to the next line end or the end of the reply; 0 without it.
std::int64_t counter(std::string_view reply, std::string_view marker) {
    // The search is case-sensitive, so the counter "delete:" is not mistaken for the "Delete:"
    // line that opens the delete block.
    std::size_t at = reply.find(marker);
    if (at == std::string_view::npos) return 0;
    std::size_t start = at + marker.size();
    // Without a later line feed, find gives npos, and the length is still larger than what
    // remains, so substr stops at the end of the reply.
    return integerValue(reply.substr(start, reply.find('\n', start) - start));
}

void addRecords(const std::vector<std::string_view>& pieces, bool isInMap, std::vector<SyncInfoRef>& into) {
    for (std::string_view piece : pieces) {
        if (piece.empty()) continue;
        if (SyncInfoRef record = SyncInfo::fromRecordText(piece, isInMap)) into.push_back(std::move(record));
    }
}

void parseMap(std::string_view reply, std::vector<SyncInfoRef>& map) {
    std::size_t begin = reply.find(kBeginMap);
    std::size_t end = reply.find(kEndMap);
    // An end marker that comes before the end of the begin marker drops the map, which keeps end -
    // start below from wrapping around.
    if (begin == std::string_view::npos || end == std::string_view::npos || end < begin + kBeginMap.size()) return;
    std::size_t start = begin + kBeginMap.size();
    addRecords(split(reply.substr(start, end - start), "\n"), true, map);
}

// The delete block: from "Delete:" at the start of `rest`, else from the
// first line that begins with it; its opening line names no record.
void parseDeletes(std::string_view rest, std::vector<SyncInfoRef>& records) {
    std::size_t start = 0;
    if (rest.substr(0, kDeleteOpening.size()) != kDeleteOpening) {
        std::size_t line = rest.find(kDeleteLine);
        if (line == std::string_view::npos) return;
        start = line + 1;
    }
    auto lines = split(rest.substr(start), "\n");
    // The opening line also starts with 'D', so left in it would be taken for a delete record.
    lines.erase(lines.begin());
    addRecords(lines, false, records);
}

}  // namespace

SyncInfoRef SyncInfo::fromRecordText(std::string_view text, bool isInMap) {
    if (text.empty()) return nullptr;
    auto info = std::make_shared<SyncInfo>();
    switch (text.front()) {
        case 'S':
        case 's': info->type = kMap; break;
        case 'A': info->type = kAdd; break;
        case 'R': info->type = kReplace; break;
        case 'D': info->type = kDelete; break;
        default: return nullptr;
    }
    // A map entry is refused among the records, and an add, replace or delete is refused inside
    // the map.
    if (isInMap != (info->type == kMap)) return nullptr;
    std::string_view head = text;
    if (info->type == kAdd || info->type == kReplace) {
        std::size_t vcard = text.find(kBeginVCard);
        if (vcard == std::string_view::npos) return nullptr;
        info->vcard = std::string(text);
        // The ids are read only from the text before the vCard, whose own colons would add pieces.
        // "A:12:345\nBEGIN:VCARD..." leaves "A", "12" and "345\n".
        head = text.substr(0, vcard);
    }
    auto pieces = split(head, ":");
    info->localID = pieces.size() > 1 ? integerValue(pieces[1]) : 0;
    info->sourseID = pieces.size() > 2 ? integerValue(pieces[2]) : 0;
    return info;
}

void SyncInfo::parseReply(std::string_view reply, std::vector<SyncInfoRef>& map, std::vector<SyncInfoRef>& records) {
    parseMap(reply, map);
    const std::int64_t adds = counter(reply, "add:");
    const std::int64_t replaces = counter(reply, "replace:");
    const std::int64_t deletes = counter(reply, "delete:");
    if (adds + replaces + deletes <= 0) return;
    std::size_t infoEnd = reply.find(kEndInfo);
    if (infoEnd == std::string_view::npos) return;
    std::string_view rest = reply.substr(infoEnd + kEndInfo.size());
    if (adds != 0 || replaces != 0) {
        std::string_view recordPart = rest;
        // Keeps the delete lines out of the last vCard. The cut also takes the line feed after
        // that card, so its piece keeps "END:VCARD", which split removes from the earlier ones.
        // Without a delete line, find gives npos and all of the rest is used.
        if (deletes >= 1) recordPart = rest.substr(0, rest.find(kDeleteLine));
        addRecords(split(recordPart, kEndVCard), false, records);
    }
    if (deletes >= 1) parseDeletes(rest, records);
}

}  // namespace velora::app

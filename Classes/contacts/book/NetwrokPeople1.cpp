/*
 * Turns one contact into vCard 2.1 text, a line per kind of value, in a fixed order. List values
 * are escaped one by one and then joined, since escaping the joined text would also touch the
 * separators between values. Group names are not stored with the contact but looked up in maps the
 * caller supplies.
 */
#include "Classes/contacts/book/NetwrokPeople1.h"

#include "Classes/contacts/vcard/VCardLines.h"
#include "Classes/contacts/vcard/VCardValueScanner.h"
#include "platform/foundation/DateFormatter.h"

namespace velora::app {

namespace {

constexpr const char* kDatePattern = "yyyy-MM-dd";

// Absent and present but empty count the same, which keeps lines with a bare prefix out of the
// card.
bool filled(const std::optional<std::string>& text) { return text && !text->empty(); }

template <class List>
bool filled(const std::optional<List>& list) {
    return list && !list->empty();
}

// An absent component becomes empty text, so the components after it keep their position.
std::string component(const std::optional<std::string>& text) {
    return text ? VCardValueScanner::escapeComponent(*text) : std::string();
}

// The order is country, state, city, street, ZIP. An absent part leaves its place empty, and a
// missing ZIP is written as one more semicolon: a city Rome alone gives ";;Rome;;;", and with ZIP
// 00100 it gives ";;Rome;;00100".
std::string addressText(const AddressDict& address) {
    auto part = [&](const char* key) {
        auto found = address.find(key);
        return found == address.end() ? std::string() : VCardValueScanner::escapeComponent(found->second);
    };
    auto zip = address.find(AB::kPersonAddressZIPKey);
    return part(AB::kPersonAddressCountryKey) + ";" + part(AB::kPersonAddressStateKey) + ";" +
           part(AB::kPersonAddressCityKey) + ";" + part(AB::kPersonAddressStreetKey) + ";" +
           (zip == address.end() ? std::string(";") : VCardValueScanner::escapeComponent(zip->second));
}

}  // namespace

std::string NetwrokPeople1::addOneItem(std::string_view prefix, const std::vector<std::string>& items) {
    std::vector<std::string> escaped;
    for (const std::string& item : items) escaped.push_back(VCardValueScanner::escapeItem(item));
    return VCardLines::line(prefix, VCardValueScanner::joinList(escaped));
}

std::string NetwrokPeople1::addOneAddr(std::string_view prefix, const std::vector<AddressDict>& addresses) {
    std::vector<std::string> texts;
    // The parts were escaped in addressText(); the finished text is not escaped again, so the
    // semicolons between parts stay separators.
    for (const AddressDict& address : addresses) texts.push_back(addressText(address));
    return VCardLines::line(prefix, VCardValueScanner::joinList(texts));
}

std::string NetwrokPeople1::tovCardString_N(const GroupMembersMap& groupMembers,
                                            const GroupNamesMap& groupNames) const {
    std::string vcard = "BEGIN:VCARD\nVERSION:2.1\n";
    if (filled(nameStr)) vcard += VCardLines::line("N;CHARSET=UTF-8:", *nameStr);
    // The row order is the order of the lines in the card. Each row points at an optional list of
    // this object, so `**list` is valid only after filled() has said yes.
    const std::pair<const char*, const Texts*> phones[] = {
        {"TEL;IPHONE:", &iphones},     {"TEL;CELL:", &moibles},       {"TEL;PAGER:", &pagers},
        {"TEL;VOICE;WORK:", &workTells}, {"TEL;VOICE;HOME:", &homeTells}, {"TEL;VOICE;OTHER:", &otherTells},
        {"TEL;FAX;WORK:", &workFaxs},  {"TEL;FAX;HOME:", &homeFaxs},   {"TEL;FAX;OTHER:", &otherFaxs},
        {"EMAIL;HOME:", &homeEmails},  {"EMAIL;WORK:", &workEmails},   {"EMAIL;OTHER:", &otherEmails},
        {"URL;HOME:", &homeUrls},      {"URL;WORK:", &workUrls},       {"URL;OTHER:", &otherUrls},
    };
    for (const auto& [prefix, list] : phones)
        if (filled(*list)) vcard += addOneItem(prefix, **list);
    const std::pair<const char*, const Addresses*> addresses[] = {
        {"ADR;HOME:", &homeAddrs}, {"ADR;WORK:", &workAddrs}, {"ADR;OTHER:", &otherAddrs}};
    for (const auto& [prefix, list] : addresses)
        if (filled(*list)) vcard += addOneAddr(prefix, **list);
    // Tests presence, not content: one present field is enough for the line, and all three places
    // are written. A department Sales alone gives ";Sales;".
    if (companyStr || department || posStr) {
        vcard += VCardLines::line("ORG:", component(companyStr) + ";" + component(department) + ";" + component(posStr));
    }
    if (filled(note)) vcard += VCardLines::line("NOTE:", VCardValueScanner::escapeItem(*note));
    DateFormatter dates(kDatePattern);
    if (bdayStr) vcard += VCardLines::line("BDAY:", dates.stringFromDate(*bdayStr));
    if (filled(annivs)) {
        std::vector<std::string> texts;
        // Joined without escaping, unlike the free-text lists, because the pattern yields just
        // digits and hyphens, as in 2001-05-09.
        for (Date date : *annivs) texts.push_back(dates.stringFromDate(date));
        vcard += VCardLines::line("X-ANNIV:", VCardValueScanner::joinList(texts));
    }
    if (filled(child)) vcard += VCardLines::line("X-CHILD:", VCardValueScanner::escapeItem(*child));
    if (filled(spouse)) vcard += VCardLines::line("X-SPOUSE:", VCardValueScanner::escapeItem(*spouse));
    if (filled(qq)) vcard += addOneItem("X-QQ:", *qq);
    if (filled(msn)) vcard += addOneItem("X-MSN:", *msn);
    // LocalID must be a record id from the same address book the maps were built from, or the
    // lookup misses the contact's groups. A contact without named groups gets no X-GID line.
    auto groups = BookContactsManager::getMatchGroupNames(LocalID, groupMembers, groupNames);
    if (!groups.empty()) vcard += addOneItem("X-GID:", groups);
    // Appended unconditionally, so even a contact with no filled field gives a card with both its
    // opening and closing lines.
    return vcard + "END:VCARD\n";
}

}  // namespace velora::app

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/stores/AddressBookRecord.h"
#include "Classes/Namespace.h"

namespace velora::app {

// Reads a contact vCard into a new person that belongs to no address book.
// It takes the property lines the vCard writer (NetwrokPeople1) writes and a
// few more TEL, EMAIL, URL and ADR variants, 37 forms in all, matched by
// property name and parameter set (in any order; "CHARSET=UTF-8" optional
// except on N, which needs it); every other line is ignored. The system
// version decides the QQ line and the label of other faxes. Stateless apart
// from the version; any thread.
class VCardPersonReader {
public:
    struct Result {
        RecordRef person;
        // The names of the X-GID line, in order.
        std::vector<std::string> groupNames;
    };

    explicit VCardPersonReader(float systemVersion) : systemVersion_(systemVersion) {}

    // None when a line the reader takes does not decode to UTF-8 text.
    std::optional<Result> read(std::string_view vcard) const;

    // The properties read sets, in the order they go onto a person.
    static const std::vector<ABPropertyID>& properties();

private:
    float systemVersion_;
};

}  // namespace velora::app

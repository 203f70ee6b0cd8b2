#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "testserver/Namespace.h"

namespace velora::testserver {

// The loopback's own reading of a contact vCard, independent of the client's:
// vCard 2.1 lines ("\n" or "\r\n", folded lines continuing with their blank,
// quoted-printable values with soft breaks, "CHARSET=UTF-8"), in the layout
// the contacts service uses (N ";family;middle;given;...", list items
// separated by "\/", "\" escaping the next character). It gives the fields
// the contact list shows and a canonical text by which two vCards that say
// the same compare equal. Immutable; thread-safe.
class ContactVCardFields {
public:
    struct Property {
        std::string name;
        // Sorted, without "CHARSET=UTF-8" and "ENCODING=QUOTED-PRINTABLE".
        std::set<std::string> parameters;
        // Decoded, still escaped.
        std::string value;
    };

    explicit ContactVCardFields(std::string_view vcard);

    const std::vector<Property>& properties() const { return properties_; }
    std::string familyName() const;
    std::string givenName() const;
    // The unescaped list items of every property of that name and parameter set.
    std::vector<std::string> items(std::string_view name, const std::set<std::string>& parameters) const;
    // The same text for vCards with the same properties, whatever their
    // order, line ends, folds and encodings; empty trailing components of N,
    // ORG and ADR do not count. Without groups, the X-GID line is left out.
    std::string canonical(bool withGroups) const;

private:
    std::vector<Property> properties_;

    std::vector<std::string> nameComponents() const;
};

}  // namespace velora::testserver

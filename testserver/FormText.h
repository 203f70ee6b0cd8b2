#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "testserver/Namespace.h"

namespace velora::testserver {

// "name=value&..." texts (queries and form bodies) as the loopback reads and
// writes them: read as HTML forms are (RFC 5849, section 3.4.1.3.1), "+" a
// blank and "%XX" a byte, a piece without "=" a name with an empty value;
// written with RFC 5849's percent-encoding (section 3.6), every byte but
// letters, digits and "-", ".", "_", "~" as "%XX" in upper case. Stateless.
class FormText {
public:
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    // In text order; nullopt when an escape is broken. An empty text has no pairs.
    static std::optional<Pairs> parse(std::string_view text);
    static std::optional<std::string> decode(std::string_view text);
    static std::string encode(std::string_view text);
    // The pairs encoded and joined with "&", in order.
    static std::string join(const Pairs& pairs);
    // The address with the pairs text added to its query.
    static std::string withQuery(const std::string& address, const std::string& pairsText);
    // The first value of the name.
    static std::optional<std::string> find(const Pairs& pairs, std::string_view name);
};

}  // namespace velora::testserver

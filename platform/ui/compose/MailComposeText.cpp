/*
 * Turns a recipient list into field text and back. A list survives the round trip if no entry is
 * empty, contains a comma or has blanks at its ends.
 */
#include "platform/ui/compose/MailComposeText.h"

#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

std::string MailComposeText::joined(const std::vector<std::string>& recipients) {
    std::string text;
    for (const auto& recipient : recipients) text += (text.empty() ? "" : ", ") + recipient;
    return text;
}

std::vector<std::string> MailComposeText::addresses(const std::string& text) {
    std::vector<std::string> addresses;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        std::string address = text.substr(start, end - start);
        // For "a, ,b" the middle piece is a single blank: find_first_not_of returns npos, so erase
        // empties it and it is dropped below.
        address.erase(0, address.find_first_not_of(" \t"));
        address.erase(address.find_last_not_of(" \t") + 1);
        if (!address.empty()) addresses.push_back(address);
        start = end + 1;
    }
    return addresses;
}

}  // namespace velora::platform::ui

#include "Classes/messages/MessageText.h"

#include <algorithm>

#include "platform/foundation/TextEncoding.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {
// UTF-8 lead bytes from 0xC4 up start characters from U+0100 up.
constexpr unsigned char kFirstLeadBeyondLatin1 = 0xC4;
}  // namespace

std::optional<std::string> MessageText::reread(std::string_view received) {
    if (!fitsLatin1(received)) return std::string(received);
    return TextEncoding::latin1TextAsUtf8(received);
}

bool MessageText::fitsLatin1(std::string_view utf8) {
    return std::none_of(utf8.begin(), utf8.end(),
                        [](char c) { return static_cast<unsigned char>(c) >= kFirstLeadBeyondLatin1; });
}

}  // namespace velora::app

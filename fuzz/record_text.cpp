// A message record's text as the record screens show it, any bytes: the
// first byte sets the width it is measured in.
#include <cstdint>
#include <string>

#include "Classes/messages/RecordText.h"

using velora::app::RecordText;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string shown = RecordText::escaped(RecordText::flattenHTML(text));
    RecordText::height(shown, 1 + data[0] * 2);
    return 0;
}

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// An Office format the web view converts, and the office suite's import
// filter for it: a document is read with that filter alone, so bytes of
// another kind (a web page or an OpenDocument named .docx) are not
// converted, and the suite never reads them as what they are. Thread-safe.
struct OfficeFormat {
    // Letters only: names the file the suite reads.
    std::string extension;
    std::string importFilter;

    // Told by the document's extension, else by its type, else by its
    // first bytes (libmagic); none when none of them names a format of
    // Word, Excel, PowerPoint or RTF.
    static std::optional<OfficeFormat> of(std::string_view mimeType, std::string_view extension,
                                          std::span<const std::uint8_t> bytes);
};

}  // namespace velora::platform::ui

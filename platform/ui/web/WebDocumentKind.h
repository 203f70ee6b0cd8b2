#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// How a web view shows a loaded document. Decided by the reply's type when
// it names one, else by the address's extension, else by the first bytes
// (libmagic), so that a PDF sent as "application/octet-stream" without an
// extension still shows as a PDF; a "text" whose first bytes plainly show
// another kind is of that kind. Thread-safe.
enum class WebDocumentKind {
    Html,
    Text,
    Image,
    Pdf,
    // Word, Excel, PowerPoint and RTF: shown once converted to PDF.
    Office,
    // Nothing the view can show (archives, e-book packages, unknown bytes).
    Unsupported,
};

// The kind that a document's first bytes plainly show, whatever it is
// called: a PDF's or a picture's signature; none for anything else.
std::optional<WebDocumentKind> webDocumentKindOfSignature(std::span<const std::uint8_t> bytes);

// libmagic's type of the bytes, lower case; empty when it tells none.
std::string webDocumentTypeOfBytes(std::span<const std::uint8_t> bytes);

WebDocumentKind webDocumentKindOf(std::string_view mimeType, std::string_view extension,
                                  std::span<const std::uint8_t> bytes);

}  // namespace velora::platform::ui

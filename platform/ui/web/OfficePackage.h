#pragma once

#include <optional>

#include "platform/foundation/Value.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// Word, Excel and PowerPoint documents of the XML kind are zip packages whose
// relationship parts ("*.rels") name the files a part refers to. A target
// outside the package (TargetMode "External", or one given as an absolute
// address) would have the office suite read any file or address it names
// while converting: a picture linked to a private file would show in the
// converted copy, one linked to a pipe would hold the converter up.
class OfficePackage {
public:
    // The largest relationship part read; a larger one is refused.
    static constexpr std::size_t kLargestRelationshipsPart = 4 << 20;

    // The document with every relationship to a target outside its package
    // dropped; the bytes as they are when they are not a zip package; none
    // when they look like one that cannot be read, or a relationship part of
    // it is not well-formed or too large.
    static std::optional<Bytes> withoutExternalLinks(const Bytes& document);
};

}  // namespace velora::platform::ui

#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Value.h"
#include "support/system/Namespace.h"

namespace velora::testsupport {

// Documents for viewer tests. A PDF drawn with Cairo's PDF surface, one A4
// page per text (Chinese too, in the tree's fonts), each page with a filled
// band across its top so that drawn pages can be told from blank ones. An
// RTF written here. Word, Excel and PowerPoint documents that LibreOffice
// makes from markup written here, each showing kOfficeText.
class TestDocuments {
public:
    static constexpr double kPageWidth = 595;
    static constexpr double kPageHeight = 842;
    static constexpr double kBandHeight = 100;

    static constexpr const char* kOfficeText = "季度报告 Quarterly";

    static platform::Bytes pdf(const std::vector<std::string>& pageTexts);
    // Shows kOfficeText.
    static platform::Bytes rtf();
    // By extension: "docx", "doc", "xls", "ppt"; made in `folder`, the
    // converters side by side. LibreOffice takes seconds to start: call it
    // once per test program. Fails the test when one is missing.
    static std::map<std::string, platform::Bytes> officeDocuments(const std::string& folder);

    // A zip package of these parts (name, contents), compressed.
    static platform::Bytes package(const std::vector<std::pair<std::string, std::string>>& parts);
    // A Word document of the XML kind, written here, that shows kOfficeText
    // and one picture per target, each linked to its target outside the
    // package (a "file:" address) rather than held in it.
    static platform::Bytes wordLinkingPictures(const std::vector<std::string>& targets);
};

}  // namespace velora::testsupport

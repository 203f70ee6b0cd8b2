#pragma once

#include <string>
#include <string_view>

#include "platform/foundation/Value.h"
#include "formats/xml/Namespace.h"

namespace velora::formats::xml {

// Builds the XML text of one request body, piece by piece, in call order.
// Names are written as given (a missing one as "(null)"); text and attribute
// values are escaped and CDATA values split around "]]>", so no value can
// change the document's structure. Nesting is the caller's job. One thread.
class ZXml {
public:
    ZXml();

    void addNodeHead(const Value& name);
    void addNodeHeadWithAtti(const Value& name);
    void addAttr(const Value& name, const Value& value);
    void completeNodeHeadWithAtti();
    // Ends an opening tag as an empty element: "/>".
    void completeEmptyNodeHeadWithAtti();
    void addNodeEnd(const Value& name);
    // A missing text appends nothing.
    void addNodeValue(const Value& text);
    // A missing value gives an empty tag pair.
    void addNode(const Value& name, const Value& value);
    void addEmptyNode(const Value& name);
    void addNodeWithQuotText(const Value& name, const Value& value);
    // Nothing at all when the name is missing.
    void addCDataNode(const Value& name, const Value& value);
    void addCDataNodeValue(const Value& text);
    void addNodeFeedBackTile(const Value& text);
    void addNodeFeedBackContent(const Value& text);

    const std::string& getXml() const { return xml_; }

private:
    static constexpr std::size_t kInitialCapacity = 64;

    std::string xml_;

    void appendEscaped(const Value& text);
    void appendCData(const Value& text);
};

}  // namespace velora::formats::xml

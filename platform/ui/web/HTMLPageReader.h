#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <libxml/HTMLparser.h>

#include "platform/foundation/Url.h"
#include "platform/ui/web/WebPage.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// Reads an HTML document, as it came from outside, into the page a web view
// shows, with libxml2's forgiving HTML parser (no network, no entities from
// outside). Links, images and form actions are resolved against the
// document's base ("<base href>", else its own address). Scripts, styles
// and templates show nothing; nothing is run. Inline styles (WebPageStyle)
// pass from each element to what it holds, and a table's rows lay their
// cells out side by side. Elements nested deeper than kDeepestElement are
// left out and their text read as the deepest element's (libxml2 would give
// up on the document there). Single use; any thread.
class HTMLPageReader {
public:
    static constexpr int kDeepestElement = 200;

    // An empty `charset` lets the document's own declaration (or libxml2's
    // guess) decide.
    static WebPage read(std::string_view html, const Url& documentURL, std::string_view charset = {});

private:
    explicit HTMLPageReader(const Url& documentURL) : base_(documentURL), documentURL_(documentURL) {}

    struct Flattening;
    static xmlDoc* parse(std::string_view html, const char* charset);
    static void startElementFlattening(void* parser, const xmlChar* name, const xmlChar** attributes);
    static void endElementFlattening(void* parser, const xmlChar* name);

    WebPage page_;
    Url base_;
    Url documentURL_;
    bool lineBreakPending_ = true;
    // The text run being read, and the link being read.
    std::optional<WebPageElement> text_;
    std::optional<WebPageElement> link_;
    std::optional<std::size_t> form_;
    // The style of each element being read, the page's own first.
    std::vector<WebPageStyle> styles_{WebPageStyle{}};
    // The table row being read: its cell count and the cell being read.
    int columns_ = 0;
    int column_ = -1;
    bool cellPending_ = false;

    void walk(xmlNode* root);
    // False when the element's children are not to be read.
    bool enter(xmlNode* element);
    void leave(xmlNode* element);
    void addText(const std::string& text);
    void flushText();
    void add(WebPageElement element);
    // The style and table cell of the element being read.
    void place(WebPageElement& element);
    void addImage(xmlNode* element);
    void addInput(xmlNode* element);
    void addSelect(xmlNode* element);
    std::optional<Url> resolved(const std::string& reference) const;

    static bool isBlock(std::string_view name);
    // "<center>" or a block with align="center": what it holds is centred.
    static bool centres(xmlNode* element);
    static std::string attribute(xmlNode* element, const char* name);
    static std::string collapsedContent(xmlNode* node);
    static std::string collapsed(std::string_view text);
};

}  // namespace velora::platform::ui

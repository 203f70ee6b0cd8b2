/*
 * Turns HTML bytes into a libxml2 tree, then walks that tree into the flat, ordered element list
 * of a WebPage. While libxml2 parses, two replaced handlers cap the depth of the tree. walk()
 * pairs each enter() with one leave(), and between them they keep the style stack, current form,
 * table row and link in step with the position in the tree. Text gathers in text_ or link_ until
 * something ends the run, so text_ is flushed before another element is added, or the page would
 * lose document order. lineBreakPending_ and cellPending_ carry a break forward to the next
 * element placed.
 */
#include "platform/ui/web/HTMLPageReader.h"

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <string>
#include <utility>

#include <libxml/encoding.h>
#include <libxml/parserInternals.h>

#include "platform/foundation/Text.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

constexpr int kParseOptions = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;

// The view points into the node, so it is valid only while the tree lives. libxml2's HTML parser
// stores tag names in lower case, so comparisons need no case folding.
std::string_view nameOf(const xmlNode* node) { return reinterpret_cast<const char*>(node->name); }

// A form field or button of the form being read.
WebPageElement control(WebPageElement::Kind kind, std::string text, std::string name, std::string inputType,
                       std::optional<std::size_t> form) {
    WebPageElement element;
    element.kind = kind;
    element.text = std::move(text);
    element.name = std::move(name);
    element.inputType = std::move(inputType);
    element.form = form;
    return element;
}

WebPageElement shown(WebPageElement::Kind kind, std::string text, std::optional<Url> url = std::nullopt) {
    WebPageElement element;
    element.kind = kind;
    element.text = std::move(text);
    element.url = std::move(url);
    return element;
}

struct DocumentDeleter {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

struct ParserDeleter {
    void operator()(htmlParserCtxt* parser) const { htmlFreeParserCtxt(parser); }
};

}  // namespace

// The parser's own handlers, and how deep the tree being built is.
struct HTMLPageReader::Flattening {
    startElementSAXFunc startElement = nullptr;
    endElementSAXFunc endElement = nullptr;
    charactersSAXFunc characters = nullptr;
    int keptDepth = 0;
    // Open elements beyond the limit, which the tree never sees. It is above zero only while
    // keptDepth is at kDeepestElement.
    int leftOut = 0;

    static Flattening& of(void* parser) {
        // Handlers are passed only the parser context, so the counters travel in its _private
        // field, which parse() sets before parsing starts.
        return *static_cast<Flattening*>(static_cast<htmlParserCtxt*>(parser)->_private);
    }
};

// An element left out still parts the words on either side when it is a block.
void HTMLPageReader::startElementFlattening(void* parser, const xmlChar* name, const xmlChar** attributes) {
    Flattening& flattening = Flattening::of(parser);
    // With a limit of 200, the 201st nested element only raises leftOut to 1. Its text still lands
    // in the 200th, because the characters handler is not replaced.
    if (flattening.keptDepth < kDeepestElement) {
        ++flattening.keptDepth;
        flattening.startElement(parser, name, attributes);
        return;
    }
    ++flattening.leftOut;
    // Adjacent character data is joined into one text node, so without this blank "one" and "two"
    // on either side of the tag would read as "onetwo". collapsed() later drops any surplus.
    if (isBlock(reinterpret_cast<const char*>(name))) flattening.characters(parser, BAD_CAST " ", 1);
}

// The parser ends elements innermost first, and those left out are the innermost.
void HTMLPageReader::endElementFlattening(void* parser, const xmlChar* name) {
    Flattening& flattening = Flattening::of(parser);
    // These ends must not reach libxml2, or it would close kept elements too early. With 202
    // nested elements the first two ends take leftOut from 2 to 0, and the third closes the 200th.
    if (flattening.leftOut > 0) {
        --flattening.leftOut;
        if (isBlock(reinterpret_cast<const char*>(name))) flattening.characters(parser, BAD_CAST " ", 1);
        return;
    }
    --flattening.keptDepth;
    flattening.endElement(parser, name);
}

xmlDoc* HTMLPageReader::parse(std::string_view html, const char* charset) {
    std::unique_ptr<htmlParserCtxt, ParserDeleter> parser(
        htmlCreateMemoryParserCtxt(html.data(), static_cast<int>(html.size())));
    if (!parser || !parser->sax) return nullptr;
    // Undeclared text is tried as UTF-8 before Latin-1, as htmlReadMemory does.
    parser->charset = XML_CHAR_ENCODING_UTF8;
    htmlCtxtUseOptions(parser.get(), kParseOptions);
    if (charset) {
        xmlCharEncodingHandler* handler = xmlFindCharEncodingHandler(charset);
        if (!handler) return nullptr;
        xmlSwitchToEncoding(parser.get(), handler);
        // The given charset overrides the document's own declaration.
        parser->input->encoding = xmlStrdup(BAD_CAST charset);
    }
    // The parser's handlers are saved before the lines below overwrite them, or each replacement
    // would call itself without end. The struct can live on the stack because the handlers run
    // only inside htmlParseDocument.
    Flattening flattening{parser->sax->startElement, parser->sax->endElement, parser->sax->characters};
    parser->_private = &flattening;
    parser->sax->startElement = startElementFlattening;
    parser->sax->endElement = endElementFlattening;
    htmlParseDocument(parser.get());
    // Freeing a parser context does not free its document, so the tree passes to the caller, who
    // must release it with xmlFreeDoc.
    return std::exchange(parser->myDoc, nullptr);
}

WebPage HTMLPageReader::read(std::string_view html, const Url& documentURL, std::string_view charset) {
    HTMLPageReader reader(documentURL);
    // libxml2 takes the length as an int, so input longer than that gives an empty page instead of
    // a wrapped length.
    if (html.size() > INT_MAX) return reader.page_;
    const std::string encoding(charset);
    auto parseAs = [&](const char* charsetName) {
        return std::unique_ptr<xmlDoc, DocumentDeleter>(parse(html, charsetName));
    };
    auto document = parseAs(encoding.empty() ? nullptr : encoding.c_str());
    // A charset libxml2 does not know: the document's own declaration decides.
    if (!document && !encoding.empty()) document = parseAs(nullptr);
    if (document) reader.walk(xmlDocGetRootElement(document.get()));
    reader.flushText();
    return std::move(reader.page_);
}

// Cells (td, th) are not in the list, so they do not each ask for a new line; place() marks them
// by column instead. br and hr are in it although they hold nothing, since they too end a line.
bool HTMLPageReader::isBlock(std::string_view name) {
    static constexpr std::array<std::string_view, 33> kBlocks = {
        "address", "article", "aside", "blockquote", "body", "br", "center", "dd", "div", "dl", "dt",
        "fieldset", "footer", "form", "h1", "h2", "h3", "h4", "h5", "h6", "header", "hr", "html",
        "legend", "li", "nav", "ol", "p", "pre", "section", "table", "tr", "ul"};
    for (std::string_view block : kBlocks) {
        if (block == name) return true;
    }
    return false;
}

std::string HTMLPageReader::attribute(xmlNode* element, const char* name) {
    xmlChar* value = xmlGetProp(element, reinterpret_cast<const xmlChar*>(name));
    if (!value) return {};
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

std::string HTMLPageReader::collapsed(std::string_view text) {
    std::string out;
    bool blank = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
            // A blank is only noted here and written before the next visible character, so blanks
            // at either end vanish and inner ones shrink to one: " a", a tab, a newline and "b "
            // give "a b".
            blank = !out.empty();
        } else {
            if (blank) out += ' ';
            blank = false;
            out += c;
        }
    }
    return out;
}

std::string HTMLPageReader::collapsedContent(xmlNode* node) {
    xmlChar* content = xmlNodeGetContent(node);
    if (!content) return {};
    std::string text = collapsed(reinterpret_cast<const char*>(content));
    xmlFree(content);
    return text;
}

std::optional<Url> HTMLPageReader::resolved(const std::string& reference) const {
    std::optional<Url> url = Url::parse(collapsed(reference), base_);
    // Compared in lower case, so "JavaScript:" is refused too. An anchor refused here is read as
    // ordinary text, and an image keeps its place without a URL.
    if (url && Text::lowercase(url->scheme()) == "javascript") return std::nullopt;
    return url;
}

void HTMLPageReader::walk(xmlNode* root) {
    // Depth-first through the parent links: no recursion, however deep the document.
    xmlNode* node = root;
    while (node) {
        bool descend = false;
        if (node->type == XML_ELEMENT_NODE) {
            descend = enter(node);
        } else if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            addText(collapsed(reinterpret_cast<const char*>(node->content)));
        }
        if (descend && node->children) {
            node = node->children;
            continue;
        }
        // Also reached when enter() returned false, so such an element is still left. leave() pops
        // the style that enter() pushed; skipping it would shift the styles of everything after.
        if (node->type == XML_ELEMENT_NODE) leave(node);
        // Climbs to the nearest node with a next sibling, leaving each parent on the way since its
        // children are done. Stopping at the root keeps the walk off the root's own siblings.
        while (node && node != root && !node->next) {
            node = node->parent;
            if (node && node->type == XML_ELEMENT_NODE) leave(node);
        }
        node = node && node != root ? node->next : nullptr;
    }
}

bool HTMLPageReader::centres(xmlNode* element) {
    return nameOf(element) == "center" ||
           (isBlock(nameOf(element)) && Text::lowercase(attribute(element, "align")) == "center");
}

bool HTMLPageReader::enter(xmlNode* element) {
    const std::string_view name = nameOf(element);
    WebPageStyle inherited = styles_.back();
    if (centres(element)) inherited.alignment = UITextAlignment::Center;
    // Pushed before any return below, because leave() pops a style whatever the tag was.
    styles_.push_back(inherited.child(attribute(element, "style")));
    if (name == "tr") {
        flushText();
        columns_ = 0;
        for (xmlNode* cell = element->children; cell; cell = cell->next) {
            if (cell->type == XML_ELEMENT_NODE && (nameOf(cell) == "td" || nameOf(cell) == "th")) ++columns_;
        }
        column_ = -1;
    }
    if ((name == "td" || name == "th") && columns_ > 0) {
        flushText();
        // In a row of 3 cells the column runs 0, 1, 2, starting from the -1 set by the row. The
        // cap keeps a cell that was not counted, such as one that is no direct child of the row,
        // inside it.
        column_ = std::min(column_ + 1, columns_ - 1);
        cellPending_ = true;
    }
    if (name == "script" || name == "style" || name == "noscript" || name == "template") return false;
    if (isBlock(name)) lineBreakPending_ = true;
    if (name == "title") {
        if (page_.title().empty()) page_.setTitle(collapsedContent(element));
        return false;
    }
    if (name == "base") {
        if (std::optional<Url> base = Url::parse(attribute(element, "href"), documentURL_)) base_ = *base;
        return false;
    }
    if (name == "a" && !link_) {
        if (std::optional<Url> target = resolved(attribute(element, "href"))) {
            // Text before the link goes out first. The link then stays in link_ until leave() sees
            // its end, gathering text and image alternatives meanwhile.
            flushText();
            link_ = shown(WebPageElement::Kind::Link, "", target);
            place(*link_);
            link_->startsLine = lineBreakPending_;
            lineBreakPending_ = false;
        }
        return true;
    }
    if (name == "img") {
        addImage(element);
        return false;
    }
    if (name == "form") {
        const std::string method = Text::uppercase(attribute(element, "method"));
        std::optional<Url> action = Url::parse(attribute(element, "action"), base_);
        form_ = page_.addForm({method == "POST" ? "POST" : "GET", action.value_or(documentURL_)});
        return true;
    }
    if (name == "input") {
        addInput(element);
        return false;
    }
    if (name == "textarea") {
        add(control(WebPageElement::Kind::Field, collapsedContent(element), attribute(element, "name"), "textarea",
                    form_));
        return false;
    }
    if (name == "select") {
        addSelect(element);
        return false;
    }
    if (name == "button") {
        add(control(WebPageElement::Kind::Button, collapsedContent(element), attribute(element, "name"), "submit",
                    form_));
        return false;
    }
    return true;
}

void HTMLPageReader::leave(xmlNode* element) {
    const std::string_view name = nameOf(element);
    if (styles_.size() > 1) styles_.pop_back();
    if (name == "td" || name == "th") flushText();
    if (name == "tr") {
        flushText();
        columns_ = 0;
        cellPending_ = false;
    }
    if (name == "a" && link_) {
        WebPageElement link = std::move(*link_);
        link_.reset();
        page_.addElement(std::move(link));
    }
    if (name == "form") form_.reset();
    if (isBlock(name)) lineBreakPending_ = true;
}

void HTMLPageReader::addInput(xmlNode* element) {
    std::string type = Text::lowercase(attribute(element, "type"));
    if (type.empty()) type = "text";
    if (type == "submit" || type == "button" || type == "reset" || type == "image") {
        std::string title = attribute(element, "value");
        if (title.empty()) title = type == "image" ? attribute(element, "alt") : "Submit";
        add(control(WebPageElement::Kind::Button, collapsed(title), attribute(element, "name"), type, form_));
        return;
    }
    // An unchecked box or choice sends nothing.
    if ((type == "checkbox" || type == "radio") && !xmlHasProp(element, reinterpret_cast<const xmlChar*>("checked"))) {
        return;
    }
    add(control(WebPageElement::Kind::Field, attribute(element, "value"), attribute(element, "name"), type, form_));
}

// Reduces the list to one field: the value of the first option marked selected, else of the first
// option. For A, B (selected), C, A is taken for the time being, B replaces it and the loop stops;
// with none marked, A stays.
void HTMLPageReader::addSelect(xmlNode* element) {
    std::string value;
    bool chosen = false;
    for (xmlNode* option = element->children; option; option = option->next) {
        if (option->type != XML_ELEMENT_NODE || nameOf(option) != "option") continue;
        const bool selected = xmlHasProp(option, reinterpret_cast<const xmlChar*>("selected")) != nullptr;
        if (chosen && !selected) continue;
        // xmlHasProp tells an empty value, which is kept, from a missing one, for which the
        // option's text stands in.
        value = xmlHasProp(option, reinterpret_cast<const xmlChar*>("value")) ? attribute(option, "value")
                                                                             : collapsedContent(option);
        chosen = true;
        if (selected) break;
    }
    add(control(WebPageElement::Kind::Field, value, attribute(element, "name"), "select", form_));
}

void HTMLPageReader::addText(const std::string& text) {
    // Blank text between tags collapses to nothing and must not use up a pending line break or
    // cell start.
    if (text.empty()) return;
    if (link_) {
        link_->text += (link_->text.empty() ? "" : " ") + text;
        return;
    }
    // Text joins the current run only while no line break or new cell is pending and the style is
    // the same. For a paragraph "a" followed by bare "b", leaving the paragraph sets
    // lineBreakPending_, so "b" becomes an element of its own.
    if (text_ && !lineBreakPending_ && !cellPending_ && text_->style == styles_.back()) {
        text_->text += " " + text;
        return;
    }
    flushText();
    text_ = shown(WebPageElement::Kind::Text, text);
    place(*text_);
    text_->startsLine = lineBreakPending_;
    lineBreakPending_ = false;
}

void HTMLPageReader::flushText() {
    if (text_) page_.addElement(std::move(*text_));
    text_.reset();
}

void HTMLPageReader::place(WebPageElement& element) {
    element.style = styles_.back();
    if (columns_ == 0) return;
    element.columns = columns_;
    // Content of a row met before its first cell finds column_ at -1 and goes to column 0.
    element.column = std::max(column_, 0);
    element.startsCell = std::exchange(cellPending_, false);
}

void HTMLPageReader::addImage(xmlNode* element) {
    const std::string alternative = collapsed(attribute(element, "alt"));
    if (link_) {
        link_->text += (link_->text.empty() || alternative.empty() ? "" : " ") + alternative;
        return;
    }
    WebPageElement image = shown(WebPageElement::Kind::Image, alternative, resolved(attribute(element, "src")));
    image.declaredWidth = WebPage::imageSideOf(attribute(element, "width"));
    image.declaredHeight = WebPage::imageSideOf(attribute(element, "height"));
    add(std::move(image));
}

void HTMLPageReader::add(WebPageElement element) {
    flushText();
    place(element);
    // A hidden field takes no place on the page.
    if (element.inputType != "hidden") {
        // For a hidden field the flag stays set, so the next visible element still starts the
        // line.
        element.startsLine = lineBreakPending_;
        lineBreakPending_ = false;
    }
    page_.addElement(std::move(element));
}

}  // namespace velora::platform::ui

#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Url.h"
#include "platform/graphics/PdfDocument.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/web/WebPageElement.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// What a web view shows of a document: its title, the things it shows in
// order (text, links, images, form fields and buttons) and its forms, laid
// out in lines as wide as the view (UIStringDrawing measures the text and
// wraps a long run by characters; a line is as high as its font's). A plain
// value; HTMLPageReader makes it from a document. A PDF's page shows its
// pages stacked a gap apart, each as wide as the view (copies share the
// document).
class WebPage {
public:
    struct Form {
        std::string method = "GET";  // upper case
        Url action;
    };

    // Form fields and buttons; text lines are as high as their font's line.
    static constexpr CGFloat kLineHeight = 20;
    static constexpr CGFloat kFontSize = 16;
    static constexpr CGFloat kUnboundedHeight = 1e7;
    // The box of an image without a picture or a size of its own.
    static constexpr CGFloat kImageSide = 100;
    // Between the pages of a PDF, where the view's backdrop shows.
    static constexpr CGFloat kPageGap = 12;
    // The largest side a page may give an image.
    static constexpr CGFloat kLargestImageSide = 2048;
    // Measuring and drawing a run of text costs with its length.
    static constexpr std::size_t kLongestRun = 2048;

    WebPage() = default;
    // A plain-text document: one text element per line.
    static WebPage fromPlainText(const std::string& text);
    // A picture alone, as wide as the view.
    static WebPage fromPicture(UIImageRef picture);
    static WebPage fromPdf(std::shared_ptr<const graphics::PdfDocument> document);

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::vector<WebPageElement>& elements() const { return elements_; }
    const std::vector<Form>& forms() const { return forms_; }
    // The PDF whose pages the DocumentPage elements are, if any.
    const graphics::PdfDocument* pdf() const { return pdf_.get(); }
    // A text run longer than kLongestRun goes in pieces (see WebPageElement::continuesRun).
    void addElement(WebPageElement element);
    std::size_t addForm(Form form);

    // The shown text, a line for each line of the page; fields and buttons
    // show their value and title, hidden fields nothing, PDF pages their text.
    std::string text() const;
    // The first link whose text is `text`.
    const WebPageElement* linkWithText(std::string_view text) const;
    // The element laid out at a point of the page.
    const WebPageElement* elementAt(CGPoint point) const;
    // The fields of a form, name and value, hidden ones included.
    std::vector<std::pair<std::string, std::string>> formFields(std::size_t form) const;

    // Places every element in lines no wider than `width` (a table cell in
    // its column's share of it), each line where its first element's style
    // aligns it; answers the height.
    CGFloat layOut(CGFloat width);
    // The same in steps, so that a long page shows before it is laid out
    // to its end: begin, then lay out more until done. Each step stops at
    // the end of the first line that reaches `bottom`, or of a line after
    // which `shouldPause` says so; it answers whether the page is done.
    // The elements not laid out yet have no place.
    void beginLayOut(CGFloat width);
    bool layOutMore(CGFloat bottom, const std::function<bool()>& shouldPause = {});
    bool isLaidOut() const { return layout_.next >= elements_.size(); }
    std::size_t laidOutCount() const { return layout_.next; }
    CGFloat laidOutHeight() const { return layout_.pageBottom; }
    // The decoded picture of the image element at `index`.
    void setImage(std::size_t index, UIImageRef image);

    // An image's "width" or "height" attribute in points; none for a value
    // that is not a positive number; at most kLargestImageSide.
    static std::optional<CGFloat> imageSideOf(std::string_view attribute);

private:
    std::string title_;
    std::vector<WebPageElement> elements_;
    std::vector<Form> forms_;
    std::shared_ptr<const graphics::PdfDocument> pdf_;
    // Where the layout has come to: the line being filled in its region
    // (the page, or a table cell's column) and the next element to place.
    struct Layout {
        CGFloat width = 0;
        CGFloat space = 0;
        CGFloat left = 0;
        CGFloat regionWidth = 0;
        CGFloat x = 0;
        CGFloat y = 0;
        CGFloat lineBottom = 0;  // of the region's current line
        CGFloat pageBottom = 0;
        CGFloat rowTop = 0;
        bool lineStarted = false;
        std::size_t lineStart = 0;
        std::size_t next = 0;
    };
    Layout layout_;

    static bool isShown(const WebPageElement& element);
    static CGSize sizeOf(const WebPageElement& element, CGFloat width);
    static CGSize imageSizeOf(const WebPageElement& element, CGFloat width);
    void place(std::size_t index);
    // Moves the last line of a piece of a long run that a whole line would
    // not end with to the start of the piece after it.
    void handOnLastLine(std::size_t index, CGFloat width);
    // Whether the line ends before the element at `next` (a table row
    // never ends a step).
    bool isLineEnd(std::size_t next) const;
    void endLine(std::size_t end);
    // Moves the laid-out elements [first, end), one line of the region
    // [left, left + width), where the line's alignment puts it.
    void alignLine(std::size_t first, std::size_t end, CGFloat left, CGFloat width);
};

}  // namespace velora::platform::ui

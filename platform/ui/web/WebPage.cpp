/*
 * Turns plain text, a picture or a PDF into a list of elements and places them as lines of boxes
 * within a given width. Layout works in steps: beginLayOut resets the cursor in layout_, then
 * layOutMore is called until it returns true; layOut does both at once. place gives an element its
 * frame, and endLine aligns a line once its last element is known. Text too long for one element
 * is cut by addElement, and handOnLastLine moves text between the pieces so that the cuts do not
 * show as short lines.
 */
#include "platform/ui/web/WebPage.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <utility>

#include "platform/ui/UIStringDrawing.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {
constexpr CGFloat kFieldWidth = 200;
constexpr CGFloat kControlPadding = 12;
}  // namespace

// Each line becomes an element of its own, a blank one too, which keeps its height because sizeOf
// never goes below the font's line height. A final newline adds no extra line, and an empty text
// gives a page without elements.
WebPage WebPage::fromPlainText(const std::string& text) {
    WebPage page;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        WebPageElement element;
        element.text = line;
        element.startsLine = true;
        page.addElement(std::move(element));
    }
    return page;
}

WebPage WebPage::fromPicture(UIImageRef picture) {
    WebPage page;
    WebPageElement element;
    element.kind = WebPageElement::Kind::Image;
    element.image = std::move(picture);
    element.startsLine = true;
    element.fillsWidth = true;
    page.addElement(std::move(element));
    return page;
}

// The document must not be null. The page sizes are stored as declared sizes so that imageSizeOf
// can scale by them without drawing: a page of 600 by 800 in a width of 300 takes 300 by 400.
WebPage WebPage::fromPdf(std::shared_ptr<const graphics::PdfDocument> document) {
    WebPage page;
    for (std::size_t index = 0; index < document->pageCount(); ++index) {
        WebPageElement element;
        element.kind = WebPageElement::Kind::DocumentPage;
        element.page = index;
        element.startsLine = true;
        element.spaceAbove = index > 0 ? kPageGap : 0;
        element.fillsWidth = true;
        element.declaredWidth = document->pageSize(index).width;
        element.declaredHeight = document->pageSize(index).height;
        page.addElement(std::move(element));
    }
    page.pdf_ = std::move(document);
    return page;
}

// Only Text is cut into pieces; a long link stays one element, so linkWithText can still match its
// whole text.
void WebPage::addElement(WebPageElement element) {
    if (element.kind != WebPageElement::Kind::Text || element.text.size() <= kLongestRun) {
        elements_.push_back(std::move(element));
        return;
    }
    const std::string run = std::exchange(element.text, {});
    std::string_view rest = run;
    WebPageElement piece = std::move(element);
    while (!rest.empty()) {
        std::size_t length = rest.size();
        std::size_t blanks = 0;
        if (length > kLongestRun) {
            // A blank in the second half of the allowed length is a good enough place to cut; an
            // earlier one would leave a very short piece. The blank itself is dropped, and
            // continuesRun stays false to tell text() and handOnLastLine to put it back.
            const std::size_t blank = rest.rfind(' ', kLongestRun);
            if (blank != std::string_view::npos && blank >= kLongestRun / 2) {
                length = blank;
                blanks = 1;
            } else {
                length = kLongestRun;
                // Between two characters, where the bytes are UTF-8.
                while (length > 1 && (static_cast<unsigned char>(rest[length]) & 0xC0) == 0x80) --length;
            }
        }
        piece.text = std::string(rest.substr(0, length));
        rest.remove_prefix(length + blanks);
        elements_.push_back(piece);
        // Set after the first piece is stored, so only the later ones flow on from it instead of
        // starting a line or a table cell.
        piece.startsLine = false;
        piece.startsCell = false;
        piece.continuesRun = blanks == 0;
        piece.isLaterPiece = true;
    }
}

std::size_t WebPage::addForm(Form form) {
    forms_.push_back(std::move(form));
    return forms_.size() - 1;
}

// Hidden fields stay among the elements because formFields must still send them, but they take no
// room, text or taps.
bool WebPage::isShown(const WebPageElement& element) {
    return !(element.kind == WebPageElement::Kind::Field && element.inputType == "hidden");
}

std::string WebPage::text() const {
    std::string text;
    bool first = true;
    for (const WebPageElement& element : elements_) {
        if (!isShown(element)) continue;
        // A new line wins over a space, and pieces cut inside a word join without either. The
        // first shown element gets no separator.
        if (element.startsLine && !first) {
            text += '\n';
        } else if (!first && !element.continuesRun && !element.text.empty() && !text.empty() && text.back() != '\n') {
            text += ' ';
        }
        text += element.kind == WebPageElement::Kind::DocumentPage && pdf_ ? pdf_->pageText(element.page)
                                                                           : element.text;
        first = false;
    }
    return text;
}

const WebPageElement* WebPage::linkWithText(std::string_view text) const {
    for (const WebPageElement& element : elements_) {
        if (element.kind == WebPageElement::Kind::Link && element.text == text) return &element;
    }
    return nullptr;
}

const WebPageElement* WebPage::elementAt(CGPoint point) const {
    for (const WebPageElement& element : elements_) {
        if (isShown(element) && CGRectContainsPoint(element.frame, point)) return &element;
    }
    return nullptr;
}

// Pairs come in page order, with repeated names kept. Fields without a name are left out, and so
// are buttons.
std::vector<std::pair<std::string, std::string>> WebPage::formFields(std::size_t form) const {
    std::vector<std::pair<std::string, std::string>> fields;
    for (const WebPageElement& element : elements_) {
        if (element.kind == WebPageElement::Kind::Field && element.form == form && !element.name.empty()) {
            fields.emplace_back(element.name, element.text);
        }
    }
    return fields;
}

// A number below 1 counts as not given, so the picture's own size decides; one above
// kLargestImageSide is cut to it.
std::optional<CGFloat> WebPage::imageSideOf(std::string_view attribute) {
    const auto number = WebPageStyle::leadingNumber(attribute);
    if (!number || number->first < 1) return std::nullopt;
    return static_cast<CGFloat>(std::min<double>(number->first, kLargestImageSide));
}

// Only the picture changes: the element keeps its frame until the page is laid out again.
void WebPage::setImage(std::size_t index, UIImageRef image) { elements_.at(index).image = std::move(image); }

CGSize WebPage::imageSizeOf(const WebPageElement& element, CGFloat width) {
    CGSize size{kImageSide, kImageSide};
    if (element.image && element.image->size().width > 0 && element.image->size().height > 0) {
        size = element.image->size();
        // One side given: the other follows the picture's proportions.
        if (element.declaredWidth && !element.declaredHeight) {
            // A picture of 400 by 300 with a declared width of 200 becomes 200 by 150.
            size = {*element.declaredWidth, size.height * *element.declaredWidth / size.width};
        } else if (element.declaredHeight && !element.declaredWidth) {
            size = {size.width * *element.declaredHeight / size.height, *element.declaredHeight};
        }
    }
    if (element.declaredWidth) size.width = *element.declaredWidth;
    if (element.declaredHeight) size.height = *element.declaredHeight;
    // Scales up as well as down, unlike the limit below: 100 by 50 in a width of 320 becomes 320
    // by 160.
    if (element.fillsWidth && width > 0) return {width, size.height * width / size.width};
    // Wider than the line: scaled down whole.
    if (size.width > width && width > 0) size = {width, size.height * width / size.width};
    return size;
}

CGSize WebPage::sizeOf(const WebPageElement& element, CGFloat width) {
    const UIFont font = element.style.font();
    switch (element.kind) {
        case WebPageElement::Kind::Image:
        case WebPageElement::Kind::DocumentPage: return imageSizeOf(element, width);
        case WebPageElement::Kind::Field: return {kFieldWidth, kLineHeight + 4};
        case WebPageElement::Kind::Button: {
            const CGSize text = UIStringDrawing::sizeWithFont(element.text, font);
            return {std::min(width, text.width + 2 * kControlPadding), kLineHeight + 4};
        }
        case WebPageElement::Kind::Text:
        case WebPageElement::Kind::Link: break;
    }
    // A run wider than a line wraps by characters onto as many full lines as
    // it needs, as the text measures itself, so a box measured for it holds it.
    const CGSize line = UIStringDrawing::sizeWithFont(element.text, font);
    if (line.width <= width) return {line.width, std::max(line.height, font.lineHeight())};
    const CGSize wrapped = UIStringDrawing::sizeWithFont(element.text, font, {width, kUnboundedHeight},
                                                         UILineBreakMode::CharacterWrap);
    return {width, wrapped.height};
}

CGFloat WebPage::layOut(CGFloat width) {
    beginLayOut(width);
    layOutMore(std::numeric_limits<CGFloat>::max());
    return layout_.pageBottom;
}

// Clearing the frames keeps elements not yet placed from showing at their old positions. Text that
// handOnLastLine has moved is not moved back.
void WebPage::beginLayOut(CGFloat width) {
    layout_ = {};
    layout_.width = width;
    layout_.regionWidth = width;
    layout_.space = UIStringDrawing::sizeWithFont(" ", UIFont::systemFontOfSize(kFontSize)).width;
    for (WebPageElement& element : elements_) element.frame = {};
}

// Stops only after a whole line, so what is placed so far is already aligned, and places at least
// one line per call while elements remain. Returns true once nothing is left to place.
bool WebPage::layOutMore(CGFloat bottom, const std::function<bool()>& shouldPause) {
    while (layout_.next < elements_.size()) {
        place(layout_.next++);
        if (!isLineEnd(layout_.next)) continue;
        endLine(layout_.next);
        if (layout_.pageBottom >= bottom || (shouldPause && shouldPause())) break;
    }
    if (layout_.next < elements_.size()) return false;
    endLine(elements_.size());
    return true;
}

bool WebPage::isLineEnd(std::size_t next) const {
    if (next >= elements_.size()) return true;
    const WebPageElement& element = elements_[next];
    // A table's rows are laid out whole.
    if (element.columns > 0 || layout_.regionWidth != layout_.width) return false;
    // A line that ends only because the next element is too wide is not seen here; place finds
    // that out when it measures the element.
    return element.startsLine || layout_.x > layout_.left + layout_.regionWidth;
}

void WebPage::endLine(std::size_t end) {
    alignLine(layout_.lineStart, end, layout_.left, layout_.regionWidth);
    // Moving the start on keeps a line from being aligned twice, which would add its shift a
    // second time.
    layout_.lineStart = end;
}

void WebPage::place(std::size_t index) {
    Layout& at = layout_;
    WebPageElement& element = elements_[index];
    if (!isShown(element)) {
        element.frame = {};
        return;
    }
    // The region lines fill: the page, or a table cell's column.
    if (element.columns > 0 && element.startsCell) {
        endLine(index);
        // Column 0 opens a row below everything placed so far; the other cells go back up to the
        // same top. With a width of 300 and 3 columns, column 1 spans 100 to 200.
        if (element.column == 0) at.rowTop = at.pageBottom;
        at.regionWidth = at.width / static_cast<CGFloat>(element.columns);
        at.left = at.regionWidth * static_cast<CGFloat>(element.column);
        at.x = at.left;
        at.y = at.lineBottom = at.rowTop;
        at.lineStarted = false;
    } else if (element.columns == 0 && at.regionWidth != at.width) {
        endLine(index);
        at.left = 0;
        at.regionWidth = at.width;
        at.x = 0;
        at.y = at.lineBottom = at.pageBottom;
        at.lineStarted = false;
    }
    // Must come before measuring, as it may shorten this element's text.
    if (index + 1 < elements_.size() && elements_[index + 1].isLaterPiece) handOnLastLine(index, at.regionWidth);
    const CGSize size = sizeOf(element, at.regionWidth);
    // An element too wide for the region stays where it is when it is the first on its line, since
    // moving down would gain no room.
    if (at.lineStarted && (element.startsLine || at.x + size.width > at.left + at.regionWidth)) {
        endLine(index);
        at.x = at.left;
        at.y = at.lineBottom + (element.startsLine ? element.spaceAbove : 0);
    }
    element.frame = {{at.x, at.y}, size};
    at.x += size.width + at.space;
    at.lineBottom = std::max(at.lineBottom, at.y + size.height);
    at.pageBottom = std::max(at.pageBottom, at.lineBottom);
    at.lineStarted = true;
}

void WebPage::handOnLastLine(std::size_t index, CGFloat width) {
    WebPageElement& piece = elements_[index];
    WebPageElement& next = elements_[index + 1];
    const UIFont font = piece.style.font();
    const std::size_t start = UIStringDrawing::lastLineStart(piece.text, font, width, UILineBreakMode::CharacterWrap);
    // A start of 0 means the piece is a single line; handing that on would leave the piece empty.
    if (start == 0 || next.text.empty()) return;
    const std::string_view lastLine = std::string_view(piece.text).substr(start);
    // A line that would take no more is whole: laid out again, the page keeps it.
    std::size_t nextCharacter = 1;
    while (nextCharacter < next.text.size() && (static_cast<unsigned char>(next.text[nextCharacter]) & 0xC0) == 0x80) {
        ++nextCharacter;
    }
    const std::string gap = next.continuesRun ? "" : " ";
    const std::string longer = std::string(lastLine) + gap + next.text.substr(0, nextCharacter);
    if (UIStringDrawing::sizeWithFont(longer, font).width > width) return;
    // With "the qui" as the last line and "ck fox" next, the next piece becomes "the quick fox".
    // The gap is now part of its text, so continuesRun is set to keep text() from adding another.
    next.text = std::string(lastLine) + gap + next.text;
    next.continuesRun = true;
    // Comes last because lastLine is a view into this text.
    piece.text.resize(start);
}

// The first shown element sets the alignment of the whole line. With 120 free, Center shifts by 60
// and anything else but Left by the full 120; a full line stays put.
void WebPage::alignLine(std::size_t first, std::size_t end, CGFloat left, CGFloat width) {
    std::optional<UITextAlignment> alignment;
    CGFloat right = left;
    for (std::size_t index = first; index < end; ++index) {
        if (!isShown(elements_[index])) continue;
        if (!alignment) alignment = elements_[index].style.alignment;
        right = std::max(right, CGRectGetMaxX(elements_[index].frame));
    }
    const CGFloat free = left + width - right;
    if (!alignment || *alignment == UITextAlignment::Left || free <= 0) return;
    const CGFloat shift = *alignment == UITextAlignment::Center ? free / 2 : free;
    for (std::size_t index = first; index < end; ++index) {
        if (isShown(elements_[index])) elements_[index].frame.origin.x += shift;
    }
}

}  // namespace velora::platform::ui

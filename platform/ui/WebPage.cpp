/*
 * Holds a page as a flat list of elements and flows them into lines from left to right. layOut
 * sizes each shown element with sizeOf, gives it a frame and lets centreLine shift each finished
 * line. elementAt reads those frames, so its answers are only as current as the last layout.
 * Hidden fields take no room and add no text, yet formFields still lists them.
 */
#include "platform/ui/WebPage.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/ui/UIStringDrawing.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {
constexpr CGFloat kImageSide = 100;
constexpr CGFloat kFieldWidth = 200;
constexpr CGFloat kControlPadding = 12;
}  // namespace

WebPage WebPage::fromPlainText(const std::string& text) {
    WebPage page;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // getline cuts at the line feed only, so text with CR LF endings would keep a stray
        // carriage return on each line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        WebPageElement element;
        element.text = line;
        element.startsLine = true;
        page.addElement(std::move(element));
    }
    return page;
}

std::size_t WebPage::addForm(Form form) {
    forms_.push_back(std::move(form));
    // The index is what elements store in their form member; forms are appended, so earlier
    // indices stay valid.
    return forms_.size() - 1;
}

bool WebPage::isShown(const WebPageElement& element) {
    return !(element.kind == WebPageElement::Kind::Field && element.inputType == "hidden");
}

std::string WebPage::text() const {
    std::string text;
    bool first = true;
    for (const WebPageElement& element : elements_) {
        if (!isShown(element)) continue;
        // The first shown element gets no separator, even if it starts a line. "A", "B" and a
        // line-starting "C" give "A B", a line break, then "C"; no space is put after a line break
        // or before an empty text.
        if (element.startsLine && !first) {
            text += '\n';
        } else if (!first && !element.text.empty() && !text.empty() && text.back() != '\n') {
            text += ' ';
        }
        text += element.text;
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

std::vector<std::pair<std::string, std::string>> WebPage::formFields(std::size_t form) const {
    std::vector<std::pair<std::string, std::string>> fields;
    for (const WebPageElement& element : elements_) {
        // Fields without a name are left out, and buttons are not fields, so they are not listed
        // either.
        if (element.kind == WebPageElement::Kind::Field && element.form == form && !element.name.empty()) {
            fields.emplace_back(element.name, element.text);
        }
    }
    return fields;
}

CGSize WebPage::sizeOf(const WebPageElement& element, CGFloat width) {
    const UIFont font = UIFont::systemFontOfSize(kFontSize);
    switch (element.kind) {
        case WebPageElement::Kind::Image: return {kImageSide, kImageSide};
        case WebPageElement::Kind::Field: return {kFieldWidth, kLineHeight + 4};
        case WebPageElement::Kind::Button: {
            const CGSize text = UIStringDrawing::sizeWithFont(element.text, font);
            return {std::min(width, text.width + 2 * kControlPadding), kLineHeight + 4};
        }
        case WebPageElement::Kind::Text:
        case WebPageElement::Kind::Link: break;
    }
    const CGSize text = UIStringDrawing::sizeWithFont(element.text, font);
    // A run wider than a line wraps onto as many full lines as it needs.
    const CGFloat lines = std::max<CGFloat>(1, std::ceil(text.width / width));
    // At width 300 a text 700 wide takes three lines and the full width. An empty text still
    // counts as one line, which keeps blank lines of plain text visible as gaps.
    return {lines > 1 ? width : text.width, lines * kLineHeight};
}

CGFloat WebPage::layOut(CGFloat width) {
    const CGFloat space = UIStringDrawing::sizeWithFont(" ", UIFont::systemFontOfSize(kFontSize)).width;
    CGFloat x = 0;
    CGFloat y = 0;
    CGFloat lineBottom = 0;
    bool lineStarted = false;
    std::size_t lineStart = 0;
    for (std::size_t index = 0; index < elements_.size(); ++index) {
        WebPageElement& element = elements_[index];
        if (!isShown(element)) {
            element.frame = {};
            continue;
        }
        const CGSize size = sizeOf(element, width);
        // An element that does not fit moves whole to the next line. The lineStarted test keeps
        // one wider than the page from leaving an empty line before it.
        if (lineStarted && (element.startsLine || x + size.width > width)) {
            centreLine(lineStart, index, width);
            lineStart = index;
            x = 0;
            // The next line starts below the tallest element so far, so text after an image clears
            // the whole image.
            y = lineBottom;
        }
        element.frame = {{x, y}, size};
        x += size.width + space;
        lineBottom = std::max(lineBottom, y + size.height);
        lineStarted = true;
    }
    // The loop centres a line only when another begins, so the last one is done here.
    centreLine(lineStart, elements_.size(), width);
    return lineBottom;
}

void WebPage::centreLine(std::size_t first, std::size_t end, CGFloat width) {
    if (first >= end || !elements_[first].centered) return;
    CGFloat right = 0;
    for (std::size_t index = first; index < end; ++index) right = std::max(right, CGRectGetMaxX(elements_[index].frame));
    // Half the free room goes to the left: a line ending at 100 on a page 320 wide moves by 110. A
    // line wider than the page stays at the left edge.
    const CGFloat shift = std::max<CGFloat>(0, (width - right) / 2);
    for (std::size_t index = first; index < end; ++index) {
        if (isShown(elements_[index])) elements_[index].frame.origin.x += shift;
    }
}

}  // namespace velora::platform::ui

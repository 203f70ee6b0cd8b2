#include "platform/ui/web/WebPage.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/ui/text/UIStringDrawing.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {
constexpr CGFloat kFieldWidth = 200;
constexpr CGFloat kControlPadding = 12;
}  // namespace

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

WebPage WebPage::fromPdf(std::shared_ptr<const graphics::PdfDocument> document) {
    WebPage page;
    for (std::size_t index = 0; index < document->pageCount(); ++index) {
        WebPageElement element;
        element.kind = WebPageElement::Kind::DocumentPage;
        element.page = index;
        element.startsLine = true;
        element.fillsWidth = true;
        element.declaredWidth = document->pageSize(index).width;
        element.declaredHeight = document->pageSize(index).height;
        page.addElement(std::move(element));
    }
    page.pdf_ = std::move(document);
    return page;
}

std::size_t WebPage::addForm(Form form) {
    forms_.push_back(std::move(form));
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
        if (element.startsLine && !first) {
            text += '\n';
        } else if (!first && !element.text.empty() && !text.empty() && text.back() != '\n') {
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

std::vector<std::pair<std::string, std::string>> WebPage::formFields(std::size_t form) const {
    std::vector<std::pair<std::string, std::string>> fields;
    for (const WebPageElement& element : elements_) {
        if (element.kind == WebPageElement::Kind::Field && element.form == form && !element.name.empty()) {
            fields.emplace_back(element.name, element.text);
        }
    }
    return fields;
}

std::optional<CGFloat> WebPage::imageSideOf(std::string_view attribute) {
    const auto number = WebPageStyle::leadingNumber(attribute);
    if (!number || number->first < 1) return std::nullopt;
    return static_cast<CGFloat>(std::min<double>(number->first, kLargestImageSide));
}

void WebPage::setImage(std::size_t index, UIImageRef image) { elements_.at(index).image = std::move(image); }

CGSize WebPage::imageSizeOf(const WebPageElement& element, CGFloat width) {
    CGSize size{kImageSide, kImageSide};
    if (element.image && element.image->size().width > 0 && element.image->size().height > 0) {
        size = element.image->size();
        // One side given: the other follows the picture's proportions.
        if (element.declaredWidth && !element.declaredHeight) {
            size = {*element.declaredWidth, size.height * *element.declaredWidth / size.width};
        } else if (element.declaredHeight && !element.declaredWidth) {
            size = {size.width * *element.declaredHeight / size.height, *element.declaredHeight};
        }
    }
    if (element.declaredWidth) size.width = *element.declaredWidth;
    if (element.declaredHeight) size.height = *element.declaredHeight;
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
    const CGFloat space = UIStringDrawing::sizeWithFont(" ", UIFont::systemFontOfSize(kFontSize)).width;
    // The region lines fill: the page, or a table cell's column.
    CGFloat left = 0;
    CGFloat regionWidth = width;
    CGFloat x = 0;
    CGFloat y = 0;
    CGFloat lineBottom = 0;  // of the region's current line
    CGFloat pageBottom = 0;
    CGFloat rowTop = 0;
    bool lineStarted = false;
    std::size_t lineStart = 0;
    const auto endLine = [&](std::size_t end) {
        alignLine(lineStart, end, left, regionWidth);
        lineStart = end;
    };
    for (std::size_t index = 0; index < elements_.size(); ++index) {
        WebPageElement& element = elements_[index];
        if (!isShown(element)) {
            element.frame = {};
            continue;
        }
        if (element.columns > 0 && element.startsCell) {
            endLine(index);
            if (element.column == 0) rowTop = pageBottom;
            regionWidth = width / static_cast<CGFloat>(element.columns);
            left = regionWidth * static_cast<CGFloat>(element.column);
            x = left;
            y = lineBottom = rowTop;
            lineStarted = false;
        } else if (element.columns == 0 && regionWidth != width) {
            endLine(index);
            left = 0;
            regionWidth = width;
            x = 0;
            y = lineBottom = pageBottom;
            lineStarted = false;
        }
        const CGSize size = sizeOf(element, regionWidth);
        if (lineStarted && (element.startsLine || x + size.width > left + regionWidth)) {
            endLine(index);
            x = left;
            y = lineBottom;
        }
        element.frame = {{x, y}, size};
        x += size.width + space;
        lineBottom = std::max(lineBottom, y + size.height);
        pageBottom = std::max(pageBottom, lineBottom);
        lineStarted = true;
    }
    endLine(elements_.size());
    return pageBottom;
}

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

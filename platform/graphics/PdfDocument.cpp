/*
 * Opens a PDF through poppler, reads the page sizes up front, and opens single pages on demand for
 * text or drawing. The constructor reports an unusable document by leaving the size list empty,
 * which open turns into a failure. pageText and drawPage both go through page, which reorders the
 * kept list even though it is const.
 */
#include "platform/graphics/PdfDocument.h"

#include <poppler.h>

#include <algorithm>

#include "platform/graphics/Namespace.h"

namespace velora::platform::graphics {

void PdfDocument::PageCloser::operator()(PopplerPage* page) const { g_object_unref(page); }

PdfDocument::Opened PdfDocument::open(std::span<const std::uint8_t> bytes) {
    GBytes* copy = g_bytes_new(bytes.data(), bytes.size());
    GError* error = nullptr;
    PopplerDocument* document = poppler_document_new_from_bytes(copy, nullptr, &error);
    g_bytes_unref(copy);
    if (!document) {
        const bool locked = error && error->domain == POPPLER_ERROR && error->code == POPPLER_ERROR_ENCRYPTED;
        if (error) g_error_free(error);
        return {nullptr, locked ? Failure::Locked : Failure::Damaged};
    }
    // The constructor is private, so std::make_shared could not reach it.
    std::shared_ptr<PdfDocument> opened(new PdfDocument(document));
    // Also true when one page could not be read, since the constructor then clears the sizes.
    if (opened->pageCount() == 0) return {nullptr, Failure::Damaged};
    return {std::move(opened), Failure::None};
}

PdfDocument::PdfDocument(PopplerDocument* document) : document_(document) {
    // A negative count would turn into a huge size in reserve.
    const int count = std::max(poppler_document_get_n_pages(document_), 0);
    pageSizes_.reserve(static_cast<std::size_t>(count));
    for (int index = 0; index < count; ++index) {
        PopplerPage* opened = poppler_document_get_page(document_, index);
        if (!opened) {
            // A page that cannot be read ends what can be shown.
            pageSizes_.clear();
            return;
        }
        double width = 0;
        double height = 0;
        poppler_page_get_size(opened, &width, &height);
        g_object_unref(opened);
        // Written as a negation so that NaN fails too; drawPage divides by both sides.
        if (!(width > 0 && height > 0)) {
            pageSizes_.clear();
            return;
        }
        pageSizes_.push_back({width, height});
    }
}

PdfDocument::~PdfDocument() {
    keptPages_.clear();
    g_object_unref(document_);
}

PdfDocument::PageRef PdfDocument::page(std::size_t index) const {
    for (auto kept = keptPages_.begin(); kept != keptPages_.end(); ++kept) {
        if (kept->first != index) continue;
        // Moves the node without copying the page. After pages 0, 1, 2 the list is 2, 1, 0; asking
        // for 0 makes it 0, 2, 1, and opening 3 then drops 1.
        keptPages_.splice(keptPages_.begin(), keptPages_, kept);
        return keptPages_.front().second;
    }
    PopplerPage* opened = poppler_document_get_page(document_, static_cast<int>(index));
    if (!opened) return nullptr;
    keptPages_.emplace_front(index, PageRef(opened, PageCloser()));
    if (keptPages_.size() > kKeptPages) keptPages_.pop_back();
    return keptPages_.front().second;
}

std::string PdfDocument::pageText(std::size_t index) const {
    const PageRef opened = page(index);
    if (!opened) return {};
    char* text = poppler_page_get_text(opened.get());
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

void PdfDocument::drawPage(std::size_t index, GraphicsContext& context, CGRect frame) const {
    if (index >= pageCount() || frame.size.width <= 0 || frame.size.height <= 0) return;
    cairo_t* cr = context.cairo();
    cairo_save(cr);
    cairo_rectangle(cr, frame.origin.x, frame.origin.y, frame.size.width, frame.size.height);
    cairo_set_source_rgb(cr, 1, 1, 1);
    // The path is kept so that the clip below confines the page to the same rectangle.
    cairo_fill_preserve(cr);
    cairo_clip(cr);
    // A page that fails to open leaves the frame white.
    if (const PageRef opened = page(index)) {
        const CGSize size = pageSizes_[index];
        cairo_translate(cr, frame.origin.x, frame.origin.y);
        // Each axis has its own factor: 600 x 800 in a 300 x 300 frame gives 0.5 and 0.375, so
        // other proportions stretch the page.
        cairo_scale(cr, frame.size.width / size.width, frame.size.height / size.height);
        poppler_page_render(opened.get(), cr);
    }
    cairo_restore(cr);
}

}  // namespace velora::platform::graphics

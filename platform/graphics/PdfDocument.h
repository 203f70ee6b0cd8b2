#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Namespace.h"

typedef struct _PopplerDocument PopplerDocument;
typedef struct _PopplerPage PopplerPage;

namespace velora::platform::graphics {

// A PDF read with poppler: the size and text of each page, and each page
// drawn into a graphics context. Pages are opened as they are asked for and
// only the last few are kept, so a long document costs little more memory
// than a short one. One thread at a time.
class PdfDocument {
public:
    enum class Failure { None, Damaged, Locked };
    struct Opened {
        std::shared_ptr<PdfDocument> document;
        Failure failure = Failure::None;
    };
    static constexpr std::size_t kKeptPages = 3;

    // Copies the bytes. A document without pages counts as damaged.
    static Opened open(std::span<const std::uint8_t> bytes);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    std::size_t pageCount() const { return pageSizes_.size(); }
    // In points.
    CGSize pageSize(std::size_t index) const { return pageSizes_.at(index); }
    std::string pageText(std::size_t index) const;
    // The page scaled to fill `frame` (on white), in the context's space.
    void drawPage(std::size_t index, GraphicsContext& context, CGRect frame) const;

private:
    struct PageCloser {
        void operator()(PopplerPage* page) const;
    };
    using PageRef = std::shared_ptr<PopplerPage>;

    explicit PdfDocument(PopplerDocument* document);
    PageRef page(std::size_t index) const;

    PopplerDocument* document_;
    std::vector<CGSize> pageSizes_;
    // The pages opened last, most recent first.
    mutable std::list<std::pair<std::size_t, PageRef>> keptPages_;
};

}  // namespace velora::platform::graphics

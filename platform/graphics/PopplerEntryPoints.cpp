// poppler's functions as the PDF documents call them, each opening poppler on
// first use (SharedLibrary) and forwarding to it, so that poppler and the
// imaging and signing libraries it pulls in are loaded only by a run that
// opens a PDF. A signature that differs from the header's does not compile.
#include <poppler.h>

#include "platform/foundation/SharedLibrary.h"

namespace {

const velora::platform::SharedLibrary& poppler() {
    static const velora::platform::SharedLibrary library("libpoppler-glib.so.8");
    return library;
}

}  // namespace

VELORA_FORWARD(poppler, PopplerDocument*, poppler_document_new_from_bytes,
               (GBytes * bytes, const char* password, GError** error), (bytes, password, error))
VELORA_FORWARD(poppler, int, poppler_document_get_n_pages, (PopplerDocument * document), (document))
VELORA_FORWARD(poppler, PopplerPage*, poppler_document_get_page, (PopplerDocument * document, int index),
               (document, index))
VELORA_FORWARD(poppler, GQuark, poppler_error_quark, (void), ())
VELORA_FORWARD(poppler, void, poppler_page_get_size, (PopplerPage * page, double* width, double* height),
               (page, width, height))
VELORA_FORWARD(poppler, char*, poppler_page_get_text, (PopplerPage * page), (page))
VELORA_FORWARD(poppler, void, poppler_page_render, (PopplerPage * page, cairo_t* cairo), (page, cairo))

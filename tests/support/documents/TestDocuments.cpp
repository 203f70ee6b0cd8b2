#include "support/documents/TestDocuments.h"

#include <cairo-pdf.h>
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define VELORA_LEAK_CHECKED
#endif
#endif
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>

#include "platform/foundation/ChildProcess.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Url.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/StringDrawing.h"

namespace velora::testsupport {

using namespace platform::graphics;

namespace {

constexpr const char* kWriterPage = "<html><head><meta charset='utf-8'></head><body><p>%TEXT%</p></body></html>";
constexpr const char* kSheetPage =
    "<html><head><meta charset='utf-8'></head><body><table><tr><td>%TEXT%</td></tr></table></body></html>";
// Impress reads no HTML: the slide is written in LibreOffice's flat format.
constexpr const char* kSlides = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.2"
 office:mimetype="application/vnd.oasis.opendocument.presentation">
<office:body><office:presentation><draw:page draw:name="p1">
<draw:frame svg:x="2cm" svg:y="2cm" svg:width="20cm" svg:height="4cm"><draw:text-box><text:p>%TEXT%</text:p></draw:text-box></draw:frame>
</draw:page></office:presentation></office:body></office:document>)";

std::string withText(std::string markup) {
    markup.replace(markup.find("%TEXT%"), 6, TestDocuments::kOfficeText);
    return markup;
}

// A converter of one source to one format, in a profile of its own so that
// it can run beside the others.
struct Conversion {
    std::string extension;
    std::string source;
    std::vector<std::string> options;
};

}  // namespace

platform::Bytes TestDocuments::pdf(const std::vector<std::string>& pageTexts) {
    // Cairo's PDF surface loses a buffer with each document it finishes: the
    // leak checker overlooks what this thread allocates while one is written.
#ifdef VELORA_LEAK_CHECKED
    const __lsan::ScopedDisabler cairoLosesABuffer;
#endif
    platform::Bytes bytes;
    const cairo_write_func_t append = [](void* closure, const unsigned char* data, unsigned int length) {
        auto* written = static_cast<platform::Bytes*>(closure);
        written->insert(written->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
    };
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(append, &bytes, TestDocuments::kPageWidth, TestDocuments::kPageHeight);
    cairo_t* cr = cairo_create(surface);
    {
        GraphicsContext context(cr);
        for (const std::string& text : pageTexts) {
            context.setFillColor(Color::rgb(0.1, 0.3, 0.8));
            context.fillRect({{0, 0}, {TestDocuments::kPageWidth, TestDocuments::kBandHeight}});
            context.setFillColor(Color::black());
            StringDrawing::drawAtPoint(context, text, {40, TestDocuments::kBandHeight + 40}, Font::systemFont(24));
            cairo_show_page(cr);
        }
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    return bytes;
}

platform::Bytes TestDocuments::rtf() {
    // "季度报告" as Unicode escapes, each with a "?" for readers without them.
    const std::string text =
        "{\\rtf1\\ansi\\ansicpg936\\uc1{\\fonttbl{\\f0 Noto Sans CJK SC;}}\\f0\\fs24 "
        "\\u23395?\\u24230?\\u25253?\\u21578? Quarterly\\par}";
    return platform::Bytes(text.begin(), text.end());
}

std::map<std::string, platform::Bytes> TestDocuments::officeDocuments(const std::string& folder) {
    std::ofstream(folder + "/page.html") << withText(kWriterPage);
    std::ofstream(folder + "/sheet.html") << withText(kSheetPage);
    std::ofstream(folder + "/slides.fodp") << withText(kSlides);
    const std::vector<Conversion> conversions = {
        {"docx", "page.html", {"--infilter=HTML (StarWriter)"}},
        {"doc", "page.html", {"--infilter=HTML (StarWriter)"}},
        {"xls", "sheet.html", {"--infilter=calc_HTML_WebQuery"}},
        {"ppt", "slides.fodp", {}},
    };
    std::vector<std::unique_ptr<platform::ChildProcess>> converters;
    for (const Conversion& conversion : conversions) {
        const std::string out = folder + "/" + conversion.extension;
        std::vector<std::string> arguments = {
            "--headless", "--norestore",
            "-env:UserInstallation=" + platform::Url::fileURLWithPath(out + "-profile").absoluteString(),
            "--convert-to", conversion.extension, "--outdir", out};
        arguments.insert(arguments.end(), conversion.options.begin(), conversion.options.end());
        arguments.push_back(folder + "/" + conversion.source);
        converters.push_back(platform::ChildProcess::start("soffice", arguments));
    }
    std::map<std::string, platform::Bytes> documents;
    for (std::size_t index = 0; index < conversions.size(); ++index) {
        const Conversion& conversion = conversions[index];
        EXPECT_NE(converters[index], nullptr) << "soffice is not installed";
        if (!converters[index]) continue;
        converters[index]->wait(std::chrono::minutes(4));
        const std::string made = folder + "/" + conversion.extension + "/" +
                                 conversion.source.substr(0, conversion.source.find('.')) + "." + conversion.extension;
        auto bytes = platform::FileManager::defaultManager().contentsAtPath(made);
        EXPECT_TRUE(bytes) << "LibreOffice made no " << made;
        if (bytes) documents[conversion.extension] = *bytes;
    }
    return documents;
}

}  // namespace velora::testsupport

/*
 * Makes test documents as bytes in four ways: drawn with Cairo, written out as literal RTF,
 * converted by LibreOffice child processes, and zipped in memory with libzip. The LibreOffice
 * route writes its sources into the caller's folder, starts every converter, then collects the
 * results in the same order. The linked-picture document is assembled as XML strings and handed to
 * package(). Missing converters, missing results and zip errors are reported as test expectations,
 * not exceptions, so a caller may still get an incomplete result.
 */
#include "support/documents/TestDocuments.h"

#include <cairo-pdf.h>
#include <zip.h>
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

// %TEXT% is the mark withText() fills in; each of the three sources holds it once. The charset
// matters because the text put there is UTF-8 Chinese.
constexpr const char* kWriterPage = "<html><head><meta charset='utf-8'></head><body><p>%TEXT%</p></body></html>";
// A table cell, so that the text lands in a cell of the sheet.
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

// A package reader learns from this part what the others are: the two defaults go by extension,
// and the override marks word/document.xml as the main document.
constexpr const char* kWordContentTypes = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)";
// Leads from the package to its main part. The target must match the part name used in
// wordLinkingPictures().
constexpr const char* kWordPackageRelationships = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)";
// The r:link attribute names a relationship instead of an embedded picture, so rIdLink%N% must
// have an entry of the same number in the document's relationships. Sizes are in EMU, 360000 to
// the centimetre: 1800000 is 5 cm.
constexpr const char* kLinkedPicture =
    R"(<w:p><w:r><w:drawing><wp:inline><wp:extent cx="1800000" cy="1800000"/><wp:docPr id="%N%" name="picture %N%"/>)"
    R"(<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic>)"
    R"(<pic:nvPicPr><pic:cNvPr id="%N%" name="picture %N%"/><pic:cNvPicPr/></pic:nvPicPr>)"
    R"(<pic:blipFill><a:blip r:link="rIdLink%N%"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>)"
    R"(<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="1800000" cy="1800000"/></a:xfrm><a:prstGeom prst="rect"/></pic:spPr>)"
    R"(</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>)";

// Needs a non-empty `from`.
std::string replacedAll(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains `from` is not
    // replaced again.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Fills the first mark only; 6 is the length of "%TEXT%". The markup must hold the mark, since
// replace() throws when find() gives npos. The text goes in unescaped, which is fine while
// kOfficeText has no markup characters.
std::string withText(std::string markup) {
    markup.replace(markup.find("%TEXT%"), 6, TestDocuments::kOfficeText);
    return markup;
}

// A converter of one source to one format, in a profile of its own so that
// it can run beside the others.
struct Conversion {
    // Serves as the target format, the name of the output folder, the stem of the profile folder
    // and the key of the result.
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
    // Captures nothing, so that it converts to Cairo's C callback type; the buffer comes in
    // through the closure pointer.
    const cairo_write_func_t append = [](void* closure, const unsigned char* data, unsigned int length) {
        auto* written = static_cast<platform::Bytes*>(closure);
        written->insert(written->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
    };
    // Sizes are in points, 72 to the inch. Cairo keeps the address of `bytes` and writes to it
    // until the surface is finished.
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(append, &bytes, TestDocuments::kPageWidth, TestDocuments::kPageHeight);
    cairo_t* cr = cairo_create(surface);
    {
        // The inner block ends this context before the cairo_t it draws on is destroyed.
        GraphicsContext context(cr);
        for (const std::string& text : pageTexts) {
            context.setFillColor(Color::rgb(0.1, 0.3, 0.8));
            context.fillRect({{0, 0}, {TestDocuments::kPageWidth, TestDocuments::kBandHeight}});
            context.setFillColor(Color::black());
            // The point lies at y = 140, 40 below the band's lower edge at 100.
            StringDrawing::drawAtPoint(context, text, {40, TestDocuments::kBandHeight + 40}, Font::systemFont(24));
            // Ends the page and starts a blank one, so each text gets its own page.
            cairo_show_page(cr);
        }
    }
    cairo_destroy(cr);
    // Finishing writes the rest of the PDF through the callback; before this the bytes are not a
    // whole document.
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
    // The folder must exist, as a file stream creates none. Each temporary stream closes at the
    // end of its statement, so the sources are complete before a converter starts.
    std::ofstream(folder + "/page.html") << withText(kWriterPage);
    std::ofstream(folder + "/sheet.html") << withText(kSheetPage);
    std::ofstream(folder + "/slides.fodp") << withText(kSlides);
    // The import filter decides what reads the HTML: Writer for the page, Calc for the sheet. The
    // slides are in LibreOffice's own format and need no filter.
    const std::vector<Conversion> conversions = {
        {"docx", "page.html", {"--infilter=HTML (StarWriter)"}},
        {"doc", "page.html", {"--infilter=HTML (StarWriter)"}},
        {"xls", "sheet.html", {"--infilter=calc_HTML_WebQuery"}},
        {"ppt", "slides.fodp", {}},
    };
    // All converters are started before the first is waited for, so they run at the same time.
    std::vector<std::unique_ptr<platform::ChildProcess>> converters;
    for (const Conversion& conversion : conversions) {
        // For "docx" the output goes to folder/docx and the profile to folder/docx-profile. The
        // "doc" conversion shares the source page.html but neither of these.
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
        // A converter that did not start fails the test, yet the loop goes on to collect the
        // others.
        EXPECT_NE(converters[index], nullptr) << "soffice is not installed";
        if (!converters[index]) continue;
        // The outcome of the wait is not looked at; whether the file is there decides below.
        converters[index]->wait(std::chrono::minutes(4));
        // LibreOffice keeps the source's base name: page.html converted to docx becomes
        // folder/docx/page.docx.
        const std::string made = folder + "/" + conversion.extension + "/" +
                                 conversion.source.substr(0, conversion.source.find('.')) + "." + conversion.extension;
        auto bytes = platform::FileManager::defaultManager().contentsAtPath(made);
        EXPECT_TRUE(bytes) << "LibreOffice made no " << made;
        // A failed conversion leaves its key out of the map instead of storing empty bytes.
        if (bytes) documents[conversion.extension] = *bytes;
    }
    return documents;
}

// Writes the archive into a growing memory source, then reads that same source back.
platform::Bytes TestDocuments::package(const std::vector<std::pair<std::string, std::string>>& parts) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr) << zip_error_strerror(&error);
    zip_error_fini(&error);
    if (!archive) return {};
    // The archive owns the source once opened and releases it on closing; this extra reference
    // keeps it alive for reading afterwards.
    zip_source_keep(buffer);
    for (const auto& [name, contents] : parts) {
        // With the last argument 0 libzip neither copies nor frees the data: it reads it in
        // zip_close(), so the strings in `parts` must live until then.
        zip_source_t* part = zip_source_buffer(archive, contents.data(), contents.size(), 0);
        EXPECT_GE(zip_file_add(archive, name.c_str(), part, ZIP_FL_ENC_UTF_8), 0) << name;
    }
    // The compression and writing happen here; before this call the buffer holds no archive.
    EXPECT_EQ(zip_close(archive), 0);
    zip_stat_t stat;
    zip_source_stat(buffer, &stat);
    platform::Bytes bytes(stat.size);
    zip_source_open(buffer);
    EXPECT_EQ(zip_source_read(buffer, bytes.data(), bytes.size()), static_cast<zip_int64_t>(bytes.size()));
    zip_source_close(buffer);
    // Gives back the reference taken with zip_source_keep().
    zip_source_free(buffer);
    return bytes;
}

// Without targets the document shows only the text.
platform::Bytes TestDocuments::wordLinkingPictures(const std::vector<std::string>& targets) {
    std::string body = std::string("<w:p><w:r><w:t>") + kOfficeText + "</w:t></w:r></w:p>";
    std::string relationships =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    for (std::size_t index = 0; index < targets.size(); ++index) {
        // Counts from 1 and ties both sides together: the first target gives a picture that links
        // rIdLink1 and a relationship with that Id.
        const std::string number = std::to_string(index + 1);
        body += replacedAll(kLinkedPicture, "%N%", number);
        relationships += R"(<Relationship Id="rIdLink)" + number +
                         R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target=")" +
                         platform::Url::fileURLWithPath(targets[index]).absoluteString() + R"(" TargetMode="External"/>)";
    }
    relationships += "</Relationships>";
    const std::string document =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
        R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
        R"( xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing")"
        R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
        R"( xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"><w:body>)" +
        body + "</w:body></w:document>";
    // The relationships of a part belong in a _rels folder beside it, under the part's name plus
    // ".rels"; elsewhere a reader would not find the picture links.
    return package({{"[Content_Types].xml", kWordContentTypes},
                    {"_rels/.rels", kWordPackageRelationships},
                    {"word/document.xml", document},
                    {"word/_rels/document.xml.rels", relationships}});
}

}  // namespace velora::testsupport

/*
 * Checks that OfficePackage::withoutExternalLinks takes out of a zip-based document the
 * relationships that lead outside it and leaves the other parts alone. The tests build packages in
 * memory from small XML parts, pass them through and, where something was removed, unpack the
 * result with libzip to look at it. There are three outcomes: a rewritten package, the same bytes
 * when there is nothing to remove, and nullopt when the package can't be read.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/web/OfficePackage.h"
#include "support/documents/TestDocuments.h"
#include "support/foundation/Octets.h"

using namespace velora::platform;
using namespace velora::platform::ui;
using velora::testsupport::bytesOf;
using velora::testsupport::TestDocuments;

namespace {

// The parts of a zip package by name, as libzip reads them.
std::map<std::string, std::string> partsOf(const Bytes& package) {
    // The 0 tells libzip not to free the buffer: it still belongs to package, which must outlive
    // the archive.
    zip_source_t* source = zip_source_buffer_create(package.data(), package.size(), 0, nullptr);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, nullptr);
    EXPECT_NE(archive, nullptr);
    // EXPECT doesn't stop the function, and ASSERT can't be used in one that returns a value, so
    // the failure is handled by hand.
    if (!archive) {
        // After a failed open the source still belongs to the caller. After a successful one the
        // archive owns it and frees it.
        zip_source_free(source);
        return {};
    }
    std::map<std::string, std::string> parts;
    for (zip_int64_t index = 0; index < zip_get_num_entries(archive, 0); ++index) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat);
        // The size is the unpacked one, so a single read fills the string.
        std::string contents(stat.size, '\0');
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
        zip_fread(file, contents.data(), contents.size());
        zip_fclose(file);
        parts[stat.name] = contents;
    }
    // Closes the archive without writing anything back, which suits one opened for reading.
    zip_discard(archive);
    return parts;
}

// The entries go in as they are, without escaping, so that a test can also pass plain filling.
std::string relationships(const std::string& entries) {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" +
           entries + "</Relationships>";
}

// Leaves TargetMode out altogether when mode is empty, which is a case of its own in the table
// below.
std::string relationship(const std::string& id, const std::string& target, const std::string& mode = "") {
    return R"(<Relationship Id=")" + id + R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target=")" +
           target + "\"" + (mode.empty() ? "" : R"( TargetMode=")" + mode + "\"") + "/>";
}

}  // namespace

TEST(OfficePackageTest, RelationshipsThatLeadOutsideThePackageAreDropped) {
    struct Case {
        const char* target;
        const char* mode;
        bool kept;
    };
    // A relationship stays only if neither its mode nor its target points outside. "External"
    // counts in any case of letters, even with a target like media/image3.png, and a file: address
    // is dropped even when marked Internal. The colon in ../media/a:b.png comes after a slash, so
    // it doesn't make a scheme.
    const std::vector<Case> cases = {
        {"media/image1.png", "", true},
        {"/word/media/image2.png", "Internal", true},
        {"../media/a:b.png", "", true},
        {"file:///etc/passwd", "External", false},
        {"http://pictures.invalid/a.png", "External", false},
        {"media/image3.png", "external", false},
        {"file:///etc/passwd", "", false},
        {"FILE:/etc/passwd", "Internal", false},
        {"//server/share/a.png", "", false},
        {"\\\\server\\share\\a.png", "", false},
    };
    std::string entries;
    // The position in the table becomes the Id, by which the check below finds each entry again.
    for (std::size_t index = 0; index < cases.size(); ++index) {
        entries += relationship("rId" + std::to_string(index), cases[index].target, cases[index].mode);
    }
    const std::string document = "<w:document>kept as it is</w:document>";
    // The third part has its name in capitals, to show that relationship parts are recognised
    // whatever the case.
    const Bytes package = TestDocuments::package({{"word/document.xml", document},
                                                  {"word/_rels/document.xml.rels", relationships(entries)},
                                                  {"WORD/_RELS/FOOTER.XML.RELS", relationships(entries)}});

    const std::optional<Bytes> rewritten = OfficePackage::withoutExternalLinks(package);
    ASSERT_TRUE(rewritten);
    const auto parts = partsOf(*rewritten);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts.at("word/document.xml"), document);
    for (const char* name : {"word/_rels/document.xml.rels", "WORD/_RELS/FOOTER.XML.RELS"}) {
        for (std::size_t index = 0; index < cases.size(); ++index) {
            // The quotes are part of the search, so that "rId1" wouldn't match an "rId10" if the
            // table grew.
            const bool kept = parts.at(name).find("\"rId" + std::to_string(index) + "\"") != std::string::npos;
            EXPECT_EQ(kept, cases[index].kept) << name << ": " << cases[index].target << " " << cases[index].mode;
        }
    }
}

TEST(OfficePackageTest, WhatHasNoLinkOutsideIsLeftAsItIs) {
    const Bytes inside = TestDocuments::package(
        {{"_rels/.rels", relationships(relationship("rId1", "word/document.xml"))}, {"word/document.xml", "<w/>"}});
    // A package with inside links only, an RTF text, no bytes at all and an older binary file:
    // each comes back equal to what went in.
    for (const Bytes& document : {inside, TestDocuments::rtf(), Bytes{}, bytesOf("\xd0\xcf\x11\xe0 an old binary one")}) {
        EXPECT_EQ(OfficePackage::withoutExternalLinks(document), document);
    }
}

TEST(OfficePackageTest, APackageThatCannotBeReadIsRefused) {
    const Bytes package = TestDocuments::wordLinkingPictures({"/etc/passwd"});
    // One byte over the limit, before the wrapper adds its own. Blanks are valid between XML tags,
    // so the size is the one reason to refuse it.
    const std::string oversized(OfficePackage::kLargestRelationshipsPart + 1, ' ');
    // A zip keeps its directory at the end, so the half package has lost it. The third part breaks
    // off inside a tag, so its links can't be judged.
    const std::map<std::string, Bytes> refused = {
        {"cut short", Bytes(package.begin(), package.begin() + static_cast<long>(package.size() / 2))},
        {"only a signature", bytesOf("PK\x03\x04 and then nothing of a zip")},
        {"relationships not well-formed",
         TestDocuments::package({{"_rels/.rels", "<Relationships><Relationship Target=\"file:///etc/passwd\""}})},
        {"relationships too large", TestDocuments::package({{"_rels/.rels", relationships(oversized)}})},
    };
    for (const auto& [name, document] : refused) {
        EXPECT_EQ(OfficePackage::withoutExternalLinks(document), std::nullopt) << name;
    }
}

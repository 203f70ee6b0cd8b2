/*
 * Takes trees of values to XML property list bytes and back, in memory and through files. Trees
 * that can be held must return equal, and the written text is pinned down to its indentation. A
 * failed read gives a nil value and a failed write gives no data; either way the error passed in
 * is filled, and its domain and code tell unreadable, unwritable and file system failures apart.
 */
#include "platform/foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <limits>

#include "platform/foundation/Array.h"
#include "platform/foundation/FileManager.h"
#include "support/system/TempDirectory.h"

using namespace velora::platform;
using namespace velora::testsupport;

namespace {

Bytes bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Writes the value and reads it back. A failed write is recorded with its error text and gives a
// default Value, so the missing data is never dereferenced and the caller's own checks still run.
Value roundTrip(const Value& value) {
    ErrorRef error;
    auto data = PropertyList::dataFromValue(value, &error);
    EXPECT_TRUE(data) << (error ? error->description() : "");
    return data ? PropertyList::valueFromData(*data) : Value();
}

// The body goes in unescaped, which lets a test place broken markup between valid outer tags.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>";
}

}  // namespace

TEST(PropertyListTest, EveryKindOfValueRoundTrips) {
    auto tree = Dict::make({
        {"zeta", "first key, kept first"},
        {"text", "中文 & <markup> \"quoted\" \r\n\ttabbed"},
        {"empty", ""},
        {"negative", -42},
        {"big", std::numeric_limits<std::uint64_t>::max()},
        {"smallest", std::numeric_limits<std::int64_t>::min()},
        {"real", 0.1},
        {"yes", true},
        {"no", false},
        {"date", Date{1362474421.004}},
        {"before1970", Date{-86400.5}},
        {"data", Bytes{0, 1, 2, 253, 254, 255}},
        {"noData", Bytes{}},
        {"list", Array::make({1, "two", Array::make(), Dict::make({{"deep", Array::make({3.5})}})})},
    });
    Value back = roundTrip(Value(tree));
    // Stops the test here if no dictionary came back, since the lines below reach into it.
    ASSERT_TRUE(back.isDict());
    EXPECT_EQ(back, Value(tree));
    // Order counts as well: "zeta" was put in first and must not be sorted behind the other keys.
    EXPECT_EQ(back.dict()->keys(), tree->keys());
    // The largest unsigned 64-bit number does not fit a signed one, so the reader has to choose
    // the unsigned type for it.
    EXPECT_EQ(back["big"].type(), Value::Type::UInt);
    // The .004 of a second must survive being written as text.
    EXPECT_EQ(back["date"].date(), (Date{1362474421.004}));
}

// Archives written before keep comparing equal byte for byte: the layout is
// libxml2's formatted output, escapes and empty elements included.
TEST(PropertyListTest, WritesTheIndentedLayoutOfLibxml2) {
    auto tree = Dict::make({{"text", "a<b>&c\r\"' 中"},
                            {"empty", ""},
                            {"none", Array::make()},
                            {"nothing", Dict::make()},
                            {"yes", true},
                            {"noData", Bytes{}},
                            {"list", Array::make({1, Dict::make({{"k", 2.5}})})}});
    // A carriage return is written as &#13; because an XML parser would read a bare one as a line
    // feed. Quotes need no escape in element text. Empty strings and data keep both tags, while an
    // empty array or dictionary shrinks to one. The text ends with a line feed after the closing
    // tag.
    const std::string expected = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
  <dict>
    <key>text</key>
    <string>a&lt;b&gt;&amp;c&#13;"' 中</string>
    <key>empty</key>
    <string></string>
    <key>none</key>
    <array/>
    <key>nothing</key>
    <dict/>
    <key>yes</key>
    <true/>
    <key>noData</key>
    <data></data>
    <key>list</key>
    <array>
      <integer>1</integer>
      <dict>
        <key>k</key>
        <real>2.5</real>
      </dict>
    </array>
  </dict>
</plist>
)";
    EXPECT_EQ(PropertyList::dataFromValue(Value(tree)), bytes(expected));
}

TEST(PropertyListTest, IndentationStopsGrowingAtThirtyLevels) {
    Value nested = "bottom";
    // Wraps the string in 34 arrays, enough to go past the limit on indentation.
    for (int i = 0; i < 34; ++i) nested = Array::make({nested});
    const auto data = PropertyList::dataFromValue(nested);
    ASSERT_TRUE(data);
    const std::string text(data->begin(), data->end());
    // The outermost array stands at 2 spaces, so the 29th stands at 58 and the 30th at 60. The
    // 31st would stand at 62 but stays at 60.
    EXPECT_NE(text.find("\n" + std::string(58, ' ') + "<array>\n" + std::string(60, ' ') + "<array>\n" +
                        std::string(60, ' ') + "<array>"),
              std::string::npos);
    // Without the limit the string, one level below the 34th array, would stand at 70 spaces.
    EXPECT_NE(text.find("\n" + std::string(60, ' ') + "<string>bottom</string>\n"), std::string::npos);
    EXPECT_EQ(PropertyList::valueFromData(*data), nested);
}

TEST(PropertyListTest, DamagedDocumentsGiveAnError) {
    std::string good = plist("<dict><key>a</key><integer>1</integer></dict>");
    // The cases run from text that is no XML, through a wrong structure such as no value, two
    // values or a key without its value, to content its element cannot hold, such as month 13 or
    // an integer too large for 64 bits.
    const std::string documents[] = {
        "",
        "not xml at all",
        good.substr(0, good.size() / 2),
        "<other><string>x</string></other>",
        plist(""),
        plist("<string>a</string><string>b</string>"),
        plist("<dict><key>a</key></dict>"),
        plist("<dict><string>a</string><integer>1</integer></dict>"),
        plist("<integer>12x</integer>"),
        plist("<integer>99999999999999999999999</integer>"),
        plist("<real>one</real>"),
        plist("<date>2013-13-05T09:07:01Z</date>"),
        plist("<date>yesterday</date>"),
        plist("<data>!!!!</data>"),
        plist("<string>a<b/></string>"),
        plist("<true>x</true>"),
        plist("<array>stray text<string>a</string></array>"),
        plist("<set><string>a</string></set>"),
        "<!DOCTYPE p [<!ENTITY e \"x\">]>" + plist("<string>&e;</string>"),
    };
    for (const auto& document : documents) {
        ErrorRef error;
        EXPECT_TRUE(PropertyList::valueFromData(bytes(document), &error).isNil()) << document;
        // Has to stop the test on failure, because the next lines dereference the error.
        ASSERT_TRUE(error) << document;
        EXPECT_EQ(error->domain(), PropertyList::kErrorDomain);
        EXPECT_EQ(error->code(), PropertyList::kErrorUnreadable);
    }
}

TEST(PropertyListTest, ReadsWhatOthersWriteAroundTheValues) {
    // White space between elements and the comment are skipped, but spaces inside a string are
    // kept. CDATA gives its text as it stands, and the line feeds around the base64 are ignored:
    // AAEC is the bytes 0, 1, 2.
    Value value = PropertyList::valueFromData(bytes(plist(
        "\n  <!-- note -->\n  <dict>\n    <key>a</key>\n    <string>  spaced  </string>\n"
        "    <key>b</key><string><![CDATA[<raw>]]></string><key>c</key><data>\n AAEC\n</data></dict>\n")));
    EXPECT_EQ(value, Value(Dict::make({{"a", "  spaced  "}, {"b", "<raw>"}, {"c", Bytes{0, 1, 2}}})));
}

TEST(PropertyListTest, ValuesAPropertyListCannotHoldAreRefused) {
    auto selfContaining = Array::make();
    selfContaining->push(selfContaining);
    // XML 1.0 has no way to write U+0001, not even as an escape, and \xC3 starts a character that
    // never ends. The bad key shows that keys are held to the same rule as strings, and the last
    // case has no finite text at all.
    const Value values[] = {
        Value(),
        Value::null(),
        Value(Dict::make({{"object", Value(std::make_shared<Object>())}})),
        Value("control \x01 character"),
        Value("bad utf-8 \xC3"),
        Value(Dict::make({{"key\x02", 1}})),
        Value(selfContaining),
    };
    for (const auto& value : values) {
        ErrorRef error;
        EXPECT_FALSE(PropertyList::dataFromValue(value, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), PropertyList::kErrorUnwritable);
    }
    // The array holds a reference to itself, which would keep it alive after the test; emptying it
    // breaks the cycle.
    selfContaining->clear();
}

TEST(PropertyListTest, DeeplyNestedDocumentIsRefusedWithoutCrashing) {
    std::string body;
    // A reader that calls itself once for each level, with no limit, could run out of stack on
    // this many.
    for (int i = 0; i < 100000; ++i) body += "<array>";
    ErrorRef error;
    EXPECT_TRUE(PropertyList::valueFromData(bytes(plist(body)), &error).isNil());
    EXPECT_TRUE(error);
}

TEST(PropertyListTest, FilesAreWrittenAndRead) {
    TempDirectory temp;
    std::string path = temp / "headers.cachedheaders";
    auto headers = Dict::make({{"Etag", "\"abc\""}, {"X-TxHTTPRequest-Response-Status-Code", 200}});
    ASSERT_TRUE(PropertyList::writeToFile(Value(headers), path));
    EXPECT_EQ(PropertyList::readFromFile(path), Value(headers));

    ErrorRef error;
    EXPECT_TRUE(PropertyList::readFromFile(temp / "missing", &error).isNil());
    // A file that cannot be opened keeps the file manager's domain, with errno as the code.
    EXPECT_EQ(error->domain(), FileManager::kErrorDomain);
    EXPECT_EQ(error->code(), ENOENT);

    // This file can be read but its elements are never closed, so the error now comes from the
    // parser. It replaces the ENOENT error still held in the same variable, and its description
    // names the path.
    ASSERT_TRUE(FileManager::defaultManager().writeAtomically(path, std::string_view("<plist><dict>")));
    EXPECT_TRUE(PropertyList::readFromFile(path, &error).isNil());
    EXPECT_EQ(error->domain(), PropertyList::kErrorDomain);
    EXPECT_NE(error->localizedDescription().find(path), std::string::npos);
}

/*
 * Writes the photo index as tab-separated lines and reads it back strictly. Serializing escapes
 * the characters that would break up a line, and parsing splits lines, then fields, then undoes
 * the escapes and checks each value. One bad line rejects the whole text, so a caller gets either
 * a complete set of entries or nothing.
 */
#include "platform/stores/PhotoIndexFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/foundation/Format.h"

namespace velora::platform::stores {

namespace {

constexpr std::string_view kMagic = "velora-photo-index 1";
constexpr std::string_view kFolderPrefix = "folder ";
// The number of fields per entry line; serialize's format and the field indexes in entryOf must
// change along with it.
constexpr std::size_t kFields = 8;

std::string escaped(std::string_view text) {
    std::string result;
    for (char c : text) {
        // The percent sign is escaped too, or a name that already holds "%09" would come back with
        // a tab in it. A text of "50%" becomes "50%25".
        if (c == '%' || c == '\t' || c == '\n' || c == '\r')
            result += format("%%%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
        else
            result += c;
    }
    return result;
}

std::optional<std::string> unescaped(std::string_view text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            result += text[i];
            continue;
        }
        unsigned value = 0;
        // Both digits must be there and both must be hexadecimal: "%4" at the end fails the length
        // test, and in "%4G" from_chars stops after the 4, short of the expected end.
        if (i + 2 >= text.size() || std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16).ptr !=
                                            text.data() + i + 3)
            return std::nullopt;
        result += static_cast<char>(value);
        i += 2;
    }
    return result;
}

template <class Number>
bool number(std::string_view text, Number& value) {
    // The whole field has to be a number in range: "12x" leaves text over, "-1" does not fit an
    // unsigned type, and 4294967296 overflows the 32-bit width or height.
    if (text.empty()) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// A relative path that stays inside its folder.
bool confined(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    std::size_t at = 0;
    // Running up to and including size() gives a trailing slash an empty last part: for "a/" the
    // second round starts at 2, finds nothing and refuses the path.
    while (at <= path.size()) {
        std::size_t end = path.find('/', at);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(at, end - at);
        if (part.empty() || part == "." || part == "..") return false;
        at = end + 1;
    }
    // An escaped %00 can put a NUL in the path, where C file calls would end the name early.
    return path.find('\0') == std::string_view::npos;
}

// Takes the 8-4-4-4-12 form with capital hexadecimal digits, the shape stableID in the library
// folder produces.
bool isID(std::string_view id) {
    if (id.size() != 36) return false;
    for (std::size_t i = 0; i < id.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        char c = id[i];
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

std::optional<PhotoIndexFile::Entry> entryOf(std::string_view line) {
    std::string_view fields[kFields];
    for (std::size_t i = 0; i < kFields; ++i) {
        // The last field takes the rest of the line; a missing tab before any other field means
        // too few fields.
        std::size_t tab = i + 1 < kFields ? line.find('\t') : line.size();
        if (tab == std::string_view::npos) return std::nullopt;
        fields[i] = line.substr(0, tab);
        // After the last field tab + 1 lies past the end, so the step is capped at what is left.
        line.remove_prefix(std::min(line.size(), tab + 1));
    }
    PhotoIndexFile::Entry entry;
    entry.id = std::string(fields[0]);
    auto path = unescaped(fields[7]);
    // from_chars also reads "inf" and "nan" for a double, so the date is tested separately; a NaN
    // would break the ordering when the library sorts by date.
    if (!isID(entry.id) || !path || !confined(*path) || !number(fields[1], entry.inode) ||
        !number(fields[2], entry.size) || !number(fields[3], entry.modified) || !number(fields[4], entry.date) ||
        !std::isfinite(entry.date) || !number(fields[5], entry.width) || !number(fields[6], entry.height))
        return std::nullopt;
    entry.path = std::move(*path);
    return entry;
}

}  // namespace

std::string PhotoIndexFile::serialize(const Contents& contents) {
    std::string text = std::string(kMagic) + "\n" + std::string(kFolderPrefix) + escaped(contents.folder) + "\n";
    for (const Entry& entry : contents.entries) {
        char date[64];
        // Seventeen significant digits bring a double back exactly, so an entry read again equals
        // the one written.
        std::snprintf(date, sizeof date, "%.17g", entry.date);
        text += format("%s\t%llu\t%llu\t%lld\t%s\t%u\t%u\t%s\n", entry.id, static_cast<unsigned long long>(entry.inode),
                       static_cast<unsigned long long>(entry.size), static_cast<long long>(entry.modified), date,
                       entry.width, entry.height, escaped(entry.path));
    }
    return text;
}

std::optional<PhotoIndexFile::Contents> PhotoIndexFile::parse(std::string_view text) {
    std::vector<std::string_view> lines;
    lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        if (end == std::string_view::npos) return std::nullopt;  // every line ends; a cut file does not
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    if (lines.size() < 2 || lines[0] != kMagic || lines[1].substr(0, kFolderPrefix.size()) != kFolderPrefix)
        return std::nullopt;
    // The prefix test above guarantees the line is at least that long, so this substr cannot
    // throw.
    auto folder = unescaped(lines[1].substr(kFolderPrefix.size()));
    if (!folder) return std::nullopt;
    Contents contents{std::move(*folder), {}};
    contents.entries.reserve(lines.size() - 2);
    for (std::size_t i = 2; i < lines.size(); ++i) {
        auto entry = entryOf(lines[i]);
        if (!entry) return std::nullopt;
        contents.entries.push_back(std::move(*entry));
    }
    return contents;
}

}  // namespace velora::platform::stores

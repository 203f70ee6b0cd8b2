/*
 * Maps character set numbers to names and back by scanning one small table, so the two directions
 * cannot disagree.
 */
#include "CloudClient/int/pdu/CharacterSets.h"

#include <array>
#include <utility>

#include "CloudClient/Namespace.h"

namespace velora::cloud {

namespace {

// Rows need no sorting, as 2026 before 1000 shows, because both lookups scan from the top and take
// the first match. The size 16 has to grow with a new row, or the table does not compile.
constexpr std::array<std::pair<int, std::string_view>, 16> kCharacterSets = {{
    {0, "*"},
    {3, "us-ascii"},
    {4, "iso-8859-1"},
    {5, "iso-8859-2"},
    {6, "iso-8859-3"},
    {7, "iso-8859-4"},
    {8, "iso-8859-5"},
    {9, "iso-8859-6"},
    {10, "iso-8859-7"},
    {11, "iso-8859-8"},
    {12, "iso-8859-9"},
    {17, "shift_JIS"},
    {106, "utf-8"},
    {2026, "big5"},
    {1000, "iso-10646-ucs-2"},
    {1015, "utf-16"},
}};

}  // namespace

int CharacterSets::getMibEnumValue(const std::optional<std::string>& name) {
    if (!name) return -1;
    for (const auto& [number, mimeName] : kCharacterSets) {
        if (mimeName == *name) return number;
    }
    return -1;
}

std::optional<std::string> CharacterSets::getMimeName(int mibEnum) {
    for (const auto& [number, mimeName] : kCharacterSets) {
        if (number == mibEnum) return std::string(mimeName);
    }
    return std::nullopt;
}

}  // namespace velora::cloud

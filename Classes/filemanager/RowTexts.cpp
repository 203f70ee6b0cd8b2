/*
 * Formats byte counts and device times as row texts.
 */
#include "Classes/filemanager/RowTexts.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Value.h"

namespace velora::app {

std::string RowTexts::sizeText(const std::string& byteCount) {
    const double bytes = static_cast<double>(Value(byteCount).longLongValue());
    constexpr double kKilo = 1024;
    // Strictly greater, so 1048576 bytes show as "1024 KB". The format rounds: 1536 bytes show as
    // "2 KB".
    if (bytes > kKilo * kKilo * kKilo) return format("%.0lf GB", bytes / kKilo / kKilo / kKilo);
    if (bytes > kKilo * kKilo) return format("%.0lf MB", bytes / kKilo / kKilo);
    if (bytes > kKilo) return format("%.0lf KB", bytes / kKilo);
    return format("%.0lf B", bytes);
}

std::string RowTexts::timeText(const std::string& time) {
    std::u16string units = Text::toUtf16(time);
    // Twelve characters would end in a bare colon, and fewer would put an insert past the end.
    // "abcdefghijklmn" becomes "abcd-ef-gh ij:kl:mn".
    if (units.size() <= 12) return time;
    units.insert(4, u"-");
    units.insert(7, u"-");
    units.insert(10, u" ");
    units.insert(13, u":");
    units.insert(16, u":");
    return Text::fromUtf16(units);
}

}  // namespace velora::app

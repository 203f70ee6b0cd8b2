/*
 * Small static helpers that share a few private functions. Each alert variant ends in showAlert
 * and differs only in its buttons and message. The phone and text filters drop single characters
 * through without, while lengths and initials are taken on UTF-16 units. sortSection watches a
 * counter in GlobalDataManager to give up when its run is out of date. The two file helpers fall
 * back to the same Documents file, so a text written without a path is read back without one.
 */
#include "Classes/contacts/book/ToolSet.h"

#include <algorithm>
#include <cctype>

#include "Classes/contacts/book/BookContact.h"
#include "Classes/contacts/book/GlobalDataManager.h"
#include "Classes/contacts/book/PinyinInitialLookup.h"
#include "platform/crypto/Digest.h"
#include "platform/crypto/Hex.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Text.h"
#include "platform/ui/alerts/UIAlertView.h"

namespace velora::app {

namespace {

constexpr const char* kCancelTitle = "取消";
constexpr const char* kConfirmTitle = "确定";
constexpr const char* kIconsFolder = "icons";
constexpr const char* kLocalFileName = "md5filename.bat";
constexpr const char* kChineseLocale = "zh_CN";

void showAlert(std::weak_ptr<UIAlertViewDelegate> delegate, const std::string& title, const std::string& message,
               int tag, std::optional<std::string> cancel, std::vector<std::string> others) {
    auto alert = std::make_shared<UIAlertView>(title, message, std::move(delegate), std::move(cancel), std::move(others));
    // The tag is in place before the alert appears, so a delegate can tell by it which alert was
    // pressed.
    alert->setTag(tag);
    alert->show();
}

std::string without(std::string_view text, std::string_view characters) {
    std::string kept;
    kept.reserve(text.size());
    // Working byte by byte is sound for UTF-8 as long as the characters to drop are ASCII: the
    // bytes of longer characters are all 0x80 or above and can't match.
    for (char c : text)
        if (characters.find(c) == std::string_view::npos) kept += c;
    return kept;
}

std::string documentsFile(const char* name) { return Paths::documentsDirectory() + "/" + name; }

}  // namespace

void ToolSet::showMsg(std::weak_ptr<UIAlertViewDelegate> delegate, const std::string& title,
                      const std::string& message, int tag) {
    showMsg1(std::move(delegate), title, message, tag, kConfirmTitle);
}

void ToolSet::showMsg1(std::weak_ptr<UIAlertViewDelegate> delegate, const std::string& title,
                       const std::string& message, int tag, const std::string& confirm) {
    // The confirm title is the single entry of the other buttons, so it follows the cancel button.
    showAlert(std::move(delegate), title, message, tag, kCancelTitle, {confirm});
}

void ToolSet::showMsgConfirmStr(std::weak_ptr<UIAlertViewDelegate> delegate, const std::string& title,
                                const std::string& message, int tag, const std::string& confirm) {
    showMsg1(std::move(delegate), title, message, tag, confirm);
}

void ToolSet::showSheetMsgConfirmStr(std::weak_ptr<UIAlertViewDelegate> delegate, const std::string& title,
                                     const std::string& message, int tag, const std::string& confirm) {
    showMsg1(std::move(delegate), title, message, tag, confirm);
}

void ToolSet::showMsgConfirm(std::weak_ptr<UIAlertViewDelegate> delegate, const std::string& title,
                             const std::string& message, int tag) {
    showAlert(std::move(delegate), title, message, tag, std::nullopt, {kConfirmTitle});
}

void ToolSet::showMsgWithBtn(std::weak_ptr<UIAlertViewDelegate> delegate, const std::string& title, int tag) {
    showAlert(std::move(delegate), title, "", tag, "暂时不需要", {"上传联系人", "同步联系人"});
}

std::optional<std::string> ToolSet::convertStrToCnDateStr(const std::string& text) {
    if (text.empty()) return std::string();
    auto date = DateFormatter("yyyy-MM-dd HH:mm:ss").dateFromString(text);
    if (!date) return std::nullopt;
    // "2014-03-05 08:07:00" becomes "3月5日  08:07", with two spaces; convertLocalDateToCnDateStr
    // puts one.
    return DateFormatter("M月d日  HH:mm", kChineseLocale).stringFromDate(*date);
}

std::string ToolSet::convertLocalDateToCnDateStr(std::optional<Date> date) {
    if (!date) return {};
    return DateFormatter("M月d日 HH:mm", kChineseLocale).stringFromDate(*date);
}

std::string ToolSet::strToMd5(std::string_view text) {
    return crypto::Hex::encode(crypto::Digest::md5(crypto::Digest::bytesOf(text)), crypto::Hex::Case::Lower);
}

std::string ToolSet::filterPhoneNumber(std::string_view text) { return without(text, " ()-"); }

std::string ToolSet::filter11PhoneNumber(const std::string& text) {
    std::u16string units = Text::toUtf16(text);
    if (units.size() < 12) return text;
    // Thirteen units such as "8601234567890" start at index 2 and give "01234567890", which drops
    // a country code in front of an 11-digit number.
    return Text::fromUtf16(std::u16string_view(units).substr(units.size() - 11));
}

bool ToolSet::isPureInt(std::string_view text) {
    auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    auto begin = std::find_if_not(text.begin(), text.end(), blank);
    if (begin != text.end() && (*begin == '+' || *begin == '-')) ++begin;
    auto digitsEnd = std::find_if_not(begin, text.end(), [](char c) { return c >= '0' && c <= '9'; });
    // At least one digit must follow the optional sign, and only blanks may follow the digits: "
    // +12 " passes, "+" and "1 2" don't. Size isn't checked, so a number too large for an int
    // passes too.
    return digitsEnd != begin && std::all_of(digitsEnd, text.end(), blank);
}

std::string ToolSet::timerTo24Str(long value) { return (value <= 9 ? "0" : "") + std::to_string(value); }

std::string ToolSet::filterNilStr(const std::optional<std::string>& text) { return text.value_or(std::string()); }

std::string ToolSet::filterNilStr1(const std::optional<std::string>& text) { return without(filterNilStr(text), "\n"); }

bool ToolSet::filterSpecialChar(const std::optional<std::string>& text) {
    if (!text || text->empty()) return false;
    // "*#06#" leaves "06" and gives false; "*#100#" leaves "100" and gives true.
    return Text::utf16Length(without(*text, "*#")) > 2;
}

bool ToolSet::hasXinJinChar(const std::optional<std::string>& text) {
    return text && text->find_first_of("#*") != std::string::npos;
}

std::string ToolSet::sectionNameNow(std::string_view name) {
    std::u16string units = Text::toUtf16(name);
    if (units.empty()) return "#";
    // The letter is one byte; above ASCII it reads as its Latin-1 character.
    auto byte = static_cast<unsigned char>(hanziInitialLetter(units.front()));
    // The byte is unsigned so that 0xE9 widens to U+00E9; widened straight from signed char it
    // would become U+FFE9. Uppercasing turns the table's lower-case letters into section names.
    return Text::uppercase(Text::fromUtf16(std::u16string(1, static_cast<char16_t>(byte))));
}

void ToolSet::sortSection(SectionedContacts& sections, float runCount) {
    for (auto& section : sections) {
        // Checked before each section, so a run that stops leaves earlier sections sorted and the
        // later ones as they were. The comparison is exact: runCount has to be the counter's own
        // value.
        if (GlobalDataManager::Global_threadCount() != runCount) return;
        ContactSections::sort(section);
    }
}

std::string ToolSet::saveFileToDocumentsStr() {
    std::string path = documentsFile(kIconsFolder);
    // The outcome isn't looked at; the path is returned whether or not the folder could be made.
    FileManager::defaultManager().createDirectory(path, true);
    return path;
}

void ToolSet::writeStrToLocalFile(const std::optional<std::string>& path, const std::optional<std::string>& text) {
    // No text leaves the file as it is, while an empty text is still written.
    if (!text) return;
    FileManager::defaultManager().writeAtomically(path.value_or(documentsFile(kLocalFileName)), std::string_view(*text));
}

std::optional<std::string> ToolSet::loadStrFromLocalFile(const std::optional<std::string>& path) {
    auto bytes = FileManager::defaultManager().contentsAtPath(path.value_or(documentsFile(kLocalFileName)));
    if (!bytes) return std::nullopt;
    std::string text(bytes->begin(), bytes->end());
    // Bytes that aren't valid UTF-8 count as no text, so callers don't receive a broken string.
    if (!Text::isValidUtf8(text)) return std::nullopt;
    return text;
}

}  // namespace velora::app

#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Classes/contacts/book/ContactSections.h"
#include "platform/foundation/Value.h"
#include "platform/ui/alerts/UIAlertViewDelegate.h"
#include "Classes/Namespace.h"

namespace velora::app {

// Utilities of the contact module: alerts, Chinese date texts, MD5, phone
// number and text filters, section names and sorting of sectioned lists, and
// one text file in the Documents folder.
// Stateless. The alerts belong to the main thread; everything else may run on
// any thread.
class ToolSet {
public:
    ToolSet() = delete;

    // Alerts, shown at once; the delegate (not owned) hears the presses.
    // Cancel "取消", then "确定".
    static void showMsg(std::weak_ptr<UIAlertViewDelegate> delegate, const std::string& title,
                        const std::string& message, int tag);
    // Cancel "取消", then `confirm`.
    static void showMsg1(std::weak_ptr<UIAlertViewDelegate> delegate, const std::string& title,
                         const std::string& message, int tag, const std::string& confirm);
    static void showMsgConfirmStr(std::weak_ptr<UIAlertViewDelegate> delegate, const std::string& title,
                                  const std::string& message, int tag, const std::string& confirm);
    static void showSheetMsgConfirmStr(std::weak_ptr<UIAlertViewDelegate> delegate, const std::string& title,
                                       const std::string& message, int tag, const std::string& confirm);
    // No cancel button; the one button "确定".
    static void showMsgConfirm(std::weak_ptr<UIAlertViewDelegate> delegate, const std::string& title,
                               const std::string& message, int tag);
    // No message; cancel "暂时不需要", then "上传联系人" and "同步联系人".
    static void showMsgWithBtn(std::weak_ptr<UIAlertViewDelegate> delegate, const std::string& title, int tag);

    // "yyyy-MM-dd HH:mm:ss" to "M月d日  HH:mm" in zh_CN; "" for "", none for
    // a text of another form.
    static std::optional<std::string> convertStrToCnDateStr(const std::string& text);
    // "M月d日 HH:mm" in zh_CN; "" for none.
    static std::string convertLocalDateToCnDateStr(std::optional<Date> date);
    // 32 lower-case hexadecimal digits.
    static std::string strToMd5(std::string_view text);

    // The text without " ", "(", ")" and "-".
    static std::string filterPhoneNumber(std::string_view text);
    // The last 11 characters of a text of 12 or more; others unchanged.
    static std::string filter11PhoneNumber(const std::string& text);
    // Whether the text is one integer, blanks around it aside.
    static bool isPureInt(std::string_view text);
    // The decimal text, with a leading "0" up to 9.
    static std::string timerTo24Str(long value);
    // "" for none.
    static std::string filterNilStr(const std::optional<std::string>& text);
    // "" for none; line feeds removed.
    static std::string filterNilStr1(const std::optional<std::string>& text);
    // Whether more than 2 characters remain once "*" and "#" are removed.
    static bool filterSpecialChar(const std::optional<std::string>& text);
    // Whether the text holds "#" or "*".
    static bool hasXinJinChar(const std::optional<std::string>& text);

    // The upper-case initial a name is filed under ("#" for an empty name).
    static std::string sectionNameNow(std::string_view name);
    // Sorts the sections in turn by display name; stops as soon as the run
    // counter is no longer `runCount` (a newer run has started).
    static void sortSection(SectionedContacts& sections, float runCount);

    // The folder "icons" in the Documents folder, made when missing.
    static std::string saveFileToDocumentsStr();
    // Writes the text atomically to `path`, or to "md5filename.bat" in the
    // Documents folder; failures are ignored.
    static void writeStrToLocalFile(const std::optional<std::string>& path, const std::optional<std::string>& text);
    // None when the file cannot be read as UTF-8 text.
    static std::optional<std::string> loadStrFromLocalFile(const std::optional<std::string>& path);
};

}  // namespace velora::app

/*
 * Looks up what belongs to a file-manager request style in two constant tables. typeOf and
 * suffixOf go through find to one table keyed by the style text, while errorText tests the
 * statuses that apply whatever the style before it searches the other table by style and status
 * together. Nothing here keeps state, so calls may come in any order.
 */
#include "Classes/cloudtree/CloudRequestStyles.h"

#include "Classes/Namespace.h"
#include "CloudClient/int/framework/ICloudProtocolUI.h"
#include "Classes/session/core/ServerReplyCodes.h"

namespace velora::app {

namespace {

constexpr const char* kBusyText = "网络繁忙，请您稍后再试";
constexpr const char* kFailedText = "操作失败!";
constexpr const char* kMoveFailedText = "移动失败";
constexpr const char* kTooLargeText = "云端返回的内容过多，无法显示";

struct CodeText {
    const char* style;
    int status;
    const char* text;
};

// A text is chosen by style and status together, as one status reads differently by request: 9405
// means an existing folder when one is created or renamed, but a folder or file for a move.
constexpr CodeText kCodeTexts[] = {
    {CloudRequestStyles::kFoldStruct, 9406, "云端该文件夹不存在"},
    {CloudRequestStyles::kCreateFold, 9203, "非法目录名称，请尝试其他名称"},
    {CloudRequestStyles::kCreateFold, 9405, "云端已存在该名字文件夹"},
    {CloudRequestStyles::kCreateFold, 9403, "目录层数不能超过10层"},
    {CloudRequestStyles::kCreateFold, 9156, "目录名称不合法，请重新输入"},
    {CloudRequestStyles::kRenameFold, 9405, "云端已存在该名字文件夹"},
    {CloudRequestStyles::kRenameFold, 9156, "非法目录名称，请尝试其他名称"},
    {CloudRequestStyles::kRenameFold, 9151, "目录名称不合法，请重新输入"},
    {CloudRequestStyles::kRenameFile, 9134, "非法文件名称，请尝试其他名称"},
    {CloudRequestStyles::kRenameFile, 9513, "云端已存在该名字文件"},
    {CloudRequestStyles::kSignFile, 9513, "此云文件可能在云端存在多个，无法标星/取消标星"},
    {CloudRequestStyles::kMoveFileOrFold, 9405, "已存在同名文件夹或文件"},
};

}  // namespace

// Several styles share a type, such as 2009 for both deletions, so a type cannot be turned back
// into a style. The returned pointer stays valid because the table is static.
const CloudRequestStyles::Style* CloudRequestStyles::find(const std::string& style) {
    static constexpr Style kStyles[] = {
        {kDropBoxStruct, 2000, "CloudDropBoxStruct"},
        {kFoldStruct, 2001, "FoldStruct"},
        {kGetMoreFoldStruct, 2001, "GetMoreFoldStruct"},
        {kFileInformation, 3000, "FileInformation"},
        {kCreateFold, 2002, "CreateFold"},
        {kRenameFold, 2006, "RenameFold"},
        {kRenameFile, 3001, "RenameFile"},
        {kSignFile, 3001, "SignFile"},
        {kDelFold, 2009, "DelFold"},
        {kDelFile, 2009, "DelFile"},
        {kGetSignFile, 3003, "GetSignFold"},
        {kMoveFileOrFold, 2004, "MoveFileOrFold"},
    };
    for (const Style& known : kStyles) {
        if (style == known.style) return &known;
    }
    return nullptr;
}

int CloudRequestStyles::typeOf(const std::string& style) {
    const Style* known = find(style);
    return known ? known->type : kUnknownStyle;
}

std::optional<std::string> CloudRequestStyles::suffixOf(const std::string& style) {
    const Style* known = find(style);
    return known ? std::optional<std::string>(known->suffix) : std::nullopt;
}

// The first match wins. kRenameFile with 9513 finds its row, while kRenameFile with 9405 has none
// and ends at kFailedText.
std::optional<std::string> CloudRequestStyles::errorText(const std::string& style, int status) {
    if (status == 0) return std::nullopt;
    if (status == kServerBusy) return kBusyText;
    if (status == cloud::ICloudProtocolUI::kReplyTooLarge) return kTooLargeText;
    for (const CodeText& entry : kCodeTexts) {
        if (style == entry.style && status == entry.status) return entry.text;
    }
    return style == kMoveFileOrFold ? kMoveFailedText : kFailedText;
}

}  // namespace velora::app

#pragma once

#include <optional>
#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// The twelve file-manager request styles, their request types and the
// suffixes of their "CloudManager_notification_success_"/"…fail_" names.
class CloudRequestStyles {
public:
    static constexpr const char* kDropBoxStruct = "CloudManager_CloudDropBoxStruct_Request";
    static constexpr const char* kFoldStruct = "CloudManager_Request_FoldStruct";
    static constexpr const char* kGetMoreFoldStruct = "CloudManager_Request_GetMoreFoldStruct";
    static constexpr const char* kFileInformation = "CloudManager_Request_FileInformation";
    static constexpr const char* kCreateFold = "CloudManager_Request_CreateFold";
    static constexpr const char* kRenameFold = "CloudManager_Request_RenameFold";
    static constexpr const char* kRenameFile = "CloudManager_Request_RenameFile";
    static constexpr const char* kSignFile = "CloudManager_Request_SignFile";
    static constexpr const char* kDelFold = "CloudManager_Request_DelFold";
    static constexpr const char* kDelFile = "CloudManager_Request_DelFile";
    static constexpr const char* kGetSignFile = "CloudManager_Request_GetSignFile";
    static constexpr const char* kMoveFileOrFold = "CloudManager_Request_MoveFileOrFold";

    static constexpr const char* kSuccessPrefix = "CloudManager_notification_success_";
    static constexpr const char* kFailPrefix = "CloudManager_notification_fail_";
    static constexpr int kUnknownStyle = -100;

    // The request type of a style; kUnknownStyle for any other text.
    static int typeOf(const std::string& style);
    // The notification suffix; nothing for an unknown style.
    static std::optional<std::string> suffixOf(const std::string& style);
    static std::string successName(const std::string& style) { return kSuccessPrefix + suffixOf(style).value_or(""); }
    static std::string failName(const std::string& style) { return kFailPrefix + suffixOf(style).value_or(""); }
    // The text shown when a request of the style fails with the status;
    // nothing for status 0.
    static std::optional<std::string> errorText(const std::string& style, int status);

private:
    struct Style {
        const char* style;
        int type;
        const char* suffix;
    };
    static const Style* find(const std::string& style);
};

}  // namespace velora::app

#pragma once

#include <string>

#include "platform/ui/text/UITextField.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The Return of a row's in-place rename, the same for folder and file rows.
// Main thread only.
class RowRename {
public:
    static constexpr const char* kEmptyNameTitle = "修改失败";
    static constexpr const char* kEmptyNameMessage = "请填写文件夹名称";

    RowRename() = delete;

    // An empty name shows the alert "修改失败" and keeps the old one; a
    // changed name becomes `originName`. Answers whether the name changed;
    // the row tells its delegate before the field resigns, so that the
    // rename comes before the end of editing.
    static bool acceptReturn(UITextField& field, std::string& originName);
};

}  // namespace velora::app

/*
 * Turns a platform title into display text by way of a fixed table and the main bundle's strings.
 */
#include "platform/ui/PlatformTitles.h"

#include "platform/ui/ResourceBundle.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

constexpr const char* kLanguageTable = "Language";

struct Title {
    const char* key;
    const char* chinese;
};

// The rows follow the order of PlatformTitle, whose value is the index: Edit is 2 and takes the
// third row.
constexpr Title kTitles[] = {
    {"Done", "完成"}, {"Cancel", "取消"}, {"Edit", "编辑"}, {"Back", "返回"}, {"Delete", "删除"},
    {"Save", "存储"}, {"Undo", "撤销"}, {"Redo", "重做"}, {"Play", "播放"}, {"Pause", "暂停"},
};

}  // namespace

std::string platformTitle(PlatformTitle title) {
    const Title& known = kTitles[static_cast<int>(title)];
    return ResourceBundle::mainBundle().localizedStringForKey(known.key, known.chinese, kLanguageTable);
}

}  // namespace velora::platform::ui

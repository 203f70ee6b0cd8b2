/*
 * Judges a name field's text on Return: an empty one raises an alert, an unchanged one does
 * nothing, and a different one replaces the caller's stored name.
 */
#include "Classes/filemanager/folderlist/RowRename.h"

#include <memory>
#include <vector>

#include "platform/ui/alerts/UIAlertView.h"

namespace velora::app {

bool RowRename::acceptReturn(UITextField& field, std::string& originName) {
    const std::string name = field.text();
    bool changed = false;
    if (name.empty()) {
        // The empty delegate means that nobody is told how the alert was closed.
        std::make_shared<UIAlertView>(kEmptyNameTitle, kEmptyNameMessage, std::weak_ptr<UIAlertViewDelegate>(), "确定",
                                      std::vector<std::string>{})
            ->show();
    } else if (name != originName) {
        originName = name;
        changed = true;
    }
    return changed;
}

}  // namespace velora::app

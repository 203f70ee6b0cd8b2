#pragma once

#include "Classes/Namespace.h"

namespace velora::app {

class cloudManagerFileCell;

// What a file row reports; every message optional. The row is the argument;
// its section says which file it shows.
class cloudManagerFileCellDelegate {
public:
    virtual ~cloudManagerFileCellDelegate() = default;
    // The check box was toggled (its new state is the row's cellIsSelected).
    virtual void cloudManagerFileCellClickSelectFileBtn(cloudManagerFileCell&) {}
    virtual void cloudManagerFileCellClickDownLoadBtn(cloudManagerFileCell&) {}
    virtual void cloudManagerFileCellClickShareBtn(cloudManagerFileCell&) {}
    virtual void cloudManagerFileCellClickDelFileBtn(cloudManagerFileCell&) {}
    // More was tapped: YES asks to open the toolbar, NO to close it.
    virtual void CloudManagerFileCellShowToolBar(cloudManagerFileCell&, bool /*show*/) {}
    // An animated show or hide of the toolbar has ended.
    virtual void CloudManagerFileCellShowOrHideToolBarFinish(cloudManagerFileCell&) {}
    virtual void cloudManagerFileCellClickBeginRenameFileBtn(cloudManagerFileCell&) {}
    // A changed, non-empty name was accepted; it is in tfFileName.
    virtual void cloudManagerFileCellClickRenameFileBtn(cloudManagerFileCell&) {}
    virtual void cloudManagerFileCellClickEndRenameFileBtn(cloudManagerFileCell&) {}
    // No control of the row sends these three.
    virtual void cloudManagerFileCellClickSignFileBtn(cloudManagerFileCell&) {}
    virtual void cloudManagerFileCellClickOutLineBtn(cloudManagerFileCell&) {}
    virtual void cloudManagerFileCellClickMoveFileBtn(cloudManagerFileCell&) {}
};

}  // namespace velora::app

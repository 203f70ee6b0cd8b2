#pragma once

#include "Classes/Namespace.h"

namespace velora::app {

class CloudManagerFoldCell;

// What a folder row reports; every message optional. The row is the
// argument; its section says which folder it shows.
class CloudManagerFoldCellDelegate {
public:
    virtual ~CloudManagerFoldCellDelegate() = default;
    // The check box was toggled (its new state is the row's cellIsSelected).
    virtual void cloudManagerFoldCellClickSelectFoldBtn(CloudManagerFoldCell&) {}
    virtual void CloudManagerFoldCellClickShare(CloudManagerFoldCell&) {}
    virtual void CloudManagerFoldCellClickDel(CloudManagerFoldCell&) {}
    // More was tapped: YES asks to open the toolbar, NO to close it. The row
    // does neither itself.
    virtual void CloudManagerFoldCellShowToolBar(CloudManagerFoldCell&, bool /*show*/) {}
    // An animated show or hide of the toolbar has ended.
    virtual void CloudManagerFoldCellShowOrHideToolBarFinish(CloudManagerFoldCell&) {}
    virtual void cloudManagerFoldCellClickBeginRenameFoldBtn(CloudManagerFoldCell&) {}
    // A changed, non-empty name was accepted; it is in tfFoldName.
    virtual void cloudManagerFoldCellClickRenameFoldBtn(CloudManagerFoldCell&) {}
    virtual void cloudManagerFoldCellClickEndRenameFoldBtn(CloudManagerFoldCell&) {}
};

}  // namespace velora::app

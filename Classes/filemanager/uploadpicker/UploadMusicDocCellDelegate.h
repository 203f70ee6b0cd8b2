#pragma once

#include "Classes/Namespace.h"

namespace velora::app {

class UploadMusicDocCell;

// What a row of the upload picker reports.
class UploadMusicDocCellDelegate {
public:
    virtual ~UploadMusicDocCellDelegate() = default;
    // The row's tick button was tapped; `selected` is its new state.
    virtual void UploadMusicDocCellClickSelected(UploadMusicDocCell&, bool /*selected*/) {}
};

}  // namespace velora::app

#pragma once

#include <string>

#include "platform/ui/controls/UIButton.h"
#include "Classes/Namespace.h"

namespace velora::app {

// One attachment of a record row: the message's attachment folder (its
// first descriptor's name), the part's listed name and its kind. Main thread.
class AttachButton : public UIButton {
public:
    enum Kind { kUnknown = 0, kPicture = 1, kSound = 2, kVideo = 3, kDocument = 4 };

    using UIButton::UIButton;

    const std::string& belongMMS() const { return belongMMS_; }
    void setBelongMMS(std::string folder) { belongMMS_ = std::move(folder); }
    int type() const { return type_; }
    void setType(int type) { type_ = type; }
    const std::string& attachFileName() const { return attachFileName_; }
    void setAttachFileName(std::string name) { attachFileName_ = std::move(name); }

    // The stored file of the part (MessageFiles), never a join of the raw names.
    std::string filePath() const;

private:
    std::string belongMMS_;
    int type_ = kUnknown;
    std::string attachFileName_;
};

}  // namespace velora::app

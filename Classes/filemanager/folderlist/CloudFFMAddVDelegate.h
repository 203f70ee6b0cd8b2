#pragma once

#include "Classes/Namespace.h"

namespace velora::app {

class CloudFFMAddV;

// What the add popover view reports; every message optional, each with the
// popover view as argument.
class CloudFFMAddVDelegate {
public:
    virtual ~CloudFFMAddVDelegate() = default;
    virtual void CloudFFMAddVDelegateClickClickOutSideToRemove(CloudFFMAddV&) {}
    virtual void CloudFFMAddVDelegateClickAddPic(CloudFFMAddV&) {}
    virtual void CloudFFMAddVDelegateClickAddMovie(CloudFFMAddV&) {}
    virtual void CloudFFMAddVDelegateClickAddMusic(CloudFFMAddV&) {}
    virtual void CloudFFMAddVDelegateClickAddDoc(CloudFFMAddV&) {}
    virtual void CloudFFMAddVDelegateClickCreateFold(CloudFFMAddV&) {}
};

}  // namespace velora::app

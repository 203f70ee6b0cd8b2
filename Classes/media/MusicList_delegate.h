#pragma once

#include "Classes/Namespace.h"

namespace velora::app {

// What the play-list panel asks of the music screen that shows it.
class MusicList_delegate {
public:
    virtual ~MusicList_delegate() = default;

    // Closes the panel.
    virtual void hidListView() = 0;
    // Plays the play list's entry at `row`.
    virtual void playLocalList(int row) = 0;
};

}  // namespace velora::app

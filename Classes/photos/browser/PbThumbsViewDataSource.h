#pragma once

#include <memory>

#include "Classes/Namespace.h"

namespace velora::app {

class PbThumbView;
class PbThumbsView;

// What the thumbnail grid asks of its screen: how many thumbnails there are
// and a ready view for one of them. Main thread.
class PbThumbsViewDataSource {
public:
    virtual ~PbThumbsViewDataSource() = default;

    virtual int thumbsViewNumberOfThumbs(PbThumbsView& thumbsView) = 0;
    virtual std::shared_ptr<PbThumbView> thumbsViewThumbForIndex(PbThumbsView& thumbsView, int index) = 0;
};

}  // namespace velora::app

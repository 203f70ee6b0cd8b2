#pragma once

#include <string>
#include <vector>

#include "Classes/Namespace.h"
#include "platform/ui/UIImage.h"

namespace velora::app {

class PbPhotoView;
class PbThumbView;

// The pictures that the thumbnail grid and the photo pager show, and the two
// item actions of the pager. Every operation but numberOfPhotos is
// optional; a reader that must know whether a source provides one asks the
// matching respondsTo first. Main thread.
class PbPhotoBrowserDataSource {
public:
    virtual ~PbPhotoBrowserDataSource() = default;

    virtual int numberOfPhotos() const = 0;
    // The texts behind each picture (addresses, id, name, suffix), for
    // readers that need more than the picture; none unless a source keeps them.
    virtual const std::vector<std::vector<std::string>>& getImagesArray() const {
        static const std::vector<std::vector<std::string>> none;
        return none;
    }

    virtual UIImageRef imageAtIndex(int /*index*/) { return nullptr; }
    virtual UIImageRef thumbImageAtIndex(int /*index*/) { return nullptr; }
    // Has the view load the picture of the index, with a placeholder meanwhile.
    virtual void imageAtIndexPhotoView(int /*index*/, PbPhotoView& /*page*/) {}
    virtual void imageAtIndexPhotoViewWithDefalutImage(int /*index*/, PbPhotoView& /*page*/,
                                                       const UIImageRef& /*image*/) {}
    virtual void thumbImageAtIndexThumbView(int /*index*/, PbThumbView& /*view*/) {}
    virtual void thumbImageAtIndexThumbViewWithDefalutImage(int /*index*/, PbThumbView& /*view*/,
                                                            const UIImageRef& /*image*/) {}
    virtual void deleteImageAtIndex(int /*index*/) {}
    virtual void exportImageAtIndex(int /*index*/) {}

    virtual bool respondsToImageAtIndexPhotoView() const { return false; }
    virtual bool respondsToThumbImageAtIndexThumbView() const { return false; }
};

}  // namespace velora::app

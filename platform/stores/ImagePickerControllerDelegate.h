#pragma once

#include "platform/foundation/Dict.h"
#include "platform/stores/Namespace.h"

namespace velora::platform::stores {

class ImagePickerController;

// What an image picker tells the object that opened it, on the main thread.
class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;
    // The user chose a photo or a movie; `info` holds its media type and the
    // original image or the movie's file URL.
    virtual void imagePickerController(ImagePickerController& /*picker*/, const DictRef& /*info*/) {}
    virtual void imagePickerControllerDidCancel(ImagePickerController& /*picker*/) {}
};

}  // namespace velora::platform::stores

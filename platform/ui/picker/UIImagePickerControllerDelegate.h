#pragma once

#include "platform/foundation/Dict.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

class UIImagePickerController;

// What an image picker tells the object that opened it, on the main thread.
// It is the picker's navigation delegate as well: it hears each screen the
// picker is about to show.
class UIImagePickerControllerDelegate : public UINavigationControllerDelegate {
public:
    // The user chose a photo or a movie; `info` holds its media type and the
    // original image or the movie's file URL. The picker stays shown until
    // the delegate takes it away.
    virtual void imagePickerController(UIImagePickerController& /*picker*/, const DictRef& /*info*/) {}
    virtual void imagePickerControllerDidCancel(UIImagePickerController& /*picker*/) {}
};

}  // namespace velora::platform::ui

/*
 * Switches rotation off through a static setter, so no picker instance is needed.
 */
#include "Classes/shell/NonrotatingImagePickers.h"

#include "platform/ui/picker/UIImagePickerController.h"

namespace velora::app {

void NonrotatingImagePickers::install() { UIImagePickerController::setAutorotates(false); }

}  // namespace velora::app

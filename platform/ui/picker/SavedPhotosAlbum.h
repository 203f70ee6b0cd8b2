#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/ui/Forward.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// The saved-photos album as the view layer offers it: a picture or a movie
// written through the photo library (stores::AssetsLibrary), and a completion
// that later gets the error (null on success) and the caller's context, which
// is kept alive until then. Completions arrive on the main run loop; a null
// one is allowed. Call on any thread.
using SavedPhotosCompletion = std::function<void(const ErrorRef& error, const std::shared_ptr<void>& contextInfo)>;

// As a JPEG stamped with the time it is saved; a null picture fails.
void UIImageWriteToSavedPhotosAlbum(const UIImageRef& image, SavedPhotosCompletion completion,
                                    std::shared_ptr<void> contextInfo = nullptr);
// Whether the file is a movie the album takes (a readable MOV, MP4 or M4V).
bool UIVideoAtPathIsCompatibleWithSavedPhotosAlbum(const std::string& videoPath);
// A copy of the file; one the album does not take fails.
void UISaveVideoAtPathToSavedPhotosAlbum(const std::string& videoPath, SavedPhotosCompletion completion,
                                         std::shared_ptr<void> contextInfo = nullptr);

}  // namespace velora::platform::ui

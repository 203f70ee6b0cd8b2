/*
 * Passes saves and the movie check on to the photo library, through a library object made for each
 * call. Pictures are first encoded as JPEG; movies go by path. Both kinds of save wrap the
 * caller's completion and context in the same adapter, so they report alike.
 */
#include "platform/ui/picker/SavedPhotosAlbum.h"

#include "platform/stores/AssetsLibrary.h"
#include "platform/ui/UIImageRepresentation.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

constexpr CGFloat kSavedJpegQuality = 1.0;

// The returned function owns the completion and the context, which keeps the context alive for as
// long as the library holds it. It drops the library's string argument and accepts an empty
// completion.
stores::AssetsLibrary::WriteCompletion handingOver(SavedPhotosCompletion completion,
                                                   std::shared_ptr<void> contextInfo) {
    return [completion = std::move(completion), contextInfo = std::move(contextInfo)](const std::string&,
                                                                                      const ErrorRef& error) {
        if (completion) completion(error, contextInfo);
    };
}

}  // namespace

void UIImageWriteToSavedPhotosAlbum(const UIImageRef& image, SavedPhotosCompletion completion,
                                    std::shared_ptr<void> contextInfo) {
    // No bytes read as no picture, which the library refuses as invalid data.
    const Bytes jpeg = UIImageJPEGRepresentation(image, kSavedJpegQuality).value_or(Bytes{});
    // Empty bytes are still sent, so that a failed encoding reaches the completion by the same
    // path as any other result.
    stores::AssetsLibrary().writeImageDataToSavedPhotosAlbum(jpeg, nullptr,
                                                             handingOver(std::move(completion), std::move(contextInfo)));
}

bool UIVideoAtPathIsCompatibleWithSavedPhotosAlbum(const std::string& videoPath) {
    return stores::AssetsLibrary().videoAtPathIsCompatibleWithSavedPhotosAlbum(videoPath);
}

void UISaveVideoAtPathToSavedPhotosAlbum(const std::string& videoPath, SavedPhotosCompletion completion,
                                         std::shared_ptr<void> contextInfo) {
    stores::AssetsLibrary().writeVideoAtPathToSavedPhotosAlbum(
        videoPath, handingOver(std::move(completion), std::move(contextInfo)));
}

}  // namespace velora::platform::ui

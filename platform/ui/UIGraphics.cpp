/*
 * Keeps a stack of drawing contexts for each thread and hands out the top one. Entries pushed with
 * a caller's context only borrow it, while those made by the image begin calls own their bitmap.
 * Ending an image context destroys that bitmap, so its image has to be fetched before the end
 * call.
 */
#include "platform/ui/UIGraphics.h"

#include <memory>
#include <vector>

#include "platform/graphics/BitmapContext.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

struct StackEntry {
    GraphicsContext* context = nullptr;
    std::unique_ptr<BitmapContext> imageContext;  // set for an image context
};

std::vector<StackEntry>& contextStack() {
    thread_local std::vector<StackEntry> stack;
    return stack;
}

}  // namespace

GraphicsContext* UIGraphicsGetCurrentContext() {
    const auto& stack = contextStack();
    return stack.empty() ? nullptr : stack.back().context;
}

void UIGraphicsPushContext(GraphicsContext& context) { contextStack().push_back({&context, nullptr}); }

void UIGraphicsPopContext() {
    auto& stack = contextStack();
    if (!stack.empty()) stack.pop_back();
}

void UIGraphicsBeginImageContext(CGSize size) { UIGraphicsBeginImageContextWithOptions(size, false, 1); }

void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, CGFloat scale) {
    if (scale == 0) scale = UIScreen::mainScreen().scale();
    StackEntry entry;
    entry.imageContext = BitmapContext::create(size, opaque, scale);
    // The bitmap context stays at its heap address when the entry moves or the vector grows, so
    // this pointer keeps its target.
    if (entry.imageContext) entry.context = &entry.imageContext->context();
    contextStack().push_back(std::move(entry));
}

UIImageRef UIGraphicsGetImageFromCurrentImageContext() {
    const auto& stack = contextStack();
    if (stack.empty() || !stack.back().imageContext) return nullptr;
    std::optional<Image> image = stack.back().imageContext->image();
    return image ? std::make_shared<const UIImage>(*image) : nullptr;
}

void UIGraphicsEndImageContext() { UIGraphicsPopContext(); }

}  // namespace velora::platform::ui

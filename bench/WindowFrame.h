#pragma once

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/graphics/BitmapContext.h"
#include "platform/ui/ScreenDamage.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/ViewRenderer.h"

// What the desktop window does for a frame, headless: the layout asked for,
// the damaged area drawn into the frame's bitmap and copied out row by row,
// as into the window's texture.
class WindowFrame {
public:
    WindowFrame()
        : frame_(velora::platform::graphics::BitmapContext::create(
              velora::platform::ui::UIScreen::mainScreen().bounds().size, true)),
          texture_(static_cast<std::size_t>(frame_->bitmap().stride() / 4) * frame_->bitmap().height()) {
        // As the window does while it draws; the first frame is the whole screen.
        velora::platform::ui::ScreenDamage::shared().setTracking(true);
    }
    ~WindowFrame() { velora::platform::ui::ScreenDamage::shared().setTracking(false); }
    WindowFrame(const WindowFrame&) = delete;
    WindowFrame& operator=(const WindowFrame&) = delete;

    void draw() {
        using namespace velora::platform::ui;
        ViewRenderer::layoutScreen();
        const std::vector<CGRect> area = ScreenDamage::shared().collect();
        if (area.empty()) return;
        ViewRenderer::drawScreen(frame_->context(), area);
        auto& pixels = frame_->bitmap();
        cairo_surface_flush(pixels.surface());
        for (const CGRect& rect : area) {
            const int left = std::max(0, static_cast<int>(std::floor(rect.origin.x)));
            const int top = std::max(0, static_cast<int>(std::floor(rect.origin.y)));
            const int right = std::min(pixels.width(), static_cast<int>(std::ceil(CGRectGetMaxX(rect))));
            const int bottom = std::min(pixels.height(), static_cast<int>(std::ceil(CGRectGetMaxY(rect))));
            for (int y = top; y < bottom && left < right; ++y) {
                std::memcpy(&texture_[static_cast<std::size_t>(y) * (pixels.stride() / 4) + left], pixels.row(y) + left,
                            static_cast<std::size_t>(right - left) * 4);
            }
        }
    }

private:
    std::unique_ptr<velora::platform::graphics::BitmapContext> frame_;
    std::vector<std::uint32_t> texture_;
};

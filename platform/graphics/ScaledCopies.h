#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageOrientation.h"

namespace velora::platform::graphics {

// Copies of pictures at the pixel size they were last drawn, kept for the next
// draw at that size, as the tablet's layers keep their contents: scaling a
// large picture down again on every draw took most of a photo grid's frame.
// Past the byte budget the copy drawn longest ago goes first. Safe to use from
// any thread.
class ScaledCopies {
public:
    // The copies the drawing code keeps: a few screens' worth.
    static ScaledCopies& shared();
    explicit ScaledCopies(std::size_t byteBudget);

    // The copy of `source` turned by `orientation` at `width` x `height`
    // pixels, made by `make` when there is none (or none left); null when
    // `make` gives none.
    std::shared_ptr<const Bitmap> copyOf(const std::shared_ptr<const Bitmap>& source, ImageOrientation orientation,
                                         int width, int height,
                                         const std::function<std::shared_ptr<const Bitmap>()>& make);
    std::size_t bytesHeld() const;

private:
    struct Key {
        const Bitmap* source;
        ImageOrientation orientation;
        int width;
        int height;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    struct Copy {
        Key key;
        // A bitmap that went may leave its address to a new one: an expired
        // source marks a copy that is of nothing any more.
        std::weak_ptr<const Bitmap> source;
        std::shared_ptr<const Bitmap> pixels;
    };

    std::shared_ptr<const Bitmap> find(const Key& key);
    void keep(const Key& key, const std::shared_ptr<const Bitmap>& source, std::shared_ptr<const Bitmap> pixels);
    void drop(std::list<Copy>::iterator copy);

    mutable std::mutex mutex_;
    const std::size_t byteBudget_;
    std::size_t bytesHeld_ = 0;
    std::list<Copy> copies_;  // the copy drawn last first
    std::unordered_map<Key, std::list<Copy>::iterator, KeyHash> index_;
};

}  // namespace velora::platform::graphics

#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Dict.h"
#include "platform/graphics/Geometry.h"
#include "Classes/Namespace.h"

namespace velora::app {

class MovieUploadCopy;

// A movie picked for upload into a folder: copied into Documents under a
// free name beside a thumbnail that fills its square, then queued as a video
// under the copy's name, so that its row finds the thumbnail. One copy at a
// time; a failed copy leaves neither the movie nor its thumbnail, queues
// nothing, and lets the next movie through. The copy's streams close when
// this goes. Make it with std::make_shared. Main thread only.
class PickedMovieUpload : public std::enable_shared_from_this<PickedMovieUpload> {
public:
    static constexpr const char* kDescription = "test Movie";
    static constexpr CGSize kThumbnailSize{80, 80};

    bool isCopying() const { return copying_; }
    // The name the last movie taken was given, without its suffix.
    const std::string& name() const { return name_; }
    // Takes what the picker handed over; a movie's copy starts. Takes
    // nothing and answers false while a copy runs.
    bool take(const DictRef& info, const std::string& parentID);

private:
    void copy(const std::string& source, const std::string& path, const std::string& thumbnailPath,
              const std::string& parentID);
    static void queue(const std::string& path, const std::string& name, const std::string& parentID);

    bool copying_ = false;
    std::string name_;
    std::shared_ptr<MovieUploadCopy> copy_;
};

}  // namespace velora::app

#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// The copy of a picked movie that the picker hands to its delegate, made a
// piece at a time so that the picker can give the run loop back between
// pieces and the window answers throughout, however large the movie. The
// copy is a file of the temporary folder that lasts as long as this object:
// a failed, stopped or finished copy is removed when it goes. Main thread.
class PickedMovieCopy {
public:
    static constexpr std::size_t kPieceSize = 1 << 20;
    enum class Progress { Copying, Copied, Failed };

    // Starts a copy of `source` at `target`, a path that must not exist.
    PickedMovieCopy(const std::string& source, std::string target);
    ~PickedMovieCopy();
    PickedMovieCopy(const PickedMovieCopy&) = delete;
    PickedMovieCopy& operator=(const PickedMovieCopy&) = delete;

    const std::string& target() const { return target_; }
    // The source could not be opened or the copy not made, or a piece failed.
    bool failed() const { return failed_; }
    // Copies the next piece; a copy that has failed stays failed.
    Progress copyPiece();

private:
    std::string target_;
    int source_ = -1;
    int copy_ = -1;
    bool failed_ = false;
    std::vector<std::uint8_t> piece_;

    bool writeWhole(const std::uint8_t* bytes, std::size_t size);
};

}  // namespace velora::platform::ui

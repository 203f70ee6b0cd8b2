#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// The copy of a picked movie that the picker hands to its delegate, made a
// piece at a time so that the picker can give the run loop back between
// pieces and the window answers throughout, however large the movie. Each
// piece is read and written on a worker thread, where a disk that makes the
// writer wait holds no one; the main run loop hears of each piece's end.
// The copy is a file of the temporary folder that lasts as long as this
// object: a failed, stopped or finished copy is removed when it goes, and a
// piece still on its way then reports to no one. Main thread.
class PickedMovieCopy {
public:
    static constexpr std::size_t kPieceSize = 1 << 20;
    enum class Progress { Copying, Copied, Failed };
    using PieceCopied = std::function<void(Progress)>;

    // Starts a copy of `source` at `target`, a path that must not exist.
    PickedMovieCopy(const std::string& source, std::string target);
    ~PickedMovieCopy();
    PickedMovieCopy(const PickedMovieCopy&) = delete;
    PickedMovieCopy& operator=(const PickedMovieCopy&) = delete;

    const std::string& target() const { return target_; }
    // The source could not be opened or the copy not made, or a piece failed.
    bool failed() const { return failed_; }
    // Copies the next piece; `copied` hears how it went on a later turn of
    // the main run loop. A copy that has failed stays failed. One piece at
    // a time.
    void copyPiece(PieceCopied copied);

private:
    // What the worker uses: closed when the last piece on its way is done.
    struct Files {
        int source = -1;
        int copy = -1;
        std::vector<std::uint8_t> piece;

        ~Files();
        Progress copyPiece();
        bool writeWhole(const std::uint8_t* bytes, std::size_t size);
    };

    std::string target_;
    std::shared_ptr<Files> files_ = std::make_shared<Files>();
    // False once this copy is gone; read and written on the main thread only.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool failed_ = false;
};

}  // namespace velora::platform::ui

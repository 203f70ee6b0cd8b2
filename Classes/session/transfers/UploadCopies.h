#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "platform/foundation/Dict.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The files made only to be uploaded: the copies of picked movies and of
// local documents, e-books and music in Documents. They are not the user's
// files (the local lists show other folders): a copy goes when the upload
// made of it completes or is removed, and one that no upload refers to goes
// when its user's queue is read back in a later run, such as the copy of a
// run killed before it queued it. A movie copy's thumbnail, which the folder
// list shows for the uploaded video, stays after a completion and goes with
// the copy otherwise.
//
// The copies are listed per user in "<user id>.uploadcopies" in Documents,
// a property list written atomically, each entered before it is written, so
// that no copy escapes the list. Without a signed-in user nothing is
// entered. One run at a time writes the list. Main thread.
class UploadCopies {
public:
    static constexpr const char* kSuffix = ".uploadcopies";

    static UploadCopies& shared();

    // Enters the copy about to be written at `path` (with the thumbnail
    // written beside it, if any) for the signed-in user; whether it is.
    bool willMake(const std::string& path, const std::optional<std::string>& thumbnail = std::nullopt);
    // Whether the file at `path` is one of the signed-in user's copies.
    bool isCopy(const std::string& path);
    // What no upload refers to any longer: the file at `path`, when it is a
    // copy, goes, and after a completion its thumbnail stays.
    enum class Ending { Completed, Removed };
    void release(const std::string& path, Ending ending);
    // Removes the copies of earlier runs that `referred` does not name.
    void sweep(const std::function<bool(const std::string& path)>& referred);

private:
    UploadCopies() = default;

    // Copies entered by this run, which a sweep leaves: one may still be
    // being written.
    std::set<std::string> enteredThisRun_;
    // The list last read, and its file: this run is its only writer.
    std::string listedIn_;
    DictRef listed_;

    static std::optional<std::string> listPath();
    DictRef read(const std::string& list);
    static void removeCopy(const std::string& path, const std::string& thumbnail, Ending ending);
};

}  // namespace velora::app

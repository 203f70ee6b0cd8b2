#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/Archivable.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "Classes/Namespace.h"

namespace velora::app {

// One entry of the user's play list of local music files, archived under
// the keys "MUSICNAME", "MUSICURL", "MUSCISIZELOCAL" and "MUSICUPDATETIME".
// The size is kept as it was given (the music screen gives the file system's
// number, older lists hold text); readers take musicSizeBytes(). An archived
// entry whose texts are not texts, or whose size is neither a number nor a
// text, is refused, so the list holding it reads as damaged; a missing key
// reads as empty text. Main thread.
class PlayListMusicModel : public Archivable {
public:
    static constexpr const char* kArchiveClassName = "PlayListMusicModel";
    static constexpr const char* kNameKey = "MUSICNAME";
    static constexpr const char* kUrlKey = "MUSICURL";
    static constexpr const char* kSizeKey = "MUSCISIZELOCAL";
    static constexpr const char* kUpdateTimeKey = "MUSICUPDATETIME";

    PlayListMusicModel() = default;
    // Null when the archived fields have the wrong types.
    static std::shared_ptr<PlayListMusicModel> decoded(KeyedUnarchiver& coder);

    // True when an entry of `list` has that file name.
    static bool isEixtMode(const Array& list, const std::string& name);
    // The play list's entry at `index`; null for anything else.
    static std::shared_ptr<PlayListMusicModel> entryAt(const Array& list, std::size_t index);
    // True when every element of `list` is an entry.
    static bool holdsOnlyEntries(const Array& list);

    std::string archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(KeyedArchiver& coder) const override;

    const std::string& localMusicName() const { return localMusicName_; }
    void setLocalMusicName(std::string name) { localMusicName_ = std::move(name); }
    const std::string& localMusicUrl() const { return localMusicUrl_; }
    void setLocalMusicUrl(std::string url) { localMusicUrl_ = std::move(url); }
    const Value& musicSize() const { return musicSize_; }
    void setMusicSize(Value size) { musicSize_ = std::move(size); }
    const std::string& musicUpdateTime() const { return musicUpdateTime_; }
    void setMusicUpdateTime(std::string time) { musicUpdateTime_ = std::move(time); }
    // The size as a 64-bit count; 0 for text that is not a number.
    std::int64_t musicSizeBytes() const;

private:
    std::string localMusicName_;
    std::string localMusicUrl_;
    Value musicSize_ = Value(std::string());
    std::string musicUpdateTime_;
};

}  // namespace velora::app

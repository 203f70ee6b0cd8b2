#pragma once

#include "Classes/Namespace.h"

namespace velora::app {

class CloudUploadMusicDocVC;

// What the music and document upload picker tells its opener; both optional.
class CloudUploadMusicDocVCDelegate {
public:
    virtual ~CloudUploadMusicDocVCDelegate() = default;
    virtual void CloudUploadMusicDocVCClickBack(CloudUploadMusicDocVC&) {}
    // The uploads of the ticked files have been queued and started.
    virtual void CloudUploadMusicDocVCClickUpload(CloudUploadMusicDocVC&) {}
};

}  // namespace velora::app

#pragma once

#include <optional>
#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// The cloud space of the session as the settings sheet shows it, read from
// the session's disk and free size texts (megabytes): the disk size, the
// used part kept between 0 and it, and the share used.
class StorageUsage {
public:
    StorageUsage(const std::optional<std::string>& diskSize, const std::optional<std::string>& freeDiskSize);

    // "%.1fMB" below 1024 megabytes, else "%.1fG" of gigabytes.
    static std::string capacityText(float megabytes);
    // The disk size text as megabytes; 0 unless it reads as a finite
    // number above 0.
    static float megabytesOf(const std::optional<std::string>& diskSize);

    float diskMegabytes() const { return disk_; }
    float usedMegabytes() const { return used_; }
    // used ÷ disk size, between 0 and 1; 0 without a disk size.
    float usedShare() const { return disk_ > 0 ? used_ / disk_ : 0; }
    // "used/disk", each as capacityText writes it.
    std::string text() const;

private:
    float disk_;
    float used_;
};

}  // namespace velora::app

#include "Classes/shell/settings/StorageUsage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/foundation/Format.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

// A finite number at the start of the text, as the platform reads numbers
// from text; 0 for anything else.
float readMegabytes(const std::optional<std::string>& text) {
    if (!text) return 0;
    const float value = std::strtof(text->c_str(), nullptr);
    return std::isfinite(value) ? value : 0;
}

}  // namespace

StorageUsage::StorageUsage(const std::optional<std::string>& diskSize, const std::optional<std::string>& freeDiskSize)
    : disk_(megabytesOf(diskSize)), used_(std::clamp(disk_ - readMegabytes(freeDiskSize), 0.0f, disk_)) {}

std::string StorageUsage::capacityText(float megabytes) {
    return megabytes < 1024 ? format("%.1fMB", megabytes) : format("%.1fG", megabytes / 1024);
}

float StorageUsage::megabytesOf(const std::optional<std::string>& diskSize) {
    return std::max(readMegabytes(diskSize), 0.0f);
}

std::string StorageUsage::text() const { return capacityText(used_) + "/" + capacityText(disk_); }

}  // namespace velora::app

// The settings sheet's reading of the disk and free sizes the service sends:
// two texts split at the first newline. Whatever they hold, the used space
// stays between 0 and the disk size and its share between 0 and 1.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "Classes/shell/settings/SettingViewController.h"

using namespace velora::app;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = text.find('\n');
    const std::optional<std::string> disk = text.substr(0, newline);
    const std::optional<std::string> free =
        newline == std::string::npos ? std::nullopt : std::optional<std::string>(text.substr(newline + 1));
    const float used = SettingViewController::usedMegabytes(disk, free);
    const float share = SettingViewController::usedShare(disk, free);
    if (!(used >= 0 && used <= SettingViewController::diskMegabytes(disk))) std::abort();
    if (!(share >= 0 && share <= 1)) std::abort();
    SettingViewController::getCapacity(used);
    return 0;
}

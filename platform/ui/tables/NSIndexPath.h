#pragma once

#include <compare>
#include <string>

#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// A row of a table: its section and its row within the section. A plain
// value, ordered by section and then row, as tables walk their rows.
class NSIndexPath {
public:
    constexpr NSIndexPath() = default;
    constexpr NSIndexPath(int row, int section) : section_(section), row_(row) {}
    static constexpr NSIndexPath indexPathForRow(int row, int section) { return {row, section}; }

    constexpr int section() const { return section_; }
    constexpr int row() const { return row_; }

    // "[section, row]", for messages and the screen's text.
    std::string description() const;

    constexpr auto operator<=>(const NSIndexPath&) const = default;

private:
    int section_ = 0;
    int row_ = 0;
};

}  // namespace velora::platform::ui

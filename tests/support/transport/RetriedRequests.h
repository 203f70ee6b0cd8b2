#pragma once

namespace velora::testsupport {

// A request whose connection drops is sent once more on a fresh connection:
// a fault that drops every attempt meets it this many times.
inline constexpr int kDroppedAndRetried = 2;

}  // namespace velora::testsupport

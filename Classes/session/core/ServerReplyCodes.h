#pragma once

namespace velora::app {

// Result codes the cloud service sends in place of an answer, whatever the
// request was.
inline constexpr int kServerBusy = 200000503;
inline constexpr int kTokenTimeout = 1042;

}  // namespace velora::app

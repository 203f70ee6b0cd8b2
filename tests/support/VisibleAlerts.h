#pragma once

// Takes every shown alert off the screen without telling a delegate, so a
// test leaves none behind for the next.
void dismissVisibleAlerts();

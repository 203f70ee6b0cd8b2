#include <SDL.h>

#include <gtest/gtest.h>

#include "tests/support/system/LoadedLibraries.h"

namespace velora::platform {
namespace {

using testsupport::isLoaded;

// SDL, with the display and sound-server libraries it pulls in, stays out of
// a process until a window or the sound output first needs it.
TEST(SdlEntryPointsTest, TheLibraryIsOpenedByItsFirstUse) {
    ASSERT_FALSE(isLoaded("libSDL2-2.0.so"));
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_TRUE(isLoaded("libSDL2-2.0.so"));
}

}  // namespace
}  // namespace velora::platform

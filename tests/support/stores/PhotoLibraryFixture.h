#pragma once

#include <string>
#include <string_view>

#include "support/system/Namespace.h"
#include "support/system/TempDirectory.h"
#include "support/graphics/TestPictures.h"

namespace velora::testsupport {

// A data folder of its own whose photo library the test fills: photos of
// one colour each (JPEG, dated as taken) and movies, in the saved photos
// (album "") or in albums. Puts the data folder back when it goes.
class PhotoLibraryFixture {
public:
    PhotoLibraryFixture();
    ~PhotoLibraryFixture();
    PhotoLibraryFixture(const PhotoLibraryFixture&) = delete;
    PhotoLibraryFixture& operator=(const PhotoLibraryFixture&) = delete;

    // The file's path. These write into whatever data folder is current,
    // so a test that keeps its own may use them without the fixture.
    static std::string addPhoto(std::string_view album, std::string_view name, Rgba colour, std::string_view taken,
                         int width = 64, int height = 48);
    static std::string addMovie(std::string_view album, std::string_view name);
    static std::string pathOf(std::string_view album, std::string_view name);
    const TempDirectory& folder() const { return folder_; }

private:
    TempDirectory folder_;
};

}  // namespace velora::testsupport

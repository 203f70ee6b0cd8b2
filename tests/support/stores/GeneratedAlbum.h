#pragma once

#include "support/system/Namespace.h"
#include "support/system/TempDirectory.h"

namespace velora::testsupport {

// A data folder whose device pictures are `photos` sample JPEGs with EXIF
// dates a second apart, made once per size and kept for the whole run.
// Leaves the data folder set to it when it was just made.
const TempDirectory& generatedAlbumFolder(int photos);

// The same with camera-size photos: kCameraWidth x kCameraHeight JPEGs of a
// colour gradient (no embedded thumbnail, so every thumbnail decodes the
// whole photo).
constexpr int kCameraWidth = 3264;
constexpr int kCameraHeight = 2448;
const TempDirectory& generatedCameraAlbumFolder(int photos);

}  // namespace velora::testsupport

#pragma once

#include <cstdint>

#include "Classes/Namespace.h"

namespace velora::app {

// What a queued transfer carries; documents and e-books share one type.
enum TransferType : std::int32_t {
    TransferTypePhoto = 0,
    TransferTypeVideo = 1,
    TransferTypeMusic = 2,
    TransferTypeDocument = 3,
};

}  // namespace velora::app

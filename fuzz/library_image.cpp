// A picture from outside, any bytes, as the program takes one in. The first
// byte picks the reading:
//   0 to 2: a photo of the library, read for its format and size in each
//           presentation (original, fitted to the screen, square thumbnail);
//   3: a photo made into its thumbnail and redrawn at another size;
//   4: a contact's photo, as the address book hands it to the contact screens.
#include <cstdint>
#include <string>

#include "Classes/contacts/book/BookContact.h"
#include "platform/graphics/ImageScaling.h"
#include "platform/stores/AddressBookRecord.h"
#include "platform/stores/LibraryImage.h"

using namespace velora::platform;
using namespace velora::platform::graphics;
using namespace velora::platform::stores;

namespace {

void readLibraryPhoto(Bytes bytes, LibraryImage::Presentation presentation) {
    if (auto image = LibraryImage::fromData(std::move(bytes), presentation)) (void)image->description();
}

void makeThumbnail(const Bytes& bytes) {
    ImageResult thumbnail = ImageScaling::decodeThumbnail(bytes);
    if (!thumbnail) return;
    const CGSize size = thumbnail.image->size();
    ImageScaling::resized(*thumbnail.image, CGSize{size.width / 3 + 1, size.height / 2 + 1}, 2.0);
}

void readContactPhoto(Bytes bytes) {
    auto person = AddressBookRecord::createPerson();
    person->setImageData(std::move(bytes));
    velora::app::BookContact::contactWithRecord(person)->image();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    Bytes bytes(data + 1, data + size);
    switch (data[0] % 5) {
    case 0: readLibraryPhoto(std::move(bytes), LibraryImage::Presentation::Original); break;
    case 1: readLibraryPhoto(std::move(bytes), LibraryImage::Presentation::FullScreen); break;
    case 2: readLibraryPhoto(std::move(bytes), LibraryImage::Presentation::SquareThumbnail); break;
    case 3: makeThumbnail(bytes); break;
    case 4: readContactPhoto(std::move(bytes)); break;
    }
    return 0;
}

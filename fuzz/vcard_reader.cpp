// libFuzzer target: AddrBook::replaceOneContact on arbitrary bytes, writing
// into a new person of the shared address book in a scratch data folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Classes/contacts/book/AddrBook.h"
#include "platform/foundation/Paths.h"
#include "platform/stores/DeviceStorePaths.h"

using namespace velora::app;
using namespace velora::platform;
using namespace velora::platform::stores;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string folder = (std::filesystem::temp_directory_path() / "velora-fuzz-vcard-XXXXXX").string();
    if (!mkdtemp(folder.data())) std::abort();
    Paths::setDataDirectory(folder);
    std::string payload;
    AddrBook::sharedAddrBook().loadAddressBookForNetwork(payload);  // takes the system version
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    AddrBook& book = AddrBook::sharedAddrBook();
    const std::string vcard(reinterpret_cast<const char*>(data), size);
    book.replaceOneContact(vcard, AddressBookRecord::createPerson());
    auto handle = book.addressBook();
    handle->revert();
    // Group lines save the book; start again from an empty one.
    if (handle->personCount() > 0 || handle->groupCount() > 0) {
        std::filesystem::remove(DeviceStorePaths::addressBookPath());
        book.allocNewAddressRef();
    }
    return 0;
}

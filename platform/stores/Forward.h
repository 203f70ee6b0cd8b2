#pragma once

#include <memory>

#include "platform/stores/Namespace.h"

// The device stores' classes by name, for headers that only hold, pass or
// return them; include the class's own header where it is used.
namespace velora::platform::stores {

class AddressBook;
class Asset;
class AssetsGroup;
class AssetsLibrary;

using AssetRef = std::shared_ptr<Asset>;
using AssetsGroupRef = std::shared_ptr<AssetsGroup>;

}  // namespace velora::platform::stores

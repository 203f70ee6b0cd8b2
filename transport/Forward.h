#pragma once

#include <memory>

#include "transport/Namespace.h"

// The transport's classes by name, for headers that only hold, pass or
// return them; include the class's own header where it is used.
namespace velora::transport {

class TxHTTPRequest;
class TxHTTPRequestDelegate;

using TxHTTPRequestRef = std::shared_ptr<TxHTTPRequest>;

}  // namespace velora::transport

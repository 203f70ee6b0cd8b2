#pragma once

#include "transport/Namespace.h"

namespace velora::transport {

// Whether a request follows redirects, and whether, as RFC 2616 has it, it
// keeps its method and body through a 301 or 302 as it does through a 307.
struct TxRedirectOptions {
    bool shouldRedirect = true;
    bool shouldUseRFC2616RedirectBehaviour = false;
};

}  // namespace velora::transport

#pragma once

// Views' transforms are the drawing layer's CGAffineTransform.
#include "platform/graphics/AffineTransform.h"
#include "platform/ui/Namespace.h"

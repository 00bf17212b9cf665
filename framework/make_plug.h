// The one factory every plug-in format makes the product through. The product
// defines it; a format only ever sees the IPlugBase it returns.
#pragma once

#include <memory>

#include "iplug_base.h"
#include "plug_host.h"

namespace iplug {

// Host thread, setup only: allocates. Throws when the instance cannot be made.
std::unique_ptr<IPlugBase> makePlug(const PlugHost& host);

}  // namespace iplug

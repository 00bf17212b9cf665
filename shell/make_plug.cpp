// The product every plug-in format makes.
#include "make_plug.h"

#include "tonequiver.h"

namespace iplug {

std::unique_ptr<IPlugBase> makePlug(const PlugHost& host) {
  return std::make_unique<tonequiver::Tonequiver>(host);
}

}  // namespace iplug

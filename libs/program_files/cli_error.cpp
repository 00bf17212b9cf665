/*
 * Builds error text for the command's messages, from errno or from a list of choices.
 */
#include "cli_error.h"

#include <cerrno>
#include <cstring>

namespace tonequiver::cli {

std::string withSystemMessage(const std::string& text) {
  // Nothing may change errno between the failed call and this.
  return text + ": " + std::strerror(errno);
}

std::string listAlternatives(const std::vector<std::string>& items, const char* last) {
  std::string list;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) list += (i + 1 == items.size()) ? last : ", ";
    list += items[i];
  }
  return list;
}

}  // namespace tonequiver::cli

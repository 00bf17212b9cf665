// The two kinds of failure the command reports, each as one line on standard
// error: a usage error (exit status 2) and a failure while running (status 1).
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace tonequiver::cli {

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class RuntimeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "text" with the current errno's message appended, for failed system calls.
std::string withSystemMessage(const std::string& text);

// A list of items as "a, b or c" for messages that say what is valid.
std::string listAlternatives(const std::vector<std::string>& items, const char* last = " or ");

}  // namespace tonequiver::cli

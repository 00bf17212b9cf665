#include "automation.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "cli_error.h"

namespace tonequiver::cli {
namespace {

constexpr const char* kUtf8ByteOrderMark = "\xef\xbb\xbf";

std::vector<std::string> splitFields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    const size_t comma = line.find(',', start);
    fields.push_back(line.substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return fields;
}

bool parseSeconds(std::string text, double& seconds) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.erase(0, 1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  seconds = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && errno != ERANGE && std::isfinite(seconds);
}

}  // namespace

std::vector<AutomationEvent> readAutomation(const std::string& path, PluginParameters& parameters) {
  std::ifstream in(path);
  if (!in) throw RuntimeError(withSystemMessage("cannot open " + path));
  std::vector<AutomationEvent> events;
  std::string line;
  int lineNumber = 0;
  bool seenData = false;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Editors on some systems begin a UTF-8 file with a byte-order mark; left
    // in, it would make the first event look like a header line.
    if (lineNumber == 1 && line.rfind(kUtf8ByteOrderMark, 0) == 0) line.erase(0, 3);
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    const std::string where = path + ":" + std::to_string(lineNumber) + ": ";
    const std::vector<std::string> fields = splitFields(line);
    double seconds = 0.0;
    const bool timed = parseSeconds(fields[0], seconds);
    if (!timed && !seenData && events.empty()) {
      seenData = true;  // a header line
      continue;
    }
    seenData = true;
    if (fields.size() != 3) throw UsageError(where + "expected: seconds, parameter name, value");
    if (!timed || seconds < 0.0) throw UsageError(where + "the time must be seconds from 0 on");
    try {
      const int index = parameters.find(fields[1]);
      events.push_back({seconds, index, parameters.resolve(index, fields[2])});
    } catch (const UsageError& error) {
      throw UsageError(where + error.what());
    }
  }
  if (in.bad()) throw RuntimeError(withSystemMessage("cannot read " + path));
  std::stable_sort(
      events.begin(), events.end(),
      [](const AutomationEvent& a, const AutomationEvent& b) { return a.seconds < b.seconds; });
  return events;
}

}  // namespace tonequiver::cli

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

// Spreadsheets write CSV with commas, or with semicolons where the comma is
// the decimal mark, and tab-separated text: the file's first line that is not
// blank or a comment (its header or its first change) says which it uses.
char separatorOf(const std::string& line) {
  if (line.find('\t') != std::string::npos) return '\t';
  if (line.find(';') != std::string::npos) return ';';
  return ',';
}

std::vector<std::string> splitFields(const std::string& line, char separator) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    const size_t end = line.find(separator, start);
    fields.push_back(line.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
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
  // The whole text must be a number, so "1.5s" fails; "inf" and "nan", which strtod accepts, are
  // refused too.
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
  char separator = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Editors on some systems begin a UTF-8 file with a byte-order mark; left
    // in, it would make the first event look like a header line.
    if (lineNumber == 1 && line.rfind(kUtf8ByteOrderMark, 0) == 0) line.erase(0, 3);
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    const std::string where = path + ":" + std::to_string(lineNumber) + ": ";
    if (separator == 0) separator = separatorOf(line);
    const std::vector<std::string> fields = splitFields(line, separator);
    double seconds = 0.0;
    const bool timed = parseSeconds(fields[0], seconds);
    if (!timed && !seenData && events.empty()) {
      seenData = true;  // a header line
      continue;
    }
    seenData = true;
    if (fields.size() != 3) {
      const char* name = separator == '\t' ? "tabs" : separator == ';' ? "semicolons" : "commas";
      throw UsageError(where + "expected: seconds, parameter name, value, separated by " + name +
                       " as on the file's first line");
    }
    if (!timed || seconds < 0.0) throw UsageError(where + "the time must be seconds from 0 on");
    try {
      const int index = parameters.find(fields[1]);
      events.push_back({seconds, index, parameters.resolve(index, fields[2])});
    } catch (const UsageError& error) {
      throw UsageError(where + error.what());
    }
  }
  if (in.bad()) throw RuntimeError(withSystemMessage("cannot read " + path));
  if (events.empty()) {
    throw UsageError(path +
                     ": no parameter changes in it (lines of seconds, parameter name, value)");
  }
  std::stable_sort(
      events.begin(), events.end(),
      [](const AutomationEvent& a, const AutomationEvent& b) { return a.seconds < b.seconds; });
  return events;
}

}  // namespace tonequiver::cli

/*
 * Runs nm or readelf on a module through runProgram and returns the captured standard output, as a
 * sorted set of names or as plain text.
 */
#include "module_symbols.h"

#include <sstream>

#include "run_program.h"

namespace testutil {

std::set<std::string> exportedSymbols(const std::string& path) {
  std::set<std::string> names;
  std::istringstream lines(runProgram({"nm", "-D", "--defined-only", path}).out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string address, type, name;
    // A line with fewer than three fields adds no name.
    if (fields >> address >> type >> name) names.insert(name);
  }
  return names;
}

std::string dynamicSection(const std::string& path) {
  return runProgram({"readelf", "-d", path}).out;
}

}  // namespace testutil

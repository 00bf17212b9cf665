// Compares two runs' output files, written by the runner on two platforms.
#pragma once

#include <string>

namespace compat {

// For every compared setting: the inputs must be identical and the outputs
// may differ by at most `relativeTolerance` times the reference output's
// peak. Prints the largest difference found for each.
void compareRuns(const std::string& referenceFolder, const std::string& otherFolder,
                 double relativeTolerance);

}  // namespace compat

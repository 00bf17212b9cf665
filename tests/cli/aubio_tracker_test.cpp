// The aubio witness measures on the plug-in's own time grid: its hop is the
// plug-in's analysis hop at every sample rate the engine distinguishes.
#include "aubio_tracker.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "correction_engine.h"
#include "stages.h"

namespace tonequiver::cli {
namespace {

TEST(AubioTracker, HopIsThePluginsAnalysisHopAtEveryRate) {
  for (const uint32_t rate : {44100u, 48000u, 88200u, 96000u, 176400u, 192000u}) {
    CorrectionEngine engine;
    setupEngine(engine, rate);
    const AubioTracker tracker(static_cast<double>(rate));
    const double pluginHop = static_cast<double>(engine.bufSize / engine.overlap) / rate;
    EXPECT_DOUBLE_EQ(tracker.hopSeconds(), pluginHop) << rate << " Hz";
  }
}

}  // namespace
}  // namespace tonequiver::cli

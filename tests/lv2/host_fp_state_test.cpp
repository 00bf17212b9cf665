// The host's floating-point control state never reaches the LV2 plug-in's
// results: under every state of the table a session (instantiate, activate,
// run blocks with a loud 1e30 block and a NaN control value) gives the default
// state's samples and latency bit for bit, nothing traps, and every call hands
// the state back exactly as it found it.
#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <string>
#include <vector>

#include "host_fp_states.h"
#include "lv2_module.h"
#include "lv2_plugin.h"
#include "sung_phrase.h"

namespace lv2test {
namespace {

constexpr uint32_t kBlock = 512;

struct Session {
  std::vector<uint32_t> bits;  // output samples and the latency, as bit patterns
  std::vector<std::string> stateChangedBy;
};

Session runSession(uint32_t mxcsr, const std::vector<float>& input, std::vector<float> controls) {
  Session session;
  auto call = [&](const char* what, auto&& f) {
    testutil::callUnder(mxcsr, what, session.stateChangedBy, f);
  };
  Lv2Module module;
  const LV2_Descriptor* d = module.descriptor();
  LV2_Handle instance = nullptr;
  if (d != nullptr) call("instantiate", [&] { instance = module.instantiate(48000.0); });
  if (instance == nullptr) {
    ADD_FAILURE() << "no instance: " << module.error();
    return session;
  }
  const iplug::Lv2PortLayout ports{static_cast<uint32_t>(controls.size())};
  float latency = -1.0f;
  std::vector<float> output(kBlock);
  for (uint32_t port = 0; port < ports.controls; ++port) {
    d->connect_port(instance, port, &controls[port]);
  }
  d->connect_port(instance, ports.latency(), &latency);
  d->connect_port(instance, ports.audioOutput(), output.data());
  call("activate", [&] { d->activate(instance); });
  for (std::size_t done = 0; done + kBlock <= input.size(); done += kBlock) {
    d->connect_port(instance, ports.audioInput(), const_cast<float*>(input.data() + done));
    call("run", [&] { d->run(instance, kBlock); });
    for (float s : output) session.bits.push_back(std::bit_cast<uint32_t>(s));
  }
  session.bits.push_back(std::bit_cast<uint32_t>(latency));
  call("deactivate", [&] { d->deactivate(instance); });
  d->cleanup(instance);
  return session;
}

TEST(Lv2HostFpState, SameResultsAndTheHostsStateBackUnderEveryState) {
  std::vector<float> input = sungPhrase(48000.0, 0.25);
  // A loud stretch: its squares overflow single precision.
  for (std::size_t i = 3 * kBlock; i < 4 * kBlock; ++i) input[i] *= 1e30f;
  std::vector<float> controls = defaultControls();
  controls[20] = std::numeric_limits<float>::quiet_NaN();  // LFO rate
  controls[15] = 1.0f;                                     // Correction strength
  controls[19] = 0.7f;                                     // LFO depth
  controls[25] = 0.7f;                                     // Formant warp

  const Session reference = runSession(testutil::kDefaultMxcsr, input, controls);
  ASSERT_FALSE(reference.bits.empty());
  EXPECT_TRUE(reference.stateChangedBy.empty());
  for (const testutil::HostFpState& state : testutil::hostFpStates()) {
    SCOPED_TRACE(state.name);
    const Session session = runSession(state.mxcsr, input, controls);
    EXPECT_EQ(session.bits, reference.bits);
    EXPECT_TRUE(session.stateChangedBy.empty())
        << "state not handed back by " << session.stateChangedBy.front();
  }
}

}  // namespace
}  // namespace lv2test

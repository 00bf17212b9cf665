// The host's floating-point control state never reaches the plug-in's
// results: under every state of the table (other rounding modes, unmasked
// exceptions, flushing on, flags already raised) a host session gives the
// same answers and samples, bit for bit, as under the default state, nothing
// traps (a loud 1e30 block and a NaN position included), and every call hands
// the state back exactly as it found it.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "host_fp_states.h"
#include "loaded_plugin.h"

namespace shelltest {
namespace {

constexpr int32_t kBlock = 256;

// Everything the host got back, in order: samples and positions as bit
// patterns (so that NaN compares equal to itself), texts as they are.
struct Session {
  std::vector<uint64_t> bits;
  std::vector<std::string> texts;
  std::vector<std::string> stateChangedBy;

  void add(double value) {
    uint64_t word = 0;
    std::memcpy(&word, &value, sizeof word);
    bits.push_back(word);
  }
};

// Input blocks prepared beforehand, under the test's own state.
struct Inputs {
  std::vector<std::vector<float>> floatBlocks;
  std::vector<std::vector<double>> doubleBlocks;
};

Inputs makeInputs() {
  Inputs inputs;
  const std::vector<float> tone = voice(8 * kBlock);
  for (int b = 0; b < 8; ++b) {
    inputs.floatBlocks.emplace_back(tone.begin() + b * kBlock, tone.begin() + (b + 1) * kBlock);
  }
  // A loud block in the middle: its squares overflow single precision.
  for (float& s : inputs.floatBlocks[3]) s *= 1e30f;
  for (int b = 0; b < 4; ++b) {
    std::vector<double> block(tone.begin() + b * kBlock, tone.begin() + (b + 1) * kBlock);
    // Values single precision cannot hold, and the tiniest ones it can.
    if (b == 1) block[10] = 1e300;
    if (b == 2) {
      for (double& s : block) s *= 1e-44;
    }
    inputs.doubleBlocks.push_back(block);
  }
  return inputs;
}

Session runSession(uint32_t mxcsr, const Inputs& inputs) {
  Session session;
  auto call = [&](const char* what, auto&& f) {
    testutil::callUnder(mxcsr, what, session.stateChangedBy, f);
  };
  std::unique_ptr<vsthost::Plugin> plugin;
  std::string error;
  call("entry point", [&] { plugin = vsthost::Plugin::load(TONEQUIVER_PLUGIN_PATH, error); });
  if (plugin == nullptr) {
    ADD_FAILURE() << error;
    return session;
  }
  call("open", [&] { plugin->open(); });
  call("set sample rate", [&] { plugin->setSampleRate(48000.0); });
  call("set block size", [&] { plugin->setBlockSize(kBlock); });
  const float nan = std::numeric_limits<float>::quiet_NaN();
  call("set parameters", [&] {
    plugin->setParameter(20, nan);    // LFO rate
    plugin->setParameter(15, 1.0f);   // Correction strength
    plugin->setParameter(19, 0.7f);   // LFO depth
    plugin->setParameter(25, 0.85f);  // Formant warp
    plugin->setParameter(26, 0.9f);   // Mix
    plugin->setParameter(6, 1.0f);    // C snaps
  });
  for (int32_t i = 0; i < 27; ++i) {
    call("get parameter", [&] { session.add(static_cast<double>(plugin->parameter(i))); });
    call("parameter display", [&] { session.texts.push_back(plugin->paramDisplay(i)); });
  }
  call("display of a position", [&] {
    char text[256] = {};
    plugin->dispatch(vst2::effVendorSpecific, 7, 20, text, nan);
    session.texts.emplace_back(text);
  });
  call("resume", [&] { plugin->resume(); });

  std::vector<float> out0(kBlock), out1(kBlock);
  for (const std::vector<float>& block : inputs.floatBlocks) {
    float* in[2] = {const_cast<float*>(block.data()), const_cast<float*>(block.data())};
    float* out[2] = {out0.data(), out1.data()};
    call("processReplacing", [&] { plugin->processReplacing(in, out, kBlock); });
    for (float s : out1) session.add(static_cast<double>(s));
  }
  std::vector<double> dout0(kBlock), dout1(kBlock);
  for (const std::vector<double>& block : inputs.doubleBlocks) {
    double* in[2] = {const_cast<double*>(block.data()), const_cast<double*>(block.data())};
    double* out[2] = {dout0.data(), dout1.data()};
    call("processDoubleReplacing", [&] { plugin->processDouble(in, out, kBlock); });
    for (double s : dout1) session.add(s);
  }

  std::vector<uint8_t> chunk;
  call("get chunk", [&] { chunk = plugin->chunk(false); });
  for (uint8_t byte : chunk) session.add(byte);
  call("set chunk", [&] { session.add(static_cast<double>(plugin->setChunk(chunk, false))); });
  call("suspend", [&] { plugin->suspend(); });
  call("latency", [&] { session.add(plugin->initialDelay()); });
  call("close", [&] { plugin.reset(); });
  return session;
}

TEST(HostFpState, SameResultsAndTheHostsStateBackUnderEveryState) {
  const Inputs inputs = makeInputs();
  const Session reference = runSession(testutil::kDefaultMxcsr, inputs);
  EXPECT_TRUE(reference.stateChangedBy.empty());
  for (const testutil::HostFpState& state : testutil::hostFpStates()) {
    SCOPED_TRACE(state.name);
    const Session session = runSession(state.mxcsr, inputs);
    EXPECT_EQ(session.bits, reference.bits);
    EXPECT_EQ(session.texts, reference.texts);
    EXPECT_TRUE(session.stateChangedBy.empty())
        << "state not handed back by " << session.stateChangedBy.front();
  }
}

}  // namespace
}  // namespace shelltest

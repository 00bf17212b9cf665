// Requests that carry no pointer where one is expected answer 0 and leave the
// plug-in as it was.
#include "loaded_plugin.h"

namespace shelltest {
namespace {

using NullPointers = OpenedPlugin;

TEST_F(NullPointers, AnswerZeroAndTouchNothing) {
  plugin->setParameter(0, 1.0f);
  const std::vector<uint8_t> before = plugin->chunk(false);

  // Each arrangement request below gets one valid side and one null side. If the plug-in applied
  // this one-channel record before noticing the gap, the block at the end could show it.
  vst2::VstSpeakerArrangement mono{};
  mono.numChannels = 1;
  // Stays null unless a get request fills in its valid half before refusing.
  vst2::VstSpeakerArrangement* slot = nullptr;
  // For arrangements the input side travels in value and the output side in ptr. For setting a
  // chunk, value is the size in bytes, nonzero here so that the null pointer alone has to cause
  // the refusal.
  const struct {
    const char* what;
    int32_t opcode;
    int32_t index;
    intptr_t value;
    void* ptr;
  } cases[] = {
      {"parameter name", vst2::effGetParamName, 0, 0, nullptr},
      {"parameter label", vst2::effGetParamLabel, 0, 0, nullptr},
      {"parameter display", vst2::effGetParamDisplay, 0, 0, nullptr},
      {"program name", vst2::effGetProgramName, 0, 0, nullptr},
      {"set program name", vst2::effSetProgramName, 0, 0, nullptr},
      {"indexed program name", vst2::effGetProgramNameIndexed, 0, 0, nullptr},
      {"effect name", vst2::effGetEffectName, 0, 0, nullptr},
      {"vendor", vst2::effGetVendorString, 0, 0, nullptr},
      {"product", vst2::effGetProductString, 0, 0, nullptr},
      {"get chunk", vst2::effGetChunk, 0, 0, nullptr},
      {"set chunk", vst2::effSetChunk, 0, 224, nullptr},
      {"input pin", vst2::effGetInputProperties, 0, 0, nullptr},
      {"output pin", vst2::effGetOutputProperties, 1, 0, nullptr},
      {"can do", vst2::effCanDo, 0, 0, nullptr},
      {"events", vst2::effProcessEvents, 0, 0, nullptr},
      {"vendor display", vst2::effVendorSpecific, 7, 0, nullptr},
      {"set arrangement, no input", vst2::effSetSpeakerArrangement, 0, 0, &mono},
      {"set arrangement, no output", vst2::effSetSpeakerArrangement, 0,
       reinterpret_cast<intptr_t>(&mono), nullptr},
      {"get arrangement, no input", vst2::effGetSpeakerArrangement, 0, 0, &slot},
      {"get arrangement, no output", vst2::effGetSpeakerArrangement, 0,
       reinterpret_cast<intptr_t>(&slot), nullptr},
  };
  // All cases run on one instance, so the checks after the loop cover their combined effect.
  for (const auto& c : cases) {
    EXPECT_EQ(plugin->dispatch(c.opcode, c.index, c.value, c.ptr), 0) << c.what;
  }
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(plugin->chunk(false), before);
  EXPECT_EQ(plugin->programName(), "-");

  // Both outputs are still connected: a block writes both.
  float in[64] = {}, out0[64], out1[64];
  // The marker 5.0 makes a skipped second output differ from out0; the two are expected to be
  // equal, as both inputs read the same buffer.
  std::fill(std::begin(out1), std::end(out1), 5.0f);
  float* inputs[2] = {in, in};
  float* outputs[2] = {out0, out1};
  plugin->processReplacing(inputs, outputs, 64);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(out1[i], out0[i]);
}

TEST(UnknownRecords, CallbacksIgnoreARecordThatIsNotOurs) {
  auto plugin = loadTonequiver();
  ASSERT_NE(plugin, nullptr);
  vst2::Effect* effect = plugin->effect();
  // The copy keeps the real record's contents apart from magic, so no other field tells the two
  // apart.
  vst2::Effect stranger = *effect;
  stranger.magic = 0;
  char text[64] = "untouched";
  EXPECT_EQ(effect->dispatcher(&stranger, vst2::effGetEffectName, 0, 0, text, 0.0f), 0);
  EXPECT_EQ(effect->dispatcher(nullptr, vst2::effGetEffectName, 0, 0, text, 0.0f), 0);
  // Position 0 would display as 430.0 while this instance shows 440.0, so 0.0 here is a refusal
  // and not the real position.
  EXPECT_EQ(effect->getParameter(&stranger, 0), 0.0f);
  // setParameter returns nothing, so the display checked last is what shows that this call had no
  // effect.
  effect->setParameter(nullptr, 0, 1.0f);
  EXPECT_STREQ(text, "untouched");
  EXPECT_EQ(plugin->paramDisplay(0), "440.0");
}

}  // namespace
}  // namespace shelltest

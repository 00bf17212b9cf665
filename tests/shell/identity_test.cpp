// What a host learns about the plug-in before it processes anything: the
// effect record, identity texts, capability answers, pins and the module's
// exported symbols.
#include <cstdio>
#include <set>

#include "loaded_plugin.h"
#include "module_symbols.h"

namespace shelltest {
namespace {

using Identity = OpenedPlugin;

// The flags are compared as a whole, so a flag too many fails just as a missing one does. A host
// calls the three process pointers directly, without the dispatcher, and the two replacing flags
// promise that theirs can be called.
TEST_F(Identity, EffectRecordDescribesTheEffect) {
  const vst2::Effect* e = plugin->effect();
  EXPECT_EQ(e->uniqueID, fourcc::code("TnQv"));
  EXPECT_EQ(e->version, 10000);
  EXPECT_EQ(e->flags, vst2::effFlagsCanReplacing | vst2::effFlagsCanDoubleReplacing | (1 << 3) |
                          vst2::effFlagsHasEditor);
  EXPECT_EQ(e->numInputs, 2);
  EXPECT_EQ(e->numOutputs, 2);
  EXPECT_EQ(e->numParams, 27);
  EXPECT_EQ(e->numPrograms, 1);
  EXPECT_EQ(e->ioRatio, 1.0f);
  EXPECT_NE(e->process, nullptr);
  EXPECT_NE(e->processReplacing, nullptr);
  EXPECT_NE(e->processDoubleReplacing, nullptr);
}

TEST_F(Identity, NamesAndFixedAnswers) {
  EXPECT_EQ(plugin->effectName(), "Tonequiver");
  EXPECT_EQ(plugin->vendorString(), "Kestrelab");
  EXPECT_EQ(plugin->productString(), "");

  // The helpers above hand back only the text. The raw requests show the return value as well,
  // which is 1 even for the product string, although that text is empty.
  char text[256] = {};
  EXPECT_EQ(plugin->dispatch(vst2::effGetEffectName, 0, 0, text), 1);
  EXPECT_EQ(plugin->dispatch(vst2::effGetVendorString, 0, 0, text), 1);
  EXPECT_EQ(plugin->dispatch(vst2::effGetProductString, 0, 0, text), 1);

  EXPECT_EQ(plugin->dispatch(vst2::effIdentify), 0x4E764566);
  EXPECT_EQ(plugin->dispatch(vst2::effGetPlugCategory), vst2::kPlugCategEffect);
  EXPECT_EQ(plugin->dispatch(vst2::effGetVstVersion), 2400);
  EXPECT_EQ(plugin->dispatch(vst2::effGetTailSize), 0);
  EXPECT_EQ(plugin->dispatch(vst2::effGetVendorVersion), 0);
  for (int32_t p = 0; p < 27; ++p) EXPECT_EQ(plugin->dispatch(vst2::effCanBeAutomated, p), 1);
}

// The editor's own requests are tested with a window (tests/editor); an open
// without a parent window opens nothing.
TEST_F(Identity, RequestsWithoutAHandlerAnswerZero) {
  // The last number, 9999, checks that an opcode outside the named requests also falls through to
  // 0.
  for (int32_t opcode : std::initializer_list<int32_t>{
           vst2::effEditOpen, vst2::effIdle, vst2::effString2Parameter, vst2::effSetBypass,
           vst2::effStartProcess, vst2::effStopProcess, vst2::effGetMidiKeyName, 9999}) {
    EXPECT_EQ(plugin->dispatch(opcode), 0) << "request " << opcode;
  }
}

TEST_F(Identity, CanDoAnswers) {
  const struct {
    const char* capability;
    // The answer is as wide as a pointer. Going through uintptr_t keeps 0xbeef0000 positive
    // (3203334144) in a 64-bit build; passing it through a signed 32-bit integer would extend the
    // sign and give a different, negative value.
    intptr_t answer;
  } cases[] = {
      {"receiveVstTimeInfo", 1},
      {"hasCockosExtensions", static_cast<intptr_t>(uintptr_t{0xbeef0000u})},
      {"hasCockosViewAsConfig", static_cast<intptr_t>(uintptr_t{0xbeef0000u})},
      {"receiveVstMidiEvent", 1},
      {"receiveVstEvents", 1},
      {"sendVstMidiEvent", 0},
      {"sendVstEvents", 0},
      {"plugAsChannelInsert", 0},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(plugin->canDo(c.capability), c.answer) << c.capability;
}

// Pins 0 and 1 exist in each direction, and only the first of the two carries the stereo flag. Pin
// 2, one past the end, and pin -1 must be refused with 0 and leave the host's record as it was.
TEST_F(Identity, PinProperties) {
  const struct {
    int32_t opcode;
    int32_t pin;
    intptr_t answer;
    const char* label;
    int32_t flags;
  } cases[] = {
      {vst2::effGetInputProperties, 0, 1, "Input 1", vst2::kVstPinIsActive | vst2::kVstPinIsStereo},
      {vst2::effGetInputProperties, 1, 1, "Input 2", vst2::kVstPinIsActive},
      {vst2::effGetOutputProperties, 0, 1, "Output 1",
       vst2::kVstPinIsActive | vst2::kVstPinIsStereo},
      {vst2::effGetOutputProperties, 1, 1, "Output 2", vst2::kVstPinIsActive},
      {vst2::effGetInputProperties, 2, 0, "untouched", -7},
      {vst2::effGetOutputProperties, -1, 0, "untouched", -7},
  };
  for (const auto& c : cases) {
    // The record is filled with recognisable values before the request. For a valid pin both must
    // be overwritten; for a refused pin both must still be there, which a zeroed record could not
    // show.
    vst2::VstPinProperties properties{};
    std::snprintf(properties.label, sizeof properties.label, "untouched");
    properties.flags = -7;
    EXPECT_EQ(plugin->dispatch(c.opcode, c.pin, 0, &properties), c.answer);
    EXPECT_STREQ(properties.label, c.label);
    EXPECT_EQ(properties.flags, c.flags) << c.label;
  }
}

TEST_F(Identity, SpeakerArrangementRecords) {
  vst2::VstSpeakerArrangement* in = nullptr;
  vst2::VstSpeakerArrangement* out = nullptr;
  // The request returns two pointers through two different arguments: the address of `in` travels
  // as the integer value and that of `out` as the pointer. The plug-in supplies the records, and
  // the test only reads them.
  ASSERT_EQ(
      plugin->dispatch(vst2::effGetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&in), &out),
      1);
  for (const vst2::VstSpeakerArrangement* a : {in, out}) {
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->type, 0);
    EXPECT_EQ(a->numChannels, 2);
    EXPECT_EQ(a->speakers[0].type, 0);
    EXPECT_EQ(a->speakers[1].azimuth, 0.0f);
  }
  // One record handed out for both directions would pass every check in the loop, so the two
  // addresses are compared as well.
  EXPECT_NE(in, out);
}

// The request carries 7 as its index, the parameter as its value and the position as its float
// argument, and the text comes back through the pointer. Parameter 0 is asked for position 0 and
// shows 430.0, while the parameter itself stands at 440.0. A handler that stored the position
// would therefore be caught by the last check.
TEST_F(Identity, VendorSpecificDisplayOfAPosition) {
  const struct {
    int32_t param;
    float position;
    const char* display;
  } cases[] = {
      {0, 0.0f, "430.0"}, {26, 0.123456f, "0.12"}, {21, 1.0f, "sine"},
      {18, 0.59f, "0"},  // the mapped value 0.54 is shown unrounded, as a whole number
      {3, 0.75f, "in"},  // 1.5 is not rounded up to "snap" for the display
      {2, 0.0f, "0"},
  };
  for (const auto& c : cases) {
    char text[64] = {};
    EXPECT_EQ(plugin->dispatch(vst2::effVendorSpecific, 7, c.param, text, c.position), 0xbeef);
    EXPECT_STREQ(text, c.display) << "parameter " << c.param;
  }
  // Two requests must be refused: parameter 27, one past the last (26), and index 6 in place of 7.
  // They share one buffer, so the text check afterwards covers both.
  char text[64] = "untouched";
  EXPECT_EQ(plugin->dispatch(vst2::effVendorSpecific, 7, 27, text, 0.5f), 0);
  EXPECT_EQ(plugin->dispatch(vst2::effVendorSpecific, 6, 0, text, 0.5f), 0);
  EXPECT_STREQ(text, "untouched");
  // Displaying a position does not move the parameter.
  EXPECT_EQ(plugin->paramDisplay(0), "440.0");
}

// Comparing whole sets makes an additional exported symbol fail the test just as a missing entry
// point does.
TEST(ModuleSymbols, ExportsExactlyTheTwoEntryPoints) {
  EXPECT_EQ(testutil::exportedSymbols(TONEQUIVER_PLUGIN_PATH),
            (std::set<std::string>{"VSTPluginMain", "main"}));
}

TEST(ModuleSymbols, CarriesItsOwnCppRuntime) {
  if (!TONEQUIVER_STATIC_RUNTIME) GTEST_SKIP() << "sanitizer builds share the loader's runtime";
  const std::string dynamic = testutil::dynamicSection(TONEQUIVER_PLUGIN_PATH);
  // This comes first because an empty or unreadable listing would contain neither library name and
  // so pass the two checks below without proving anything.
  ASSERT_NE(dynamic.find("NEEDED"), std::string::npos) << dynamic;
  EXPECT_EQ(dynamic.find("libstdc++"), std::string::npos) << dynamic;
  EXPECT_EQ(dynamic.find("libgcc_s"), std::string::npos) << dynamic;
}

// Here the entry points are called by hand, without the Plugin wrapper, so each is shown to work
// by itself. The module stays open across both rounds, since the effect's code lives in it.
TEST(ModuleSymbols, BothEntryPointsGiveAWorkingEffect) {
  std::string error;
  auto module = vsthost::PluginModule::open(TONEQUIVER_PLUGIN_PATH, error);
  ASSERT_NE(module, nullptr) << error;
  for (const char* entry : {"VSTPluginMain", "main"}) {
    auto create = reinterpret_cast<vst2::EntryPoint>(module->symbol(entry));
    ASSERT_NE(create, nullptr) << entry;
    vst2::Effect* effect = create(&vsthost::Plugin::hostCallback);
    ASSERT_NE(effect, nullptr) << entry;
    EXPECT_EQ(effect->magic, vst2::kEffectMagic);
    // The latency must already be in the record when the entry point returns, before any sample
    // rate has been set.
    EXPECT_EQ(effect->initialDelay, 2047);
    char name[64] = {};
    effect->dispatcher(effect, vst2::effGetEffectName, 0, 0, name, 0.0f);
    EXPECT_STREQ(name, "Tonequiver");
    // Closing ends the effect's life, so it is the last use of `effect`; the next round creates
    // its own.
    effect->dispatcher(effect, vst2::effClose, 0, 0, nullptr, 0.0f);
  }
}

}  // namespace
}  // namespace shelltest

// Loading: failures come back as null with a reason, the entry points are
// found in the right order, and the instance's lifecycle requests arrive in the
// order hosts send them.
#include <gtest/gtest.h>

#include <string>

#include "plugin_host.h"
#include "probe_fixture.h"

namespace {

struct LoadFailure {
  const char* what;
  std::string path;
  std::string expected;  // a part of the error message
};

TEST(PluginLoad, FailuresGiveNullAndAReason) {
  const std::string missing = "/nonexistent/folder/no-such-plugin.so";
  const LoadFailure cases[] = {
      // The loader's own message names the file.
      {"missing file", missing, missing},
      {"not a binary", HOST_TEST_NOT_A_PLUGIN, HOST_TEST_NOT_A_PLUGIN},
      {"no entry point", HOST_TEST_PROBE_NO_ENTRY, "exports neither VSTPluginMain nor main"},
      {"entry returns nothing", HOST_TEST_PROBE_NULL_ENTRY, "returned no effect"},
      {"wrong magic", HOST_TEST_PROBE_WRONG_MAGIC, "without the effect magic"},
  };
  for (const LoadFailure& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_EQ(vsthost::Plugin::load(c.path, error), nullptr);
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    // More than the path alone: the reason is there too.
    EXPECT_GT(error.size(), c.path.size() + 2) << error;
  }
}

TEST(PluginLoad, ModuleFailureKeepsTheLoaderMessage) {
  std::string error;
  EXPECT_EQ(vsthost::PluginModule::open("/nonexistent/no-such-module.so", error), nullptr);
  EXPECT_FALSE(error.empty());
}

#if defined(__ELF__)
TEST(PluginLoad, FallsBackToMain) {
  std::string error;
  auto plugin = vsthost::Plugin::load(HOST_TEST_PROBE_MAIN_ONLY, error);
  ASSERT_NE(plugin, nullptr) << error;
  EXPECT_EQ(plugin->uniqueId(), kProbeUniqueId);
}
#endif

// The probe also exports a `main` that returns nothing (on ELF), so loading
// only succeeds when VSTPluginMain is preferred.
TEST_F(ProbeTest, PrefersVstPluginMainAndReadsTheRecord) {
  EXPECT_EQ(plugin_->effect()->user, plugin_.get());
  EXPECT_EQ(plugin_->uniqueId(), kProbeUniqueId);
  EXPECT_EQ(plugin_->numParams(), kProbeParams);
  EXPECT_EQ(plugin_->numPrograms(), 1);
  EXPECT_EQ(plugin_->numInputs(), kProbeChannels);
  EXPECT_EQ(plugin_->numOutputs(), kProbeChannels);
  EXPECT_EQ(plugin_->version(), 3);
  EXPECT_EQ(plugin_->initialDelay(), 7);
  EXPECT_TRUE(plugin_->canReplacing());
  EXPECT_TRUE(plugin_->canDoubleReplacing());
}

TEST_F(ProbeTest, CallsDuringTheEntryPointReachTheLoadingInstance) {
  EXPECT_EQ(journal_->entryVersionAnswer, 2400);
  EXPECT_EQ(journal_->entryProductAnswer, 1);
  EXPECT_STREQ(journal_->productAtEntry, "Probe Host Product");
  plugin_->open();
  EXPECT_EQ(journal_->openProductAnswer, 1);
  EXPECT_STREQ(journal_->productAtOpen, "Probe Host Product");
}

TEST_F(ProbeTest, LifecycleRequestsInHostOrder) {
  plugin_->open();
  plugin_->setSampleRate(48000.0);
  plugin_->setBlockSize(256);
  plugin_->resume();
  plugin_.reset();

  const std::vector<int32_t> expected = {
      vst2::effOpen,         vst2::effSetSampleRate, vst2::effSetBlockSize, vst2::effMainsChanged,
      vst2::effStartProcess, vst2::effStopProcess,   vst2::effMainsChanged, vst2::effClose};
  EXPECT_EQ(dispatchedSince(0), expected);
  EXPECT_EQ(journal_->dispatched[1].opt, 48000.0f);
  EXPECT_EQ(journal_->dispatched[2].value, 256);
  EXPECT_EQ(journal_->dispatched[3].value, 1);
  EXPECT_EQ(journal_->dispatched[6].value, 0);
}

TEST_F(ProbeTest, ClosesWithoutSuspendingTwice) {
  plugin_->open();
  plugin_->resume();
  plugin_->suspend();
  const int before = journal_->dispatchCount;
  plugin_.reset();
  EXPECT_EQ(dispatchedSince(before), std::vector<int32_t>{vst2::effClose});
}

}  // namespace

// Loads the probe plug-in and keeps a handle of its own on the probe's module,
// so its journal can be read (and outlives the instance, to see effClose).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "plugin_host.h"
#include "plugin_module.h"
#include "probe_journal.h"

class ProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    journalModule_ = vsthost::PluginModule::open(HOST_TEST_PROBE_PLUGIN, error);
    ASSERT_NE(journalModule_, nullptr) << error;
    auto read = reinterpret_cast<ProbeJournalProc>(journalModule_->symbol("probeJournal"));
    ASSERT_NE(read, nullptr);
    journal_ = read();
    std::memset(static_cast<void*>(journal_), 0, sizeof(ProbeJournal));
    plugin_ =
        vsthost::Plugin::load(HOST_TEST_PROBE_PLUGIN, error, identity_, vsthost::HostLogging::keep);
    ASSERT_NE(plugin_, nullptr) << error;
  }

  // The requests the probe received since `first`, opcodes only.
  std::vector<int32_t> dispatchedSince(int first) const {
    std::vector<int32_t> opcodes;
    for (int i = first; i < journal_->dispatchCount && i < kProbeJournalSize; ++i) {
      opcodes.push_back(journal_->dispatched[i].opcode);
    }
    return opcodes;
  }

  vsthost::HostIdentity identity_{"Probe Vendor", "Probe Host Product", 4321};
  std::unique_ptr<vsthost::PluginModule> journalModule_;
  ProbeJournal* journal_ = nullptr;
  std::unique_ptr<vsthost::Plugin> plugin_;
};

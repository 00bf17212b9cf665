// Recorded by scripts/update-output-hashes.sh: the hashes that
// output_hash_test.cpp compares against. Do not edit by hand.
#pragma once

#include <cstdint>

namespace shelltest {

struct RecordedHashes {
  const char* name;
  uint64_t prefix;  // of the first output frames, see kPrefixFrames
  uint64_t whole;
};

inline constexpr RecordedHashes kRecordedHashes[] = {
    {"sung/default", 0xe34ff11dd0a413c2u, 0x5df5de171fb72b1cu},
    {"sung/hard_tune", 0xd966243a881132bbu, 0x6b8f1958b9f80bd1u},
    {"sung/formant_off", 0xb0a505ee8b703550u, 0x7c43ead3872ba9f7u},
    {"sung/warp_mix_shift", 0xb27ec65f1fe051f3u, 0xaae157609728c847u},
    {"glide/default", 0xf5f1450ba2913cc4u, 0xd4da2e8322aa68afu},
    {"glide/hard_tune", 0x55faa6925d0ca645u, 0xeac995403e8ff30cu},
    {"glide/formant_off", 0xe75fd8225c3d8defu, 0x86b8e9925a8e6a86u},
    {"glide/warp_mix_shift", 0xee5001f020553bcfu, 0xd0d62f08f2834422u},
    {"noise/default", 0x89d3ec0377684c4cu, 0xe30cc986d2260c2fu},
    {"noise/hard_tune", 0x89d3ec0377684c4cu, 0xe30cc986d2260c2fu},
    {"noise/formant_off", 0xcd4f58021681a221u, 0xb3e49311cb8e1409u},
    {"noise/warp_mix_shift", 0xe59e8c9a228e9a19u, 0xd320d0656463b5d4u},
    {"silence/default", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/hard_tune", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/formant_off", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/warp_mix_shift", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"bursts/default", 0x92c3554217f4cfc9u, 0xbb218f2229122203u},
    {"bursts/hard_tune", 0xcdb7913c8c3461ebu, 0x903361c1dd944ea3u},
    {"bursts/formant_off", 0xff478ce69c0b1085u, 0x920336fe7d3b9e22u},
    {"bursts/warp_mix_shift", 0x61914650730aaec7u, 0xc6daa6023a8c419eu},
    {"sung_22050/hard_tune", 0xd96931d0d0379b27u, 0xf0555fd91d8d2f63u},
    {"sung_48000/default", 0xd6227f5e47a9ee42u, 0x506c6ab1dd12a40fu},
    {"sung_48000/hard_tune", 0x8e4709040d490401u, 0xf58d02fd62af3112u},
    {"sung_88200/hard_tune", 0xdd12c009f062c380u, 0x81d58f0ea73536fau},
    {"sung_96000/default", 0x1f8b95fdb6177e9bu, 0x2645b4168a6b36c2u},
    {"sung_96000/hard_tune", 0xc64dea6e93ab3585u, 0x100f881e15870f64u},
    {"sung_96000/formant_off", 0xffb4e75c5cf5b18au, 0x225e92fde2c2e97du},
    {"sung/hard_tune/blocks_1", 0xd966243a881132bbu, 0xbebce1dd146e81e2u},
    {"sung/hard_tune/blocks_64", 0xd966243a881132bbu, 0xaf1e5dfef14c9b3du},
    {"sung/hard_tune/blocks_4096", 0xd966243a881132bbu, 0xaf1e5dfef14c9b3du},
    {"sung/warp_mix_shift/blocks_varied", 0xb27ec65f1fe051f3u, 0x467a60170779c64du},
    {"sung/automation_1", 0xf1447819225d5737u, 0xb714ed60254ba952u},
    {"sung/automation_3", 0x4ed28700d1889d45u, 0x37ed910626fa483fu},
    {"sung/automation_17", 0x4a7618491d766353u, 0x553d8f613e191be9u},
    {"bursts/automation_3", 0xbbf1729791cba4c4u, 0x3063e7594486170au},
    {"sung_96000/automation_17", 0x53716864efdc50adu, 0x76908f97200eb121u},
};

}  // namespace shelltest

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
    {"sung/default", 0xfced221ab12f48bau, 0x52c4c83ddabc2815u},
    {"sung/hard_tune", 0x85a3a77d1e27ea8cu, 0xdacabbb5d34798d3u},
    {"sung/formant_off", 0xb0a505ee8b703550u, 0x7c43ead3872ba9f7u},
    {"sung/warp_mix_shift", 0xad9643ce3ecbd140u, 0x867177c304b3769eu},
    {"glide/default", 0xd47e4fcf91b0775au, 0x7b9392a31cc1953bu},
    {"glide/hard_tune", 0x06da9b895dff5183u, 0x481cd9d0bf2c2361u},
    {"glide/formant_off", 0xe75fd8225c3d8defu, 0x86b8e9925a8e6a86u},
    {"glide/warp_mix_shift", 0x73e9b8f534a24a44u, 0x05bed8f5a7de510eu},
    {"noise/default", 0xd29eb1f8e164368cu, 0xa26742597f132a8cu},
    {"noise/hard_tune", 0xd29eb1f8e164368cu, 0xa26742597f132a8cu},
    {"noise/formant_off", 0xcd4f58021681a221u, 0xb3e49311cb8e1409u},
    {"noise/warp_mix_shift", 0xe52807b294afebf1u, 0x28bfa9998a1ff956u},
    {"silence/default", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/hard_tune", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/formant_off", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/warp_mix_shift", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"bursts/default", 0x485293663b092fcbu, 0xe8c8b178ca211d0eu},
    {"bursts/hard_tune", 0x3b477b3f25da1dcbu, 0x3bbd19860e543debu},
    {"bursts/formant_off", 0xff478ce69c0b1085u, 0x920336fe7d3b9e22u},
    {"bursts/warp_mix_shift", 0xa44efe91fe54fd0eu, 0xf34dacff9d8f1aaeu},
    {"sung_22050/hard_tune", 0xae36e5580d1b288du, 0xfeb1b000d71e0f66u},
    {"sung_48000/default", 0x94e46dbb3c5ad37bu, 0x62fd95376f81f7c3u},
    {"sung_48000/hard_tune", 0x485e94bffd4d2da7u, 0x045bfaaf72b020deu},
    {"sung_88200/hard_tune", 0x4cdf0e980cd6903fu, 0x8ef7bd6a3a90e286u},
    {"sung_96000/default", 0xf47173d531a9dab6u, 0xdd43283e1e810040u},
    {"sung_96000/hard_tune", 0x5a4ceef8e018fa10u, 0xd6e54e507b8e12fau},
    {"sung_96000/formant_off", 0xffb4e75c5cf5b18au, 0x225e92fde2c2e97du},
    {"sung/hard_tune/blocks_1", 0x85a3a77d1e27ea8cu, 0x48d151ed4903a8aeu},
    {"sung/hard_tune/blocks_64", 0x85a3a77d1e27ea8cu, 0x7edf93bf959a175eu},
    {"sung/hard_tune/blocks_4096", 0x85a3a77d1e27ea8cu, 0x7edf93bf959a175eu},
    {"sung/warp_mix_shift/blocks_varied", 0xad9643ce3ecbd140u, 0x417fbfd60dc2bd32u},
    {"sung/automation_1", 0xce1f78d4a92f9a99u, 0x51c70366cc44790cu},
    {"sung/automation_3", 0x07000f8379584e19u, 0x947710e9b025424fu},
    {"sung/automation_17", 0x8135195546fe619au, 0xbfb6ca212440ab09u},
    {"bursts/automation_3", 0xbfc72d6450304a21u, 0x873e25fd3bac1e73u},
    {"sung_96000/automation_17", 0xb038f6068921c723u, 0xbf6aecf200a60e66u},
};

}  // namespace shelltest

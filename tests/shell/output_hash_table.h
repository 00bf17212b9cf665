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
    {"sung/default", 0x6ec6349687f88fdfu, 0xd5d53144ceae54b6u},
    {"sung/hard_tune", 0xfa217e3199f30f5du, 0x7dfdba2d97b7838du},
    {"sung/formant_off", 0xb0a505ee8b703550u, 0x7c43ead3872ba9f7u},
    {"sung/warp_mix_shift", 0x078d926e2a457a58u, 0x97d3077276052f32u},
    {"glide/default", 0xfe2b9903c6c62309u, 0xeb64552ea0cd02bcu},
    {"glide/hard_tune", 0x3e7bc26a1f7e9d86u, 0x27914636424bd821u},
    {"glide/formant_off", 0xe75fd8225c3d8defu, 0x86b8e9925a8e6a86u},
    {"glide/warp_mix_shift", 0xa896e3f474312b9bu, 0x922485313585727du},
    {"noise/default", 0x8d6a60a4f2395b96u, 0x888f34724030b169u},
    {"noise/hard_tune", 0x8d6a60a4f2395b96u, 0x888f34724030b169u},
    {"noise/formant_off", 0xcd4f58021681a221u, 0xb3e49311cb8e1409u},
    {"noise/warp_mix_shift", 0x982a9b6cebd8756cu, 0xef2b1ec60ec3d432u},
    {"silence/default", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/hard_tune", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/formant_off", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/warp_mix_shift", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"bursts/default", 0xd7e166371bb4f7aau, 0x78f67b871e56c828u},
    {"bursts/hard_tune", 0xca55849ff8dca202u, 0x9909ef6851d3e240u},
    {"bursts/formant_off", 0xff478ce69c0b1085u, 0x920336fe7d3b9e22u},
    {"bursts/warp_mix_shift", 0x8f1fc7bd1f4ceb06u, 0xc22abc8e2f0ccfcbu},
    {"sung_22050/hard_tune", 0xbde96baefc302477u, 0xa452995f9f529513u},
    {"sung_48000/default", 0xddc51eb35aa5291cu, 0x9bfe49deb267d315u},
    {"sung_48000/hard_tune", 0x2285c20269a313aau, 0x45b6e0c136d23775u},
    {"sung_88200/hard_tune", 0xe9a55f0b14695700u, 0x0eaa0dd4888d41e9u},
    {"sung_96000/default", 0xc9a16abd10007927u, 0x8a24978446e4a9e1u},
    {"sung_96000/hard_tune", 0xf25454ca77f7bf12u, 0x34c12e681b71e4a4u},
    {"sung_96000/formant_off", 0xffb4e75c5cf5b18au, 0x225e92fde2c2e97du},
    {"sung/hard_tune/blocks_1", 0xfa217e3199f30f5du, 0xd7634c8165957fa7u},
    {"sung/hard_tune/blocks_64", 0xfa217e3199f30f5du, 0xc4d6086c325b957cu},
    {"sung/hard_tune/blocks_4096", 0xfa217e3199f30f5du, 0xc4d6086c325b957cu},
    {"sung/warp_mix_shift/blocks_varied", 0x078d926e2a457a58u, 0xb4d58821e3137d3du},
    {"sung/automation_1", 0xa7d259378b7ea020u, 0xca6312a6e78ca4eau},
    {"sung/automation_3", 0xa27b6a705cbd60a7u, 0xfa01cc82b6639452u},
    {"sung/automation_17", 0xcce0ac6bfa6e5363u, 0x5b3b0905f450f024u},
    {"bursts/automation_3", 0x7945c0abdf3dc5aeu, 0x356e7acc1d0486d1u},
    {"sung_96000/automation_17", 0x55f8e22a7a16ea35u, 0x796bc8b425c16da4u},
};

}  // namespace shelltest

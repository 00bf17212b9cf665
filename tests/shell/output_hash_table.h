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
    {"sung/default", 0xc9cec1f5a3e118a3u, 0x3d9b32b897e86c15u},
    {"sung/hard_tune", 0xa806b0c2b7092514u, 0xadb794bcd25b60c6u},
    {"sung/formant_off", 0xb0a505ee8b703550u, 0x7c43ead3872ba9f7u},
    {"sung/warp_mix_shift", 0x5cc0e762a2992259u, 0xbfb587370efa10cbu},
    {"glide/default", 0xd0491c5e1602cabau, 0x2475948904ac6b2bu},
    {"glide/hard_tune", 0x2924f1007c32a9f3u, 0xc628232d400855b5u},
    {"glide/formant_off", 0xe75fd8225c3d8defu, 0x86b8e9925a8e6a86u},
    {"glide/warp_mix_shift", 0x97a7c51346627086u, 0xcf5cc709bd26f121u},
    {"noise/default", 0x960ba56df1ebe100u, 0xcca9f536caf498a1u},
    {"noise/hard_tune", 0x960ba56df1ebe100u, 0xcca9f536caf498a1u},
    {"noise/formant_off", 0xcd4f58021681a221u, 0xb3e49311cb8e1409u},
    {"noise/warp_mix_shift", 0x39d314a8322ad405u, 0xa80baa61311c9d1du},
    {"silence/default", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/hard_tune", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/formant_off", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/warp_mix_shift", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"bursts/default", 0x14151cf21d3c023eu, 0xb55616320ded2d19u},
    {"bursts/hard_tune", 0xba61decf211f016au, 0xcc04bf1962b20495u},
    {"bursts/formant_off", 0xff478ce69c0b1085u, 0x920336fe7d3b9e22u},
    {"bursts/warp_mix_shift", 0x3d37ced1e957b093u, 0x46c19160e493159eu},
    {"sung_22050/hard_tune", 0x69da38f8800403a1u, 0xe91fa8683694fbcbu},
    {"sung_48000/default", 0x3c202f574632eaddu, 0xb77ba0b6c9795222u},
    {"sung_48000/hard_tune", 0x1eb7a19d96fbad9eu, 0xa4c5d1f78a105d13u},
    {"sung_88200/hard_tune", 0x13072e11f5cf7647u, 0x29ed75d675809239u},
    {"sung_96000/default", 0xa64d8bd620c974d2u, 0x2813805ce4cfef11u},
    {"sung_96000/hard_tune", 0x4dbc7ba4e5945f36u, 0x717e5271f051950fu},
    {"sung_96000/formant_off", 0xffb4e75c5cf5b18au, 0x225e92fde2c2e97du},
    {"sung/hard_tune/blocks_1", 0xa806b0c2b7092514u, 0xcc193f2544c738bfu},
    {"sung/hard_tune/blocks_64", 0xa806b0c2b7092514u, 0x85db529be9d464cdu},
    {"sung/hard_tune/blocks_4096", 0xa806b0c2b7092514u, 0x85db529be9d464cdu},
    {"sung/warp_mix_shift/blocks_varied", 0x5cc0e762a2992259u, 0xb68b49c0206a59ffu},
    {"sung/automation_1", 0x88d45fc432a5cfbbu, 0xb0d53f833f819a2fu},
    {"sung/automation_3", 0xd47c63f9d5d9151fu, 0x6795cc9308e966dfu},
    {"sung/automation_17", 0x901d976d41c9c518u, 0x6ef8e6c0ac25864fu},
    {"bursts/automation_3", 0x8aef5e6a5ced329bu, 0xfcb4ceb618b28c86u},
    {"sung_96000/automation_17", 0xfa0c8a205b717e8fu, 0xf2d558287e1581b6u},
};

}  // namespace shelltest

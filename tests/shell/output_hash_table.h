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
    {"sung/default", 0xc9d8da270b44c494u, 0x7ff478b505f02e90u},
    {"sung/hard_tune", 0x6f9913fa52fbfa4cu, 0xad4619216b839d93u},
    {"sung/formant_off", 0x2db2d07b38ab6c6eu, 0x808f7f1311c2cc8bu},
    {"sung/warp_mix_shift", 0xfcfbbb3672c514ffu, 0x237aca11d5fe7d2cu},
    {"glide/default", 0x874e7994e910d47fu, 0x426f4dea99cb9694u},
    {"glide/hard_tune", 0x88ba95397f950cb7u, 0xf47f41531b846bb3u},
    {"glide/formant_off", 0x746ec4fce45d4822u, 0x3a032845515fd4e1u},
    {"glide/warp_mix_shift", 0x41520195335ed3deu, 0xc2a284408a44653du},
    {"noise/default", 0x3f132dc8ac85bc95u, 0x1310e41ea13fd86eu},
    {"noise/hard_tune", 0x3f132dc8ac85bc95u, 0x1310e41ea13fd86eu},
    {"noise/formant_off", 0x3f132dc8ac85bc95u, 0x1310e41ea13fd86eu},
    {"noise/warp_mix_shift", 0xff8ea72fc3a92d88u, 0xdadf45ddde12e965u},
    {"silence/default", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/hard_tune", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/formant_off", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/warp_mix_shift", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"bursts/default", 0xc7ee5dc5b84c7ad9u, 0x132629eff10128b4u},
    {"bursts/hard_tune", 0x45025bfa26421c57u, 0x806e56d2378a68a8u},
    {"bursts/formant_off", 0x2568594490903981u, 0x9c0f25d4bb750cb0u},
    {"bursts/warp_mix_shift", 0x9b1e124c42d90364u, 0x2e75396d75edbc38u},
    {"sung_22050/hard_tune", 0x6dbaac74ebe7d404u, 0xbd6d1660d4918197u},
    {"sung_48000/default", 0x49c873545b2b5f34u, 0x0651d9ff7c303305u},
    {"sung_48000/hard_tune", 0x7106c9f961cc268bu, 0x85d16c944b7a2f97u},
    {"sung_88200/hard_tune", 0x0fce59ab8c42e461u, 0xee00e18dbbf4c829u},
    {"sung_96000/default", 0xac005c1a3bb1c80bu, 0xd43f65de4beacb60u},
    {"sung_96000/hard_tune", 0x5cf1c5a882d85308u, 0x2d03b530b000bd0du},
    {"sung_96000/formant_off", 0x4a0e6ec1ea9aa77fu, 0x8ea28a32fd18cf8bu},
    {"sung/hard_tune/blocks_1", 0x6f9913fa52fbfa4cu, 0xe412844fb3ecbbbfu},
    {"sung/hard_tune/blocks_64", 0x6f9913fa52fbfa4cu, 0x1a29b5a7eb110b98u},
    {"sung/hard_tune/blocks_4096", 0x6f9913fa52fbfa4cu, 0x1a29b5a7eb110b98u},
    {"sung/warp_mix_shift/blocks_varied", 0xfcfbbb3672c514ffu, 0xd1f97539ebd7c1f7u},
    {"sung/automation_1", 0xcb4c1f454683e706u, 0x4b421cd201c045feu},
    {"sung/automation_3", 0xd706dacbf760630du, 0x23ed96139f9e85fau},
    {"sung/automation_17", 0xc11615cfe7825910u, 0x53789197b948e11fu},
    {"bursts/automation_3", 0x26eca369460ceb61u, 0x4e86ff1bcadcc036u},
    {"sung_96000/automation_17", 0x955cc8de7e3bd82bu, 0x885746671016c3b5u},
};

}  // namespace shelltest

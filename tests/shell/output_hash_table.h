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
    {"sung/hard_tune", 0xb9e1efb3aa465779u, 0x2ad3b6f7f2c713abu},
    {"sung/formant_off", 0x2db2d07b38ab6c6eu, 0x808f7f1311c2cc8bu},
    {"sung/warp_mix_shift", 0xf86ba226ef12fcbfu, 0x44c4525a946e8e2cu},
    {"glide/default", 0x874e7994e910d47fu, 0x426f4dea99cb9694u},
    {"glide/hard_tune", 0x6b9747d2d661e4aau, 0xbd4bf50060eb3837u},
    {"glide/formant_off", 0x746ec4fce45d4822u, 0x3a032845515fd4e1u},
    {"glide/warp_mix_shift", 0xace40814b7d0b088u, 0x09fcfaea48f1e8fdu},
    {"noise/default", 0x3f132dc8ac85bc95u, 0x1310e41ea13fd86eu},
    {"noise/hard_tune", 0x3f132dc8ac85bc95u, 0x1310e41ea13fd86eu},
    {"noise/formant_off", 0x3f132dc8ac85bc95u, 0x1310e41ea13fd86eu},
    {"noise/warp_mix_shift", 0xdac1b94903cc8f6bu, 0xba274a6f3c04c688u},
    {"silence/default", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/hard_tune", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/formant_off", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/warp_mix_shift", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"bursts/default", 0xc7ee5dc5b84c7ad9u, 0x132629eff10128b4u},
    {"bursts/hard_tune", 0x04b5fd11f5155f41u, 0xe67298247a32f739u},
    {"bursts/formant_off", 0x2568594490903981u, 0x9c0f25d4bb750cb0u},
    {"bursts/warp_mix_shift", 0xe1a4aa5e63b4402fu, 0x751116e97848071fu},
    {"sung_22050/hard_tune", 0xa250b3516e4b1606u, 0xcce44e017e5f7d01u},
    {"sung_48000/default", 0x49c873545b2b5f34u, 0x0651d9ff7c303305u},
    {"sung_48000/hard_tune", 0x03bbfed3b3ee3d5fu, 0xd66f4247509ce1bau},
    {"sung_88200/hard_tune", 0xdbd4e3acc67e349bu, 0xd5bea148205edf75u},
    {"sung_96000/default", 0xac005c1a3bb1c80bu, 0xd43f65de4beacb60u},
    {"sung_96000/hard_tune", 0x045d7f46685ffab1u, 0xdea92cee307b0133u},
    {"sung_96000/formant_off", 0x4a0e6ec1ea9aa77fu, 0x8ea28a32fd18cf8bu},
    {"sung/hard_tune/blocks_1", 0xb9e1efb3aa465779u, 0x78de21e856f6aea0u},
    {"sung/hard_tune/blocks_64", 0xb9e1efb3aa465779u, 0x307362595de2caa3u},
    {"sung/hard_tune/blocks_4096", 0xb9e1efb3aa465779u, 0x307362595de2caa3u},
    {"sung/warp_mix_shift/blocks_varied", 0xf86ba226ef12fcbfu, 0x770a9a93a6446716u},
    {"sung/automation_1", 0x2848a8b1159a3be2u, 0xf7104165e76d8b5du},
    {"sung/automation_3", 0xc542139c7345590eu, 0x104b21bca28cc560u},
    {"sung/automation_17", 0xec09006a4033beddu, 0x7a08dfac4e907bfcu},
    {"bursts/automation_3", 0x46370074026097fau, 0x1b04b5e588e0c2d3u},
    {"sung_96000/automation_17", 0x49079218530ace6fu, 0x1a45822a2c3ceb9cu},
};

}  // namespace shelltest

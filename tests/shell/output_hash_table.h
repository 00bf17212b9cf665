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
    {"sung/hard_tune", 0xae4ff7bf03e3849cu, 0xfa4ad34d81645c3fu},
    {"sung/formant_off", 0x2db2d07b38ab6c6eu, 0x808f7f1311c2cc8bu},
    {"sung/warp_mix_shift", 0xe0c14955810d2927u, 0xcaf272468450fd47u},
    {"glide/default", 0x874e7994e910d47fu, 0x426f4dea99cb9694u},
    {"glide/hard_tune", 0xfad1504bb4086d15u, 0xeb6ff24dac6336bcu},
    {"glide/formant_off", 0x746ec4fce45d4822u, 0x3a032845515fd4e1u},
    {"glide/warp_mix_shift", 0xe9d5384a24cb7f5du, 0xf05cd39515d38720u},
    {"noise/default", 0x3f132dc8ac85bc95u, 0x1310e41ea13fd86eu},
    {"noise/hard_tune", 0x3f132dc8ac85bc95u, 0x1310e41ea13fd86eu},
    {"noise/formant_off", 0x3f132dc8ac85bc95u, 0x1310e41ea13fd86eu},
    {"noise/warp_mix_shift", 0x81bdaa94c0d67145u, 0x29f7af9ec7b87831u},
    {"silence/default", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/hard_tune", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/formant_off", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/warp_mix_shift", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"bursts/default", 0xc7ee5dc5b84c7ad9u, 0x132629eff10128b4u},
    {"bursts/hard_tune", 0x0ca4040972886b21u, 0xd32a4a711b99f2a6u},
    {"bursts/formant_off", 0x2568594490903981u, 0x9c0f25d4bb750cb0u},
    {"bursts/warp_mix_shift", 0x8e882f4170690d39u, 0x7ef4df7db3f5b2f7u},
    {"sung_22050/hard_tune", 0x161752b9d29ca0ffu, 0x3753c27b81e27b6bu},
    {"sung_48000/default", 0x49c873545b2b5f34u, 0x0651d9ff7c303305u},
    {"sung_48000/hard_tune", 0xd7d53ccd6c056f06u, 0xbc41e7d068585d52u},
    {"sung_88200/hard_tune", 0xca242a43dd40084du, 0x183ce96814dae90eu},
    {"sung_96000/default", 0xac005c1a3bb1c80bu, 0xd43f65de4beacb60u},
    {"sung_96000/hard_tune", 0x3d260c61f37381a7u, 0x3d575d267fba51bcu},
    {"sung_96000/formant_off", 0x4a0e6ec1ea9aa77fu, 0x8ea28a32fd18cf8bu},
    {"sung/hard_tune/blocks_1", 0xae4ff7bf03e3849cu, 0xbefb6d53bafb3fb1u},
    {"sung/hard_tune/blocks_64", 0xae4ff7bf03e3849cu, 0x256cba6296b1a8edu},
    {"sung/hard_tune/blocks_4096", 0xae4ff7bf03e3849cu, 0x256cba6296b1a8edu},
    {"sung/warp_mix_shift/blocks_varied", 0xe0c14955810d2927u, 0x69e476b2567e9a6du},
    {"sung/automation_1", 0xf4725391b775d639u, 0x805745437c51d874u},
    {"sung/automation_3", 0x458600fc4d00c810u, 0xdea247a5c6b9ed35u},
    {"sung/automation_17", 0x4109d081216e5ba5u, 0xd9c500ea19b3b4ccu},
    {"bursts/automation_3", 0xb3301147b2b37794u, 0x58f7b7642760ba2eu},
    {"sung_96000/automation_17", 0x1d84cd9f835a0109u, 0x456e8db22e3720cau},
};

}  // namespace shelltest

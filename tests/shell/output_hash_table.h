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
    {"sung/hard_tune", 0x4330f4aeddbebabeu, 0x26eaa7db933b2042u},
    {"sung/formant_off", 0x2db2d07b38ab6c6eu, 0x808f7f1311c2cc8bu},
    {"sung/warp_mix_shift", 0xd75c4429e1828591u, 0x2a12741ced5caf6bu},
    {"glide/default", 0x874e7994e910d47fu, 0x426f4dea99cb9694u},
    {"glide/hard_tune", 0x0e91a672435e9611u, 0x75e50b7b6504f424u},
    {"glide/formant_off", 0x746ec4fce45d4822u, 0x3a032845515fd4e1u},
    {"glide/warp_mix_shift", 0x5f73b07b44e4f345u, 0x73899d3ebb9f99e3u},
    {"noise/default", 0x3f132dc8ac85bc95u, 0x1310e41ea13fd86eu},
    {"noise/hard_tune", 0x3f132dc8ac85bc95u, 0x1310e41ea13fd86eu},
    {"noise/formant_off", 0x3f132dc8ac85bc95u, 0x1310e41ea13fd86eu},
    {"noise/warp_mix_shift", 0x52862622db5faa71u, 0x617619ab4d544e6cu},
    {"silence/default", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/hard_tune", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/formant_off", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/warp_mix_shift", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"bursts/default", 0xc7ee5dc5b84c7ad9u, 0x132629eff10128b4u},
    {"bursts/hard_tune", 0x0e5e3d9352b0fcf9u, 0x6f77213453b8b3a3u},
    {"bursts/formant_off", 0x2568594490903981u, 0x9c0f25d4bb750cb0u},
    {"bursts/warp_mix_shift", 0x661baf87ae8a6885u, 0x0d63393b58fc75deu},
    {"sung_22050/hard_tune", 0xf65a957611533ed0u, 0xebf691526576f8acu},
    {"sung_48000/default", 0x49c873545b2b5f34u, 0x0651d9ff7c303305u},
    {"sung_48000/hard_tune", 0x5731361e9b9c6fabu, 0x808d957e19d5bfd8u},
    {"sung_88200/hard_tune", 0x95834886f67893b6u, 0x8dd96997a3153a82u},
    {"sung_96000/default", 0xac005c1a3bb1c80bu, 0xd43f65de4beacb60u},
    {"sung_96000/hard_tune", 0x753160fc49f39030u, 0x567477dcb090d261u},
    {"sung_96000/formant_off", 0x4a0e6ec1ea9aa77fu, 0x8ea28a32fd18cf8bu},
    {"sung/hard_tune/blocks_1", 0x4330f4aeddbebabeu, 0x41be48b110fb4ad3u},
    {"sung/hard_tune/blocks_64", 0x4330f4aeddbebabeu, 0xac528a65e14a938du},
    {"sung/hard_tune/blocks_4096", 0x4330f4aeddbebabeu, 0xac528a65e14a938du},
    {"sung/warp_mix_shift/blocks_varied", 0xd75c4429e1828591u, 0x18c3c847de2fdf7bu},
    {"sung/automation_1", 0xf4725391b775d639u, 0x805745437c51d874u},
    {"sung/automation_3", 0x11fac154a5aaaeb1u, 0x28ab9d24823afa2fu},
    {"sung/automation_17", 0xb0fe0e5b6f438ac5u, 0x39aa889f272c0373u},
    {"bursts/automation_3", 0x50ae2c4efcb52f8fu, 0xc7d5cadcd82fe098u},
    {"sung_96000/automation_17", 0x97e64c59ade08f1eu, 0xfdc7ed74ce077347u},
};

}  // namespace shelltest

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
    {"sung/hard_tune", 0xd0d54f4735e6c32du, 0xc36a3bf161a00be1u},
    {"sung/formant_off", 0x83a2e7bb534886e4u, 0x1db13fe89a92ab04u},
    {"sung/warp_mix_shift", 0xa16ad1edda4064efu, 0x3289b867b4dd5d34u},
    {"glide/default", 0x874e7994e910d47fu, 0x426f4dea99cb9694u},
    {"glide/hard_tune", 0xd9ee82a8a04ff7e3u, 0xa446ad1f29347d35u},
    {"glide/formant_off", 0x25ec0cf33c1998b4u, 0xbb22e30c823deef3u},
    {"glide/warp_mix_shift", 0xd904e057b04ff5dau, 0x7aa03807772064c6u},
    {"noise/default", 0x3f132dc8ac85bc95u, 0x1310e41ea13fd86eu},
    {"noise/hard_tune", 0x3f132dc8ac85bc95u, 0x1310e41ea13fd86eu},
    {"noise/formant_off", 0x3f132dc8ac85bc95u, 0x1310e41ea13fd86eu},
    {"noise/warp_mix_shift", 0xf4bf4c0373dfc6a4u, 0x84dc92e82a8a2938u},
    {"silence/default", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/hard_tune", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/formant_off", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/warp_mix_shift", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"bursts/default", 0xc7ee5dc5b84c7ad9u, 0x50f182a1cbb7746eu},
    {"bursts/hard_tune", 0x77fb588d0cf44defu, 0xfa2a416874e9aa10u},
    {"bursts/formant_off", 0xa5a9ea3690141c05u, 0x6b669b9454f105e0u},
    {"bursts/warp_mix_shift", 0x8251dbb799ca0d2cu, 0xd74935fcaf26bb1cu},
    {"sung_22050/hard_tune", 0x1632b622dab50583u, 0x29a871d3034f3998u},
    {"sung_48000/default", 0x49c873545b2b5f34u, 0x0651d9ff7c303305u},
    {"sung_48000/hard_tune", 0x088e63ccc2b5df8eu, 0x3aac73ed700a1eacu},
    {"sung_88200/hard_tune", 0xa92ee7902da43e61u, 0x3db08a877da2cdbcu},
    {"sung_96000/default", 0xac005c1a3bb1c80bu, 0xd43f65de4beacb60u},
    {"sung_96000/hard_tune", 0xf2d250fac72e9dfbu, 0xb477056f8dcec4c1u},
    {"sung_96000/formant_off", 0x69201c0fdf68d9d4u, 0x81a37c553e2cb735u},
    {"sung/hard_tune/blocks_1", 0xd0d54f4735e6c32du, 0x03d193cc7db890cau},
    {"sung/hard_tune/blocks_64", 0xd0d54f4735e6c32du, 0x442bad5417540621u},
    {"sung/hard_tune/blocks_4096", 0xd0d54f4735e6c32du, 0x442bad5417540621u},
    {"sung/warp_mix_shift/blocks_varied", 0xa16ad1edda4064efu, 0x2e910446f134400cu},
    {"sung/automation_1", 0x18d74d8acb8608c6u, 0x9773a416b79e48b1u},
    {"sung/automation_3", 0x486aad65e8bba8c4u, 0x32d74d1ecf9a966bu},
    {"sung/automation_17", 0x56fd3b32a7530d1du, 0xa4c45bf48ad22511u},
    {"bursts/automation_3", 0xb7e6f8c7c302d223u, 0xaff8f3fdba844a4bu},
    {"sung_96000/automation_17", 0xdf8faa716323a747u, 0x190bebc8f8619b67u},
};

}  // namespace shelltest

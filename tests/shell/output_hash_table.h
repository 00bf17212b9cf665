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
    {"sung/hard_tune", 0x06f2bfb0034f8420u, 0x175c7f7222284f86u},
    {"sung/formant_off", 0x2db2d07b38ab6c6eu, 0x808f7f1311c2cc8bu},
    {"sung/warp_mix_shift", 0xaed4c754cfec82ceu, 0x6db37efe50110698u},
    {"glide/default", 0x874e7994e910d47fu, 0x426f4dea99cb9694u},
    {"glide/hard_tune", 0xf2ab315bc3f42fb7u, 0x7a29dc241c76d57bu},
    {"glide/formant_off", 0x746ec4fce45d4822u, 0x3a032845515fd4e1u},
    {"glide/warp_mix_shift", 0xd0f676b5678d9780u, 0x4324ad1621179db2u},
    {"noise/default", 0x3f132dc8ac85bc95u, 0x1310e41ea13fd86eu},
    {"noise/hard_tune", 0x3f132dc8ac85bc95u, 0x1310e41ea13fd86eu},
    {"noise/formant_off", 0x3f132dc8ac85bc95u, 0x1310e41ea13fd86eu},
    {"noise/warp_mix_shift", 0x81bdaa94c0d67145u, 0x29f7af9ec7b87831u},
    {"silence/default", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/hard_tune", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/formant_off", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/warp_mix_shift", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"bursts/default", 0xc7ee5dc5b84c7ad9u, 0x132629eff10128b4u},
    {"bursts/hard_tune", 0xbe9edd5f814bd0f9u, 0xd3af738dd4e4c4c4u},
    {"bursts/formant_off", 0x2568594490903981u, 0x9c0f25d4bb750cb0u},
    {"bursts/warp_mix_shift", 0x5e4676eda23da0aau, 0xceb5c7a2770cd4efu},
    {"sung_22050/hard_tune", 0x58cbc4eeaef18351u, 0xe68ae1fb05e9b30eu},
    {"sung_48000/default", 0x49c873545b2b5f34u, 0x0651d9ff7c303305u},
    {"sung_48000/hard_tune", 0xb667bfce7c1fe39eu, 0xe99caff5ca995c57u},
    {"sung_88200/hard_tune", 0x441e4631fecd95dau, 0xff8f05354454cf24u},
    {"sung_96000/default", 0xac005c1a3bb1c80bu, 0xd43f65de4beacb60u},
    {"sung_96000/hard_tune", 0x3deec8b873c3f353u, 0xba4aaf9d3a6afc39u},
    {"sung_96000/formant_off", 0x4a0e6ec1ea9aa77fu, 0x8ea28a32fd18cf8bu},
    {"sung/hard_tune/blocks_1", 0x06f2bfb0034f8420u, 0x9d77f6f4673b667cu},
    {"sung/hard_tune/blocks_64", 0x06f2bfb0034f8420u, 0xe8d97630d74ba5dbu},
    {"sung/hard_tune/blocks_4096", 0x06f2bfb0034f8420u, 0xe8d97630d74ba5dbu},
    {"sung/warp_mix_shift/blocks_varied", 0xaed4c754cfec82ceu, 0xd28f14ddf7498490u},
    {"sung/automation_1", 0xcb4c1f454683e706u, 0x4b421cd201c045feu},
    {"sung/automation_3", 0xe14a9d60e17eac20u, 0x9d0993df4d358afbu},
    {"sung/automation_17", 0x221ff36e5d2e1c59u, 0xcbceb3e5b501846fu},
    {"bursts/automation_3", 0xda9e1998af2e5d7bu, 0x35f00143a2fcca1eu},
    {"sung_96000/automation_17", 0x395f2b62be8d3928u, 0xc079addda7112e67u},
};

}  // namespace shelltest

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
    {"sung/hard_tune", 0x9155918351e91031u, 0xd6f16eda6775bafdu},
    {"sung/formant_off", 0x2db2d07b38ab6c6eu, 0x808f7f1311c2cc8bu},
    {"sung/warp_mix_shift", 0xd94f7de810f6d31cu, 0x3415484bc23da4f4u},
    {"glide/default", 0x874e7994e910d47fu, 0x426f4dea99cb9694u},
    {"glide/hard_tune", 0x27abc7590bbb68e4u, 0x1bffc2283ef2cc61u},
    {"glide/formant_off", 0x746ec4fce45d4822u, 0x3a032845515fd4e1u},
    {"glide/warp_mix_shift", 0x02778b1ff7bd10dbu, 0x746958be9ae2231cu},
    {"noise/default", 0x3f132dc8ac85bc95u, 0x1310e41ea13fd86eu},
    {"noise/hard_tune", 0x3f132dc8ac85bc95u, 0x1310e41ea13fd86eu},
    {"noise/formant_off", 0x3f132dc8ac85bc95u, 0x1310e41ea13fd86eu},
    {"noise/warp_mix_shift", 0xf9bc61587110772cu, 0xf09b07c3da044f91u},
    {"silence/default", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/hard_tune", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/formant_off", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/warp_mix_shift", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"bursts/default", 0xc7ee5dc5b84c7ad9u, 0x50f182a1cbb7746eu},
    {"bursts/hard_tune", 0x76a24d3a031859bbu, 0x8e99a942324d8408u},
    {"bursts/formant_off", 0x2568594490903981u, 0x9c0f25d4bb750cb0u},
    {"bursts/warp_mix_shift", 0x3d5274ae0c9e473bu, 0x4477340f751400dcu},
    {"sung_22050/hard_tune", 0xa4795c69bb87fb94u, 0x9ff2216a06a3d7eau},
    {"sung_48000/default", 0x49c873545b2b5f34u, 0x0651d9ff7c303305u},
    {"sung_48000/hard_tune", 0x5be1e63ab8bf9068u, 0x25337c52cb57d193u},
    {"sung_88200/hard_tune", 0xa28928f37c7df651u, 0xe0273b172cebf763u},
    {"sung_96000/default", 0xac005c1a3bb1c80bu, 0xd43f65de4beacb60u},
    {"sung_96000/hard_tune", 0xe7010d9b1fe577d5u, 0x39b18705e4573a31u},
    {"sung_96000/formant_off", 0x4a0e6ec1ea9aa77fu, 0x8ea28a32fd18cf8bu},
    {"sung/hard_tune/blocks_1", 0x9155918351e91031u, 0x974ac2c86d311a64u},
    {"sung/hard_tune/blocks_64", 0x9155918351e91031u, 0x3195b8dd6a2d4c2au},
    {"sung/hard_tune/blocks_4096", 0x9155918351e91031u, 0x3195b8dd6a2d4c2au},
    {"sung/warp_mix_shift/blocks_varied", 0xd94f7de810f6d31cu, 0x861cd2429cb16d0au},
    {"sung/automation_1", 0xcb777ded29e52aefu, 0x7f549995ca936aebu},
    {"sung/automation_3", 0xcced8992b05a7820u, 0x930f6ee4f6d72eceu},
    {"sung/automation_17", 0xcc6f77ba9e596798u, 0xad82058490c4fdb6u},
    {"bursts/automation_3", 0x0c92a5cb6f92beb3u, 0x95f2478b9d01cb2au},
    {"sung_96000/automation_17", 0x1254efe7a023bf28u, 0x61e669502dc539c8u},
};

}  // namespace shelltest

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
    {"sung/hard_tune", 0x021fac770be1fefcu, 0xf4db4b56788a22a0u},
    {"sung/formant_off", 0x2db2d07b38ab6c6eu, 0x808f7f1311c2cc8bu},
    {"sung/warp_mix_shift", 0x890d312eafd80500u, 0x62ff16198cad090au},
    {"glide/default", 0x874e7994e910d47fu, 0x426f4dea99cb9694u},
    {"glide/hard_tune", 0xaabad996d429f554u, 0x62aa697724f105fdu},
    {"glide/formant_off", 0x746ec4fce45d4822u, 0x3a032845515fd4e1u},
    {"glide/warp_mix_shift", 0x501b37807f6d9bdau, 0xb4ecd118f8c428d7u},
    {"noise/default", 0x3f132dc8ac85bc95u, 0x1310e41ea13fd86eu},
    {"noise/hard_tune", 0x3f132dc8ac85bc95u, 0x1310e41ea13fd86eu},
    {"noise/formant_off", 0x3f132dc8ac85bc95u, 0x1310e41ea13fd86eu},
    {"noise/warp_mix_shift", 0x2092b55c3c080231u, 0x432fe17abe6252c3u},
    {"silence/default", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/hard_tune", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/formant_off", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/warp_mix_shift", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"bursts/default", 0xc7ee5dc5b84c7ad9u, 0x132629eff10128b4u},
    {"bursts/hard_tune", 0xf066408a20b7e202u, 0xf9db58f6c4dc1c8eu},
    {"bursts/formant_off", 0x2568594490903981u, 0x9c0f25d4bb750cb0u},
    {"bursts/warp_mix_shift", 0x753cfbc49c03616cu, 0x9e9e977d8ec7636fu},
    {"sung_22050/hard_tune", 0x9cff7563957427b3u, 0xfa5b86419b91a859u},
    {"sung_48000/default", 0x49c873545b2b5f34u, 0x0651d9ff7c303305u},
    {"sung_48000/hard_tune", 0xc1926908803bbe0cu, 0x09229fc1672cea68u},
    {"sung_88200/hard_tune", 0x83099bf3dba887e0u, 0x5933eda5fca6ba1au},
    {"sung_96000/default", 0xac005c1a3bb1c80bu, 0xd43f65de4beacb60u},
    {"sung_96000/hard_tune", 0xe5498fbdc5501b02u, 0x45fdbf61ef7fa3fcu},
    {"sung_96000/formant_off", 0x4a0e6ec1ea9aa77fu, 0x8ea28a32fd18cf8bu},
    {"sung/hard_tune/blocks_1", 0x021fac770be1fefcu, 0x8ab49628ca860b75u},
    {"sung/hard_tune/blocks_64", 0x021fac770be1fefcu, 0xafd9d4f37997601eu},
    {"sung/hard_tune/blocks_4096", 0x021fac770be1fefcu, 0xafd9d4f37997601eu},
    {"sung/warp_mix_shift/blocks_varied", 0x890d312eafd80500u, 0x48799b64c64ec049u},
    {"sung/automation_1", 0x656c16632dd64f3bu, 0xf003d651df439c43u},
    {"sung/automation_3", 0x4936e15c0f999fb4u, 0xbe6c02671d2dc50fu},
    {"sung/automation_17", 0x7d62d45ac30cf0d6u, 0xeac9ce3b150f2096u},
    {"bursts/automation_3", 0x06d95ee3271f2316u, 0x9206fbd8c63196c4u},
    {"sung_96000/automation_17", 0x357619ecd36de2dcu, 0xa0da9c4f46ac9a83u},
};

}  // namespace shelltest

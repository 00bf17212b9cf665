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
    {"sung/hard_tune", 0xcb8ba55e7f5679b4u, 0x4056697911489b88u},
    {"sung/formant_off", 0x2db2d07b38ab6c6eu, 0x808f7f1311c2cc8bu},
    {"sung/warp_mix_shift", 0x880cca4be473026fu, 0xaa3605dcf26761cau},
    {"glide/default", 0x874e7994e910d47fu, 0x426f4dea99cb9694u},
    {"glide/hard_tune", 0x88ba95397f950cb7u, 0x3cfd25467c72c5cfu},
    {"glide/formant_off", 0x746ec4fce45d4822u, 0x3a032845515fd4e1u},
    {"glide/warp_mix_shift", 0x41520195335ed3deu, 0x9cff46eb1ff3d481u},
    {"noise/default", 0x3f132dc8ac85bc95u, 0x1310e41ea13fd86eu},
    {"noise/hard_tune", 0x3f132dc8ac85bc95u, 0x1310e41ea13fd86eu},
    {"noise/formant_off", 0x3f132dc8ac85bc95u, 0x1310e41ea13fd86eu},
    {"noise/warp_mix_shift", 0xff8ea72fc3a92d88u, 0xdadf45ddde12e965u},
    {"silence/default", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/hard_tune", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/formant_off", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/warp_mix_shift", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"bursts/default", 0xc7ee5dc5b84c7ad9u, 0x132629eff10128b4u},
    {"bursts/hard_tune", 0x10c9838b2a5edd11u, 0x952a9d24f62598e1u},
    {"bursts/formant_off", 0x2568594490903981u, 0x9c0f25d4bb750cb0u},
    {"bursts/warp_mix_shift", 0xdba980749e9cb6dcu, 0xccd25eef0470e442u},
    {"sung_22050/hard_tune", 0xefc9f4694b64693eu, 0xb8113b7f4084e178u},
    {"sung_48000/default", 0x49c873545b2b5f34u, 0x0651d9ff7c303305u},
    {"sung_48000/hard_tune", 0x47c2a9cac238b444u, 0x1d3679535835f6cdu},
    {"sung_88200/hard_tune", 0x7b865492e8732d4bu, 0x68e215ca266ad38bu},
    {"sung_96000/default", 0xac005c1a3bb1c80bu, 0xd43f65de4beacb60u},
    {"sung_96000/hard_tune", 0x143e1ded5f622d85u, 0x58400493d48cc52eu},
    {"sung_96000/formant_off", 0x4a0e6ec1ea9aa77fu, 0x8ea28a32fd18cf8bu},
    {"sung/hard_tune/blocks_1", 0xcb8ba55e7f5679b4u, 0x4b1699f8de70ae62u},
    {"sung/hard_tune/blocks_64", 0xcb8ba55e7f5679b4u, 0xf2842329da99defau},
    {"sung/hard_tune/blocks_4096", 0xcb8ba55e7f5679b4u, 0xf2842329da99defau},
    {"sung/warp_mix_shift/blocks_varied", 0x880cca4be473026fu, 0x606e1bd7d1f7a693u},
    {"sung/automation_1", 0xcf7b7f2319fdb2fbu, 0x0a7de8b6dbc4aa41u},
    {"sung/automation_3", 0xdbb79d39f4bfaa94u, 0xae64e0c8035bd043u},
    {"sung/automation_17", 0xe6eeb60979502e1du, 0x2c94ce7da2aac8e3u},
    {"bursts/automation_3", 0x3c6e564280cbcf50u, 0x065223ec88db659fu},
    {"sung_96000/automation_17", 0xe6795eb808c46ff9u, 0xafcf9de8ff16d095u},
};

}  // namespace shelltest

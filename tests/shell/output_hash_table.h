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
    {"sung/hard_tune", 0x780881373f90e552u, 0xe7753775cb1c93a6u},
    {"sung/formant_off", 0x2db2d07b38ab6c6eu, 0x808f7f1311c2cc8bu},
    {"sung/warp_mix_shift", 0x7635ff609e29d2afu, 0x97b8d788eb656e7fu},
    {"glide/default", 0x874e7994e910d47fu, 0x426f4dea99cb9694u},
    {"glide/hard_tune", 0xf2ab315bc3f42fb7u, 0x548a489e043d792fu},
    {"glide/formant_off", 0x746ec4fce45d4822u, 0x3a032845515fd4e1u},
    {"glide/warp_mix_shift", 0xd0f676b5678d9780u, 0x0287644eb245a528u},
    {"noise/default", 0x3f132dc8ac85bc95u, 0x1310e41ea13fd86eu},
    {"noise/hard_tune", 0x3f132dc8ac85bc95u, 0x1310e41ea13fd86eu},
    {"noise/formant_off", 0x3f132dc8ac85bc95u, 0x1310e41ea13fd86eu},
    {"noise/warp_mix_shift", 0x81bdaa94c0d67145u, 0x29f7af9ec7b87831u},
    {"silence/default", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/hard_tune", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/formant_off", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/warp_mix_shift", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"bursts/default", 0xc7ee5dc5b84c7ad9u, 0x132629eff10128b4u},
    {"bursts/hard_tune", 0x90efe05cb1fc1255u, 0x799bba959881ee87u},
    {"bursts/formant_off", 0x2568594490903981u, 0x9c0f25d4bb750cb0u},
    {"bursts/warp_mix_shift", 0x9b902810a1eb1f43u, 0x3f4029d1f6182472u},
    {"sung_22050/hard_tune", 0xa5cf628ce8d7c91bu, 0x50ad3a65f741c70bu},
    {"sung_48000/default", 0x49c873545b2b5f34u, 0x0651d9ff7c303305u},
    {"sung_48000/hard_tune", 0xf53489bce24694f2u, 0x4a613b9f8ed80972u},
    {"sung_88200/hard_tune", 0x12d2bf2a25519f5bu, 0xf49faf07b83d874bu},
    {"sung_96000/default", 0xac005c1a3bb1c80bu, 0xd43f65de4beacb60u},
    {"sung_96000/hard_tune", 0xddc2794e05ad155fu, 0x3393cae4617f6c0au},
    {"sung_96000/formant_off", 0x4a0e6ec1ea9aa77fu, 0x8ea28a32fd18cf8bu},
    {"sung/hard_tune/blocks_1", 0x780881373f90e552u, 0xc531eb1ef1d79d38u},
    {"sung/hard_tune/blocks_64", 0x780881373f90e552u, 0xaea7f37114bdf151u},
    {"sung/hard_tune/blocks_4096", 0x780881373f90e552u, 0xaea7f37114bdf151u},
    {"sung/warp_mix_shift/blocks_varied", 0x7635ff609e29d2afu, 0x51e884d04cdc7d9fu},
    {"sung/automation_1", 0xcf7b7f2319fdb2fbu, 0x0a7de8b6dbc4aa41u},
    {"sung/automation_3", 0x59cb091183722ed1u, 0x8193392002243297u},
    {"sung/automation_17", 0xeb32efe069a17278u, 0x846b824a3f72155du},
    {"bursts/automation_3", 0x991b2924f41b82ceu, 0x13374e4b47c8cad4u},
    {"sung_96000/automation_17", 0x834f4fe1448da306u, 0x5629c450ad0fe521u},
};

}  // namespace shelltest

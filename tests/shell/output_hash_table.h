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
    {"sung/hard_tune", 0x4330f4aeddbebabeu, 0x2972b2897546706cu},
    {"sung/formant_off", 0x2db2d07b38ab6c6eu, 0x808f7f1311c2cc8bu},
    {"sung/warp_mix_shift", 0xd75c4429e1828591u, 0x469237a71ed5c842u},
    {"glide/default", 0x874e7994e910d47fu, 0x426f4dea99cb9694u},
    {"glide/hard_tune", 0x0e91a672435e9611u, 0x77d8ba5cfc73fc08u},
    {"glide/formant_off", 0x746ec4fce45d4822u, 0x3a032845515fd4e1u},
    {"glide/warp_mix_shift", 0x5f73b07b44e4f345u, 0xdcc4dc6b5b2e4fb9u},
    {"noise/default", 0x3f132dc8ac85bc95u, 0x1310e41ea13fd86eu},
    {"noise/hard_tune", 0x3f132dc8ac85bc95u, 0x1310e41ea13fd86eu},
    {"noise/formant_off", 0x3f132dc8ac85bc95u, 0x1310e41ea13fd86eu},
    {"noise/warp_mix_shift", 0x52862622db5faa71u, 0x617619ab4d544e6cu},
    {"silence/default", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/hard_tune", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/formant_off", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/warp_mix_shift", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"bursts/default", 0xc7ee5dc5b84c7ad9u, 0x132629eff10128b4u},
    {"bursts/hard_tune", 0x0e5e3d9352b0fcf9u, 0xb8b02e771e126708u},
    {"bursts/formant_off", 0x2568594490903981u, 0x9c0f25d4bb750cb0u},
    {"bursts/warp_mix_shift", 0x661baf87ae8a6885u, 0x9454d66165fcda7du},
    {"sung_22050/hard_tune", 0x352202a0759920ebu, 0x042fb80efc2e8d3bu},
    {"sung_48000/default", 0x49c873545b2b5f34u, 0x0651d9ff7c303305u},
    {"sung_48000/hard_tune", 0x5731361e9b9c6fabu, 0xc9b5844fa851d277u},
    {"sung_88200/hard_tune", 0x95834886f67893b6u, 0x5b049ab5d7a81f29u},
    {"sung_96000/default", 0xac005c1a3bb1c80bu, 0xd43f65de4beacb60u},
    {"sung_96000/hard_tune", 0x753160fc49f39030u, 0x30951ae745b25f7fu},
    {"sung_96000/formant_off", 0x4a0e6ec1ea9aa77fu, 0x8ea28a32fd18cf8bu},
    {"sung/hard_tune/blocks_1", 0x4330f4aeddbebabeu, 0x1a753cfe299b6afau},
    {"sung/hard_tune/blocks_64", 0x4330f4aeddbebabeu, 0x4c9303aa01c8381du},
    {"sung/hard_tune/blocks_4096", 0x4330f4aeddbebabeu, 0x4c9303aa01c8381du},
    {"sung/warp_mix_shift/blocks_varied", 0xd75c4429e1828591u, 0x8eb5abe51f38ffd5u},
    {"sung/automation_1", 0xf4725391b775d639u, 0x805745437c51d874u},
    {"sung/automation_3", 0x11fac154a5aaaeb1u, 0x79a55bb559f9094fu},
    {"sung/automation_17", 0xb0fe0e5b6f438ac5u, 0x519b2f4c78dab597u},
    {"bursts/automation_3", 0x50ae2c4efcb52f8fu, 0x22a089262ae45ae1u},
    {"sung_96000/automation_17", 0x97e64c59ade08f1eu, 0xa0eddd7a69d8de50u},
};

}  // namespace shelltest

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
    {"sung/hard_tune", 0xae4ff7bf03e3849cu, 0x60d3257bcc36a3ceu},
    {"sung/formant_off", 0x2db2d07b38ab6c6eu, 0x808f7f1311c2cc8bu},
    {"sung/warp_mix_shift", 0xe0c14955810d2927u, 0xe8f03ff87ab109eau},
    {"glide/default", 0x874e7994e910d47fu, 0x426f4dea99cb9694u},
    {"glide/hard_tune", 0xfad1504bb4086d15u, 0xe139b665f5b9b82cu},
    {"glide/formant_off", 0x746ec4fce45d4822u, 0x3a032845515fd4e1u},
    {"glide/warp_mix_shift", 0xe9d5384a24cb7f5du, 0xf21630fcd29afe99u},
    {"noise/default", 0x3f132dc8ac85bc95u, 0x1310e41ea13fd86eu},
    {"noise/hard_tune", 0x3f132dc8ac85bc95u, 0x1310e41ea13fd86eu},
    {"noise/formant_off", 0x3f132dc8ac85bc95u, 0x1310e41ea13fd86eu},
    {"noise/warp_mix_shift", 0x81bdaa94c0d67145u, 0x29f7af9ec7b87831u},
    {"silence/default", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/hard_tune", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/formant_off", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/warp_mix_shift", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"bursts/default", 0xc7ee5dc5b84c7ad9u, 0x132629eff10128b4u},
    {"bursts/hard_tune", 0x0ca4040972886b21u, 0xffe1369e2152af63u},
    {"bursts/formant_off", 0x2568594490903981u, 0x9c0f25d4bb750cb0u},
    {"bursts/warp_mix_shift", 0x8e882f4170690d39u, 0x1688321c3db9d335u},
    {"sung_22050/hard_tune", 0x0aa0921c4d981c01u, 0x976143b8b116bcc2u},
    {"sung_48000/default", 0x49c873545b2b5f34u, 0x0651d9ff7c303305u},
    {"sung_48000/hard_tune", 0xd7d53ccd6c056f06u, 0x9c4d81e9a81733eeu},
    {"sung_88200/hard_tune", 0xca242a43dd40084du, 0x34f3f75c504df8d5u},
    {"sung_96000/default", 0xac005c1a3bb1c80bu, 0xd43f65de4beacb60u},
    {"sung_96000/hard_tune", 0x3d260c61f37381a7u, 0x8243b75e07ed7d0fu},
    {"sung_96000/formant_off", 0x4a0e6ec1ea9aa77fu, 0x8ea28a32fd18cf8bu},
    {"sung/hard_tune/blocks_1", 0xae4ff7bf03e3849cu, 0x9a98010c18601305u},
    {"sung/hard_tune/blocks_64", 0xae4ff7bf03e3849cu, 0xb69443ab3f0cb189u},
    {"sung/hard_tune/blocks_4096", 0xae4ff7bf03e3849cu, 0xb69443ab3f0cb189u},
    {"sung/warp_mix_shift/blocks_varied", 0xe0c14955810d2927u, 0x37327d5190039a60u},
    {"sung/automation_1", 0xf4725391b775d639u, 0x805745437c51d874u},
    {"sung/automation_3", 0x458600fc4d00c810u, 0x3e65d75f558b50edu},
    {"sung/automation_17", 0x4109d081216e5ba5u, 0x37e8c9da4155b675u},
    {"bursts/automation_3", 0xb3301147b2b37794u, 0xbaa50af31907a946u},
    {"sung_96000/automation_17", 0x1d84cd9f835a0109u, 0xd0fcb131e62c4273u},
};

}  // namespace shelltest

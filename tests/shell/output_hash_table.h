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
    {"sung/default", 0xb38156b85782cc0cu, 0xbb66964e345d0ccfu},
    {"sung/hard_tune", 0xb3c2f5042165cf3au, 0x39e5a57101237890u},
    {"sung/formant_off", 0xb0a505ee8b703550u, 0x7c43ead3872ba9f7u},
    {"sung/warp_mix_shift", 0xf581dafa3f2d3b07u, 0xf2a69b0d25d390f2u},
    {"glide/default", 0x583369e5544c9ccau, 0x4a71d20bfe111b18u},
    {"glide/hard_tune", 0xed7f5e1bfbc74618u, 0xc13311b67f4f48e2u},
    {"glide/formant_off", 0xe75fd8225c3d8defu, 0x86b8e9925a8e6a86u},
    {"glide/warp_mix_shift", 0x1706ed54ad755401u, 0xe04d09ba73d682fau},
    {"noise/default", 0xd614e74709d06b16u, 0xfa7633deeb133ef9u},
    {"noise/hard_tune", 0xd614e74709d06b16u, 0xfa7633deeb133ef9u},
    {"noise/formant_off", 0xcd4f58021681a221u, 0xb3e49311cb8e1409u},
    {"noise/warp_mix_shift", 0x581f651c57fb2f6eu, 0xf3d3e0dfec408eceu},
    {"silence/default", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/hard_tune", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/formant_off", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/warp_mix_shift", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"bursts/default", 0x5dff0097ce80865bu, 0xc7b499a58c56f6b9u},
    {"bursts/hard_tune", 0x8598d0d48b3a0b35u, 0x8f9fecb41a8b8528u},
    {"bursts/formant_off", 0xff478ce69c0b1085u, 0x920336fe7d3b9e22u},
    {"bursts/warp_mix_shift", 0xf65c88d389b189feu, 0xdc6cd328ad630a2fu},
    {"sung_22050/hard_tune", 0xfaed012b2228a307u, 0x54748d5246cd0bd3u},
    {"sung_48000/default", 0xcbb4fdc5717352cfu, 0xc193f202f36a6e27u},
    {"sung_48000/hard_tune", 0x95ab941c56948c34u, 0x3c4aab6c6d152f36u},
    {"sung_88200/hard_tune", 0x6de10066260da179u, 0xaeceaa608472e627u},
    {"sung_96000/default", 0xa49c131f4c8b7edcu, 0xb0144e36c3065806u},
    {"sung_96000/hard_tune", 0x8132cf79928c768du, 0x405968a582f7aa38u},
    {"sung_96000/formant_off", 0xffb4e75c5cf5b18au, 0x225e92fde2c2e97du},
    {"sung/hard_tune/blocks_1", 0xb3c2f5042165cf3au, 0x4aa6e344cc3620b8u},
    {"sung/hard_tune/blocks_64", 0xb3c2f5042165cf3au, 0xa53df00317c3b0c0u},
    {"sung/hard_tune/blocks_4096", 0xb3c2f5042165cf3au, 0xa53df00317c3b0c0u},
    {"sung/warp_mix_shift/blocks_varied", 0xf581dafa3f2d3b07u, 0x98dce59f0685136au},
    {"sung/automation_1", 0xb3406f9309ec341au, 0x203185fbe1b08819u},
    {"sung/automation_3", 0x9ec3ce53495cd8b4u, 0xbd97a08eb50551a6u},
    {"sung/automation_17", 0x3af956e588bddc8eu, 0xa48e55adceceda44u},
    {"bursts/automation_3", 0x7d969cd1eaa56dc9u, 0xc4f227708dc64fd4u},
    {"sung_96000/automation_17", 0xa93c6ea8aa677f6bu, 0x38a7a6baa4e06c7bu},
};

}  // namespace shelltest

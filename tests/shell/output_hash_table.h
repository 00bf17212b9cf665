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
    {"sung/default", 0xd4e0429bd6b457d4u, 0x05713ce4417d9ad9u},
    {"sung/hard_tune", 0xfaeca02e71e00180u, 0x7cc1d082e3e1708fu},
    {"sung/formant_off", 0xb0a505ee8b703550u, 0x7c43ead3872ba9f7u},
    {"sung/warp_mix_shift", 0xafb3da1a8bc69cccu, 0xad4d4054b5a4ca3cu},
    {"glide/default", 0x4158bcfe5d953e37u, 0x48e490b851f6a1c4u},
    {"glide/hard_tune", 0xcb89502432c96466u, 0x497a868c4a9e6331u},
    {"glide/formant_off", 0xe75fd8225c3d8defu, 0x86b8e9925a8e6a86u},
    {"glide/warp_mix_shift", 0x345669feea765664u, 0x859687bea7475755u},
    {"noise/default", 0x0e085448b3b6c494u, 0xa0f638fc9b4057e1u},
    {"noise/hard_tune", 0x0e085448b3b6c494u, 0xa0f638fc9b4057e1u},
    {"noise/formant_off", 0xcd4f58021681a221u, 0xb3e49311cb8e1409u},
    {"noise/warp_mix_shift", 0xfed7e8a52964e6dbu, 0x576a1c1cdf54d980u},
    {"silence/default", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/hard_tune", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/formant_off", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/warp_mix_shift", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"bursts/default", 0x0fa3708557f8010du, 0xe38f3766ebbcaf5du},
    {"bursts/hard_tune", 0x1e3cf1868eb9e8b2u, 0xab3aa3e830088344u},
    {"bursts/formant_off", 0xff478ce69c0b1085u, 0x920336fe7d3b9e22u},
    {"bursts/warp_mix_shift", 0x6e774b69a6fde166u, 0xff25b6a108bd9a6cu},
    {"sung_22050/hard_tune", 0x0debc033b874b385u, 0x56584e16ada3909fu},
    {"sung_48000/default", 0x8f6b2eeb047bc915u, 0xaf490d560b5f47d8u},
    {"sung_48000/hard_tune", 0x45e04063d9b652b1u, 0xa36b16d3d565ba34u},
    {"sung_88200/hard_tune", 0x46361a954e48b2d0u, 0xf938486dd2fa8c52u},
    {"sung_96000/default", 0x8eadeefdad674f63u, 0x490b338a014a41e8u},
    {"sung_96000/hard_tune", 0x270d5b13109a13a4u, 0xaee99c8a5fdc969fu},
    {"sung_96000/formant_off", 0xffb4e75c5cf5b18au, 0x225e92fde2c2e97du},
    {"sung/hard_tune/blocks_1", 0xfaeca02e71e00180u, 0x575e9c2b1ff029aau},
    {"sung/hard_tune/blocks_64", 0xfaeca02e71e00180u, 0xcb671a6144487de8u},
    {"sung/hard_tune/blocks_4096", 0xfaeca02e71e00180u, 0xcb671a6144487de8u},
    {"sung/warp_mix_shift/blocks_varied", 0xafb3da1a8bc69cccu, 0xdc81243b66bf0712u},
    {"sung/automation_1", 0xb3406f9309ec341au, 0x203185fbe1b08819u},
    {"sung/automation_3", 0xab25c1cae2013945u, 0x6b91fe98e147b32cu},
    {"sung/automation_17", 0x7b107f68112c90a5u, 0xfd46e5164e518772u},
    {"bursts/automation_3", 0x8d7f2ef566ecb8b4u, 0xb90024d4a40de66au},
    {"sung_96000/automation_17", 0x29aae2b4b7f55411u, 0xdec4e8f66de48affu},
};

}  // namespace shelltest

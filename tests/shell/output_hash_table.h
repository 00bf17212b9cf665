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
    {"sung/default", 0x0d54caac571f1896u, 0xab3eb1e8e17ccc48u},
    {"sung/hard_tune", 0x0138235f5d51649bu, 0x848aa872a599eba5u},
    {"sung/formant_off", 0xb0a505ee8b703550u, 0x7c43ead3872ba9f7u},
    {"sung/warp_mix_shift", 0xb67cd09bdf987299u, 0xc656f073241ce097u},
    {"glide/default", 0x4aa3547d9cfd0369u, 0x6e83e36ac851039bu},
    {"glide/hard_tune", 0xe15c2c40012c4701u, 0x09459f4fe28236a2u},
    {"glide/formant_off", 0xd1d39cd834bec37eu, 0x1d21244150bf8999u},
    {"glide/warp_mix_shift", 0x777b957486ebfb67u, 0x281246bb4d0a4c37u},
    {"noise/default", 0xb8a8592a4065e0cfu, 0x31275372b0f93400u},
    {"noise/hard_tune", 0xb8a8592a4065e0cfu, 0x31275372b0f93400u},
    {"noise/formant_off", 0xcd4f58021681a221u, 0xb3e49311cb8e1409u},
    {"noise/warp_mix_shift", 0xd64ba5ff1ce1e906u, 0xaecbb6ab59ef5dd7u},
    {"silence/default", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/hard_tune", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/formant_off", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/warp_mix_shift", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"bursts/default", 0x45acbf184e2b714eu, 0x20c2c2d65ccbcd6cu},
    {"bursts/hard_tune", 0x702b810ae75381e1u, 0x35af651c82a87b65u},
    {"bursts/formant_off", 0xff478ce69c0b1085u, 0x920336fe7d3b9e22u},
    {"bursts/warp_mix_shift", 0xc7df39fc4276bce0u, 0x4ce88c9f78152a23u},
    {"sung_22050/hard_tune", 0x4f3c08dd4bd7e57cu, 0xa959f657605bdca7u},
    {"sung_48000/default", 0xdc4941b99e6fc710u, 0xca0397b85712ad4bu},
    {"sung_48000/hard_tune", 0x6f68257742e3ad5cu, 0x7ecee2ba7c09e3beu},
    {"sung_88200/hard_tune", 0x2c5b704055890c6cu, 0xad353a31fd2efb2fu},
    {"sung_96000/default", 0x9ce1176d1ad2c609u, 0x015ceead984708bbu},
    {"sung_96000/hard_tune", 0x07ee7ff4427016f6u, 0xf5409edc8a152849u},
    {"sung_96000/formant_off", 0xffb4e75c5cf5b18au, 0x225e92fde2c2e97du},
    {"sung/hard_tune/blocks_1", 0x0138235f5d51649bu, 0x92b5124122309ad1u},
    {"sung/hard_tune/blocks_64", 0x0138235f5d51649bu, 0xd93695c5789db49du},
    {"sung/hard_tune/blocks_4096", 0x0138235f5d51649bu, 0xd93695c5789db49du},
    {"sung/warp_mix_shift/blocks_varied", 0xb67cd09bdf987299u, 0x2e39a083253bab10u},
    {"sung/automation_1", 0xf1972b75233fe2c8u, 0x9bc87ca8034a77dau},
    {"sung/automation_3", 0xfe6e1aacbcd35d07u, 0xbe1776816b88085bu},
    {"sung/automation_17", 0xe10c8e13533d689au, 0x07ad468894b3f645u},
    {"bursts/automation_3", 0x228578f9280787f1u, 0xbbc179f5bfa5e978u},
    {"sung_96000/automation_17", 0xe01d8634418b4e1fu, 0xb1fb8fbe49eaf24cu},
};

}  // namespace shelltest

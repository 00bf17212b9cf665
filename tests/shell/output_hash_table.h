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
    {"sung/default", 0xe73b12cbbb157189u, 0x05c63a556f212ed5u},
    {"sung/hard_tune", 0xfe4e74f95a7fe6e4u, 0x269c8f858e06483bu},
    {"sung/formant_off", 0xd3ae62aa253171f4u, 0xe3a09200e6cd7588u},
    {"sung/warp_mix_shift", 0xead491657840fca7u, 0x2e59cb4adc6f07c6u},
    {"glide/default", 0x07af8de5f5c0ddb0u, 0x3e6f3bacbdcf48d0u},
    {"glide/hard_tune", 0x01d29495b367a8a1u, 0xfd1c7f65f66cd035u},
    {"glide/formant_off", 0xfcc17d6a57106187u, 0xfea472a2ce888340u},
    {"glide/warp_mix_shift", 0x7117d874758506c5u, 0x7bf009dd3d00e9c2u},
    {"noise/default", 0x960ba56df1ebe100u, 0xcca9f536caf498a1u},
    {"noise/hard_tune", 0x960ba56df1ebe100u, 0xcca9f536caf498a1u},
    {"noise/formant_off", 0xcd4f58021681a221u, 0xb3e49311cb8e1409u},
    {"noise/warp_mix_shift", 0x39d314a8322ad405u, 0xa80baa61311c9d1du},
    {"silence/default", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/hard_tune", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/formant_off", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/warp_mix_shift", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"bursts/default", 0x49119d1b54f7b8c6u, 0x6bbb67413157a6aeu},
    {"bursts/hard_tune", 0x404a5ad4d3ad9063u, 0x831685dd52f78f36u},
    {"bursts/formant_off", 0x73abdfba281fb696u, 0x1c97683ac838221eu},
    {"bursts/warp_mix_shift", 0x8fc431f43c803e30u, 0x34106b4868e5d376u},
    {"sung_22050/hard_tune", 0x70fd8f8ee951aa97u, 0x91477218376bbde5u},
    {"sung_48000/default", 0x8907638860284914u, 0x6320ca756726ae5fu},
    {"sung_48000/hard_tune", 0x860919115698e026u, 0xc54c5b988abe6ed0u},
    {"sung_88200/hard_tune", 0xd80134e4228591c3u, 0x55be19223064a27eu},
    {"sung_96000/default", 0x84bc706a72df965bu, 0xdd1cad14a4f5ebbcu},
    {"sung_96000/hard_tune", 0x87bede96a6edf9ffu, 0x578d8685c8e2ea76u},
    {"sung_96000/formant_off", 0x4a0e6ec1ea9aa77fu, 0x0b0bfeb876976c7bu},
    {"sung/hard_tune/blocks_1", 0xfe4e74f95a7fe6e4u, 0x44ebaae16b73fa3eu},
    {"sung/hard_tune/blocks_64", 0xfe4e74f95a7fe6e4u, 0xd2da177c09b52414u},
    {"sung/hard_tune/blocks_4096", 0xfe4e74f95a7fe6e4u, 0xd2da177c09b52414u},
    {"sung/warp_mix_shift/blocks_varied", 0xead491657840fca7u, 0x30d259e5c31ffd44u},
    {"sung/automation_1", 0x11d3016fc3d89a88u, 0x3905103e02bd3f9eu},
    {"sung/automation_3", 0x9dade4fbe46995f8u, 0x3448bb936caf0b27u},
    {"sung/automation_17", 0x94897cfb256f2bf5u, 0x26ce2d0d4ba3281bu},
    {"bursts/automation_3", 0xfad665653598baf3u, 0xed7c18268d8974bau},
    {"sung_96000/automation_17", 0x886bc5faa1837bffu, 0x6b7f44866361141eu},
};

}  // namespace shelltest

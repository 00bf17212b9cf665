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
    {"sung/hard_tune", 0xdca80843a3cf81bdu, 0x0bcd7ff402fe114fu},
    {"sung/formant_off", 0x2db2d07b38ab6c6eu, 0x808f7f1311c2cc8bu},
    {"sung/warp_mix_shift", 0xedbe175e9f59ca7bu, 0x871cd5a7505f529cu},
    {"glide/default", 0x874e7994e910d47fu, 0x426f4dea99cb9694u},
    {"glide/hard_tune", 0xfe0b81f746bf1210u, 0x007b6590c72db92fu},
    {"glide/formant_off", 0x746ec4fce45d4822u, 0x3a032845515fd4e1u},
    {"glide/warp_mix_shift", 0x4b81be74657f768bu, 0x3e90f6e51b1c6a34u},
    {"noise/default", 0x3f132dc8ac85bc95u, 0x1310e41ea13fd86eu},
    {"noise/hard_tune", 0x3f132dc8ac85bc95u, 0x1310e41ea13fd86eu},
    {"noise/formant_off", 0x3f132dc8ac85bc95u, 0x1310e41ea13fd86eu},
    {"noise/warp_mix_shift", 0x2092b55c3c080231u, 0x432fe17abe6252c3u},
    {"silence/default", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/hard_tune", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/formant_off", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"silence/warp_mix_shift", 0xcc9847a4fb82cb23u, 0x223f68616fcf6a61u},
    {"bursts/default", 0xc7ee5dc5b84c7ad9u, 0x50f182a1cbb7746eu},
    {"bursts/hard_tune", 0x53cfcce28d8e9752u, 0x52ba5b431594544eu},
    {"bursts/formant_off", 0x2568594490903981u, 0x9c0f25d4bb750cb0u},
    {"bursts/warp_mix_shift", 0xc64d60fe2257e5e4u, 0xd1283aab32267ac9u},
    {"sung_22050/hard_tune", 0x3856d5191297fe26u, 0x62b99000f045c0b9u},
    {"sung_48000/default", 0x49c873545b2b5f34u, 0x0651d9ff7c303305u},
    {"sung_48000/hard_tune", 0x72936f788313e4dfu, 0x1065df19ed8a5ecfu},
    {"sung_88200/hard_tune", 0x010958ca1702762du, 0xf956bb0e39ed3fd0u},
    {"sung_96000/default", 0xac005c1a3bb1c80bu, 0xd43f65de4beacb60u},
    {"sung_96000/hard_tune", 0x1ad04849198a755bu, 0x39dc94a12094b07fu},
    {"sung_96000/formant_off", 0x4a0e6ec1ea9aa77fu, 0x8ea28a32fd18cf8bu},
    {"sung/hard_tune/blocks_1", 0xdca80843a3cf81bdu, 0x09744ca2a32920a5u},
    {"sung/hard_tune/blocks_64", 0xdca80843a3cf81bdu, 0x40aa738ac8e15265u},
    {"sung/hard_tune/blocks_4096", 0xdca80843a3cf81bdu, 0x40aa738ac8e15265u},
    {"sung/warp_mix_shift/blocks_varied", 0xedbe175e9f59ca7bu, 0x181ea0fb0b525bdcu},
    {"sung/automation_1", 0x707345f2a159c34bu, 0xcba32925771751f0u},
    {"sung/automation_3", 0xc54e0844097f92c2u, 0xae613865f582baa9u},
    {"sung/automation_17", 0x1f0d23f8af9ea6eeu, 0x8191d41b3236b611u},
    {"bursts/automation_3", 0xe6288bc7affce3bdu, 0xe990dba4377a61bcu},
    {"sung_96000/automation_17", 0xff50a6c8465c3da5u, 0x4494405c283f8247u},
};

}  // namespace shelltest

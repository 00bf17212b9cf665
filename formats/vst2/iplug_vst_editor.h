// Which of the host's requests concern the plug-in's editor.
#pragma once

#include <cstdint>

#include "vst2/abi.h"

namespace iplug {

constexpr bool isEditorRequest(int32_t opcode) {
  return opcode == vst2::effEditGetRect || opcode == vst2::effEditOpen ||
         opcode == vst2::effEditClose || opcode == vst2::effEditIdle;
}

}  // namespace iplug

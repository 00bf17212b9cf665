// The VST 2.4 editor requests and the edits the editor sends to the host.
// Editor requests come on the host's editor thread and run without the
// instance lock: the editor reads parameters through the locked accessors
// and never touches the engine.
#include <cstdint>

#include "iplug_vst.h"
#include "iplug_vst_state.h"
#include "plug_editor.h"

namespace iplug {

void IPlugVST::attachEditor(std::unique_ptr<PlugEditor> editor) {
  State& s = *state_;
  s.editor = std::move(editor);
  s.editorRect = {0, 0, static_cast<int16_t>(s.editor->height()),
                  static_cast<int16_t>(s.editor->width())};
  s.effect.flags |= vst2::effFlagsHasEditor;
}

intptr_t IPlugVST::editorRequest(int32_t opcode, void* ptr) {
  State& s = *state_;
  if (s.editor == nullptr) return 0;
  switch (opcode) {
    case vst2::effEditGetRect:
      // The size is fixed: the same answer before and after opening.
      if (ptr == nullptr) return 0;
      *static_cast<vst2::ERect**>(ptr) = &s.editorRect;
      return 1;
    case vst2::effEditOpen:
      return s.editor->open(ptr) ? 1 : 0;
    case vst2::effEditIdle:
      s.editor->idle();
      return 1;
    case vst2::effEditClose:
      s.editor->close();
      return 1;
    default:
      return 0;
  }
}

void IPlugVST::beginParameterEdit(int32_t index) {
  callHost(vst2::audioMasterBeginEdit, index, 0, nullptr, 0.0f);
}

// The plug-in takes the value itself: hosts record the automation but need
// not set the parameter back.
void IPlugVST::editParameter(int32_t index, float position) {
  setParameterFromHost(index, position);
  callHost(vst2::audioMasterAutomate, index, 0, nullptr, position);
}

void IPlugVST::endParameterEdit(int32_t index) {
  callHost(vst2::audioMasterEndEdit, index, 0, nullptr, 0.0f);
}

}  // namespace iplug

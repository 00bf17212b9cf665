/*
 * Gives an instance whose product is a Tonequiver its own editor and leaves other products alone.
 * Size, open, idle and close requests go down to the window, while the window calls back through
 * EditorHost to read positions, send edits through the instance and read the product's
 * measurements.
 */
#include "editor_attach.h"

#include <memory>

#include "editor_host.h"
#include "editor_layout.h"
#include "editor_window.h"
#include "plug_editor.h"
#include "resident_libraries.h"
#include "tonequiver.h"

namespace vst2glue {

namespace {

// The editor window on the VST 2.4 side: the host's window is an X11 window
// id passed as the pointer, edits go out as begin edit, automate, end edit.
class VstEditor final : public iplug::PlugEditor, private tonequiver::editor::EditorHost {
 public:
  VstEditor(iplug::IPlugVST& vst, const tonequiver::Tonequiver& product)
      : vst_(vst), product_(product) {}

  int width() const override { return tonequiver::editor::kEditorWidth; }
  int height() const override { return tonequiver::editor::kEditorHeight; }
  bool open(void* parent) override {
    return window_.open(static_cast<unsigned long>(reinterpret_cast<uintptr_t>(parent)));
  }
  void idle() override { window_.idle(); }
  void close() override { window_.close(); }

 private:
  float parameterPosition(int32_t index) override { return vst_.parameterForHost(index); }
  void beginEdit(int32_t index) override { vst_.beginParameterEdit(index); }
  void editParameter(int32_t index, float position) override {
    vst_.editParameter(index, position);
  }
  void endEdit(int32_t index) override { vst_.endParameterEdit(index); }
  const tonequiver::MeasurementRing& measurements() override { return product_.measurements(); }

  iplug::IPlugVST& vst_;
  const tonequiver::Tonequiver& product_;
  // Comes after the two references, so they are set before the window receives this object as its
  // EditorHost.
  tonequiver::editor::EditorWindow window_{*this};
};

}  // namespace

void attachEditor(iplug::IPlugVST& vst) {
  const auto* product = dynamic_cast<const tonequiver::Tonequiver*>(&vst.plug());
  if (product == nullptr) return;
  tonequiver::editor::keepDrawingLibrariesResident();
  // The instance owns the editor and the product. Its state_, which holds the editor, is destroyed
  // before plug_, so the product reference stays valid for the editor's whole life.
  vst.attachEditor(std::make_unique<VstEditor>(vst, *product));
}

}  // namespace vst2glue

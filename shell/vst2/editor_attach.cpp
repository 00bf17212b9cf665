#include "editor_attach.h"

#include <memory>

#include "editor_host.h"
#include "editor_layout.h"
#include "editor_window.h"
#include "framework/plug_editor.h"
#include "resident_libraries.h"

namespace vst2glue {

namespace {

// The editor window on the VST 2.4 side: the host's window is an X11 window
// id passed as the pointer, edits go out as begin edit, automate, end edit.
class VstEditor final : public iplug::PlugEditor, private tonequiver::editor::EditorHost {
 public:
  explicit VstEditor(tonequiver::Tonequiver& plug) : plug_(plug) {}

  int width() const override { return tonequiver::editor::kEditorWidth; }
  int height() const override { return tonequiver::editor::kEditorHeight; }
  bool open(void* parent) override {
    return window_.open(static_cast<unsigned long>(reinterpret_cast<uintptr_t>(parent)));
  }
  void idle() override { window_.idle(); }
  void close() override { window_.close(); }

 private:
  float parameterPosition(int32_t index) override { return plug_.parameterForHost(index); }
  void beginEdit(int32_t index) override { plug_.beginParameterEdit(index); }
  void editParameter(int32_t index, float position) override {
    plug_.editParameter(index, position);
  }
  void endEdit(int32_t index) override { plug_.endParameterEdit(index); }
  const tonequiver::MeasurementRing& measurements() override { return plug_.measurements(); }

  tonequiver::Tonequiver& plug_;
  tonequiver::editor::EditorWindow window_{*this};
};

}  // namespace

void attachEditor(tonequiver::Tonequiver& plug) {
  tonequiver::editor::keepDrawingLibrariesResident();
  plug.attachEditor(std::make_unique<VstEditor>(plug));
}

}  // namespace vst2glue

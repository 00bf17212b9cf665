// Draws the whole editor with cairo: header with the current note, the
// scrolling pitch trace on its note grid, the cents meter, the keyboard with
// each note's state, the key and scale chooser and the main controls.
#pragma once

#include <cairo.h>

#include "editor_model.h"

namespace tonequiver::editor {

// Paints kEditorWidth x kEditorHeight from the top left of `cr`.
void paintEditor(cairo_t* cr, const EditorModel& model);

}  // namespace tonequiver::editor

// Keeps the drawing libraries loaded for the rest of the process once a
// module that draws the editor has been loaded.
#pragma once

namespace tonequiver::editor {

// Host thread, setup: cairo's pixel library allocates its tables as it loads
// and never frees them, so a host that unloads and reloads the plug-in (as
// plug-in scans do) would lose them on every reload. Once resident, they
// are allocated once per process.
void keepDrawingLibrariesResident();

}  // namespace tonequiver::editor

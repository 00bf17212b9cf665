// The Turtle that tells LV2 hosts about the plug-in's meters and its own
// editor: the output control ports the editor draws from, and the editor as
// an X11 UI in a binary of its own in the bundle.
#pragma once

#include <string>

#include "iplug_lv2.h"

namespace tonequiver::lv2 {

inline constexpr const char* kUiUri = "urn:kestrelab:tonequiver:ui";
inline constexpr const char* kUiBinary = "TonequiverUI.so";

// ", [ port ] , [ port ] ...": the meters' output ports, to follow the last
// other port of the plug-in's description.
std::string meterPorts(const iplug::Lv2PortLayout& ports);
// The plug-in's statement that the editor is its UI.
std::string uiOfPlugin();
// The editor's entry in the manifest.
std::string uiManifestEntry();

}  // namespace tonequiver::lv2

// The URI by which LV2 hosts know the plug-in and store its settings, and the
// prefix of its presets' URIs. Changing either orphans users' sessions.
#pragma once

namespace tonequiver::lv2 {

inline constexpr const char* kPluginUri = "urn:kestrelab:tonequiver";
inline constexpr const char* kPresetUriPrefix = "urn:kestrelab:tonequiver:preset:";

}  // namespace tonequiver::lv2

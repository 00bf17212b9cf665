// The URI by which LV2 hosts know the plug-in and store its settings, and the
// prefix of its presets' URIs. Changing either orphans users' sessions.
#pragma once

namespace tonequiver::lv2 {

inline constexpr const char* kPluginUri = "urn:kestrelab:tonequiver";
inline constexpr const char* kPresetUriPrefix = "urn:kestrelab:tonequiver:preset:";

// The terms the plug-in is distributed under, as hosts show them beside its
// name: Kestrelab's own licence, all rights reserved.
inline constexpr const char* kLicenseUri = "urn:kestrelab:tonequiver:license";

}  // namespace tonequiver::lv2

/*
 * Builds the Turtle fragments that declare the meters' ports and the editor. One meter table feeds
 * both the port list and the manifest's notifications, so their symbols agree. Each fragment
 * carries its own separators and fits only at its place in the surrounding text.
 */
#include "ui_description.h"

#include <sstream>

#include "meter_outputs.h"
#include "plugin_uri.h"
#include "turtle_text.h"

namespace tonequiver::lv2 {

std::string meterPorts(const iplug::Lv2PortLayout& ports) {
  std::ostringstream ttl;
  for (uint32_t meter = 0; meter < ports.meters; ++meter) {
    // The meter number indexes the table directly, so the layout must not count more meters than
    // the table holds.
    const MeterDescription& d = kMeterDescriptions[meter];
    ttl << " , [\n\t\ta lv2:OutputPort , lv2:ControlPort ;\n"
        << "\t\tlv2:index " << ports.meter(meter) << " ;\n"
        << "\t\tlv2:symbol " << turtleString(d.symbol) << " ;\n"
        << "\t\tlv2:name " << turtleString(d.name) << " ;\n"
        << "\t\tlv2:minimum " << turtleNumber(d.min) << " ;\n"
        << "\t\tlv2:maximum " << turtleNumber(d.max) << " ;\n"
        << (d.semitones ? "\t\tunits:unit units:semitone12TET\n"
                        : "\t\tlv2:portProperty lv2:toggled\n")
        << "\t]";
  }
  return ttl.str();
}

// A bundle built without the editor declares none.
std::string uiOfPlugin() {
#if !defined(TONEQUIVER_EDITOR)
  return "";
#endif
  // The closing semicolon leaves the plug-in's statement open for further properties.
  return std::string("\tui:ui <") + kUiUri + "> ;\n";
}

std::string uiManifestEntry() {
#if !defined(TONEQUIVER_EDITOR)
  return "";
#endif
  std::ostringstream ttl;
  ttl << "\n<" << kUiUri << ">\n\ta ui:X11UI ;\n\tui:binary <" << kUiBinary << "> ;\n"
      << "\tlv2:requiredFeature ui:idleInterface , ui:parent ;\n"
      << "\tlv2:optionalFeature ui:resize , ui:touch ;\n"
      << "\tlv2:extensionData ui:idleInterface";
  // Hosts report control inputs to a UI by default, but outputs only on request. Each request
  // opens with a semicolon, continuing the statement that the final full stop ends.
  for (const MeterDescription& d : kMeterDescriptions) {
    ttl << " ;\n\tui:portNotification [\n\t\tui:plugin <" << kPluginUri << "> ;\n"
        << "\t\tlv2:symbol " << turtleString(d.symbol) << " ;\n"
        << "\t\tui:protocol ui:floatProtocol\n\t]";
  }
  ttl << " .\n";
  return ttl.str();
}

}  // namespace tonequiver::lv2

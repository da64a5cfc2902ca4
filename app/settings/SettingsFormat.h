#pragma once

#include "app/settings/SettingsValues.h"

#include <juce_core/juce_core.h>

namespace Virodad
{
// Reads the preferences from the root element of "settings.xml" (whatever its
// name) into `values`. Credentials found in the file land in the legacy fields.
// Values out of range are clamped or replaced; nothing is reported.
void readSettings (const juce::XmlElement& root, SettingsValues& values, const SettingsContext& context);

// The whole document, in the file's fixed order. Credentials are never written.
std::unique_ptr<juce::XmlElement> writeSettings (const SettingsValues& values, const SettingsContext& context);

bool isValidSnapPresetId (int id);
juce::String describeMidiPortList (const std::vector<ConfiguredMidiPort>& list);
} // namespace Virodad

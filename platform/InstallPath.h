#pragma once

#include <juce_core/juce_core.h>

// Stands in for the registry text value "InstallPath" under
// HKEY_CURRENT_USER\Software\Virodad: the setting when the application has
// given one, else the environment variable VIRODAD_INSTALL_PATH, else empty.
namespace Virodad::Platform
{
juce::String readInstallPath();

// The application's setting; empty clears it. Callable from any thread.
// Kept for tests: the installer writes the value, the program only reads it.
void setInstallPathSetting (const juce::String& path);
} // namespace Virodad::Platform

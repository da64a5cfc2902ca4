/*
 * Reads and sets one RegistryValue shared by the whole process, which is built on the first call
 * of either function.
 */
#include "platform/InstallPath.h"

#include "platform/RegistryValue.h"

namespace Virodad::Platform
{
namespace
{
RegistryValue& installPath()
{
    static RegistryValue value ("VIRODAD_INSTALL_PATH");
    return value;
}
} // namespace

juce::String readInstallPath() { return installPath().read(); }

void setInstallPathSetting (const juce::String& path) { installPath().set (path); }
} // namespace Virodad::Platform

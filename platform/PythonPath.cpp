/*
 * Holds one process-wide interpreter setting and builds a fresh search from it on each lookup, so
 * a changed setting counts from the next call.
 */
#include "platform/PythonPath.h"

#include "platform/PythonInterpreter.h"
#include "platform/RegistryValue.h"

namespace Virodad::Platform
{
namespace
{
RegistryValue& pythonPath()
{
    static RegistryValue value ("VIRODAD_PYTHON_PATH");
    return value;
}

} // namespace

juce::String readPythonPathSetting() { return pythonPath().read(); }

void setPythonPathSetting (const juce::String& path) { pythonPath().set (path); }

juce::File findPythonInterpreter() { return findPythonExecutable (currentPythonSearch (readPythonPathSetting())); }
} // namespace Virodad::Platform

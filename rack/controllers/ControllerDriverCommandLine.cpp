#include "rack/controllers/ControllerDriverCommandLine.h"

namespace Virodad
{
namespace
{
void addOption (juce::StringArray& args, const juce::String& flag, const juce::String& value)
{
    if (value.startsWithChar ('-'))
        args.add (flag + "=" + value);
    else
        args.addArray ({flag, value});
}
} // namespace

juce::StringArray buildDriverCommandLine (const juce::File& runtimeScript,
                                          const ControllerRuntimeManager::DriverInfo& driver, int port,
                                          const juce::String& deviceIdentifier, const juce::String& deviceName,
                                          const juce::File& logFile, const juce::File& interpreter)
{
    const auto script = driver.folder.getChildFile (driver.scriptPath);
    if (!juce::File::isAbsolutePath (interpreter.getFullPathName()) || driver.folder == juce::File()
        || !script.isAChildOf (driver.folder))
        return {};

    const auto modules = runtimeScript.getParentDirectory().getParentDirectory();
    juce::StringArray args{interpreter.getFullPathName(), runtimeScript.getFullPathName()};
    addOption (args, "--sys-path", modules.getFullPathName());
    if (driver.root != juce::File() && driver.root != modules)
        addOption (args, "--sys-path", driver.root.getFullPathName());
    addOption (args, "--ws-url", "wss://127.0.0.1:" + juce::String (juce::jlimit (1025, 65535, port)) + "/v1/control");
    addOption (args, "--midi-device-id", deviceIdentifier);
    addOption (args, "--midi-device-name", deviceName);
    addOption (args, "--script", script.getFullPathName());
    if (logFile != juce::File())
        addOption (args, "--log-file", logFile.getFullPathName());
    return args;
}

juce::String describeDriverCommandLine (const juce::StringArray& arguments)
{
    juce::StringArray shown;
    for (const auto& a : arguments)
        shown.add (a.containsAnyOf (" \t\"") ? "\"" + a.replace ("\"", "\\\"") + "\"" : a);
    return shown.joinIntoString (" ");
}

juce::StringPairArray buildDriverEnvironment (const juce::String& controlToken)
{
    juce::StringPairArray environment;
    if (controlToken.isNotEmpty())
        environment.set (driverControlTokenVariable, controlToken);
    return environment;
}

juce::String driverLogFileName (const juce::String& driverId, const juce::String& deviceName)
{
    return juce::File::createLegalFileName (driverId.replace ("/", " - ") + " - " + deviceName + ".log");
}
} // namespace Virodad

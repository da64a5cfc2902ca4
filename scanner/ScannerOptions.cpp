/*
 * Reads the command line in one pass: the first argument is the plug-in path even if it looks like
 * an option, and file values are resolved against the working folder.
 */
#include "scanner/ScannerOptions.h"

namespace Zurozuvu
{
namespace
{
// An empty value names no file: resolved, it would be the working folder itself.
juce::File fileFromArgument (const juce::String& value)
{
    // An absolute path comes back from getChildFile unchanged.
    return value.isEmpty() ? juce::File() : juce::File::getCurrentWorkingDirectory().getChildFile (value);
}
} // namespace

ScannerOptions parseScannerOptions (const juce::StringArray& args)
{
    ScannerOptions options;
    if (args.isEmpty())
        return options;
    options.pluginPath = args[0];
    for (int i = 1; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // A value option takes the next argument whatever it looks like: "--log --verbose" names
        // the log file "--verbose" and leaves verbose off.
        const bool hasValue = i + 1 < args.size();
        if (arg == "--verbose")
            options.verbose = true;
        else if (arg == "--no-presets")
            options.noPresets = true;
        else if (arg == "--screenshot")
            options.screenshot = true;
        else if (arg == "--log" && hasValue)
            options.logFile = fileFromArgument (args[++i]);
        else if (arg == "--result-file" && hasValue)
            options.resultFile = fileFromArgument (args[++i]);
        else if (arg == "--parent-pid" && hasValue)
            options.parentPid = args[++i].getIntValue();
    }
    return options;
}
} // namespace Zurozuvu

/*
 * Runs the process that tells the user about a crash. It has the log symbolised first, then either
 * records that nobody was asked or shows the dialogs on a message loop of its own. Both paths
 * signal the crashed process, and only after the log work it waits for.
 */
#include "app/CrashReportProcess.h"

#include "Common/OutsideText.h"
#include "app/CrashDialogs.h"
#include "app/CrashReporter.h"
#include "app/CrashSymbolise.h"
#include "platform/CrashChildProcess.h"
#include "platform/XDisplayConnection.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>

namespace CrashReporter
{
namespace
{
juce::String optionValue (int argc, const char* const* argv, const char* name)
{
    // Stops one short of the end so that argv[i + 1] exists; a name given last, without a value,
    // counts as absent.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp (argv[i], name) == 0)
            return juce::String::fromUTF8 (argv[i + 1]);
    return {};
}

bool displayAvailable()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty()
           && Virodad::Platform::prepareDisplayForWindows();
}
} // namespace

bool isCrashReportCommand (int argc, const char* const* argv)
{
    // Requiring a third argument matters: runCrashReportProcess reads argv[2] unchecked.
    return argc > 2 && std::strcmp (argv[1], crashReportOption) == 0;
}

int runCrashReportProcess (int argc, const char* const* argv)
{
    const juce::File log (juce::String::fromUTF8 (argv[2]));
    const bool onUiThread = optionValue (argc, argv, "--crash-thread") != "other";
    const auto readyText = optionValue (argc, argv, "--ready-fd");
    // "7" gives 7; a missing value or "7x" gives -1.
    const int readyFd = readyText.containsOnly ("0123456789") && readyText.isNotEmpty() ? readyText.getIntValue() : -1;

    symboliseCrashLog (log);
    // Nobody can be asked: the record says so before the crashed process ends, and the next start offers the log.
    if (!onUiThread || !displayAvailable())
    {
        appendNotificationRecord (log, false, false);
        Virodad::Platform::signalCrashedProcess (readyFd);
        return 0;
    }
    // The crashed process waited only for the names; it ends while the user reads.
    Virodad::Platform::signalCrashedProcess (readyFd);

    const auto report = Virodad::readTextFile (log);
    auto name = optionValue (argc, argv, "--app-name");
    CrashDialogFlow::Setup setup{report, log, name.isNotEmpty() ? name : juce::String ("Virodad"),
                                 optionValue (argc, argv, "--app-version")};

    // Declared before the flow, so that JUCE outlives the flow's windows.
    juce::ScopedJuceInitialiser_GUI gui;
    CrashDialogFlow flow (setup, [] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
    flow.start();
    if (!flow.isFinished())
        juce::MessageManager::getInstance()->runDispatchLoop();
    return 0;
}
} // namespace CrashReporter

/*
 * Starts the application, choosing between a headless run, a command-line error, the help text and
 * the main window. Logging, crash reporting and the user data migration come first, so they apply
 * to each of those paths. The first three set a return value and quit without creating a window.
 */
#include "Common/AppLog.h"
#include "app/CommandLineSplit.h"
#include "app/CrashReporter.h"
#include "app/StartupOptions.h"
#include "app/headless/HeadlessRender.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
// The main window stays empty until the shell arrives; closing it quits.
class MainWindow final : public juce::DocumentWindow
{
public:
    MainWindow()
        : juce::DocumentWindow ("Virodad",
                                juce::Colour (0xff1e1e24),
                                juce::DocumentWindow::allButtons)
    {
        // JUCE's own title bar: the close button works without a window manager (Xvfb).
        setUsingNativeTitleBar (false);
        setResizable (true, true);
        centreWithSize (1280, 800);
        setVisible (true);
    }

    void closeButtonPressed() override
    {
        // Goes through the application's quit request instead of destroying the window here;
        // shutdown releases it later.
        juce::JUCEApplication::getInstance()->systemRequestedQuit();
    }
};

class VirodadApp final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Virodad"; }
    const juce::String getApplicationVersion() override { return "2.5.0.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override
    {
        Virodad::AppLog::install();
        CrashReporter::install (getApplicationName(), getApplicationVersion());
        Virodad::migrateUserDataFolders();

        const auto arguments = Virodad::splitCommandLine (commandLine);
        // Looked up ahead of the full parse because the headless branch returns before
        // parseCommandLine runs.
        if (arguments.contains ("--verbose", true))
            Virodad::AppLog::setVerbose (true);

        if (Virodad::HeadlessRender::hasHeadlessCommand (arguments))
        {
            // The render runs to its end inside initialise, and its result becomes the process's
            // exit code.
            setApplicationReturnValue (Virodad::HeadlessRender::run (arguments));
            quit();
            return;
        }

        Virodad::StartupOptions options;
        if (const auto parsed = Virodad::parseCommandLine (arguments, options); parsed.failed())
        {
            // The usage text goes to the error stream here, while a request for help prints it to
            // standard output and returns 0.
            std::cerr << "Command line error: " << parsed.getErrorMessage() << "\n"
                      << Virodad::commandLineUsage() << std::endl;
            Virodad::AppLog::write ("Command line error: " + parsed.getErrorMessage());
            setApplicationReturnValue (1);
            quit();
            return;
        }
        if (options.verbose)
            Virodad::AppLog::setVerbose (true);
        if (options.help)
        {
            std::cout << Virodad::commandLineUsage() << std::endl;
            setApplicationReturnValue (0);
            quit();
            return;
        }

        mainWindow = std::make_unique<MainWindow>();
    }

    void shutdown() override
    {
        // The window is destroyed before the log is uninstalled, so its teardown can still write
        // to the log.
        mainWindow.reset();
        Virodad::AppLog::uninstall();
    }

    void systemRequestedQuit() override
    {
        quit();
    }

private:
    std::unique_ptr<MainWindow> mainWindow;
};
} // namespace

START_JUCE_APPLICATION (VirodadApp)

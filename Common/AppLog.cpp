#include "Common/AppLog.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>

namespace Virodad::AppLog
{
namespace
{
std::mutex& logMutex()
{
    static std::mutex m;
    return m;
}

juce::File& logFileSetting()
{
    static juce::File file = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                                 .getChildFile ("Virodad")
                                 .getChildFile ("Virodad_Debug.log");
    return file;
}
// Set on the message thread during start-up, only read afterwards.
bool verboseFlag = false;
std::atomic<bool> consoleEcho{true};

std::unique_ptr<ForwardingLogger>& installedLogger()
{
    static std::unique_ptr<ForwardingLogger> logger;
    return logger;
}
} // namespace

void ForwardingLogger::logMessage (const juce::String& message)
{
    write (message);
}

void verbose (const juce::String& text)
{
    if (verboseFlag)
        write ("[VERBOSE] " + text);
}

void setVerbose (bool on)
{
    verboseFlag = on;
}
bool isVerbose()
{
    return verboseFlag;
}

void setConsoleEcho (bool on)
{
    consoleEcho.store (on);
}

void install()
{
    auto logger = std::make_unique<ForwardingLogger>();
    juce::Logger::setCurrentLogger (logger.get());
    installedLogger() = std::move (logger);
}

void uninstall()
{
    juce::Logger::setCurrentLogger (nullptr);
    installedLogger().reset();
}

void setLogFile (const juce::File& file)
{
    const std::lock_guard<std::mutex> lock (logMutex());
    logFileSetting() = file;
}

juce::File getLogFile()
{
    const std::lock_guard<std::mutex> lock (logMutex());
    return logFileSetting();
}

void write (const juce::String& text)
{
    const auto line = juce::Time::getCurrentTime().toString (true, true, true, false) + ": " + text + "\n";

    const std::lock_guard<std::mutex> lock (logMutex());
    const auto file = logFileSetting();
    if (file.getParentDirectory().createDirectory())
    {
        juce::FileOutputStream out (file);
        if (out.openedOk())
        {
            out.writeText (line.replace ("\r\n", "\n").replace ("\n", "\r\n"), false, false, nullptr);
            out.flush();
        }
    }

    if (consoleEcho.load())
    {
        std::fputs (line.toRawUTF8(), stdout);
        std::fflush (stdout);
    }
}
} // namespace Virodad::AppLog

#include "Common/AppLog.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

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
std::atomic<Echo> echoTarget{Echo::standardOutput};

// Under logMutex. Opened per entry and closed again, so nothing holds the file
// between entries and a log removed or moved aside by the user simply starts anew.
void appendToFile (const juce::File& file, const std::string& bytes)
{
    if (!file.getParentDirectory().createDirectory())
        return;
    if (auto* out = std::fopen (file.getFullPathName().toRawUTF8(), "ab"))
    {
        // Whole entry in one write; stdio's buffer is skipped so no line is split.
        std::setvbuf (out, nullptr, _IONBF, 0);
        std::fwrite (bytes.data(), 1, bytes.size(), out);
        std::fclose (out);
    }
}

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

void setEcho (Echo target)
{
    echoTarget = target;
}

juce::File getLogFile()
{
    const std::lock_guard<std::mutex> lock (logMutex());
    return logFileSetting();
}

void write (const juce::String& text)
{
    const auto line = juce::Time::getCurrentTime().toString (true, true, true, false) + ": " + text + "\n";

    {
        const std::lock_guard<std::mutex> lock (logMutex());
        const auto bytes = line.replace ("\r\n", "\n").replace ("\n", "\r\n").toStdString();
        appendToFile (logFileSetting(), bytes);
    }

    if (const auto echo = echoTarget.load(); echo != Echo::none)
    {
        auto* stream = echo == Echo::standardError ? stderr : stdout;
        std::fputs (line.toRawUTF8(), stream);
        std::fflush (stream);
    }
}
} // namespace Virodad::AppLog

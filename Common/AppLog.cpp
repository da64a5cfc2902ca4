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
std::atomic<Echo> echoTarget{Echo::standardOutput};

// The open log, under logMutex; reopened when the file is set, rotated or removed.
std::unique_ptr<juce::FileOutputStream>& openLog()
{
    static std::unique_ptr<juce::FileOutputStream> stream;
    return stream;
}

juce::File previousLogOf (const juce::File& file)
{
    return file.getSiblingFile (file.getFileNameWithoutExtension() + ".1" + file.getFileExtension());
}

// Under logMutex.
juce::FileOutputStream* logStreamFor (const juce::File& file, size_t adding)
{
    auto& stream = openLog();
    if (stream != nullptr && (!file.existsAsFile() || stream->getPosition() + (juce::int64)adding > maxLogFileBytes))
    {
        const bool full = file.existsAsFile();
        stream.reset();
        if (full)
            file.moveFileTo (previousLogOf (file));
    }
    if (stream == nullptr && file.getParentDirectory().createDirectory())
    {
        // Unbuffered: each entry reaches the system at once and survives a crash of ours,
        // without the disk flush that JUCE's flush() makes per line.
        stream = std::make_unique<juce::FileOutputStream> (file, 0);
        if (!stream->openedOk())
            stream.reset();
    }
    return stream.get();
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
    openLog().reset();
    logFileSetting() = file;
}

juce::File getPreviousLogFile()
{
    return previousLogOf (getLogFile());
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
        if (auto* out = logStreamFor (logFileSetting(), bytes.size()))
        {
            out->write (bytes.data(), bytes.size());
        }
    }

    if (const auto echo = echoTarget.load(); echo != Echo::none)
    {
        auto* stream = echo == Echo::standardError ? stderr : stdout;
        std::fputs (line.toRawUTF8(), stream);
        std::fflush (stream);
    }
}
} // namespace Virodad::AppLog

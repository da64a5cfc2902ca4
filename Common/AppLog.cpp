#include "Common/AppLog.h"

#include <cstdio>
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
} // namespace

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

    std::fputs (line.toRawUTF8(), stdout);
    std::fflush (stdout);
}
} // namespace Virodad::AppLog

/*
 * Keeps the current phase and window titles and rewrites the status file whole when they are set.
 * The scanning thread sets the phase through setScanPhase, while runWatchdog, on a thread of its
 * own, refreshes the titles. Both hold the same mutex while changing and writing, so their writes
 * to the one temporary file cannot mix.
 */
#include "scanner/ScanStatus.h"

#include "platform/ParentProcessWatch.h"
#include "platform/ProcessWindows.h"
#include "scanner/ScannerExit.h"

#include <thread>

namespace Zurozuvu
{
juce::String cleanStatusText (const juce::String& text)
{
    // Characters are replaced one for one, so CR LF inside a text leaves two blanks.
    return text.replaceCharacters ("\r\n\t", "   ").trim();
}

juce::StringArray normaliseWindowTexts (const juce::StringArray& titles)
{
    juce::StringArray lines;
    for (const auto& title : titles)
    {
        // Cut before the comparison: titles that differ only after 200 characters give one line.
        const auto line = cleanStatusText (title).substring (0, 200);
        if (line.isNotEmpty() && !lines.contains (line, false))
            lines.add (line);
    }
    return lines;
}

juce::StringArray collectProcessWindows()
{
    return normaliseWindowTexts (Virodad::Platform::listProcessWindowTitles());
}

void ScanStatus::setPhase (const juce::String& newPhase)
{
    const std::lock_guard<std::mutex> guard (lock);
    phase = newPhase;
    writeStatusFile();
}

void ScanStatus::updateStatusWindows (const juce::StringArray& newTexts)
{
    const std::lock_guard<std::mutex> guard (lock);
    // Compared in order. Without this test the watchdog would rewrite an unchanged file about four
    // times a second.
    bool same = newTexts.size() == windowTexts.size();
    for (int i = 0; same && i < newTexts.size(); ++i)
        same = newTexts[i] == windowTexts[i];
    if (same)
        return;
    windowTexts = newTexts;
    writeStatusFile();
}

void ScanStatus::writeStatusFile()
{
    if (statusFile.getFullPathName().isEmpty())
        return;
    juce::StringArray lines{cleanStatusText (phase)};
    for (const auto& text : windowTexts)
        lines.add (cleanStatusText (text).substring (0, 200));

    // A fixed temporary name beside the file, renamed over it: a reader sees the old or the new text.
    const juce::File temporary (statusFile.getFullPathName() + ".tmp");
    {
        // The stream would append to a leftover file.
        temporary.deleteFile();
        juce::FileOutputStream out (temporary);
        if (!out.openedOk())
            return;
        out.writeText (lines.joinIntoString ("\r\n"), false, false, nullptr);
        out.flush();
        if (out.getStatus().failed())
            return;
    }
    temporary.moveFileTo (statusFile);
}

void setScanPhase (ScanStatus* status, const juce::String& phase)
{
    if (status != nullptr)
        status->setPhase (phase);
}

void runWatchdog (Virodad::Platform::ParentProcessWatch* parent, ScanStatus* status)
{
    for (;;)
    {
        if (parent != nullptr && parent->isOpen())
        {
            // The wait also paces the loop, as the sleep does in the other branch.
            if (parent->waitForExit (250))
                exitScanner (3);
        }
        else
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (250));
        }
        if (status != nullptr)
            status->updateStatusWindows (collectProcessWindows());
    }
}
} // namespace Zurozuvu

/*
 * Chooses the theme file, loads it into the palette and passes the result to the interface. The
 * timer compares the file with the palette's last load time and waits for it to settle before
 * loading. Start-up, polling and the user's pick all end in applyThemeToUi, which does nothing
 * while no owner is set.
 */
#include "theme/ThemeFileWatcher.h"

#include "Common/OutsideText.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/ThemePalette.h"

namespace
{
// Beside the executable if it exists there, else two folders above it.
juce::File themesFolder (const juce::File& exeFolder)
{
    const auto beside = exeFolder.getChildFile ("Themes");
    return beside.isDirectory() ? beside : exeFolder.getParentDirectory().getParentDirectory().getChildFile ("Themes");
}

void refresh (juce::Component& c)
{
    c.sendLookAndFeelChange();
    c.repaint();
}
} // namespace

ThemeFileWatcher::ThemeFileWatcher()
    : exeFolder (juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory())
{
}

ThemeFileWatcher::~ThemeFileWatcher()
{
    stopTimer();
}

juce::File ThemeFileWatcher::findThemeFile (const juce::File& exeFolder)
{
    const auto record = exeFolder.getChildFile ("active_theme.txt");
    if (record.existsAsFile())
    {
        const auto path = Virodad::readTextFile (record).trim();
        // A blank, relative or outdated record is passed over, and the search goes on with the
        // defaults.
        if (path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile())
            return juce::File (path);
    }
    const auto defaultTheme = themesFolder (exeFolder).getChildFile ("Default.json");
    if (defaultTheme.existsAsFile())
        return defaultTheme;
    const auto fallback = exeFolder.getChildFile ("_theme.json");
    if (fallback.existsAsFile())
        return fallback;
    const auto sourceFallback = exeFolder.getParentDirectory()
                                    .getParentDirectory()
                                    .getChildFile ("Source")
                                    .getChildFile ("Common")
                                    .getChildFile ("_theme.json");
    if (sourceFallback.existsAsFile())
        return sourceFallback;
    return defaultTheme;
}

void ThemeFileWatcher::startWatching (const juce::File& file, juce::Component* newOwner, int periodMs)
{
    themeFile = file;
    owner = newOwner;
    pendingSize = -1;
    if (themeFile.existsAsFile())
    {
        // The result is not checked: after a failed load the interface gets the palette as it
        // stands.
        ThemePalette::loadThemeFile (themeFile);
        applyThemeToUi();
    }
    startTimer (juce::jmax (1, periodMs));
}

void ThemeFileWatcher::timerCallback()
{
    if (!themeFile.existsAsFile() || !ThemePalette::hasThemeFileChanged (themeFile))
    {
        // No real file has size -1, so the next change needs two matching polls again.
        pendingSize = -1;
        return;
    }
    const auto size = themeFile.getSize();
    const auto time = themeFile.getLastModificationTime();
    // A failed load does not advance the palette's load time, so without this test the same file
    // would be read again on each poll.
    if (size == failedSize && time == failedTime)
        return;
    // The first poll that sees a new size or time only notes it; the next one loads the file if
    // both are still the same.
    if (size != pendingSize || time != pendingTime)
    {
        pendingSize = size;
        pendingTime = time;
        return;
    }
    pendingSize = -1;
    if (ThemePalette::loadThemeFile (themeFile))
    {
        failedSize = -1;
        applyThemeToUi();
        return;
    }
    failedSize = size;
    failedTime = time;
}

void ThemeFileWatcher::applyThemeToUi()
{
    if (owner == nullptr)
        return;
    // The look-and-feel takes the new colours first, so components told of the change below
    // already find them there.
    if (auto* lookAndFeel = dynamic_cast<CustomLookAndFeel*> (&owner->getLookAndFeel()))
        lookAndFeel->applyThemePalette();
    refresh (*owner);

    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != nullptr && c != owner)
            refresh (*c);

    if (onThemeApplied)
        onThemeApplied();
}

void ThemeFileWatcher::selectThemeFile (const juce::File& file)
{
    themeFile = file;
    // Written before the load, so findThemeFile returns this file at the next start as long as it
    // exists.
    exeFolder.getChildFile ("active_theme.txt").replaceWithText (file.getFullPathName(), false, false, nullptr);
    if (ThemePalette::loadThemeFile (themeFile))
        applyThemeToUi();
}

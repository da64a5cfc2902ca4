/*
 * Checks how the theme file is chosen, loaded and reloaded. findThemeFile goes through fixed
 * places in order, startWatching loads its file at once, and poll reloads only after two looks in
 * a row see the same changed size and time. The tests call poll themselves and set file times by
 * hand, so the outcome does not depend on timers or on how finely the disk records time. A
 * successful load changes the process-wide palette and calls onThemeApplied; a failed one does
 * neither.
 */
#include "theme/ThemeFileWatcher.h"
#include "support/CapturingLogger.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/ThemeTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::ScopedThemeFile;

const char* blueTitle = R"({"colors": {"text": {"title": {"rgb": "#0000FF"}}}})";
const char* redTitle = R"({"colors": {"text": {"title": {"rgb": "#FF0000"}}}})";

// Creates the candidates from the lowest rank to the highest, so each new file must win over those
// already there. From the top the order is: the path recorded in active_theme.txt, Themes beside
// the executable, Themes two levels up, _theme.json beside the executable, then the one under
// Source/Common.
TEST (ThemeFileWatcher, FindsTheThemeInOrder)
{
    const ScopedThemeFile theme;
    const auto exe = theme.folder.getChildFile ("a").getChildFile ("b").getChildFile ("bin");
    exe.createDirectory();
    const auto upperThemes = theme.folder.getChildFile ("a").getChildFile ("Themes");

    // Nothing there: the upper themes folder's Default.json is named anyway.
    EXPECT_EQ (ThemeFileWatcher::findThemeFile (exe), upperThemes.getChildFile ("Default.json"));

    const auto sourceFallback = theme.folder.getChildFile ("a/Source/Common/_theme.json");
    sourceFallback.create();
    EXPECT_EQ (ThemeFileWatcher::findThemeFile (exe), sourceFallback);

    exe.getChildFile ("_theme.json").create();
    EXPECT_EQ (ThemeFileWatcher::findThemeFile (exe), exe.getChildFile ("_theme.json"));

    upperThemes.getChildFile ("Default.json").create();
    EXPECT_EQ (ThemeFileWatcher::findThemeFile (exe), upperThemes.getChildFile ("Default.json"));

    exe.getChildFile ("Themes").getChildFile ("Default.json").create();
    EXPECT_EQ (ThemeFileWatcher::findThemeFile (exe), exe.getChildFile ("Themes/Default.json"));

    const auto chosen = theme.write (blueTitle, "Chosen.json");
    // The spaces and the newline around the path check that the record is trimmed before use.
    exe.getChildFile ("active_theme.txt").replaceWithText ("  " + chosen.getFullPathName() + "\n");
    EXPECT_EQ (ThemeFileWatcher::findThemeFile (exe), chosen);

    // A record naming a missing file falls through.
    exe.getChildFile ("active_theme.txt").replaceWithText (theme.folder.getChildFile ("gone.json").getFullPathName());
    EXPECT_EQ (ThemeFileWatcher::findThemeFile (exe), exe.getChildFile ("Themes/Default.json"));
}

TEST (ThemeFileWatcher, StartLoadsAndAppliesToTheOwner)
{
    const ScopedThemeFile theme;
    CustomLookAndFeel lookAndFeel;
    juce::Component owner;
    owner.setLookAndFeel (&lookAndFeel);
    ThemeFileWatcher watcher;
    int applied = 0;
    watcher.onThemeApplied = [&] { ++applied; };

    // A missing file is no error at the start: nothing is applied and the callback stays silent.
    watcher.startWatching (theme.folder.getChildFile ("missing.json"), &owner, 500);
    EXPECT_EQ (applied, 0);

    const auto file = theme.write (R"({"colors": {"accent": {"primary": {"rgb": "#102030"}}}})");
    watcher.startWatching (file, &owner, 500);
    watcher.stopWatching();
    // The load takes place inside startWatching, so the count is already 1 without any poll.
    EXPECT_EQ (applied, 1);
    // The accent from the file has reached the look-and-feel set on the owner, not just the
    // palette.
    EXPECT_EQ (lookAndFeel.findColour (juce::Slider::thumbColourId).getARGB(), 0xff102030u);
    owner.setLookAndFeel (nullptr);
}

TEST (ThemeFileWatcher, SelectingRecordsTheChoiceEvenWhenItFails)
{
    const ScopedThemeFile theme;
    ThemeFileWatcher watcher;
    // active_theme.txt is written to this folder, which keeps the record inside the temporary one.
    watcher.setExecutableFolder (theme.folder);
    juce::Component owner;
    // Starting on a missing file hands over the owner without loading a theme.
    watcher.startWatching (theme.folder.getChildFile ("none.json"), &owner, 500);
    watcher.stopWatching();
    int applied = 0;
    watcher.onThemeApplied = [&] { ++applied; };

    const auto broken = theme.write ("{ not json", "Broken.json");
    watcher.selectThemeFile (broken);
    // The choice is recorded although the file cannot be parsed, and the palette is left as it
    // was.
    EXPECT_EQ (theme.folder.getChildFile ("active_theme.txt").loadFileAsString(), broken.getFullPathName());
    EXPECT_EQ (applied, 0);

    const auto good = theme.write (blueTitle, "Blue.json");
    watcher.selectThemeFile (good);
    EXPECT_EQ (applied, 1);
    EXPECT_EQ (ThemePalette::instance().text.title.getARGB(), 0xff0000ffu);
    EXPECT_EQ (theme.folder.getChildFile ("active_theme.txt").loadFileAsString(), good.getFullPathName());
}

TEST (ThemeFileWatcher, PollWaitsUntilTheFileStopsChanging)
{
    const ScopedThemeFile theme;
    const auto file = theme.write (blueTitle);
    juce::Component owner;
    ThemeFileWatcher watcher;
    int applied = 0;
    watcher.onThemeApplied = [&] { ++applied; };
    // With an interval of 100 seconds the timer does not get in between, so only the explicit poll
    // calls count.
    watcher.startWatching (file, &owner, 100000);
    ASSERT_EQ (applied, 1);

    // A writer half way through: the poll sees the change and waits.
    const auto later = juce::Time::getCurrentTime() + juce::RelativeTime::seconds (5);
    file.replaceWithText (R"({"colors": {"text": {"title": )");
    // The time is set explicitly because two quick writes could otherwise end up with the same
    // timestamp and look unchanged.
    file.setLastModificationTime (later);
    watcher.poll();
    EXPECT_EQ (applied, 1);

    // Still being written: size and time moved again, so it waits again.
    file.replaceWithText (redTitle);
    file.setLastModificationTime (later + juce::RelativeTime::seconds (1));
    watcher.poll();
    EXPECT_EQ (applied, 1);
    EXPECT_EQ (ThemePalette::instance().text.title.getARGB(), 0xff0000ffu);

    // Unchanged since the last poll: now it loads.
    watcher.poll();
    EXPECT_EQ (applied, 2);
    EXPECT_EQ (ThemePalette::instance().text.title.getARGB(), 0xffff0000u);

    // Nothing new: nothing more.
    watcher.poll();
    watcher.poll();
    EXPECT_EQ (applied, 2);
}
TEST (ThemeFileWatcher, ABrokenFileIsReadOnceUntilItChanges)
{
    const ScopedThemeFile theme;
    const auto file = theme.write (blueTitle);
    juce::Component owner;
    ThemeFileWatcher watcher;
    watcher.startWatching (file, &owner, 100000);
    // Created after the first, successful load, so only messages from the broken file onwards are
    // captured.
    const VirodadTest::CapturingLogger log;

    // Broken, but as long as the good file that follows.
    // Whole seconds, so setting the time again gives back exactly this one.
    const juce::Time brokenTime ((juce::Time::currentTimeMillis() / 1000 + 5) * 1000);
    // Swapping one bracket breaks the JSON but keeps the length, so the size will not give away
    // the later change.
    file.replaceWithText (juce::String (redTitle).replaceFirstOccurrenceOf ("{", "["));
    file.setLastModificationTime (brokenTime);
    // The first poll notices the change, the second reads the file and fails, and the other eight
    // must leave it alone.
    for (int i = 0; i < 10; ++i)
        watcher.poll();
    EXPECT_EQ (ThemePalette::instance().text.title.getARGB(), 0xff0000ffu);

    // Good text behind the same size and time: a watcher that read the file
    // again would apply it, so red staying away shows the file was read once.
    const auto generation = ThemePalette::instance().generation;
    file.replaceWithText (redTitle);
    file.setLastModificationTime (brokenTime);
    // If the file system did not give back exactly this time, the polls below would see a change
    // and the test would prove nothing.
    ASSERT_EQ (file.getLastModificationTime(), brokenTime);
    for (int i = 0; i < 10; ++i)
        watcher.poll();
    EXPECT_EQ (ThemePalette::instance().generation, generation);
    EXPECT_EQ (ThemePalette::instance().text.title.getARGB(), 0xff0000ffu);
    EXPECT_TRUE (log.linesContaining ("[Theme]").isEmpty()); // a failed load is silent

    file.replaceWithText (redTitle);
    file.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (9));
    // A new time counts as a change again: one poll to notice it and one to load.
    watcher.poll();
    watcher.poll();
    EXPECT_EQ (ThemePalette::instance().text.title.getARGB(), 0xffff0000u);
}
} // namespace

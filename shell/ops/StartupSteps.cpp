/*
 * Picks the first song file to load at start-up and words the crash report messages. The search
 * folders feed findShippedFirstSong, whose result chooseFirstSongCopy turns into a copy in the
 * projects folder, falling back to the shipped file.
 */
#include "shell/ops/StartupSteps.h"

#include "platform/InstallPath.h"

namespace Virodad::StartupSteps
{
juce::String firstSongVersionKey (const juce::String& version)
{
    const auto parts = juce::StringArray::fromTokens (version, ".", "");
    return parts.size() >= 2 ? parts[0] + "." + parts[1] : version;
}

juce::Array<juce::File> firstSongSearchFolders()
{
    const auto exeFolder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    // Climbs four levels from the executable's folder: /r/a/b/c/d leads to /r. The order of adding
    // matters, because the first folder holding the song wins.
    juce::Array<juce::File> folders{exeFolder.getParentDirectory().getParentDirectory().getParentDirectory().getParentDirectory()};
    // The installation folder, when one is known (a relative text names no folder).
    if (const auto install = Platform::readInstallPath(); juce::File::isAbsolutePath (install))
        folders.add (juce::File (install));
    folders.add (juce::File::getCurrentWorkingDirectory());
    folders.add (exeFolder);
    return folders;
}

juce::File findShippedFirstSong (const juce::Array<juce::File>& folders)
{
    // A directory that happens to carry the song's name does not count.
    for (const auto& folder : folders)
        if (const auto song = folder.getChildFile ("Projects").getChildFile ("FirstSong.kelv"); song.existsAsFile())
            return song;
    return {};
}

FirstSongChoice chooseFirstSongCopy (const juce::File& shipped, const juce::File& projectsFolder,
                                     const juce::String& key, juce::String& logLine)
{
    logLine.clear();
    if (projectsFolder == juce::File() || !(projectsFolder.isDirectory() || projectsFolder.createDirectory().wasOk()))
        return {shipped, false};
    // False both for a free name and for an identical file, so either one ends the search for a
    // name. Something other than a file under that name counts as different.
    const auto differs = [&shipped] (const juce::File& f) { return f.exists() && !f.hasIdenticalContentTo (shipped); };
    auto target = projectsFolder.getChildFile (shipped.getFileName());
    if (differs (target))
    {
        // With key "1.4", an edited "FirstSong.kelv" stays untouched and "FirstSong 1.4.kelv" is
        // tried next.
        target = projectsFolder.getChildFile (shipped.getFileNameWithoutExtension() + " " + key + shipped.getFileExtension());
        // Then the next free numbered sibling, numbered by hand: the library's
        // own numbering leaves out the space after a digit ("1.4(2)").
        if (differs (target))
        {
            int n = 2;
            do
                target = projectsFolder.getChildFile (shipped.getFileNameWithoutExtension() + " " + key + " ("
                                                      + juce::String (n++) + ")" + shipped.getFileExtension());
            while (target.exists());
        }
    }
    // A file already present here has the shipped content and is used without copying. Otherwise
    // the name is free, so the copy cannot overwrite the user's work.
    if (target.existsAsFile() || shipped.copyFileTo (target))
        return {target, true};
    logLine = "[FirstSong] could not copy into " + projectsFolder.getFullPathName() + "; loading the shipped copy in place";
    return {shipped, false};
}

// Each phrase is translated separately, with names and paths appended afterwards, so the
// translation keys stay constant.
juce::String crashOfferText (const juce::File& report, const juce::File& folder, const juce::String& lastAction)
{
    juce::String text = TRANS ("The previous session ended unexpectedly. A crash report was saved so the problem can be found and fixed.");
    text << "\n\n" << TRANS ("Report:") << " " << report.getFileName();
    text << "\n" << TRANS ("Folder:") << " " << folder.getFullPathName();
    if (lastAction.isNotEmpty())
        text << "\n\n" << TRANS ("Last recorded action:") << " " << lastAction;
    text << "\n\n"
         << TRANS ("The report contains the stack, the build identity and the recent activity list - no project data and no file contents.");
    return text;
}

// Gives the full path on one line, so the user can find the report by hand.
juce::String crashNotSentText (const juce::File& report)
{
    return TRANS ("The crash report could not be sent.") + "\n\n" + TRANS ("It is still saved at:") + "\n"
           + report.getFullPathName();
}
} // namespace Virodad::StartupSteps

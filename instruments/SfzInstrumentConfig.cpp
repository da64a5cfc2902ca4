/*
 * Builds the configurations of the drum and piano instruments and resolves file names against a
 * fixed series of folders. Each configuration carries a lambda that hands the name and its own
 * subfolder to the short search overload, which fills in the current roots and passes on to the
 * full one. The search tries the name as an absolute path, the caller's folder, Resources beside
 * or above the executable, the install path, then the user's documents. The orchestra lookup walks
 * the last three of these but looks for a folder, not a file.
 */
#include "instruments/SfzInstrumentConfig.h"

#include "platform/InstallPath.h"

SfzSearchRoots SfzSearchRoots::current()
{
    // The braces fill the struct by position, so this order must follow its field order; the two
    // folders share a type, and swapping them would still compile.
    return {juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory(),
            Virodad::Platform::readInstallPath(),
            juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)};
}

SfzInstrumentConfig SfzInstrumentConfig::drums()
{
    SfzInstrumentConfig c;
    c.id = "drums";
    c.displayName = "Drums";
    c.variants = {{"Default", "salamander_drums.sfz"}};
    c.groups = {{"Kick", "Kick", 1.0f}, {"Snare", "Snare", 1.0f}, {"HiHat", "HiHat", 1.0f}, {"Toms", "Toms", 1.0f},
                {"Ride", "Ride", 1.0f}, {"Crash", "Crash", 1.0f}, {"Perc", "Perc", 1.0f}};
    c.voices = 32;
    c.defaultReverb = 0.15f;
    c.elementOutputs = true;
    c.panelHeight = 560;
    // The leading :: is needed: inside this member function the plain name would find the struct's
    // own findSfzFile field, not the free function. The empty File skips the caller's-folder step.
    c.findSfzFile = [] (const juce::String& name) { return ::findSfzFile (name, "drums", "Drums", juce::File()); };
    return c;
}

SfzInstrumentConfig SfzInstrumentConfig::piano()
{
    SfzInstrumentConfig c;
    c.id = "piano";
    c.displayName = "Piano";
    c.variants = {{"Original", "SalamanderGrandPianoV3_44k.sfz"},
                  {"Out Of Tune", "SalamanderGrandPianoV3_OutOfTune_44k.sfz"},
                  {"Retuned", "SalamanderGrandPianoV3Retuned_44k.sfz"},
                  {"Damped", "SalamanderGrandPianoV3_Damped_44k.sfz"},
                  {"Dry", "SalamanderGrandPianoV3_Dry_44k.sfz"}};
    c.groups = {{"Notes", "Notes", 1.0f},
                {"Resonance", "Resonance", 1.0f},
                {"HammerNoise", "Hammer", 1.0f},
                {"Pedal", "Pedal", 1.0f}};
    c.voices = 64;
    c.defaultReverb = 0.3f;
    c.panelHeight = 330;
    c.findSfzFile = [] (const juce::String& name) { return ::findSfzFile (name, "piano", "Piano", juce::File()); };
    return c;
}

juce::File findSfzFile (const juce::String& name, const juce::String& subfolder, const juce::String& tag,
                        const juce::File& firstFolder)
{
    return findSfzFile (name, subfolder, firstFolder, SfzSearchRoots::current(), tag);
}

juce::File findSfzFile (const juce::String& name, const juce::String& subfolder, const juce::File& firstFolder,
                        const SfzSearchRoots& roots, const juce::String& tag)
{
    juce::StringArray tried;
    // Each miss is recorded with its full path, since the log line at the end of the search lists
    // them all.
    const auto tryFile = [&tried] (const juce::File& f)
    {
        if (f.existsAsFile())
            return true;
        tried.add (f.getFullPathName());
        return false;
    };

    if (juce::File::isAbsolutePath (name) && tryFile (juce::File (name)))
        return juce::File (name);
    if (firstFolder != juce::File())
        if (const auto f = firstFolder.getChildFile (name); tryFile (f))
            return f;

    auto folder = roots.executableFolder;
    // Tries the executable's folder and at most seven parents. At a drive root the parent is the
    // folder itself, which ends the walk early.
    for (int i = 0; i < 8 && folder != juce::File(); ++i)
    {
        if (const auto f = folder.getChildFile ("Resources").getChildFile (subfolder).getChildFile (name); tryFile (f))
            return f;
        const auto parent = folder.getParentDirectory();
        if (parent == folder)
            break;
        folder = parent;
    }

    if (roots.installPath.isNotEmpty() && juce::File::isAbsolutePath (roots.installPath))
        if (const auto f = juce::File (roots.installPath).getChildFile ("Resources").getChildFile (subfolder).getChildFile (name);
            tryFile (f))
            return f;

    if (roots.documentsFolder != juce::File())
        if (const auto f = roots.documentsFolder.getChildFile ("Virodad").getChildFile ("Samples").getChildFile (subfolder).getChildFile (name);
            tryFile (f))
            return f;

    if (tag.isNotEmpty())
        juce::Logger::writeToLog ("[" + tag + "] SFZ not found: '" + name + "'\n  Tried:\n  " + tried.joinIntoString ("\n  "));
    return {};
}

juce::File findResourcesFolderNearExecutable (const juce::String& relative, const juce::File& executableFolder,
                                              int parentLevels)
{
    auto folder = executableFolder;
    // Inclusive bound: parentLevels of 7 looks in at most eight folders, the start and seven above
    // it; 0 looks in the start alone.
    for (int i = 0; i <= parentLevels && folder != juce::File(); ++i)
    {
        const auto candidate = folder.getChildFile ("Resources").getChildFile (relative);
        if (candidate.isDirectory())
            return candidate;
        const auto parent = folder.getParentDirectory();
        if (parent == folder)
            break;
        folder = parent;
    }
    return {};
}

juce::File locateOrchestraSfzFolder (const SfzSearchRoots& roots)
{
    if (const auto candidate = findResourcesFolderNearExecutable ("orchestra", roots.executableFolder, 7);
        candidate.isDirectory())
        return candidate;
    if (roots.installPath.isNotEmpty() && juce::File::isAbsolutePath (roots.installPath))
        if (const auto candidate = juce::File (roots.installPath).getChildFile ("Resources").getChildFile ("orchestra");
            candidate.isDirectory())
            return candidate;
    if (roots.documentsFolder != juce::File())
        if (const auto candidate = roots.documentsFolder.getChildFile ("Virodad").getChildFile ("Samples").getChildFile ("orchestra");
            candidate.isDirectory())
            return candidate;
    return {};
}

juce::File locateOrchestraSfzFolder()
{
    // The static keeps the first answer, an empty one too, so a sample folder added later is not
    // found until the process restarts.
    static const juce::File folder = locateOrchestraSfzFolder (SfzSearchRoots::current());
    return folder;
}

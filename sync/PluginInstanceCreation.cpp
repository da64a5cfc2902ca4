/*
 * Makes a hosted plug-in instance by trying ever vaguer descriptions of the same stored plug-in
 * until one works. createHostedPluginInstance chooses the thread and hands over to
 * createOnThisThread, which first repairs a path whose file is gone and then tries its sources in
 * turn, each through create. The attempts share one error string that is written on failure and
 * not cleared on success. It may therefore hold an earlier attempt's message although an instance
 * came back, so success is told by the pointer alone.
 */
#include "sync/PluginInstanceCreation.h"

#include "Common/AppLog.h"
#include "Common/PluginDisplayName.h"
#include "plugins/PluginCatalog.h"

namespace
{
// Creation takes these fixed values and no engine settings, so an instance from here is not yet
// set up for the real playback rate or block size.
constexpr double creationRate = 44100.0;
constexpr int creationBlock = 512;

std::unique_ptr<juce::AudioPluginInstance> create (juce::AudioPluginFormatManager& formats,
                                                   const juce::PluginDescription& description, juce::String& error)
{
    juce::String message;
    auto instance = formats.createPluginInstance (description, creationRate, creationBlock, message);
    if (instance == nullptr)
        error = message;
    return instance;
}

// A project file's path must not pick code to load from wherever its file
// name happens to lie, so a stand-in is taken only when the plug-in database
// holds it: the user has scanned that very file.
bool knownToDatabase (const juce::File& file, int uid)
{
    // exists() also accepts a folder, which a plug-in bundle may be. An entry with an empty
    // fileOrIdentifier counts as not found.
    return file.exists() &&
           Virodad::PluginCatalog::findByIdentifier (file.getFullPathName(), uid).fileOrIdentifier.isNotEmpty();
}

// Looks for the same file name in two places, the working directory first and then a build tree
// above the executable. An empty File means that neither candidate is on disk and in the database.
juce::File findMovedFile (const juce::String& path, int uid)
{
    const juce::File given (path);
    const auto beside = juce::File::getCurrentWorkingDirectory().getChildFile (given.getFileName());
    if (knownToDatabase (beside, uid))
        return beside;

    auto stem = given.getFileNameWithoutExtension();
    // One ending is already gone here, so this matters for a doubled one: "Foo.vst3.vst3" became
    // "Foo.vst3" and now becomes "Foo".
    if (stem.endsWithIgnoreCase (".vst3"))
        stem = stem.dropLastCharacters (5);
    // The first parent is the executable's own folder and the other four climb from there:
    // /w/a/b/c/d/app gives /w. "Foo.vst3" is then sought at
    // /w/Foo_artefacts/Release/VST3/Foo.vst3.
    const auto tree = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                          .getParentDirectory()
                          .getParentDirectory()
                          .getParentDirectory()
                          .getParentDirectory()
                          .getParentDirectory();
    const auto built = tree.getChildFile (stem + "_artefacts")
                           .getChildFile ("Release")
                           .getChildFile ("VST3")
                           .getChildFile (given.getFileName());
    return knownToDatabase (built, uid) ? built : juce::File();
}

std::unique_ptr<juce::AudioPluginInstance> createOnThisThread (juce::AudioPluginFormatManager& formats,
                                                               juce::String path, int uid, juce::String& error)
{
    // An Audio Unit is named by an identifier and not by a file, so it skips the search for a
    // moved file. A replaced path serves every later step: the lookup, the scan and the bare
    // description.
    const bool audioUnit = Virodad::isAudioUnitIdentifier (path);
    if (!audioUnit && juce::File::isAbsolutePath (path) && !juce::File (path).exists())
        if (auto moved = findMovedFile (path, uid); moved != juce::File())
            path = moved.getFullPathName();

    // Goes straight to the format registered as "MockFormat", with no lookup or scan; the uid
    // plays no part.
    if (path.endsWithIgnoreCase (".mock"))
    {
        juce::PluginDescription mock;
        mock.fileOrIdentifier = path;
        mock.pluginFormatName = "MockFormat";
        return create (formats, mock, error);
    }

    const auto entry = Virodad::PluginCatalog::findByIdentifier (path, uid);
    if (entry.format.isNotEmpty() && entry.fileOrIdentifier.isNotEmpty())
    {
        juce::PluginDescription d;
        d.name = entry.name;
        d.fileOrIdentifier = entry.fileOrIdentifier;
        d.manufacturerName = entry.manufacturer;
        d.pluginFormatName = entry.format;
        // The entry's id picks the type inside a file that holds several.
        d.uniqueId = d.deprecatedUid = entry.uid;
        if (auto instance = create (formats, d, error))
        {
            Virodad::AppLog::write ("[PluginLoad] direct create from plugin DB: '" + d.name + "' (" +
                                    d.pluginFormatName + " uid=" + juce::String (entry.uid) + ")");
            return instance;
        }
        Virodad::AppLog::write ("[PluginLoad] plugin-DB direct create failed for '" + d.name + "' (" + error +
                                ") - falling back to a file scan");
    }

    // The LV2 format is asked about .lv2 paths and no others. The remaining formats are all asked,
    // and their finds collect in one list in the order of the formats.
    const bool lv2 = !audioUnit && path.endsWithIgnoreCase (".lv2");
    juce::OwnedArray<juce::PluginDescription> found;
    for (auto* format : formats.getFormats())
    {
        if (format->getName() == "LV2" && !lv2)
            continue;
        format->findAllTypesForFile (found, path);
    }
    if (!found.isEmpty())
    {
        // The first type stands unless the uid matches another. With types 11 and 22 in the file,
        // uid 22 picks the second, while 0 or an unknown 33 picks the first.
        const juce::PluginDescription* chosen = found.getFirst();
        if (uid != 0)
            for (auto* d : found)
                if (d->uniqueId == uid || d->deprecatedUid == uid)
                {
                    chosen = d;
                    break;
                }
        if (auto instance = create (formats, *chosen, error))
            return instance;
    }

    // Last resort, with the format taken from the ending. An ending not listed here leaves the
    // format name empty, which no format matches, so create fails and fills the error.
    juce::PluginDescription bare;
    bare.fileOrIdentifier = path;
    if (audioUnit)
        bare.pluginFormatName = "AudioUnit";
    else if (path.endsWithIgnoreCase (".vst3"))
        bare.pluginFormatName = "VST3";
    else if (path.endsWithIgnoreCase (".clap"))
        bare.pluginFormatName = "CLAP";
    else if (lv2)
        bare.pluginFormatName = "LV2";
    return create (formats, bare, error);
}
} // namespace

std::unique_ptr<juce::AudioPluginInstance> createHostedPluginInstance (juce::AudioPluginFormatManager& formats,
                                                                       const juce::String& pathOrIdentifier,
                                                                       int uniqueId, juce::String& error)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    // Without a message manager there is no thread to hand the work to, so the caller does it
    // itself. On the message thread a direct call avoids posting to itself.
    if (mm == nullptr || mm->isThisTheMessageThread())
        return createOnThisThread (formats, pathOrIdentifier, uniqueId, error);

    // The job lives on the caller's stack, which works because callFunctionOnMessageThread returns
    // after the function has run. If the call cannot be posted, the instance stays null and the
    // error empty.
    struct Job
    {
        juce::AudioPluginFormatManager* formats;
        juce::String path;
        int uid;
        juce::String error;
        std::unique_ptr<juce::AudioPluginInstance> instance;
    } job{&formats, pathOrIdentifier, uniqueId, {}, {}};

    // JUCE takes a plain function pointer here, so the lambda can capture nothing and reaches the
    // job through the context pointer.
    mm->callFunctionOnMessageThread (
        [] (void* context) -> void*
        {
            auto& j = *static_cast<Job*> (context);
            j.instance = createOnThisThread (*j.formats, j.path, j.uid, j.error);
            return nullptr;
        },
        &job);

    error = job.error;
    return std::move (job.instance);
}

// Writing a kit folder: the samples copied in beside a new "drumkit.json".

#include "engine/beats/DrumkitLibrary.h"

#include "platform/DurableFileReplace.h"

#include <cmath>
#include <map>

namespace DrumkitLibrary
{
namespace
{
// The value as it stands; the JSON writer gives at most 15 decimals.
juce::var number (float value)
{
    // JSON has no form for infinity or NaN, so such a value is written as 0.
    return std::isfinite (value) ? (double)value : 0.0;
}

template <typename T> T valueAt (const std::vector<T>& list, int i, T fallback)
{
    // Lists shorter than the drum names are allowed, so an index past the end gives the fallback
    // instead of reading outside the list.
    return i >= 0 && i < (int)list.size() ? list[(size_t)i] : fallback;
}

juce::String textAt (const juce::StringArray& list, int i)
{
    return i >= 0 && i < list.size() ? list[i] : juce::String();
}

// Where the kit's sample files go in the target folder, by their full path.
class SampleCopier
{
public:
    // Goes over the whole kit before anything is copied, so names already in use are reserved
    // first. If row 3 plays the target's own "kick.wav" and row 0 a "kick.wav" from elsewhere, row
    // 0's copy becomes "kick_2.wav" and row 3's file is not overwritten.
    SampleCopier (const DrumKitEntry& k, const juce::File& t, juce::StringArray& m) : kit (k), target (t), missing (m)
    {
        // Samples already in the folder keep their names: saving twice copies nothing twice.
        for (int d = 0; d < kit.drumNames.size(); ++d)
            for (const auto& layer : rowLayers (kit, d))
                for (const auto& text : layer.files)
                    if (const auto file = resolveSamplePath (kit.folder, text);
                        file.existsAsFile() && file.getParentDirectory() == target)
                    {
                        taken.addIfNotAlreadyThere (file.getFileName(), true);
                        placed[file.getFullPathName()] = file.getFileName();
                    }
    }

    // The text the kit file gets for one sample file.
    juce::String place (const juce::String& text)
    {
        if (text.isEmpty())
            return text;
        const auto file = resolveSamplePath (kit.folder, text);
        if (file == juce::File() || !file.existsAsFile())
            return unchanged (text);
        // A source shared by several layers or drums is copied once, and later uses get the name
        // it was given the first time.
        if (const auto found = placed.find (file.getFullPathName()); found != placed.end())
            return found->second;
        const auto name = makeUniqueSampleName (file.getFileName(), taken);
        const auto copy = target.getChildFile (name);
        if (!file.copyFileTo (copy))
            return unchanged (text);
        // The name is recorded only after the copy worked, so a failed copy does not use one up.
        taken.add (name);
        placed[file.getFullPathName()] = name;
        return name;
    }

private:
    juce::String unchanged (const juce::String& text)
    {
        missing.addIfNotAlreadyThere (text);
        return text;
    }

    // The kit and the missing list are held by reference and must outlive the copier; the target
    // folder is its own copy.
    const DrumKitEntry& kit;
    const juce::File target;
    juce::StringArray& missing;
    juce::StringArray taken;
    std::map<juce::String, juce::String> placed;
};

juce::var drumObject (const DrumKitEntry& kit, int d, SampleCopier& copier)
{
    auto* drum = new juce::DynamicObject();
    // The var takes shared ownership of the new object at once, so both return paths below hand it
    // on without a manual delete.
    const juce::var result (drum);
    drum->setProperty ("name", textAt (kit.drumNames, d));
    const auto category = textAt (kit.categories, d);
    drum->setProperty ("category", category.isNotEmpty() ? category : juce::String ("percussion"));
    drum->setProperty ("note", valueAt (kit.midiNotes, d, -1));
    drum->setProperty ("volume", number (valueAt (kit.volumes, d, 0.8f)));
    drum->setProperty ("pan", number (valueAt (kit.pans, d, 0.0f)));
    drum->setProperty ("pitch", number (valueAt (kit.pitches, d, 0.0f)));
    // The sends are left out when they are 0, which is also what readDrum assumes when they are
    // absent.
    if (const auto ambience = valueAt (kit.ambienceSends, d, 0.0f); ambience != 0.0f)
        drum->setProperty ("ambience", number (ambience));
    if (const auto delay = valueAt (kit.delaySends, d, 0.0f); delay != 0.0f)
        drum->setProperty ("delay", number (delay));

    const auto layers = rowLayers (kit, d);
    // One file in one layer from velocity 0 is written as a plain "file", which readDrumLayers
    // turns back into the same layer. A single layer starting at 0.5 needs the list form, or its
    // minimum velocity would be lost.
    if (layers.size() == 1 && layers[0].files.size() == 1 && layers[0].minVelocity == 0.0f)
    {
        drum->setProperty ("file", copier.place (layers[0].files[0]));
        return result;
    }
    juce::Array<juce::var> written;
    for (const auto& layer : layers)
    {
        juce::Array<juce::var> files;
        // place returns an empty text only for an empty text, so blank names are dropped here
        // while missing samples keep their entry.
        for (const auto& text : layer.files)
            if (const auto placed = copier.place (text); placed.isNotEmpty())
                files.add (placed);
        auto* object = new juce::DynamicObject();
        object->setProperty ("minVelocity", number (layer.minVelocity));
        object->setProperty ("files", files);
        written.add (juce::var (object));
    }
    drum->setProperty ("layers", written);
    return result;
}
} // namespace

std::vector<DrumLayerSpec> rowLayers (const DrumKitEntry& kit, int drum)
{
    if (drum >= 0 && drum < (int)kit.layers.size() && !kit.layers[(size_t)drum].empty())
        return kit.layers[(size_t)drum];
    if (const auto file = textAt (kit.drumFiles, drum); file.isNotEmpty())
        return {DrumLayerSpec{0.0f, {file}}};
    return {};
}

juce::String makeUniqueSampleName (const juce::String& fileName, const juce::StringArray& taken)
{
    if (!taken.contains (fileName, true))
        return fileName;
    // The split is at the last dot: with "kick.wav" taken, base "kick" and extension ".wav" give
    // "kick_2.wav", then "kick_3.wav". Without a dot the number goes at the end.
    const int dot = fileName.lastIndexOfChar ('.');
    const auto base = dot >= 0 ? fileName.substring (0, dot) : fileName;
    const auto extension = dot >= 0 ? fileName.substring (dot) : juce::String();
    // The list of taken names is finite, so some n is free and the loop ends.
    for (int n = 2;; ++n)
        if (const auto candidate = base + "_" + juce::String (n) + extension; !taken.contains (candidate, true))
            return candidate;
}

juce::String writeKitFolder (const DrumKitEntry& kit, const juce::File& target, juce::StringArray& missingFiles)
{
    // The folder has to exist before the copier can place samples in it.
    if (const auto made = target.createDirectory(); made.failed())
        return made.getErrorMessage();

    SampleCopier copier (kit, target, missingFiles);
    juce::Array<juce::var> drums;
    for (int d = 0; d < kit.drumNames.size(); ++d)
        drums.add (drumObject (kit, d, copier));

    auto* root = new juce::DynamicObject();
    const juce::var document (root);
    root->setProperty ("kitName", kit.name);
    root->setProperty ("instruments", drums);
    const auto file = target.getChildFile ("drumkit.json");
    // JUCE's multi-line layout ends its lines with CRLF.
    const auto bytes = juce::JSON::toString (document, false).toStdString();
    // The kit file is replaced last, after the samples it names were dealt with. Missing samples
    // do not count as a failure here; the caller learns of them through missingFiles.
    if (Virodad::replaceFileDurably (file, bytes.data(), bytes.size()).failed())
        return "Could not write " + file.getFullPathName();
    return {};
}
} // namespace DrumkitLibrary

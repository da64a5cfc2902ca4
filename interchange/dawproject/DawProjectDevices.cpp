/*
 * Reads the devices of a track channel from the project XML and finds something to load for each.
 * importChannelDevices() turns each element into a ref, asks the context's resolver for a match
 * and passes hits on to the context as plug-in info; what is dropped, replaced or left without its
 * saved state becomes a warning. ArchiveBackedResolver looks through the plug-in candidates by
 * name and, for instruments, falls back to a built-in one. Saved state is read from the archive
 * during matching, so the archive must still be open then.
 */
#include "interchange/dawproject/DawProjectDevices.h"

#include "interchange/dawproject/DawProjectArchive.h"
#include "interchange/dawproject/Vst3Preset.h"

namespace Virodad
{
namespace
{
const juce::XmlElement* childNamed (const juce::XmlElement& parent, const char* tag)
{
    // Looks at direct children only and returns the first match, ignoring case.
    for (auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tag))
            return child;
    return nullptr;
}

// "true"/"1" true, "false"/"0" false, anything else the fallback.
bool flagText (const juce::String& text, bool fallback)
{
    const auto t = text.trim().toLowerCase();
    if (t == "true" || t == "1")
        return true;
    if (t == "false" || t == "0")
        return false;
    return fallback;
}
} // namespace

DawProjectDeviceRef readDawProjectDeviceRef (const juce::XmlElement& element)
{
    DawProjectDeviceRef ref;
    const auto tag = element.getTagName();
    const std::pair<const char*, const char*> formats[] = {
        {"Vst3Plugin", "vst3"}, {"Vst2Plugin", "vst2"}, {"ClapPlugin", "clap"}, {"AuPlugin", "au"},
        {"BuiltinDevice", "builtin"}};
    // A tag outside this table leaves the format empty; the device is still read and can be
    // matched by name.
    for (const auto& [name, format] : formats)
        if (tag.equalsIgnoreCase (name))
            ref.format = format;

    const auto role = element.getStringAttribute ("deviceRole").toLowerCase();
    // A missing or unknown role becomes 3, which importChannelDevices() reports and does not
    // import.
    ref.role = role == "instrument"                                ? 0
               : role == "audiofx" || role == "audio"              ? 1
               : role == "notefx" || role == "midifx" || role == "note" ? 2
                                                                   : 3;
    ref.name = element.hasAttribute ("deviceName") ? element.getStringAttribute ("deviceName")
               : element.hasAttribute ("name")     ? element.getStringAttribute ("name")
                                                   : tag;
    if (const auto* state = childNamed (element, "State"))
        ref.statePath = state->hasAttribute ("path") ? state->getStringAttribute ("path")
                                                     : state->getStringAttribute ("file");
    // A device counts as enabled unless the file plainly says otherwise, so a missing element or
    // an odd value does not bypass it.
    if (const auto* enabled = childNamed (element, "Enabled"))
        ref.enabled = flagText (enabled->getStringAttribute ("value"), true);
    return ref;
}

juce::String normalisePluginName (const juce::String& text)
{
    auto s = text.trim().toLowerCase();
    // Longer forms come before the shorter ones they contain: removing " vst" first would turn
    // "synth vst3" into "synth3". With the separators removed below, "Big-Synth (x64)" and "big
    // synth VST3" both end as "bigsynth".
    for (const char* noise : {"(x64)", "(x86)", "(64-bit)", "(32-bit)", "(64 bit)", "(32 bit)", " x64", " x86",
                              " (vst3)", " vst3", " (vst)", " vst2", " vst"})
        s = s.replace (noise, "");
    s = s.removeCharacters (" _-.");
    return s.trim();
}

int findPluginCandidate (const juce::String& deviceName, const juce::String& typeFilter,
                         const std::vector<PluginCandidate>& candidates)
{
    const auto q = normalisePluginName (deviceName);
    // An empty query has to stop here, since every name starts with an empty string and the last
    // pass would accept the first candidate.
    if (q.isEmpty())
        return -1;
    const auto passes = [&typeFilter] (const PluginCandidate& c) { return typeFilter.isEmpty() || c.type == typeFilter; };
    const auto baseName = [] (const juce::String& path)
    {
        const auto file = path.replaceCharacter ('\\', '/').fromLastOccurrenceOf ("/", false, false);
        return file.containsChar ('.') ? file.upToLastOccurrenceOf (".", false, false) : file;
    };
    // The passes go from strict to loose: same name, same file name without extension, then one
    // name starting with the other. Each covers the whole list before the next begins, so for "Big
    // Synth" an exact entry wins over a "Big Synth Pro" listed before it. The result indexes the
    // full list, not the filtered one.
    for (int pass = 0; pass < 3; ++pass)
        for (size_t i = 0; i < candidates.size(); ++i)
        {
            const auto& c = candidates[i];
            if (!passes (c))
                continue;
            const auto name = normalisePluginName (c.name);
            const bool hit = pass == 0   ? name == q
                             : pass == 1 ? normalisePluginName (baseName (c.path)) == q
                                         : name.isNotEmpty() && (name.startsWith (q) || q.startsWith (name));
            if (hit)
                return (int) i;
        }
    return -1;
}

juce::String guessBuiltinInstrument (const juce::String& deviceName)
{
    const auto n = deviceName.toLowerCase();
    // The order decides when several words fit: "Bass Drum" gives "drums" and "Bass Sampler" gives
    // "sub". An empty result means no guess.
    if (n.contains ("drum") || n.contains ("kit") || n.contains ("beat"))
        return "drums";
    if (n.contains ("bass") || n.contains ("sub"))
        return "sub";
    if (n.contains ("sampl"))
        return "sampler";
    return {};
}

// The archive is held by reference and must outlive the resolver, while the candidate list is the
// resolver's own.
ArchiveBackedResolver::ArchiveBackedResolver (const DawProjectArchive& a, std::vector<PluginCandidate> list)
    : archive (a), candidates (std::move (list))
{
}

DawProjectDeviceMatch ArchiveBackedResolver::resolveDevice (const DawProjectDeviceRef& ref)
{
    if (ref.role == 0)
    {
        const auto index = findPluginCandidate (ref.name, "Instrument", candidates);
        if (index >= 0)
            return makeDeviceMatch (*this, candidates[(size_t) index], ref);
        // No plug-in fits, so the name picks a built-in instrument. Kind stays 0 when that fails
        // too.
        DawProjectDeviceMatch match;
        match.builtinInstrumentId = guessBuiltinInstrument (ref.name);
        match.kind = match.builtinInstrumentId.isNotEmpty() ? 2 : 0;
        return match;
    }
    if (ref.role == 1)
    {
        const auto index = findPluginCandidate (ref.name, "Effect", candidates);
        if (index >= 0)
            return makeDeviceMatch (*this, candidates[(size_t) index], ref);
    }
    // Effects without a plug-in and all other roles end as kind 0, since only instruments have a
    // built-in fallback.
    return {};
}

DawProjectDeviceMatch makeDeviceMatch (const ArchiveBackedResolver& resolver, const PluginCandidate& candidate,
                                       const DawProjectDeviceRef& ref)
{
    DawProjectDeviceMatch match;
    match.kind = 1;
    match.path = candidate.path;
    match.name = candidate.name;
    match.uid = candidate.uid;
    const auto path = candidate.path.toLowerCase();
    // The format follows the file that was found here, not the one the project names, as the name
    // search may match a plug-in of another format.
    match.format = path.endsWith (".vst3")                                ? "VST3"
                   : path.endsWith (".clap")                              ? "CLAP"
                   : path.endsWith (".lv2")                               ? "LV2"
                   : path.endsWith (".component")                         ? "AudioUnit"
                   : path.endsWith (".dll") || path.endsWith (".vst")     ? "VST"
                                                                          : "";
    // Only VST3 preset data can be converted. For other formats the state stays empty, and the
    // caller warns that the plug-in loads at its default.
    if (ref.statePath.isNotEmpty()
        && (ref.format == "vst3" || ref.statePath.endsWithIgnoreCase (".vstpreset")))
    {
        const auto bytes = resolver.archive.readEntry (ref.statePath, DawProjectArchive::maxDocumentBytes);
        if (!bytes.isEmpty())
            match.state = vst3PresetToPluginState (bytes);
    }
    return match;
}

ImportedPluginInfo makeImportedPluginInfo (const DawProjectDeviceMatch& match, const DawProjectDeviceRef& ref)
{
    ImportedPluginInfo info;
    info.name = match.name.isNotEmpty() ? match.name : ref.name;
    info.identifier = match.path;
    // An extension that makeDeviceMatch() does not know leaves the format empty and is treated as
    // VST3 here.
    info.format = match.format.isNotEmpty() ? match.format : juce::String ("VST3");
    info.id = match.uid;
    info.state = match.state;
    info.bypassed = !ref.enabled;
    return info;
}

void importChannelDevices (const juce::XmlElement* channel, juce::int32 trackIndex, const juce::String& trackName,
                           DawProjectImportContext& context)
{
    if (channel == nullptr)
        return;
    const auto* devices = childNamed (*channel, "Devices");
    if (devices == nullptr)
        return;
    const auto track = trackName.isNotEmpty() ? trackName : juce::String ("(unnamed)");
    auto& warnings = context.warnings;
    // Set only once an instrument is really placed, so if the first one finds no match, a later
    // one on the same track still gets its chance.
    bool instrumentPlaced = false;
    for (auto* element : devices->getChildIterator())
    {
        const auto ref = readDawProjectDeviceRef (*element);
        // Starts with the quote that closes the device name in the warnings below.
        const auto on = "' on track '" + track + "'";
        // Without a resolver nothing can be matched, but each device still gets its own warning.
        if (context.resolver == nullptr)
        {
            warnings.add ("Device '" + ref.name + on + " was not imported.");
            continue;
        }
        if (ref.role == 0)
        {
            if (instrumentPlaced)
            {
                warnings.add ("Additional instrument '" + ref.name + on
                              + " was not imported (one instrument per track).");
                continue;
            }
            const auto match = context.resolver->resolveDevice (ref);
            if (match.kind == 1)
            {
                context.setPluginInstrument (trackIndex, makeImportedPluginInfo (match, ref));
                instrumentPlaced = true;
                // Warns only if the project named a state; a device without one starts at its
                // default with no message.
                if (match.state.isEmpty() && ref.statePath.isNotEmpty())
                    warnings.add ("Instrument '" + ref.name + on
                                  + " was matched but its saved state could not be read (loaded at default).");
            }
            else if (match.kind == 2)
            {
                context.setInternalInstrument (trackIndex, match.builtinInstrumentId);
                instrumentPlaced = true;
                warnings.add ("Instrument '" + ref.name + on + " had no exact match; loaded Virodad '"
                              + match.builtinInstrumentId + "'.");
            }
            else
                warnings.add ("Instrument '" + ref.name + on
                              + " was not found in your plugin database; loaded a default piano.");
        }
        else if (ref.role == 1)
        {
            const auto match = context.resolver->resolveDevice (ref);
            if (match.kind == 1)
            {
                context.addHostedEffect (trackIndex, makeImportedPluginInfo (match, ref));
                if (match.state.isEmpty() && ref.statePath.isNotEmpty())
                    warnings.add ("Effect '" + ref.name + on
                                  + " was matched but its saved state could not be read (loaded at default).");
            }
            else
                warnings.add ("Effect '" + ref.name + on
                              + " was not imported (no matching plugin in your database).");
        }
        else if (ref.role == 2)
            warnings.add ("MIDI effect '" + ref.name + on + " was not imported.");
        else
            warnings.add ("Device '" + ref.name + on + " was not imported.");
    }
}
} // namespace Virodad

/*
 * Writes the project state as a DAWproject archive: XML text is built first, together with a list
 * of media to pack, and then everything goes into one zip file. A Builder is shared by all tracks
 * and collects warnings, media entries and the archive names already taken, while each track adds
 * to the Structure and the Arrangement side by side. Notes of large projects are made on several
 * threads before that, and are picked up when their clips are written. The zip is written to a
 * temporary file that replaces the target at the very end, so a failed write does not damage an
 * existing file.
 */
#include "interchange/dawproject/DawProjectExport.h"

#include "interchange/dawproject/Vst3Preset.h"

#include <atomic>
#include <cmath>
#include <map>
#include <set>
#include <thread>

namespace Virodad
{
namespace
{
using VirodadStore::ContentState;
using VirodadStore::TrackState;

// Used in warnings, where an unnamed track needs something to be found by: index 0 reads "Track
// 1". The exported name attribute keeps the stored name, even if empty.
juce::String displayName (const TrackState& t)
{
    return t.name.isNotEmpty() ? t.name : "Track " + juce::String (t.index + 1);
}

// Backslashes are turned into slashes first, so paths from either kind of system work on any
// platform. Just the last extension is removed: "C:\Plug\Synth.v2.vst3" gives "Synth.v2".
juce::String pluginBaseName (const juce::String& path)
{
    const auto file = path.replaceCharacter ('\\', '/').fromLastOccurrenceOf ("/", false, false);
    return file.containsChar ('.') ? file.upToLastOccurrenceOf (".", false, false) : file;
}

// One clip's "Notes". Reads only the constant state and makes its elements
// from identifiers, which take no lock: safe on several threads at once.
// Mute (tracks only), Pan and Volume, in the order the format's schema gives them.
void addMixerParameters (juce::XmlElement& channel, const bool* mute, double volume, double pan)
{
    // A null mute leaves the element out, which is how the master channel is written.
    if (mute != nullptr)
        channel.createNewChildElement ("Mute")->setAttribute ("value", *mute ? "true" : "false");
    auto* panElement = channel.createNewChildElement ("Pan");
    // Maps -1 to 1 onto 0 to 1, the reverse of readDawProjectPan: a pan of -0.5 is written as 0.25
    // and read back as -0.5.
    panElement->setAttribute ("value", (pan + 1.0) * 0.5);
    panElement->setAttribute ("unit", "normalized");
    auto* volumeElement = channel.createNewChildElement ("Volume");
    volumeElement->setAttribute ("value", volume);
    volumeElement->setAttribute ("unit", "linear");
}

// "#rrggbb": the format's colours carry no alpha. A custom colour is kept as
// its last six hex digits (it is stored with its alpha first); anything else
// that is not a colour is left out.
juce::String trackColour (const TrackState& t, const std::vector<juce::uint32>& palette)
{
    // The custom colour wins over the palette, whose index wraps around: index 9 in a palette of 8
    // takes entry 1. Palette values lose their alpha and are padded, as 0x00ff80 would otherwise
    // print as "ff80". A custom "ff336699" becomes "#336699". An empty result means no colour
    // attribute is written.
    juce::String hex;
    if (t.customColor.isNotEmpty())
        hex = t.customColor.trim().trimCharactersAtStart ("#");
    else if (t.colorIndex >= 0 && !palette.empty())
        hex = juce::String::toHexString ((int) (palette[(size_t) t.colorIndex % palette.size()] & 0xffffffu)).paddedLeft ('0', 6);
    if (hex.length() == 8)
        hex = hex.substring (2);
    if (hex.length() != 6 || !hex.containsOnly ("0123456789abcdefABCDEF"))
        return {};
    return "#" + hex.toLowerCase();
}

std::unique_ptr<juce::XmlElement> makeNotesElement (const ContentState& c)
{
    // Static, so the names are looked up once and then shared by the threads of prebuildNotes.
    // Stored and written names differ: "start" becomes time, "note" becomes key and "velocity"
    // becomes vel.
    static const juce::Identifier notesTag ("Notes"), noteTag ("Note"), start ("start"), duration ("duration"),
        noteId ("note"), velocity ("velocity"), time ("time"), channel ("channel"), key ("key"), vel ("vel");
    auto notes = std::make_unique<juce::XmlElement> (notesTag);
    // Content whose notesData is not an array gives an empty Notes element, and entries that are
    // not objects are skipped.
    if (const auto* list = c.notesData.getArray())
        for (const auto& n : *list)
        {
            auto* o = n.getDynamicObject();
            if (o == nullptr)
                continue;
            const auto& p = o->getProperties();
            auto* note = new juce::XmlElement (noteTag);
            note->setAttribute (time, (double) p.getWithDefault (start, 0.0));
            note->setAttribute (duration, (double) p.getWithDefault (duration, 0.0));
            note->setAttribute (channel, 0);
            note->setAttribute (key, juce::jlimit (0, 127, (int) p.getWithDefault (noteId, 60)));
            // Stored velocities are divided by 127, so 100 is written as about 0.787, which
            // readDawProjectNotes rounds back to 100.
            note->setAttribute (vel, juce::jlimit (0.0, 1.0, (int) p.getWithDefault (velocity, 100) / 127.0));
            notes->addChildElement (note);
        }
    return notes;
}

// State of one export. The first three members are references, so what they refer to must outlive
// the Builder. It is filled by position in buildDawProjectXml, so a new or moved member means
// changing that initializer too.
struct Builder
{
    const VirodadStore::AppState& state;
    const std::vector<juce::uint32>& palette;
    const juce::var& pluginStates;
    DawProjectXmlBuild out;
    // Lets clips that share a sample point to one packed file. The set below holds the names given
    // out, so that different files never get the same one.
    std::map<juce::String, juce::String> archivePathBySource;
    std::set<juce::String> usedArchivePaths;

    // Adds the State element and the preset bytes as a pair under one path. When there is no saved
    // state or it cannot be converted, neither is added and the device stays in the document
    // without a state.
    void attachState (juce::XmlElement& device, const juce::var& plugin, const juce::String& presetName)
    {
        const auto text = plugin.getDynamicObject() != nullptr ? plugin["state"].toString() : juce::String();
        if (text.isEmpty())
            return;
        auto bytes = pluginStateToVst3Preset (text, {});
        if (bytes.isEmpty())
            return;
        const auto path = "plugins/" + presetName + ".vstpreset";
        device.createNewChildElement ("State")->setAttribute ("path", path);
        out.media.push_back ({{}, path, std::move (bytes)});
    }

    // The Devices element is made with the first device and kept in the caller's pointer for the
    // next ones, so a channel without plugins has none. The returned device belongs to the tree
    // and must not be deleted.
    juce::XmlElement* addDevice (juce::XmlElement& channel, juce::XmlElement*& devices, const juce::String& role,
                                 const juce::String& name)
    {
        if (devices == nullptr)
            devices = channel.createNewChildElement ("Devices");
        auto* device = devices->createNewChildElement ("Vst3Plugin");
        device->setAttribute ("deviceRole", role);
        device->setAttribute ("deviceName", name);
        return device;
    }

    // Times are written in beats, which holds because the outer Lanes element declares timeUnit
    // "beats".
    static void clipHead (juce::XmlElement& clip, const ContentState& c)
    {
        clip.setAttribute ("time", c.startBeat);
        clip.setAttribute ("duration", c.lengthBeats);
        if (c.name.isNotEmpty())
            clip.setAttribute ("name", c.name);
    }

    // A linked clip takes its notes from its source, while its place, length and name stay its
    // own. If the source cannot be found, the clip's own notes are used.
    const ContentState& notesSource (const ContentState& c) const
    {
        if (c.sourceContentId != 0 && c.sourceContentId != c.id)
            if (const auto* source = state.findContent (c.sourceContentId))
                return *source;
        return c;
    }

    void noteClip (juce::XmlElement& clips, const ContentState& c)
    {
        auto* clip = clips.createNewChildElement ("Clip");
        clipHead (*clip, c);
        const auto found = prebuiltNotes.find (c.id);
        // The prebuilt element is moved out, which leaves null in the map. If the same content id
        // turns up again, the null test sends it to makeNotesElement instead of adding an empty
        // pointer.
        auto notes = found != prebuiltNotes.end() && found->second != nullptr ? std::move (found->second)
                                                                               : makeNotesElement (notesSource (c));
        clip->addChildElement (notes.release());
    }

    // Filled by prebuildNotes, keyed by the clip's id and not its source's. It stays empty for
    // small projects, where noteClip makes the notes itself.
    std::map<juce::int64, std::unique_ptr<juce::XmlElement>> prebuiltNotes;

    void audioClip (juce::XmlElement& clips, const ContentState& c, const TrackState& t)
    {
        const auto& path = c.sampleFilePath;
        if (path.isEmpty() || !juce::File::isAbsolutePath (path))
        {
            out.warnings.add ("Sample clip '" + c.name + "' on track '" + displayName (t)
                              + "' has no usable source path and was skipped.");
            return;
        }
        juce::String archivePath;
        // A sample met before reuses its archive path and is not added to the media again.
        if (const auto known = archivePathBySource.find (path); known != archivePathBySource.end())
            archivePath = known->second;
        else
        {
            const juce::File file (path);
            // Tested before the Clip element is created, so a skipped sample leaves no empty clip
            // behind.
            if (!file.existsAsFile())
            {
                out.warnings.add ("Sample file for clip '" + c.name + "' is missing on disk and was skipped: " + path);
                return;
            }
            const auto stem = juce::File::createLegalFileName (file.getFileNameWithoutExtension());
            const auto extension = file.getFileExtension();
            archivePath = "audio/" + stem + extension;
            // Files with the same name from different folders are numbered from 2: the first
            // kick.wav becomes audio/kick.wav, the second audio/kick-2.wav.
            for (int n = 2; usedArchivePaths.count (archivePath) > 0; ++n)
                archivePath = "audio/" + stem + "-" + juce::String (n) + extension;
            archivePathBySource[path] = archivePath;
            usedArchivePaths.insert (archivePath);
            out.media.push_back ({path, archivePath, {}});
        }
        auto* clip = clips.createNewChildElement ("Clip");
        clipHead (*clip, c);
        auto* audio = clip->createNewChildElement ("Audio");
        // A whole number of hertz: the format's readers take no fraction.
        audio->setAttribute ("sampleRate", (int) std::lround (std::isfinite (c.sampleRate) ? c.sampleRate : 44100.0));
        audio->setAttribute ("channels", 2);
        audio->setAttribute ("duration", c.sampleLengthSeconds);
        audio->createNewChildElement ("File")->setAttribute ("path", archivePath);
    }

    void track (juce::XmlElement& structure, juce::XmlElement& lanes, const TrackState& t)
    {
        // Leaves before anything is created, so a bus appears in neither the Structure nor the
        // Arrangement.
        if (t.type == TrackState::Type::Bus)
        {
            out.warnings.add ("Bus track '" + displayName (t) + "' was not exported (bus routing has no v1 mapping).");
            return;
        }
        // The same id goes on the Track and on its Lanes element; it is the one link between a
        // track and its clips.
        const auto id = "track-" + juce::String (t.index);
        auto* element = structure.createNewChildElement ("Track");
        element->setAttribute ("id", id);
        element->setAttribute ("name", t.name);
        element->setAttribute ("contentType", t.type == TrackState::Type::Audio ? "audio" : "notes");
        if (const auto colour = trackColour (t, palette); colour.isNotEmpty())
            element->setAttribute ("color", colour);

        auto* channel = element->createNewChildElement ("Channel");
        channel->setAttribute ("role", "regular");
        channel->setAttribute ("audioChannels", 2);
        if (t.solo)
            channel->setAttribute ("solo", "true");

        // Saved plugin states are looked up by the track index as text, each entry holding
        // "instrument" and "effects". Without them the entry is a void var, and the lookups below
        // find no state to attach.
        const auto entry = pluginStates.getDynamicObject() != nullptr ? pluginStates[juce::Identifier (juce::String (t.index))]
                                                                      : juce::var();
        juce::XmlElement* devices = nullptr;
        if (t.type != TrackState::Type::Audio)
        {
            if (t.internalInstrumentId.isNotEmpty())
                out.warnings.add ("Internal instrument '" + t.internalInstrumentId + "' on track '" + displayName (t)
                                  + "' has no dawproject equivalent (exported without an instrument).");
            else if (t.instrumentPluginPath.isNotEmpty())
                attachState (*addDevice (*channel, devices, "instrument", pluginBaseName (t.instrumentPluginPath)),
                             entry["instrument"], "track" + juce::String (t.index) + "-instrument");
        }
        const auto effectStates = entry["effects"];
        // The index counts every slot, including those skipped below, because the saved states are
        // matched by position. With an internal effect in slot 0 and a plugin in slot 1, the
        // plugin takes state 1 and its preset is named with "-fx1".
        for (size_t i = 0; i < t.effects.size(); ++i)
        {
            const auto& slot = t.effects[i];
            if (slot.isInternal)
            {
                out.warnings.add ("Internal effect '" + slot.internalPluginId + "' on track '" + displayName (t)
                                  + "' was not exported.");
                continue;
            }
            if (slot.pluginPath.isEmpty() && slot.name.isEmpty())
                continue;
            auto* device = addDevice (*channel, devices, "audioFX",
                                      slot.name.isNotEmpty() ? slot.name : pluginBaseName (slot.pluginPath));
            const auto* states = effectStates.getArray();
            attachState (*device, states != nullptr && states->size() > (int) i ? states->getReference ((int) i) : juce::var(),
                         "track" + juce::String (t.index) + "-fx" + juce::String ((int) i));
        }
        // After the devices: the format's schema orders a channel's children so.
        addMixerParameters (*channel, &t.mute, t.volume, t.pan);

        auto* trackLanes = lanes.createNewChildElement ("Lanes");
        trackLanes->setAttribute ("track", id);
        auto* clips = trackLanes->createNewChildElement ("Clips");
        // Ids without content are passed over. Clips keep the order of contentIds, whatever order
        // the threads made their notes in.
        for (const auto contentId : t.contentIds)
        {
            const auto* c = state.findContent (contentId);
            if (c == nullptr)
                continue;
            if (c->type == ContentState::Type::Notes)
                noteClip (*clips, *c);
            else if (c->type == ContentState::Type::Sample)
                audioClip (*clips, *c, t);
        }
        // Step data alone is left out here; the track and its note or sample clips have already
        // been written above.
        if (t.type == TrackState::Type::Drums)
            out.warnings.add ("Beats track '" + displayName (t)
                              + "' step data was not exported (no v1 dawproject mapping).");
    }
};
// The notes of big projects are most of the document: their elements are made
// on a few threads first, each clip's by one thread, and placed in order later.
void prebuildNotes (Builder& b)
{
    // Picks the same clips that track will write: note content on tracks other than buses.
    std::vector<const ContentState*> clips;
    for (const auto& t : b.state.tracks)
        if (t.type != TrackState::Type::Bus)
            for (const auto id : t.contentIds)
                if (const auto* c = b.state.findContent (id); c != nullptr && c->type == ContentState::Type::Notes)
                    clips.push_back (c);
    const auto threads = (size_t) juce::jlimit (1, 8, juce::SystemStats::getNumCpus());
    // Below 64 clips, or with a single processor, nothing is prepared and noteClip builds each
    // element when it needs it.
    if (clips.size() < 64 || threads < 2)
        return;
    // Sized before the threads start and never resized while they run. Each thread takes an index
    // from the atomic counter and writes to that slot alone, so no lock is needed.
    std::vector<std::unique_ptr<juce::XmlElement>> built (clips.size());
    std::atomic<size_t> next{0};
    const auto work = [&]
    {
        for (size_t i = next++; i < clips.size(); i = next++)
            built[i] = makeNotesElement (b.notesSource (*clips[i]));
    };
    std::vector<std::thread> pool;
    for (size_t i = 1; i < threads; ++i)
        pool.emplace_back (work);
    // The calling thread works too, which is why the pool starts at 1: with 8 threads, 7 are
    // created.
    work();
    // Joining comes before the results are read. The map is then filled by this thread alone,
    // since inserting into a std::map from several threads would be a data race.
    for (auto& t : pool)
        t.join();
    for (size_t i = 0; i < clips.size(); ++i)
        b.prebuiltNotes[clips[i]->id] = std::move (built[i]);
}
} // namespace

DawProjectXmlBuild buildDawProjectXml (const VirodadStore::AppState& state, const std::vector<juce::uint32>& palette,
                                       const juce::var& pluginStates)
{
    Builder b{state, palette, pluginStates, {}, {}, {}, {}};
    prebuildNotes (b);
    juce::XmlElement project ("Project");
    project.setAttribute ("version", "1.0");
    auto* application = project.createNewChildElement ("Application");
    application->setAttribute ("name", "Virodad");
    application->setAttribute ("version", "1.0");
    auto* transport = project.createNewChildElement ("Transport");
    auto* tempo = transport->createNewChildElement ("Tempo");
    tempo->setAttribute ("value", state.project.bpm);
    tempo->setAttribute ("unit", "bpm");
    auto* signature = transport->createNewChildElement ("TimeSignature");
    signature->setAttribute ("numerator", state.project.beatsPerBar);
    signature->setAttribute ("denominator", state.project.beatUnit);

    auto* structure = project.createNewChildElement ("Structure");
    auto* master = structure->createNewChildElement ("Track");
    // The master comes first, marked by its role. Its id cannot clash with the others, which all
    // begin with "track-".
    master->setAttribute ("id", "master");
    master->setAttribute ("name", "Master");
    auto* masterChannel = master->createNewChildElement ("Channel");
    masterChannel->setAttribute ("role", "master");
    masterChannel->setAttribute ("audioChannels", 2);
    addMixerParameters (*masterChannel, nullptr, state.project.masterVolume, state.project.masterPan);

    // Held apart while the tracks are written, then handed to project, which owns it from the
    // release on.
    auto arrangement = std::make_unique<juce::XmlElement> ("Arrangement");
    auto* lanes = arrangement->createNewChildElement ("Lanes");
    lanes->setAttribute ("timeUnit", "beats");
    for (const auto& t : state.tracks)
        b.track (*structure, *lanes, t);
    project.addChildElement (arrangement.release());

    juce::XmlElement metadata ("MetaData");
    const std::pair<const char*, juce::String> fields[] = {
        {"Title", state.projectTitle}, {"Artist", state.author}, {"Comment", state.comment}};
    for (const auto& [tag, text] : fields)
        if (text.isNotEmpty())
            metadata.createNewChildElement (tag)->addTextElement (text);

    b.out.projectXml = project.toString();
    b.out.metadataXml = metadata.toString();
    // The move is needed because out is a member: returning it plainly would copy the XML text and
    // the preset data.
    return std::move (b.out);
}

// Returns an empty string on success and a message otherwise. Entries are first queued in the zip
// builder; their bytes are compressed when writeToStream runs, so sources must stay readable until
// then.
juce::String writeDawProjectArchive (const juce::File& target, const juce::String& projectXml,
                                     const juce::String& metadataXml, const std::vector<DawProjectMediaEntry>& media)
{
    juce::ZipFile::Builder zip;
    const auto now = juce::Time::getCurrentTime();
    const auto addText = [&zip, &now] (const juce::String& text, const char* name)
    {
        // The stream keeps its own copy of the bytes, because the MemoryBlock is gone by the time
        // the archive is written.
        zip.addEntry (new juce::MemoryInputStream (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()), true),
                      9, name, now);
    };
    addText (projectXml, "project.xml");
    if (metadataXml.isNotEmpty())
        addText (metadataXml, "metadata.xml");
    for (const auto& entry : media)
    {
        // Bytes in memory, such as plugin presets, go first; entries without them are read from
        // their source file.
        if (!entry.data.isEmpty())
            zip.addEntry (new juce::MemoryInputStream (entry.data, true), 9, entry.archivePath, now);
        else if (const juce::File source (entry.sourceFile); source.existsAsFile())
            zip.addFile (source, 9, entry.archivePath);
    }

    // Never over a folder: replacing one would remove what it holds.
    if (target.isDirectory())
        return "Could not open output file: " + target.getFullPathName();
    if (!target.getParentDirectory().exists())
        target.getParentDirectory().createDirectory();
    // The archive is built in a temporary file beside the target. On the early returns below its
    // destructor deletes it, and the target has not been touched.
    const juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        // The inner scope closes the stream before the file is moved, as some systems refuse to
        // replace or rename an open file.
        juce::FileOutputStream out (temporary.getFile(), 16384);
        if (!out.openedOk())
            return "Could not open output file: " + target.getFullPathName();
        if (!zip.writeToStream (out, nullptr))
            return "Failed to write the .dawproject archive.";
        // Data may still sit in the stream's buffer after writeToStream succeeds. Flushing first
        // lets a full disk show up in the status.
        out.flush();
        if (out.getStatus().failed())
            return "Failed to write the .dawproject archive.";
    }
    if (!temporary.overwriteTargetFileWithTemporary())
        return "Failed to write the .dawproject archive.";
    return {};
}

DawProjectExportResult exportDawProject (const VirodadStore::AppState& state, const std::vector<juce::uint32>& palette,
                                         const juce::File& target, const juce::var& pluginStates)
{
    DawProjectExportResult result;
    auto build = buildDawProjectXml (state, palette, pluginStates);
    // Warnings are passed on even if the archive then fails to be written; success depends on the
    // error text alone.
    result.warnings = build.warnings;
    result.error = writeDawProjectArchive (target, build.projectXml, build.metadataXml, build.media);
    result.ok = result.error.isEmpty();
    return result;
}
} // namespace Virodad

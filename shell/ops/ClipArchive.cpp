#include "shell/ops/ClipArchive.h"

#include "interchange/midi/ClipFileJson.h"
#include "platform/DurableFileReplace.h"

#include <cstring>

namespace Virodad
{
namespace
{
using Kind = VirodadStore::ContentState::Type;

juce::uint64 fnv (const void* data, size_t size)
{
    juce::uint64 h = 0xcbf29ce484222325ull;
    const auto* bytes = static_cast<const unsigned char*> (data);
    for (size_t i = 0; i < size; ++i)
        h = (h ^ bytes[i]) * 0x100000001b3ull;
    return h;
}

juce::uint64 fnvText (const juce::String& text) { return fnv (text.toRawUTF8(), text.getNumBytesAsUTF8()); }

juce::uint64 fnvDouble (double value)
{
    if (value == 0.0)
        value = 0.0; // -0.0 counts as 0.0
    return fnv (&value, sizeof (value));
}

void mix (juce::uint64& h, juce::uint64 v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); }

void mixVar (juce::uint64& h, const juce::var& value)
{
    if (const auto* list = value.getArray())
    {
        mix (h, 0xA1);
        mix (h, (juce::uint64) list->size());
        for (const auto& item : *list)
            mixVar (h, item);
    }
    else if (auto* object = value.getDynamicObject())
    {
        mix (h, 0x0B);
        for (const auto& property : object->getProperties())
        {
            mix (h, fnvText (property.name.toString()));
            mixVar (h, property.value);
        }
    }
    else if (value.isDouble())
        mix (h, fnvDouble ((double) value));
    else if (value.isInt() || value.isInt64() || value.isBool())
    {
        const auto v = (juce::int64) value;
        mix (h, fnv (&v, sizeof (v)) ^ (value.isBool() ? 0x5 : 0x3));
    }
    else if (value.isString())
        mix (h, fnvText (value.toString()) ^ 0x7);
    else
        mix (h, 0x1);
}

juce::String jsonText (const juce::var& object, bool oneLine)
{
    return juce::JSON::toString (object, oneLine, 15);
}

juce::String nowText() { return juce::Time::getCurrentTime().formatted ("%Y-%m-%d %H:%M:%S"); }
} // namespace

juce::uint64 clipArchiveSignature (const VirodadStore::AppState& state)
{
    std::map<juce::int64, const VirodadStore::ContentState*> ordered;
    for (const auto& [id, clip] : state.contents)
        if (clip.type == Kind::Notes || clip.type == Kind::Beats)
            ordered.emplace (id, &clip);
    juce::uint64 h = 0xA4C11A11EEDull;
    for (const auto& [id, clip] : ordered)
    {
        mix (h, fnv (&id, sizeof (id)));
        mix (h, fnvText (clip->name));
        mix (h, fnvDouble (clip->startBeat));
        mix (h, fnvDouble (clip->lengthBeats));
        const auto kind = (juce::int64) clip->type;
        mix (h, fnv (&kind, sizeof (kind)));
        if (clip->type == Kind::Notes)
            mixVar (h, clip->notesData);
        else
        {
            mix (h, fnvText (clip->beatsGridData));
            mix (h, fnvText (clip->beatsVelocityData));
            mix (h, fnvText (clip->beatsPanData));
            const auto steps = (juce::int64) clip->beatsNumSteps;
            mix (h, fnv (&steps, sizeof (steps)));
        }
    }
    return h;
}

void ClipArchive::persist (const VirodadStore::AppState& state)
{
    const auto s = clipArchiveSignature (state);
    if (signatureValid && s == signature)
        return;
    for (const auto& [id, clip] : state.contents)
        persistClip (clip);
    signature = s;
    signatureValid = true;
}

void ClipArchive::persistClip (const VirodadStore::ContentState& clip)
{
    if (clip.type != Kind::Notes && clip.type != Kind::Beats)
        return;
    const auto folder = clipsFolder ? clipsFolder() : juce::File();
    if (folder == juce::File())
        return;
    auto object = clipToJson (clip);
    const auto fingerprint = jsonText (object, false);
    if (const auto found = fingerprints.find (clip.id); found != fingerprints.end() && found->second == fingerprint)
        return;

    if (files.count (clip.id) == 0)
    {
        const auto archiveId = juce::Uuid().toString();
        auto name = juce::File::createLegalFileName (clip.name.trim());
        if (name.isEmpty())
            name = "Clip";
        archiveIds[clip.id] = archiveId;
        files[clip.id] = folder.getChildFile (name + "_" + juce::String (clip.id) + "_" + archiveId.substring (0, 8) + ".json");
    }
    const auto file = files[clip.id];
    const auto archiveId = archiveIds[clip.id];
    auto* dynamic = object.getDynamicObject();
    dynamic->setProperty ("archiveId", archiveId);
    dynamic->setProperty ("sourceContentId", clip.id);
    dynamic->setProperty ("updatedAt", nowText());
    const auto text = jsonText (object, true);
    fingerprints[clip.id] = fingerprint;

    const auto written = replaceFileDurably (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
    ++writes;
    if (written.wasOk())
    {
        if (onWritten)
            onWritten ({archiveId, clip.name, contentTypeName ((int) clip.type), clip.id, file});
        return;
    }
    if (onWriteFailed)
        onWriteFailed ("project_clip_archive_write_failed", "Could not write the project clip archive file.",
                       "Clip: " + clip.name + " (id " + juce::String (clip.id) + "), path: " + file.getFullPathName(),
                       "AppShell::persistProjectClipSnapshot");
}

void ClipArchive::reset()
{
    fingerprints.clear();
    files.clear();
    archiveIds.clear();
    signature = 0;
    signatureValid = false;
}

juce::File ClipArchive::fileFor (juce::int64 contentId) const
{
    const auto found = files.find (contentId);
    return found != files.end() ? found->second : juce::File();
}
} // namespace Virodad

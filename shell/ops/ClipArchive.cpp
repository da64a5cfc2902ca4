#include "shell/ops/ClipArchive.h"

#include "Common/JsonValueHash.h"
#include "Common/OutsideText.h"
#include "Common/SafeJson.h"
#include "interchange/midi/ClipFileJson.h"
#include "store/json/JsonTextWriter.h"

#include <algorithm>
#include <cstring>

namespace Virodad
{
namespace
{
using Kind = VirodadStore::ContentState::Type;

juce::uint64 fnv (const void* data, size_t size) { return fnv1a (data, size); }

juce::uint64 fnvText (const juce::String& text) { return fnv (text.toRawUTF8(), text.getNumBytesAsUTF8()); }

juce::uint64 fnvDouble (double value)
{
    if (value == 0.0)
        value = 0.0; // -0.0 counts as 0.0
    return fnv (&value, sizeof (value));
}

void mix (juce::uint64& h, juce::uint64 v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); }

// The one-line JSON text the project saves write (the framework's text, each
// distinct number formatted once): a clip of a million notes takes a fraction
// of a second instead of seconds. The fingerprints are the same text without
// the archive's own fields.
juce::String jsonText (const juce::var& object) { return jsonTextOnOneLine (object); }

juce::String nowText() { return juce::Time::getCurrentTime().formatted ("%Y-%m-%d %H:%M:%S"); }

constexpr juce::uint64 signatureSeed = 0xA4C11A11EEDull;

// The clips' parts are summed, so a pass needs no id order; each part is
// spread over all bits first (the SplitMix64 finaliser) so sums do not cancel.
juce::uint64 spread (juce::uint64 x)
{
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

bool archived (const VirodadStore::ContentState& clip) { return clip.type == Kind::Notes || clip.type == Kind::Beats; }

bool sameBits (double a, double b) { return std::memcmp (&a, &b, sizeof (a)) == 0; }

// Lists and objects by identity: the store replaces them, never changes one in place.
bool sameValue (const juce::var& a, const juce::var& b)
{
    if (a.isArray() || b.isArray())
        return a.getArray() == b.getArray();
    if (a.isObject() || b.isObject())
        return a.getDynamicObject() == b.getDynamicObject();
    return a.hasSameTypeAs (b) && a == b;
}

// Every field the clip file and the signature read, compared exactly: equal
// fields give the same fingerprint and the same signature part.
bool sameArchivedFields (const VirodadStore::ContentState& a, const VirodadStore::ContentState& b)
{
    return a.id == b.id && a.type == b.type && a.name == b.name && sameBits (a.startBeat, b.startBeat)
           && sameBits (a.lengthBeats, b.lengthBeats) && a.lengthIsManual == b.lengthIsManual
           && sameBits (a.contentStartOffset, b.contentStartOffset) && sameBits (a.loopLengthBeats, b.loopLengthBeats)
           && a.loopDisabled == b.loopDisabled && a.generatorType == b.generatorType && a.generatorMode == b.generatorMode
           && sameValue (a.generatorState, b.generatorState) && sameValue (a.notesData, b.notesData)
           && sameValue (a.clipAutomationData, b.clipAutomationData) && a.beatsGridData == b.beatsGridData
           && a.beatsVelocityData == b.beatsVelocityData && a.beatsPanData == b.beatsPanData
           && a.beatsNumSteps == b.beatsNumSteps;
}

juce::uint64 clipArchivePart (const VirodadStore::ContentState& clip)
{
    juce::uint64 h = signatureSeed;
    mix (h, fnv (&clip.id, sizeof (clip.id)));
    mix (h, fnvText (clip.name));
    mix (h, fnvDouble (clip.startBeat));
    mix (h, fnvDouble (clip.lengthBeats));
    const auto kind = (juce::int64) clip.type;
    mix (h, fnv (&kind, sizeof (kind)));
    if (clip.type == Kind::Notes)
        h = hashJsonValue (h, clip.notesData);
    else
    {
        mix (h, fnvText (clip.beatsGridData));
        mix (h, fnvText (clip.beatsVelocityData));
        mix (h, fnvText (clip.beatsPanData));
        const auto steps = (juce::int64) clip.beatsNumSteps;
        mix (h, fnv (&steps, sizeof (steps)));
    }
    return h;
}
} // namespace

void ClipArchive::persist (const VirodadStore::AppState& state)
{
    // The very clip table of the last pass: no clip changed.
    auto table = std::static_pointer_cast<const void> (state.contents.storageToken());
    if (tableSeen && table != nullptr && table == lastTable)
        return;
    lastTable = std::move (table);
    tableSeen = true;

    const auto pass = ++passes;
    size_t present = 0;
    bool unsent = false;
    for (const auto& [id, clip] : state.contents)
    {
        if (! archived (clip))
            continue;
        ++present;
        auto& entry = seen[id];
        if (entry.pass == 0 || ! sameArchivedFields (entry.clip, clip))
        {
            entry.clip = clip;
            entry.sent = false;
        }
        unsent = unsent || ! entry.sent;
        entry.pass = pass;
    }
    std::vector<juce::int64> gone;
    if (present < seen.size())
        for (auto it = seen.begin(); it != seen.end();)
        {
            if (it->second.pass == pass)
            {
                ++it;
                continue;
            }
            if (it->second.sent)
                gone.push_back (it->first); // deleted, or no longer archived
            it = seen.erase (it);
        }
    if (! unsent && gone.empty())
        return;

    const auto folder = clipsFolder ? clipsFolder() : juce::File();
    if (folder == juce::File())
    {
        // No storage: the writer forgets what is gone; changed clips wait for a pass with one.
        if (gone.empty())
            return;
    }
    {
        const std::lock_guard<std::mutex> held (lock);
        for (const auto id : gone)
        {
            pending.changed.erase (id);
            pending.gone.insert (id);
        }
        if (folder != juce::File())
            for (auto& [id, entry] : seen)
                if (! entry.sent)
                    send (entry, folder);
        if (! writer.joinable())
            writer = std::thread ([this] { writerLoop(); });
    }
    wake.notify_one();
}

// Under `lock`.
void ClipArchive::send (Seen& entry, const juce::File& folder)
{
    const auto& clip = entry.clip;
    if (files.count (clip.id) == 0)
    {
        const auto archiveId = juce::Uuid().toString();
        auto name = juce::File::createLegalFileName (clip.name.trim());
        if (name.isEmpty())
            name = "Clip";
        archiveIds[clip.id] = archiveId;
        files[clip.id] = folder.getChildFile (name + "_" + juce::String (clip.id) + "_" + archiveId.substring (0, 8) + ".json");
    }
    pending.gone.erase (clip.id);
    pending.changed[clip.id] = {clip, files[clip.id], archiveIds[clip.id]};
    entry.sent = true;
}

ClipArchive::~ClipArchive()
{
    {
        const std::lock_guard<std::mutex> held (lock);
        stopping = true;
    }
    wake.notify_all();
    if (writer.joinable())
        writer.join();
    cancelPendingUpdate();
}

void ClipArchive::writerLoop()
{
    juce::Thread::setCurrentThreadName ("Clip archive");
    std::unique_lock<std::mutex> held (lock);
    for (;;)
    {
        wake.wait (held, [this] { return stopping || ! pending.empty(); });
        if (pending.empty())
            return; // stopping, and nothing is left to write
        auto pass = std::move (pending);
        pending = {};
        writing = true;
        held.unlock();
        run (std::move (pass));
        held.lock();
        writing = false;
        if (pending.empty())
            done.notify_all();
    }
}

// The signature over every archived clip's part; when it changed (or was
// never taken), every clip changed since the last write is written, so a
// change outside the signature (a loop edit) catches up then.
void ClipArchive::run (Pass pass)
{
    for (const auto id : pass.gone)
    {
        parts.erase (id);
        waiting.erase (id);
    }
    for (auto& [id, job] : pass.changed)
    {
        parts[id] = clipArchivePart (job.clip);
        waiting[id] = std::move (job);
    }
    juce::uint64 s = signatureSeed;
    for (const auto& [id, part] : parts)
        s += spread (part);
    if (signatureValid && s == signature)
        return;
    signature = s;
    signatureValid = true;
    auto jobs = std::move (waiting);
    waiting.clear();
    for (const auto& [id, job] : jobs)
    {
        auto outcome = write (job);
        if (outcome.what.file == juce::File() && outcome.details.isEmpty())
            continue;
        const std::lock_guard<std::mutex> held (lock);
        if (stopping)
            continue;
        outcomes.push_back (std::move (outcome));
        triggerAsyncUpdate();
    }
}

ClipArchive::Outcome ClipArchive::write (const Job& job)
{
    const auto& clip = job.clip;
    auto object = clipToJson (clip);
    const auto fingerprint = jsonText (object);
    if (const auto found = fingerprints.find (clip.id); found != fingerprints.end() && found->second == fingerprint)
        return {};

    auto* dynamic = object.getDynamicObject();
    dynamic->setProperty ("archiveId", job.archiveId);
    dynamic->setProperty ("sourceContentId", clip.id);
    dynamic->setProperty ("updatedAt", nowText());
    const auto text = jsonText (object);
    fingerprints[clip.id] = fingerprint; // a failed write waits for the clip's next change

    // A temporary sibling renamed over the file, without a flush to the disk:
    // the archive is a copy of what the project holds, rewritten after every change.
    const auto written = job.file.replaceWithText (text, false, false, "\r\n");
    ++writes;
    Outcome outcome;
    outcome.written = written;
    outcome.what = {job.archiveId, clip.name, contentTypeName ((int) clip.type), clip.id, job.file};
    if (! written)
        outcome.details = "Clip: " + clip.name + " (id " + juce::String (clip.id) + "), path: " + job.file.getFullPathName();
    return outcome;
}

void ClipArchive::handleAsyncUpdate() { deliverOutcomes(); }

void ClipArchive::deliverOutcomes()
{
    std::vector<Outcome> taken;
    {
        const std::lock_guard<std::mutex> held (lock);
        taken.swap (outcomes);
    }
    for (const auto& outcome : taken)
    {
        if (outcome.written)
        {
            if (onWritten)
                onWritten (outcome.what);
        }
        else if (onWriteFailed)
            onWriteFailed ("project_clip_archive_write_failed", "Could not write the project clip archive file.",
                           outcome.details, "AppShell::persistProjectClipSnapshot");
    }
}

void ClipArchive::waitForWrites()
{
    {
        std::unique_lock<std::mutex> held (lock);
        done.wait (held, [this] { return pending.empty() && ! writing; });
    }
    cancelPendingUpdate();
    deliverOutcomes();
}

bool ClipArchive::isWriting() const
{
    const std::lock_guard<std::mutex> held (lock);
    return writing || ! pending.empty() || ! outcomes.empty();
}

void ClipArchive::reset()
{
    waitForWrites();
    seen.clear();
    lastTable.reset();
    tableSeen = false;
    parts.clear();
    waiting.clear();
    signature = 0;
    signatureValid = false;
    fingerprints.clear();
    files.clear();
    archiveIds.clear();
}

int ClipArchive::adoptFiles (const juce::File& folder)
{
    reset();
    int taken = 0;
    if (!folder.isDirectory())
        return taken;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*.json", juce::File::findFiles))
    {
        const auto file = entry.getFile();
        if (file.getSize() > maxClipFileBytes)
            continue;
        juce::var parsed;
        if (parseJsonSafely (readTextFile (file), parsed).failed())
            continue;
        auto* object = parsed.getDynamicObject();
        if (object == nullptr || !object->hasProperty ("sourceContentId") || !object->hasProperty ("archiveId"))
            continue;
        const auto idValue = object->getProperty ("sourceContentId");
        const auto id = idValue.isInt() || idValue.isInt64() ? (juce::int64) idValue : juce::int64 (0);
        const auto archiveId = object->getProperty ("archiveId").toString();
        // A clip with two files (one renamed by hand): the first found is kept.
        if (id <= 0 || archiveId.isEmpty() || files.count (id) != 0)
            continue;
        object->removeProperty ("archiveId");
        object->removeProperty ("sourceContentId");
        object->removeProperty ("updatedAt");
        // Only what reads as a clip again is taken; anything else stays where it is.
        const auto clip = clipFromJson (parsed, file.getFileNameWithoutExtension());
        if (!clip.has_value())
            continue;
        files[id] = file;
        archiveIds[id] = archiveId;
        fingerprints[id] = jsonText (parsed);
        ++taken;
        if (onWritten)
            onWritten ({archiveId, clip->name, contentTypeName ((int) clip->type), id, file});
    }
    return taken;
}

// Kept for tests: the archive's own reads and writes find the file themselves; they check its size.
juce::File ClipArchive::fileFor (juce::int64 contentId) const
{
    const auto found = files.find (contentId);
    return found != files.end() ? found->second : juce::File();
}
} // namespace Virodad

/*
 * Holds the state of a kit-based drum track: the kit list, the active kit's rows and patterns, the
 * output gain and a JSON copy of the settings. Loading a kit resets the rows to defaults, so
 * settings are laid over them afterwards, never before. Edits change the live values first and
 * then go back into the settings, from which toKitJson builds its result. Values shared between
 * threads are relaxed atomics, and audition hits travel through a FIFO that renderRows empties.
 */
#include "editors/beats/KitBeatsEngine.h"

#include "Common/DrumKitNames.h"
#include "Common/JsonReaders.h"

#include <algorithm>
#include <cmath>

void KitBeatsEngine::setKitList (std::vector<DrumKitEntry> newKits)
{
    // The name is copied before the list is replaced, because the old index means nothing in the
    // new list. If no kit has that name any more, none is active, but the rows and patterns stay
    // until another kit is loaded.
    const auto active = activeKit >= 0 ? kits[(size_t)activeKit].name : juce::String();
    kits = std::move (newKits);
    activeKit = -1;
    if (active.isNotEmpty())
        for (size_t i = 0; i < kits.size(); ++i)
            if (kits[i].name == active)
            {
                activeKit = (int)i;
                break;
            }
}

juce::StringArray KitBeatsEngine::getKitNames() const
{
    juce::StringArray names;
    for (const auto& kit : kits)
        names.add (kit.name);
    return names;
}

void KitBeatsEngine::prepare (double newRate, int32_t newBlockSize)
{
    if (newRate > 0.0)
        sampleRate = newRate;
    if (newBlockSize > 0)
        blockSize = newBlockSize;
}

void KitBeatsEngine::loadKit (int index)
{
    if (index < 0 || index >= (int)kits.size())
        return;
    activeKit = index;
    rowsFromKit();
}

void KitBeatsEngine::rescanKits (std::vector<DrumKitEntry> newKits, const juce::String& wantedKit)
{
    setKitList (std::move (newKits));
    const auto wanted = Virodad::canonicalDrumKitName (wantedKit);
    const auto* active = getActiveKitEntry();
    // The order of the tests matters: loadKitByName resets the rows, so it must not run when the
    // wanted kit is already active.
    if (wanted.isEmpty() || (active != nullptr && active->name == wanted) || !loadKitByName (wanted))
    {
        // The first kit stands in only when none is active; with an empty list loadKit does
        // nothing.
        if (getActiveKitEntry() == nullptr)
            loadKit (0);
        return;
    }
    // Loading has put the rows at their defaults, so the kept settings are laid over them again.
    rowsFromState (settings);
    if (onChange)
        onChange();
}

void KitBeatsEngine::chooseKit (int index)
{
    if (index < 0 || index >= (int)kits.size())
        return;
    loadKit (index);
    // Without this the settings would still hold the former rows, and a later rescan could bring
    // them back.
    storeRowsInSettings();
}

bool KitBeatsEngine::loadKitByName (const juce::String& name)
{
    const auto current = Virodad::canonicalDrumKitName (name);
    for (size_t i = 0; i < kits.size(); ++i)
        if (kits[i].name == current)
        {
            loadKit ((int)i);
            return true;
        }
    return false;
}

bool KitBeatsEngine::hasKitNamed (const juce::String& name) const
{
    // Compares the trimmed name as it stands, without the mapping to a canonical name that
    // loadKitByName applies.
    const auto trimmed = name.trim();
    return std::any_of (kits.begin(), kits.end(), [&] (const DrumKitEntry& k) { return k.name == trimmed; });
}

// The pointer leads into the kit list, so it must not be kept across setKitList.
const DrumKitEntry* KitBeatsEngine::getActiveKitEntry() const noexcept
{
    return activeKit >= 0 && activeKit < (int)kits.size() ? &kits[(size_t)activeKit] : nullptr;
}

juce::var KitBeatsEngine::toKitJson() const
{
    // A deep copy, so no caller can edit the kept settings through it.
    auto json = settings.getDynamicObject() != nullptr ? settings.clone() : juce::var (new juce::DynamicObject());
    auto* object = json.getDynamicObject();
    const auto* kit = getActiveKitEntry();
    if (kit == nullptr)
    {
        object->removeProperty ("kitName");
        return json;
    }
    // The name keeps the place it had in the applied state, else goes first.
    if (object->hasProperty ("kitName"))
    {
        object->setProperty ("kitName", kit->name);
        return json;
    }
    // JUCE objects keep their properties in insertion order, so putting the name first takes a new
    // object. The var below owns it from there on.
    auto* ordered = new juce::DynamicObject();
    const juce::var result (ordered);
    ordered->setProperty ("kitName", kit->name);
    for (const auto& property : object->getProperties())
        ordered->setProperty (property.name, property.value);
    return result;
}

void KitBeatsEngine::applyKitJson (const juce::var& state)
{
    // juce::var counts an array as an object too.
    if (state.getDynamicObject() == nullptr)
        return;

    // The kit has to be loaded before the rows are read, since loading resets every row. When the
    // name is not in the list, the current kit stays and the state is still applied to it.
    const auto kitName = Virodad::canonicalDrumKitName (Virodad::readJsonString (state, "kitName", {}));
    if (kitName.isNotEmpty())
        if (const auto* active = getActiveKitEntry(); active == nullptr || active->name != kitName)
            loadKitByName (kitName);

    // Kept whole, including keys that are not read here, so that toKitJson can hand them back.
    settings = state.clone();
    rowsFromState (state);

    const bool setsRows =
        Virodad::readJsonInt (state, "numTracks", 0) > 0 || state.getProperty ("drumTracks", {}).isArray();
    if (setsRows && onChange)
        onChange();
}

// Whoever holds the shared flag beside a pointer to this engine can tell from it that the pointer
// is no longer usable.
KitBeatsEngine::~KitBeatsEngine()
{
    *alive = false;
}

namespace
{
DrumRowInfo fallbackInfo;

float dbToLinear (float db)
{
    // 20 dB gives 10 and -20 dB gives 0.1; from -100 dB down the result is exactly 0.
    return db <= -100.0f ? 0.0f : std::pow (10.0f, db / 20.0f);
}
} // namespace

const DrumRowInfo& KitBeatsEngine::getRowInfo (int row) const noexcept
{
    return row >= 0 && row < rowCount ? rowInfo[(size_t)row] : fallbackInfo;
}

DrumRowParams& KitBeatsEngine::getRowParams (int row) noexcept
{
    // A reference has to lead somewhere, so a row out of range yields the nearest one: -1 gives
    // row 0.
    return rowParams[(size_t)juce::jlimit (0, rowCount - 1, row)];
}

const DrumRowParams& KitBeatsEngine::getRowParams (int row) const noexcept
{
    return rowParams[(size_t)juce::jlimit (0, rowCount - 1, row)];
}

void KitBeatsEngine::rowsFromKit()
{
    const auto* kit = getActiveKitEntry();
    if (kit == nullptr)
        return;
    numRows = std::min (kit->drumNames.size(), (int)rowCount);
    // A kit without a folder gets an empty File, which is not a directory, so its pattern list
    // comes out empty.
    patterns = DrumPatterns::readKitPatterns (juce::File::isAbsolutePath (kit->folder) ? juce::File (kit->folder) : juce::File());
    // Runs over all rowCount rows, not just numRows, so that a state with more rows than the kit
    // starts from defaults and not from an earlier kit's values.
    for (int i = 0; i < rowCount; ++i)
    {
        rowInfo[(size_t)i] = {};
        if (i < numRows)
            rowInfo[(size_t)i].name = kit->drumNames[i];
        // Relaxed stores are enough because each value stands alone; a reader on another thread
        // may briefly see a new volume beside an old pan.
        auto& p = rowParams[(size_t)i];
        p.volume.store (0.8f, std::memory_order_relaxed);
        p.pan.store (0.0f, std::memory_order_relaxed);
        p.pitch.store (0.0f, std::memory_order_relaxed);
        p.mute.store (false, std::memory_order_relaxed);
        p.solo.store (false, std::memory_order_relaxed);
    }
}

void KitBeatsEngine::rowsFromState (const juce::var& state)
{
    if (state.hasProperty ("outputGainDb"))
    {
        outputGainDb = (float)Virodad::readJsonDouble (state, "outputGainDb", 0.0);
        outputGainLinear.store (dbToLinear (outputGainDb), std::memory_order_relaxed);
    }
    const int count = Virodad::readJsonInt (state, "numTracks", 0);
    const auto rows = state.getProperty ("drumTracks", {});
    if (count > 0)
        numRows = std::min (count, (int)rowCount);
    // Only rows with an entry change: 16 rows and 10 entries leave rows 10 to 15 as they were.
    // Within an entry, a missing field takes its default, not the row's current value.
    if (const auto* array = rows.getArray())
        for (int i = 0; i < std::min (numRows, array->size()); ++i)
        {
            const auto& row = array->getReference (i);
            auto& info = rowInfo[(size_t)i];
            info.name = Virodad::readJsonString (row, "name", "Track");
            info.category = Virodad::readJsonString (row, "category", {});
            info.midiNote = Virodad::readJsonInt (row, "midiNote", -1);
            auto& p = rowParams[(size_t)i];
            p.volume.store ((float)Virodad::readJsonDouble (row, "volume", 0.8), std::memory_order_relaxed);
            p.pan.store ((float)Virodad::readJsonDouble (row, "pan", 0.0), std::memory_order_relaxed);
            p.pitch.store ((float)Virodad::readJsonDouble (row, "pitch", 0.0), std::memory_order_relaxed);
            p.solo.store ((bool)row.getProperty ("solo", false), std::memory_order_relaxed);
            p.mute.store ((bool)row.getProperty ("mute", false), std::memory_order_relaxed);
        }
}

// Rebuilds the row list from the live values and leaves other top-level keys alone. The kit's name
// is not written here; toKitJson adds it.
void KitBeatsEngine::storeRowsInSettings()
{
    if (settings.getDynamicObject() == nullptr || settings.isArray())
        settings = juce::var (new juce::DynamicObject());
    auto* object = settings.getDynamicObject();
    juce::Array<juce::var> rows;
    for (int i = 0; i < numRows; ++i)
    {
        const auto& info = rowInfo[(size_t)i];
        const auto& p = rowParams[(size_t)i];
        auto* row = new juce::DynamicObject();
        row->setProperty ("volume", p.volume.load (std::memory_order_relaxed));
        row->setProperty ("pan", p.pan.load (std::memory_order_relaxed));
        row->setProperty ("pitch", p.pitch.load (std::memory_order_relaxed));
        row->setProperty ("solo", p.solo.load (std::memory_order_relaxed));
        row->setProperty ("mute", p.mute.load (std::memory_order_relaxed));
        row->setProperty ("name", info.name);
        row->setProperty ("category", info.category);
        row->setProperty ("midiNote", info.midiNote);
        rows.add (juce::var (row));
    }
    object->setProperty ("numTracks", numRows);
    object->setProperty ("outputGainDb", outputGainDb);
    object->setProperty ("drumTracks", rows);
}

void KitBeatsEngine::setRowValue (int row, const juce::String& key, float value)
{
    if (row < 0 || row >= numRows)
        return;
    auto& p = rowParams[(size_t)row];
    if (key == "volume")
        p.volume.store (juce::jlimit (0.0f, 1.0f, value), std::memory_order_relaxed);
    else if (key == "pan")
        p.pan.store (juce::jlimit (-1.0f, 1.0f, value), std::memory_order_relaxed);
    else if (key == "pitch")
        p.pitch.store (juce::jlimit (-24.0f, 24.0f, value), std::memory_order_relaxed);
    else if (key == "mute")
        p.mute.store (value >= 0.5f, std::memory_order_relaxed);
    else if (key == "solo")
        p.solo.store (value >= 0.5f, std::memory_order_relaxed);
    else
        return;
    // An unknown key has returned by now, so the settings are rewritten only after a real change.
    storeRowsInSettings();
}

void KitBeatsEngine::setRowName (int row, const juce::String& name)
{
    if (row < 0 || row >= numRows)
        return;
    rowInfo[(size_t)row].name = name;
    storeRowsInSettings();
}

void KitBeatsEngine::setRowMidiNote (int row, int note)
{
    if (row < 0 || row >= numRows)
        return;
    // Anything outside 0 to 127 is stored as -1, the same value a state without a note gives.
    rowInfo[(size_t)row].midiNote = note >= 0 && note <= 127 ? note : -1;
    storeRowsInSettings();
}

void KitBeatsEngine::setOutputGainDb (float gainDb)
{
    // The lower limit is the point where dbToLinear returns 0, so the minimum is full silence.
    outputGainDb = juce::jlimit (-100.0f, 20.0f, gainDb);
    outputGainLinear.store (dbToLinear (outputGainDb), std::memory_order_relaxed);
    storeRowsInSettings();
}

void KitBeatsEngine::queueTrigger (int row, float gain, float pan) noexcept
{
    if (row < 0 || row >= rowCount)
        return;
    // A full queue drops the hit instead of waiting. One slot cannot wrap round, so checking the
    // first block is enough; the write is committed when the scope ends.
    const auto scope = triggerFifo.write (1);
    if (scope.blockSize1 > 0)
        triggerQueue[(size_t)scope.startIndex1] = {row, gain, pan};
}

int KitBeatsEngine::getHitCounter (int row) const noexcept
{
    return row >= 0 && row < rowCount ? hitCounters[(size_t)row].load (std::memory_order_relaxed) : 0;
}

float KitBeatsEngine::getOutputPeak (int channel) const noexcept
{
    return channel >= 0 && channel < 2 ? outputPeaks[(size_t)channel].load (std::memory_order_relaxed) : 0.0f;
}

void KitBeatsEngine::triggerVoice (int row, float gain, float pan, int32_t startSample) noexcept
{
    juce::ignoreUnused (gain, pan, startSample);
    if (row >= 0 && row < rowCount)
        hitCounters[(size_t)row].fetch_add (1, std::memory_order_relaxed);
}

void KitBeatsEngine::renderRows (juce::AudioBuffer<float>& trackBuffer, int numSamples) noexcept
{
    // Audition hits start at the top of the segment.
    const auto scope = triggerFifo.read (triggerFifo.getNumReady());
    // Waiting hits may wrap round the end of the queue, so the second block holds the later ones.
    // Their slots are freed when the scope ends, after both loops have read them.
    for (int i = 0; i < scope.blockSize1; ++i)
    {
        const auto& t = triggerQueue[(size_t)(scope.startIndex1 + i)];
        triggerVoice (t.row, t.gain, t.pan, 0);
    }
    for (int i = 0; i < scope.blockSize2; ++i)
    {
        const auto& t = triggerQueue[(size_t)(scope.startIndex2 + i)];
        triggerVoice (t.row, t.gain, t.pan, 0);
    }
    juce::ignoreUnused (trackBuffer, numSamples);
}

juce::StringArray KitBeatsEngine::getPatternNames() const
{
    juce::StringArray names;
    for (const auto& p : patterns)
        names.add (p.name);
    return names;
}

// The pointer leads into the pattern list, which loading a kit replaces, so it must not be kept
// across a load.
const DrumPattern* KitBeatsEngine::getPattern (int index) const noexcept
{
    return index >= 0 && index < (int)patterns.size() ? &patterns[(size_t)index] : nullptr;
}

// Gives the current names, which a state or setRowName may have changed from the kit's own drum
// names.
juce::StringArray KitBeatsEngine::getRowNames() const
{
    juce::StringArray names;
    for (int i = 0; i < numRows; ++i)
        names.add (rowInfo[(size_t)i].name);
    return names;
}

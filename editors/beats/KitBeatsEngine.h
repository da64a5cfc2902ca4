#pragma once

#include "editors/beats/DrumkitLibrary.h"
#include "engine/BeatsEngine.h"

#include <vector>

class Track;

// The drum engine of a drums track as the sync and the project files see
// it: the list of installed kits, the active kit and the engine's stored
// settings. It plays nothing yet: the voices, samples and row routing keep
// BeatsEngine's silent defaults, and settings it does not know (rows, gain,
// routes, MIDI out) are kept as they came and written back unchanged, so no
// stored kit state is lost on the way through.
//
// Threads: everything here runs on the message thread. The audio thread
// reaches only BeatsEngine's render entry points, which read none of these
// members; the object itself is handed to the track under the engine lock
// and destroyed only after it has been detached under that lock.
class KitBeatsEngine : public BeatsEngine
{
public:
    KitBeatsEngine() = default;
    ~KitBeatsEngine() override = default;

    void setKitList (std::vector<DrumKitEntry> kits);
    const std::vector<DrumKitEntry>& getKits() const noexcept { return kits; }
    juce::StringArray getKitNames() const;

    // A positive rate or block size replaces the stored one.
    void prepare (double sampleRate, int32_t blockSize) override;
    double getSampleRate() const noexcept { return sampleRate; }
    int32_t getBlockSize() const noexcept { return blockSize; }

    // An index outside the list changes nothing.
    void loadKit (int index);
    // The name passes through the table of renamed kits; true when a kit of
    // exactly that name is listed (the first one is loaded), false with
    // nothing changed otherwise.
    bool loadKitByName (const juce::String& name);
    bool hasKitNamed (const juce::String& name) const;
    // Null when no kit is active.
    const DrumKitEntry* getActiveKitEntry() const noexcept;

    // The stored settings in their order, with "kitName" the active kit
    // (where the applied state had it, else first; absent when no kit is
    // active). A fresh copy each time.
    juce::var toKitJson() const;
    // Loads the named kit when it is not the active one (an unknown name
    // keeps the current kit) and keeps the other keys as the settings. A
    // value that is not an object is ignored. Calls onChange when the state
    // sets rows ("numTracks" above 0 or a "drumTracks" array), as their
    // routes may differ.
    void applyKitJson (const juce::var& state);

private:
    std::vector<DrumKitEntry> kits;
    int activeKit = -1;
    double sampleRate = 44100.0;
    int32_t blockSize = 0;
    juce::var settings; // the last applied state object, or void
};

// The track's drum engine when it is one of ours, else null.
KitBeatsEngine* kitBeatsEngineOf (const Track& track) noexcept;

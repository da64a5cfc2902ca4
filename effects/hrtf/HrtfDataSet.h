#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// One left/right impulse-response pair; taps past numTaps are 0.
struct alignas (16) HrirPair
{
    static constexpr int maxTaps = 128;
    float left[maxTaps]{};
    float right[maxTaps]{};
    int numTaps = 0;

    void clear() noexcept { *this = HrirPair(); }
};

// The decoded contents of a "kemar.bin" file: rings in ascending elevation,
// each spanning azimuth 0..180 evenly, taps in time order (at most 128 kept).
struct HrtfFileContents
{
    int sampleRate = 44100;
    int numTaps = 0;
    std::vector<int> elevations;
    std::vector<int> azimuthCounts;
    std::vector<std::vector<HrirPair>> rings;
};

struct HrtfReadResult
{
    std::optional<HrtfFileContents> contents;
    juce::String error; // why the bytes were rejected, empty on success
};

// Decodes the file format from bytes. Anything that does not add up (short
// header, counts that disagree with the size, no rings or azimuths,
// elevations out of order, non-finite samples, trailing bytes) is rejected.
HrtfReadResult readHrtfData (const void* data, size_t size);

// The folders a search starts from; candidateFilesFor only builds paths.
struct HrtfSearchRoots
{
    juce::Array<juce::File> commonData; // machine-wide first, then the per-user data folder
    juce::File executableFolder;
    juce::File workingDirectory;
};

// Answers whether a usable file exists. The first answer, yes or no, is kept
// for the life of the probe, so editors that ask on every refresh cost no
// file access. Message thread only.
class HrtfAvailabilityProbe
{
public:
    bool check (const juce::Array<juce::File>& candidates);
    static bool looksUsable (const juce::File& file);

private:
    int answer = -1; // -1 not yet probed, else 0 or 1
};

// The measured head-related impulse responses, resampled to a working rate
// and stored time-reversed so rendering is a dot product.
// Loading and setSampleRate where the owner prepares; interpolate on the
// audio thread (reads only, writes the caller's pair).
class HrtfDataSet
{
public:
    static constexpr const char* fileName = "kemar.bin";

    static juce::Array<juce::File> candidateFiles();
    static juce::Array<juce::File> candidateFilesFor (const HrtfSearchRoots& roots);
    static HrtfSearchRoots defaultSearchRoots();
    static bool isAvailable();

    bool ensureLoaded();
    bool ensureLoadedFrom (const juce::Array<juce::File>& candidates);
    // False (and the set emptied) when the file is missing or rejected; the reason is logged.
    bool loadFromFile (const juce::File& file);
    void setSampleRate (double rate);
    void interpolate (float azimuth, float elevation, HrirPair& out) const noexcept;

    bool isLoaded() const noexcept { return loaded; }
    int getNumTaps() const noexcept { return workingTaps; }
    double getWorkingSampleRate() const noexcept { return workingRate; }
    int getFileSampleRate() const noexcept { return fileRate; }

private:
    void clear();
    void rebuildWorkingRings (double targetRate);
    void ringPair (size_t ring, float m, const HrirPair*& a, const HrirPair*& b, float& f) const noexcept;

    std::vector<std::vector<HrirPair>> sourceRings, workingRings;
    std::vector<int> elevations, azimuthCounts;
    int workingTaps = 0;
    bool loaded = false;
    int fileRate = 44100;
    int fileTaps = 0;
    double workingRate = 0.0;
    double requestedRate = 0.0;
};

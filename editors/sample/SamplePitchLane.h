#pragma once

#include "engine/pitch/PitchContour.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace Virodad
{
// One analysed note as the pitch lane shows it.
struct PitchLaneNote
{
    int id = 0;
    int firstFrame = 0, endFrame = 0; // contour frames, end exclusive
    double detectedMidi = 60.0, shownMidi = 60.0;
    bool edited = false;    // carries a change of its own (its label gets " *")
    bool corrected = false; // the render changes its pitch
    int octaveShift = 0;
};

// Where things sit in the lane: time through the view's mapping, pitch on
// a MIDI axis from top to bottom. Hit tests and drawing share it, so a
// click lands on what is drawn.
class PitchLaneGeometry
{
public:
    static constexpr float noteHeight = 16.0f;
    static constexpr float minimumNoteWidth = 6.0f;

    PitchLaneGeometry (const PitchContour* contour, std::function<float (double seconds)> secondsToX, int height,
                       double topMidi, double bottomMidi);

    float frameX (int frame) const;
    float yOf (double midi) const noexcept;
    double pixelsPerSemitone() const noexcept;
    // The drawn box of note i: at least 6 px wide, ending 1 px before the next note.
    juce::Rectangle<float> noteBox (const std::vector<PitchLaneNote>& notes, size_t i) const;
    // The last note whose box (3 px wider each side, 11 px above and below
    // its pitch) holds the point; -1 when none.
    int noteAt (const std::vector<PitchLaneNote>& notes, juce::Point<float> p) const;
    // Notes whose boxes (8 px above and below the pitch) meet the rectangle.
    std::vector<int> notesIn (const std::vector<PitchLaneNote>& notes, juce::Rectangle<float> r) const;

    const PitchContour* getContour() const noexcept { return contour; }

private:
    const PitchContour* contour;
    std::function<float (double)> toX;
    int height;
    double top, bottom;
};

// Everything the lane paints besides its geometry.
struct PitchLanePicture
{
    const juce::AudioBuffer<float>* audio = nullptr;
    double sampleRate = 44100.0;
    std::pair<double, double> visibleSeconds;
    const std::vector<PitchLaneNote>* notes = nullptr;
    const std::vector<int>* selected = nullptr; // ascending ids
    const std::vector<float>* retuneCurve = nullptr; // cents per frame
    int hovered = -1;                                // note index
    int draggedNote = -1;                            // note id while a drag runs
    float dragCents = 0.0f;
    juce::Rectangle<float> marquee;
    float splitPreviewX = -1.0f; // where an Alt-click would split; -1: none
    bool stale = false;
    float progress = -1.0f; // while analysing, 0..1
    juce::Colour waveColour;
    int width = 0, height = 0;
};

void paintPitchLane (juce::Graphics&, const PitchLaneGeometry&, const PitchLanePicture&);

// "C4" for MIDI 60, whatever the numbering setting, as on the lane's keys.
juce::String pitchLaneNoteName (int midi);
} // namespace Virodad

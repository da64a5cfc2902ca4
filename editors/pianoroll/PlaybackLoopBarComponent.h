#pragma once

// The thin ruler above the piano roll's notes: bar numbers, the harmony lane's
// chords over the clip, and the clip-preview loop, which the user clicks and
// drags here. The loop lives in the engine (seconds, through the engine
// access); the note surface shows it as an overlay. Message thread.

#include "Common/MusicalTime.h"
#include "editors/pianoroll/PianoRollEngineAccess.h"
#include "editors/pianoroll/harmony/HarmonyChips.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

namespace Virodad
{
class PianoRollComponent;

class PlaybackLoopBarComponent : public juce::Component
{
public:
    struct ChordRegion
    {
        double start = 0.0, end = 0.0; // beats of the clip's material
        juce::String name, detail;
    };

    static constexpr int chordStripHeight = 13;

    PlaybackLoopBarComponent (PianoRollEngineAccess access, PianoRollComponent& surface);

    void setChordRegions (std::vector<ChordRegion> regions);
    const std::vector<ChordRegion>& getChordRegions() const noexcept { return chordRegions; }
    bool hasChordStrip() const noexcept { return !chordRegions.empty(); }

    void setShowLoop (bool show) noexcept { showLoop = show; }
    bool isLoopShown() const noexcept { return showLoop; }
    void setLoopIterations (int shown, int count);
    // The repeat shown (from 0) and the repeat count, as the chord strip reads them.
    std::pair<int, int> getLoopIterations() const noexcept { return {loopIteration, loopIterationCount}; }

    void setLoopStart (double seconds);
    void updateNoteSurfaceOverlay();
    void notifyLoopChanged();
    double beatAtX (float x) const;

    std::function<void()> onChordStripChanged;
    std::function<void (double start, double end)> onLoopChanged; // seconds, end -1 for none
    // The shell moves the transport to the song start when a running preview restarts.
    std::function<void()> onRestartTransport;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    enum Mode
    {
        idle = 0,
        movingStart = 1,
        pressedOpenStart = 2,
        movingEnd = 3,
        drawingRange = 6
    };

    double beatsPerSecond() const;
    double pixelsPerBeat() const;
    double surfaceLength() const;
    std::pair<double, double> loopBeats() const;
    int hitTestMarkers (float x) const;
    void updateCursor (float x);
    void setLoopStartAt (float x);
    void setRangeFromPixels (float x1, float x2);
    void paintChordStrip (juce::Graphics& g, int stripHeight);

    PianoRollEngineAccess engine;
    PianoRollComponent& roll;
    int mode = idle;
    float pressX = 0.0f;
    int anchorX = 0;
    bool showLoop = true;
    std::vector<ChordRegion> chordRegions;
    std::vector<Harmony::ChipLabel> chordChips; // one measured label per region
    int loopIteration = 0, loopIterationCount = 1;
};
} // namespace Virodad

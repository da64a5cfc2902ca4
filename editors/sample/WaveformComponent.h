#pragma once

#include "Common/WaveformLevelCache.h"
#include "editors/sample/SampleEditorContainer.h"
#include "editors/sample/SampleHandleDrag.h"
#include "editors/sample/SamplePitchLane.h"
#include "editors/sample/SpectrogramCache.h"
#include "engine/pitch/PitchContour.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace Virodad
{
// The sample editor's drawing surface: the shown audio's waveform from a
// peak cache, the selection, loop and slice markers. The rectangle tool drags
// a selection, the slice tool picks the slice under the mouse; both report
// through hooks and never touch the clip. Message thread only.
class SampleEditorContainer::WaveformComponent : public juce::Component
{
public:
    enum ViewMode : int
    {
        waveformMode = 0,
        spectrogramMode = 1,
        pitchMode = 2
    };

    static constexpr int handleHitPixels = 6;

    WaveformComponent();

    void setAudio (std::shared_ptr<const juce::AudioBuffer<float>> audio, double sampleRate);
    const std::shared_ptr<const juce::AudioBuffer<float>>& getAudio() const noexcept { return audio; }
    double getSampleRate() const noexcept { return rate; }
    double getLengthSeconds() const noexcept;

    void setViewMode (int mode);
    int getViewMode() const noexcept { return viewMode; }
    void setSliceSelectMode (bool on);
    bool isSliceSelectMode() const noexcept { return sliceSelect; }
    void setSelection (double startSec, double endSec);
    std::pair<double, double> getSelection() const noexcept { return {selectionStart, selectionEnd}; }
    void setSliceMarkers (std::vector<int> markers);
    const std::vector<int>& getSliceMarkers() const noexcept { return sliceMarkers; }
    // A marker at the sample (clamped into the audio); one closer than 8
    // samples to another is ignored. Reports through onSliceMarkersChanged.
    void addSliceMarker (int sample);
    int getSelectedSlice() const noexcept { return selectedSlice; }
    void clearSelectedSlice() { selectedSlice = -1; }
    void setWaveformColour (juce::Colour colour);
    // The play position in seconds into the audio; negative hides the line.
    // Only the strips around the old and the new line are repainted.
    void setPlayheadSeconds (double seconds);
    double getPlayheadSeconds() const noexcept { return playheadSeconds; }
    // Texts over the view: centred while there is no audio, a status line at
    // the bottom right and a context label at the bottom left.
    void setOverlayTexts (const juce::String& empty, const juce::String& status, const juce::String& context);
    const juce::String& getEmptyText() const noexcept { return emptyText; }
    const juce::String& getStatusText() const noexcept { return statusText; }
    const juce::String& getContextText() const noexcept { return contextText; }
    // The editor's title, boxed at the top left of the waveform (10-px font, at most 400 px wide).
    void setInfoLabel (const juce::String& text);
    const juce::String& getInfoLabel() const noexcept { return infoLabel; }
    juce::Rectangle<int> infoLabelBox() const;
    // Replaces the grid background; transparent restores the theme's.
    void setBackgroundColour (juce::Colour colour);
    void setGain (float newGain);

    // The visible time range in seconds; the whole clip when end <= start.
    void setVisibleRange (double startSec, double endSec);
    std::pair<double, double> getVisibleRange() const noexcept;
    double xToSeconds (float x) const noexcept;
    float secondsToX (double seconds) const noexcept;

    // The pitch view's contour (null while none) and the analysis progress
    // (negative while no analysis runs).
    void setPitchContour (std::shared_ptr<const PitchContour> contour);
    void setPitchProgress (float progress);
    float getPitchProgress() const noexcept { return pitchProgress; }

    // The pitch lane: the analysed notes, the correction per contour frame in
    // cents (empty when none) and whether the notes belong to other audio.
    void setPitchNotes (std::vector<PitchLaneNote> notes, std::vector<float> retuneCurve, bool stale);
    const std::vector<PitchLaneNote>& getPitchLaneNotes() const noexcept { return laneNotes; }
    const std::vector<float>& getRetuneCurve() const noexcept { return retuneCurve; }
    bool isPitchStale() const noexcept { return pitchStale; }
    // Selected note ids, ascending.
    void setSelectedPitchNotes (std::vector<int> ids);
    const std::vector<int>& getSelectedPitchNotes() const noexcept { return selectedNotes; }
    PitchLaneGeometry pitchGeometry() const;
    // Notes are edited only on a finished analysis of the shown audio.
    bool isPitchLaneUsable() const noexcept;
    // Ends a running note drag or marquee without its result (a note drag is
    // reported as aborted); other drags go on.
    void cancelDrag();

    // Pitch lane gestures (drag modes 10 and 11 and the clicks).
    std::function<void (float cents, bool stillDragging)> onPitchNotesDragged;
    std::function<void()> onPitchDragAborted;
    std::function<void (int noteId, juce::Point<int> screenPoint, juce::int64 sample)> onPitchNoteMenu;
    std::function<void (juce::Point<int> screenPoint)> onPitchLaneMenu;
    std::function<void (int noteId)> onPitchNoteSnap;
    std::function<void (int noteId, juce::int64 sample)> onPitchNoteSplit;
    std::function<void()> onPitchSelectionChanged;

    // The clip's fades and gain as the handles show them; the offset and
    // length are in beats, the tempo in seconds per beat.
    void setClipHandles (const ClipHandleValues& values, double offsetBeats, double lengthBeats, double secondsPerBeat);
    const ClipHandleValues& getClipHandles() const noexcept { return handles; }
    ClipHandleGeometry handleGeometry() const;
    // The handle under a point (modes 4 to 8), or 0.
    int handleAt (juce::Point<float> p) const;
    juce::Rectangle<float> handleBounds (int mode) const;
    // Where a clip handle sits: length handles at the top, the gain handle
    // 5 px above the bottom at the clip's centre, curve handles on their fades.
    juce::Point<float> handleCentre (int mode) const;
    int getDragMode() const noexcept { return dragMode; }
    // Hidden handles are neither drawn nor hit (an embedding panel edits fades and gain elsewhere).
    void setShowClipHandles (bool shown);
    bool isShowingClipHandles() const noexcept { return showClipHandles; }
    // A clip still being recorded takes no presses and shows no gain handle.
    void setClipRecording (bool recording);
    bool isClipRecording() const noexcept { return clipRecording; }
    // The gain in dB shown beside the gain handle while it is hovered or
    // dragged ("0.0 dB" at unity, -100 dB at most down); empty otherwise.
    juce::String gainReadoutText() const;
    static juce::String gainText (float gain);

    // A handle drag step (final at mouse up) with the values it reached.
    std::function<void (int mode, const ClipHandleValues& values, bool final)> onHandleDrag;
    // Markers added, moved or removed on the view.
    std::function<void (const std::vector<int>& markers)> onSliceMarkersChanged;

    // A drag's end points pass through this before they are reported.
    std::function<std::pair<double, double> (double start, double end)> snapSelection;

    // The project's beats under the clip, asked for when the body is drawn:
    // bars are shaded and lines drawn on them, at the snap step while the
    // selection snaps to the grid.
    struct BeatGrid
    {
        double secondsPerBeat = 0.5;
        int beatsPerBar = 4;
        double originBeats = 0.0; // the project beat at the sample's start
        bool snapToGrid = false;
        bool operator== (const BeatGrid&) const = default;
    };
    std::function<BeatGrid()> beatGridProvider;
    // Reports the selection; final is false while the mouse is still down.
    std::function<void (double start, double end, bool final)> onSelectionChanged;

    // Hz under a height in the spectrogram view (log axis from 40 Hz to half
    // the rate), else -1.
    double frequencyAtY (float y) const noexcept;
    // The pointer's time and frequency (0 outside the spectrogram); (-1, -1) when
    // it left or there is no audio.
    std::function<void (double seconds, double frequency)> onHover;

    // The line under the pointer and its read-out, which the owner words.
    std::function<juce::String (double seconds, float y)> hoverTextProvider;
    void updateHover (float x, float y);
    void clearHover();
    int getHoverX() const noexcept { return hoverX; }
    const juce::String& getHoverText() const noexcept { return hoverText; }

    // In the pitch view with Alt held over a note: a line where a click would split it.
    void updateSplitPreview (juce::Point<float> position, juce::ModifierKeys modifiers);
    bool isSplitPreviewShown() const noexcept { return splitPreviewShown; }
    float getSplitPreviewX() const noexcept { return splitPreviewX; }
    void modifierKeysChanged (const juce::ModifierKeys&) override;

    // The right-click menu of the waveform and spectrogram modes at a point.
    void showSliceContextMenu (float x, float y, juce::Point<int> screenPoint);

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    // The spectrogram of the visible range as dB, width x height row by row
    // (top row the highest frequency); columns still being computed read as
    // the floor. Asks the cache for what is missing. False without audio.
    // Paint reads the cache's image directly; tests read the levels through this.
    bool fillSpectrogramTable (std::vector<float>& table, int width, int height);
    SpectrogramCache& getSpectrogram() noexcept { return spectrogram; }
    // Whether every column of the visible range is computed.
    bool isSpectrogramComplete() const noexcept { return spectrogramComplete; }
    // Column passes drawn into the cached picture (a full one or new columns).
    int getSpectrogramRenders() const noexcept { return spectrogramRenders; }

    int getPaintCount() const noexcept { return paints; }
    int getBodyRenderCount() const noexcept { return bodyRenders; }

private:
    // What the cached waveform picture was drawn from.
    struct BodyKey
    {
        const void* audio = nullptr;
        int width = 0, height = 0;
        double start = 0.0, end = 0.0, rate = 0.0;
        juce::uint32 colour = 0, background = 0;
        float gain = 0.0f;
        juce::uint64 palette = 0;
        int mode = 0, columns = 0;
        BeatGrid grid;
        bool operator== (const BodyKey&) const = default;
    };
    BodyKey currentBodyKey() const;
    BeatGrid currentBeatGrid() const;
    // The odd bars' shade and the grid lines; either may be left out.
    void paintBeatGrid (juce::Graphics&, const BeatGrid&, bool shadeBars = true, bool lines = true) const;
    struct SpectrogramLayout
    {
        double start = 0.0, end = 0.0;
        int width = 1, hop = SpectrogramCache::minimumHop;
        juce::int64 frames = 0;
        std::vector<std::pair<int, int>> rows; // per image row: the bands it spans
        juce::int64 frameAt (double seconds, double sampleRate) const
        {
            return (juce::int64)std::floor (seconds * sampleRate / hop + 0.5);
        }
    };
    struct ChunkCursor
    {
        juce::int64 index = -1;
        std::shared_ptr<const SpectrogramCache::Chunk> chunk;
    };
    SpectrogramLayout spectrogramLayout (int width, int height);
    // One image column of dB values (height of them); false while frames are missing.
    bool spectrogramColumn (const SpectrogramLayout&, int x, ChunkCursor&, float* out);
    void paintSpectrogramColumns (juce::Image& image, bool onlyUnfinished);
    void requestSpectrogram (const SpectrogramLayout&);
    void paintChannels (juce::Graphics&, juce::Rectangle<int> clip);
    void paintPitch (juce::Graphics&);
    void pitchMouseDown (const juce::MouseEvent&);
    void pitchMouseDrag (const juce::MouseEvent&);
    void pitchMouseUp();
    void setPitchSelection (std::vector<int> ids, bool notify);
    void setHoveredNote (int index);
    void paintOverlayTexts (juce::Graphics&);
    void paintClipHandles (juce::Graphics&);
    void paintPlayhead (juce::Graphics&);
    void paintHoverLine (juce::Graphics&);
    void repaintHoverAt (int x);
    juce::Colour backgroundColour() const;
    void repaintSeconds (double a, double b);
    void reportSelection (bool final);

    std::shared_ptr<const juce::AudioBuffer<float>> audio;
    double rate = 44100.0;
    WaveformLevelCache levels;
    int viewMode = waveformMode;
    bool sliceSelect = false;
    double selectionStart = -1.0, selectionEnd = -1.0;
    double visibleStart = 0.0, visibleEnd = 0.0;
    double playheadSeconds = -1.0;
    std::vector<int> sliceMarkers;
    int selectedSlice = -1;
    juce::Colour waveColour{0xff4a9fff};
    juce::Colour background;
    juce::String emptyText, statusText, contextText;
    juce::String infoLabel;
    juce::GlyphArrangement infoGlyphs;
    juce::Rectangle<float> infoGlyphBounds;
    void paintInfoLabel (juce::Graphics&);
    void paintRightEdge (juce::Graphics&);
    float gain = 1.0f;
    int dragMode = dragNone;
    ClipHandleValues handles, handlesAtDrag;
    double handleOffsetBeats = 0.0, handleLengthBeats = 0.0, handleSecondsPerBeat = 0.5;
    float dragStartY = 0.0f;
    int draggedMarker = -1;
    bool selectionStartFollowsMarker = false, selectionEndFollowsMarker = false;
    double dragAnchor = 0.0;
    float dragPressX = 0.0f, dragCurrentX = -1.0f; // -1: the pointer has not moved yet
    bool clipRecording = false;
    bool showClipHandles = true;
    void paintPlayRegion (juce::Graphics& g);
    void paintGainReadout (juce::Graphics& g);
    int paints = 0, bodyRenders = 0;
    std::shared_ptr<const PitchContour> contour;
    float pitchProgress = -1.0f;
    double topMidi = 72.0, bottomMidi = 48.0;
    std::vector<PitchLaneNote> laneNotes;
    std::vector<float> retuneCurve;
    bool pitchStale = false;
    std::vector<int> selectedNotes, marqueeBase;
    int hoveredNote = -1;
    int pitchDragNote = -1; // note id under a note drag
    juce::Point<float> pitchPress;
    float pitchDragCents = 0.0f;
    bool pitchDragStarted = false, marqueeAdditive = false;
    bool splitPreviewShown = false;
    float splitPreviewX = -1.0f;
    int hoverX = -1;
    int hoveredMarker = -1, hoveredHandle = 0;
    void updatePointerFeedback (juce::Point<float> position);
    juce::String hoverText;
    juce::GlyphArrangement hoverGlyphs;
    juce::Rectangle<float> hoverTextBounds;
    juce::Rectangle<float> marquee;
    juce::Image body;
    BodyKey bodyKey;
    SpectrogramCache spectrogram;
    int spectrogramArrivals = 0, drawnArrivals = 0, spectrogramRenders = 0;
    bool spectrogramComplete = false;
    std::vector<char> spectrogramColumnsDone;
};
} // namespace Virodad

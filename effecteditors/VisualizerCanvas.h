#pragma once

#include "effecteditors/EditorVisualizer.h"
#include "widgets/PolylineRaster.h"

#include <array>
#include <limits>
#include <vector>

class VisualizerEffectProcessor;

// What the visualizer editor draws in five of its six modes: the waveform,
// the two spectra, the scrolling spectrogram, peak and RMS meters and the
// stereo field as a receding stack of rows (the Scope mode's trace is the
// panel's oscilloscope, over the scope backdrop). It draws from its own
// copies, taken from the processor under the processor's analysis flag,
// which it only tries: a held flag leaves the last copies in place. The
// static parts of each mode are drawn once into a background image and kept
// until the mode, the size or the theme changes; the 3D field's frozen rows are
// one more picture, drawn ahead between freezes. Message thread.
class VisualizerCanvas : public EditorVisualizer
{
public:
    static constexpr int scopeSize = 2048, numBins = 1024, historyFrames = 256;

    struct Copies
    {
        std::array<float, scopeSize> left{}, right{};
        int write = 0;
        std::array<float, numBins> spectrumLeft{}, spectrumRight{};
        // The spectrogram history: frames x bins magnitudes, the frame to be written next, and the
        // processor's count of frames written (copied only when that count moved).
        std::vector<float> history;
        int historyWrite = 0, frames = 0, bins = 0, generation = -1;
        float peakLeft = 0.0f, peakRight = 0.0f, rmsLeft = 0.0f, rmsRight = 0.0f;
        double sampleRate = 44100.0;
        bool valid = false;
    };

    VisualizerCanvas();
    void setMode (int displayMode, int channelMode);
    int getMode() const noexcept { return mode; }
    void setPaused (bool p);
    bool isPaused() const noexcept { return paused; }
    // Copies the processor's buffers when its flag is free; false when it was held.
    bool pull (VisualizerEffectProcessor& p);
    // How often the processor's buffers were taken.
    int getPulls() const noexcept { return pulls; }
    Copies& copies() noexcept { return data; }
    // Forgets every copy (a new processor, or none).
    void clearCopies();
    void clearHistory();
    int getGenerationDrawn() const noexcept { return generationDrawn; }
    // The spectrum display curves as last smoothed (the left one carries the mono sum).
    const std::vector<float>& getDisplayCurve (int channel) const noexcept { return channel == 0 ? displayLeft : displayRight; }
    // The raw spectrum of n bins as P display points in dB (20 Hz .. 20 kHz, tilted 4.5 dB per octave).
    static void mapSpectrum (const float* bins, int n, double sampleRate, int points, std::vector<float>& out);
    // Background pictures rebuilt so far (mode, size or theme changes only).
    int getBackgroundBuilds() const noexcept { return backgroundBuilds; }
    // Pictures of the 3D field's ground and frozen rows drawn so far (one per freeze, size or theme change).
    int getFieldPictureBuilds() const noexcept { return fieldPictureBuilds; }

    // The amplitude grid of the waveform and scope: lines at +1 .. -1 across the plot, labels
    // in 16 x 10 boxes at the drawing rectangle's left edge.
    static void drawAmplitudeGrid (juce::Graphics& g, juce::Rectangle<float> drawing, juce::Rectangle<float> plot);
    // The spectrogram's colour at t (0..1): five shades of the primary accent's hue.
    static juce::Colour spectrogramColour (float t);

    std::function<void()> onClicked;
    // The clock the spectrum's frame weight and the 3D field read (milliseconds); tests fix it.
    std::function<double()> nowMs = [] { return juce::Time::getMillisecondCounterHiRes(); };
    // The 3D field's history: rows x points values, row 0 the oldest; R = clamp(h / 4, 18, 40)
    // rows of clamp(w / 3, 80, 180) + 1 points, a row frozen every 120 ms.
    int getFieldRows() const noexcept { return fieldRowCount; }
    int getFieldPoints() const noexcept { return fieldPointCount; }
    float fieldValue (int row, int point) const noexcept { return fieldHistory[(size_t) (row * fieldPointCount + point)]; }
    void updateField (int rows, int points);
    // The meter read-outs as last written ("L", "R", "M") and how often one was rebuilt.
    const juce::String& getMeterText (int slot) const noexcept { return meterTexts[(size_t) slot].text; }
    int getMeterTextBuilds() const noexcept { return meterTextBuilds; }
    void mouseDown (const juce::MouseEvent&) override;

protected:
    void paintPicture (juce::Graphics& g) override;
    bool paintsOwnBackground() const override { return true; }

private:
    struct CachedPicture;
    float pixelScale = 1.0f;
    juce::Point<int> pixelSize() const;
    const CachedPicture& backgroundPicture (juce::Rectangle<float> r);
    void drawBackground (juce::Graphics& g, juce::Rectangle<float> r);
    void paintBackgroundPicture (juce::Graphics& g, juce::Rectangle<float> r);
    void paintWaveform (juce::Graphics& g, juce::Rectangle<float> r);
    void paintSpectrum (juce::Graphics& g, juce::Rectangle<float> r);
    void paintSpectrogram (juce::Graphics& g, juce::Rectangle<float> r);
    void fillSpectrogramImage (int w, int h);
    void paintMeters (juce::Graphics& g, juce::Rectangle<float> r);
    void paintField (juce::Graphics& g, juce::Rectangle<float> r);
    struct FieldFrame;
    void paintFieldRow (const Virodad::PolylineRaster::Targets& s, int row, int historyRow, const FieldFrame& f);

    int mode = 4, channels = 0;
    bool paused = false;
    Copies data;

    // A cached picture drawn each frame: inside its opaque area copied without blending, only
    // the margins and corners blended.
    struct CachedPicture
    {
        juce::Image image, opaque;
        juce::Rectangle<int> opaqueArea;
        float scale = 1.0f; // pixels a unit
        void split (juce::Rectangle<float> inner, float pixelScale);
        void draw (juce::Graphics& g, juce::Rectangle<int> bounds) const;
        // Takes the other picture's pixels, keeping this one's images when the sizes match.
        void copyPixelsFrom (const CachedPicture& other);
        // Where traces drawn over the picture go, inside clip: the opaque copy and the margins around it.
        Virodad::PolylineRaster::Targets targets (juce::Rectangle<int> clip);
    };
    // The frame's picture: a copy of the background or of the 3D field's picture with the live traces drawn in.
    CachedPicture layer;
    Virodad::PolylineRaster raster;
    struct Background
    {
        CachedPicture picture;
        int mode = -1, width = 0, height = 0;
        juce::uint64 generation = 0;
    } background;
    int backgroundBuilds = 0;

    std::vector<float> displayLeft, displayRight, points, monoBins;
    double lastSpectrumMs = 0.0;

    juce::Image spectrogram;
    std::array<juce::PixelARGB, 256> colourTable{};
    bool colourTableBuilt = false;
    juce::uint64 colourTableGeneration = 0;
    int generationDrawn = -1;
    std::vector<int> binOfRow;
    std::vector<juce::uint8> columnIndex;
    std::vector<float> levelThresholds;

    std::vector<float> fieldHistory, fieldCurrent;
    int fieldRowCount = 0, fieldPointCount = 0;
    double lastShiftMs = 0.0;
    // Counts the history's shifts and resets: the frozen rows' picture is redrawn when they move.
    int fieldShifts = 0, fieldResets = 0;
    struct FieldCache
    {
        CachedPicture picture, next;
        int width = 0, height = 0, rows = 0, points = 0, shifts = -1, resets = -1;
        bool paused = false;
        juce::uint64 generation = 0;
        // The screen points of the last row drawn into each picture (in the finished one the
        // newest frozen row, where the live row's links start).
        std::vector<juce::Point<float>> carried, nextCarried;
        // Rows of the next picture drawn so far, -1 before it is started.
        int nextRows = -1;
    } fieldCache;
    int fieldPictureBuilds = 0;
    std::vector<juce::Point<float>> previousRowPoints, rowPoints, tracePoints;
    struct MeterText
    {
        int tenths = std::numeric_limits<int>::min();
        juce::String text;
    };
    std::array<MeterText, 3> meterTexts;
    int pulls = 0;
    int meterTextBuilds = 0;
    void paintMeter (juce::Graphics& g, juce::Rectangle<float> r, float peak, float rms, juce::Colour c, int slot);
};

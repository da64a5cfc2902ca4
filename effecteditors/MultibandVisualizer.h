#pragma once

#include "effecteditors/EditorVisualizer.h"
#include "effects/processors/MultibandState.h"
#include "widgets/PolylineRaster.h"

#include <array>
#include <functional>
#include <vector>

// The multiband compressor's graph: the output spectrum, one region per band
// with its potential reduction, the total response, band badges and the
// read-out. Bands are added by double-click, dragged sideways and up and
// down, their edges dragged (a touching neighbour follows), the ratio set on
// the wheel and a band soloed with Alt. Edits change the working copy and go
// to the panel through the callbacks; the panel pushes its state back.
class MultibandVisualizer : public EditorVisualizer
{
public:
    MultibandVisualizer();

    std::function<void (int)> onSelectedBandChanged;
    std::function<void (const MultibandState&)> onStateChanged;
    std::function<void (int, float, float)> onBandEdgesChanged;
    std::function<void (int, float)> onThresholdChanged;
    std::function<void (int, float)> onRatioChanged;
    std::function<void (int, int)> onLinkToController;
    std::function<void (juce::Rectangle<int>)> onSidechainSourceRequested;
    std::function<void (int)> onSoloBand;

    MultibandState displayState, workingState;
    std::array<float, 96> spectrum{};
    bool spectrumHeld = false;
    int soloBand = -1;

    void setSampleRate (double rate);
    void setBandMeters (const float* reductionDb6);
    void selectBand (int band);
    void clampSelectedBand();
    int getSelectedBand() const noexcept { return selectedBand; }
    void invalidate() noexcept { responseValid = false; }

    juce::Rectangle<float> getPlot() const noexcept;
    float xOf (double hz) const noexcept;
    double frequencyAt (float x) const noexcept;
    float yOf (float db) const noexcept;
    juce::Rectangle<float> badgeOf (int band) const noexcept;
    // A free gap around the frequency (at least a third of an octave), or false.
    bool freeGapAt (double hz, float& low, float& high) const;
    void addBandAt (double hz);
    // The band context menu's ids: 1..9 a value pop-up for parameter id - 1,
    // 20 enabled, 21 ext, 23 reset, 24 remove, 100..109 link parameter id - 100.
    void handleBandMenuResult (int band, int id);
    // The one-item "Add Band Here" menu at the mouse, and the band menu at a screen point.
    void showAddBandMenu (double hz);
    void showBandContextMenu (int band, juce::Point<int> screen);
    // A value pop-up pointing at the band's badge; the value reaches the callback
    // only while this graph exists.
    void showValuePopup (int band, const juce::String& title, float value, float minimum, float maximum,
                         std::function<void (float)> onValue);
    // Stores a typed value for band b's parameter (edges kept between the
    // neighbours and a third of an octave from the other edge) and reports it.
    void applyTypedValue (int band, int param, float value);
    int getResponseBuilds() const noexcept { return responseBuilds; }
    int getCrossoverBuilds() const noexcept { return crossoverBuilds; }
    // Pictures of the backdrop (panel, grid, labels) and of it under the spectrum's whole gradient.
    int getBackdropBuilds() const noexcept { return backdropBuilds; }
    int getFilledBuilds() const noexcept { return filledBuilds; }
    // "Low Edge", "High Edge", "Threshold", ... "Stereo Link".
    static juce::String paramTitle (int param);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

protected:
    void paintPicture (juce::Graphics& g) override;
    bool paintsOwnBackground() const override { return true; }

private:
    struct Hit
    {
        int band = -1, part = 0; // 1 body, 2 low edge, 3 high edge
    };
    Hit hitTest (juce::Point<float> p) const;
    void rebuildResponse (juce::Rectangle<float> plot);
    void rebuildPaths();
    // The total response at the cached points for these band gains (dB), as plot points.
    void responsePoints (const std::array<float, 6>& gains, std::vector<juce::Point<float>>& out) const;
    static juce::Path pathThrough (const std::vector<juce::Point<float>>& points);
    void commit();

    int selectedBand = 0, hoveredBand = -1, hoverPart = 0;
    int dragBand = -1, dragPart = 0, linkedBand = -1;
    float startLow = 0.0f, startHigh = 0.0f, startThreshold = 0.0f, lowerLimit = 20.0f, upperLimit = 20000.0f;
    juce::Point<float> startMouse;
    float mouseX = -1.0f;
    double sampleRate = 44100.0;
    std::array<float, 6> reductionDb{};
    // The panel, grid and labels, drawn again only when the size changes, and the same under the
    // spectrum's whole gradient (filledFor: backdropBuilds, and the theme's generation); the frame,
    // a copy of the backdrop with the spectrum and then the bands drawn in.
    juce::Image backdrop, backdropFilled, frame;
    int backdropBuilds = 0, filledFor = -1, filledBuilds = 0;
    juce::uint64 filledGeneration = 0;
    Virodad::PolylineRaster raster;
    void paintBackdrop (juce::Graphics& g);
    // Each band's tint, potential reduction region and live reduction region, in band order.
    void paintBandLayer (const Virodad::PolylineRaster::Target& target, juce::Rectangle<float> plot);
    // Brings the live curve and regions up to the band meters; true when a band is reducing.
    bool updateLiveReduction();

    // Response cache: crossover segment responses at every second pixel.
    std::vector<float> pointX;
    std::array<std::vector<float>, 6> bandResponse;
    std::vector<float> residual;
    // The static response and the live one; each band's
    // potential and live reduction region lies between the static curve and its own.
    std::vector<juce::Point<float>> staticPoints, livePoints;
    juce::Path staticPath, livePath;
    std::array<std::vector<juce::Point<float>>, 6> regionCurves, liveRegionCurves;
    MultibandState cachedState;
    juce::Rectangle<float> cachedPlot;
    double cachedRate = 0.0;
    bool responseValid = false, liveValid = false, crossoverBuilt = false;
    int responseBuilds = 0, crossoverBuilds = 0;
};

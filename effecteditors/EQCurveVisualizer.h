#pragma once

// The curve EQ's graph: spectrum, band areas, the summed curve and one handle
// per band over 20 Hz..20 kHz and +-24 dB. It never owns the EQ's state: the
// owner hands it the shown state (modulated, cleared `enabled` while muted)
// and the working state; gestures edit the working copy and report it. Curve
// paths are rebuilt only when the plot, the sample rate or a band changed.
// Menus answer through a weak reference. Message thread.

#include "effecteditors/EQGraphDrawing.h"
#include "effects/eqcurve/EQCurveState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

class EQCurveVisualizer : public juce::Component
{
public:
    static constexpr int maxBands = EQCurveDspState::maxBands;

    std::function<void (int)> onBandSelected;
    std::function<void (const EQCurveState&)> onStateChanged;
    std::function<void (int, float, float)> onBandMoved;
    std::function<void (int, float)> onBandQChanged;
    std::function<void (int, int)> onBandSlopeChanged;
    std::function<void (int, float)> onDynamicRangeChanged;
    std::function<void (int, float)> onDynamicThresholdChanged;
    std::function<void (int, int)> onLinkToController;
    std::function<void (juce::Rectangle<int>)> onChooseSidechainSource;
    std::function<void (int)> onSoloBandChanged;

    EQCurveVisualizer();

    void setState (const EQCurveState& shown, const EQCurveState& working);
    void setSampleRate (double rate);
    void selectBand (int band);
    // The analyser's 96 bins (0..1); ignored while the display is frozen.
    void updateSpectrum (const float* bins, bool available);
    // The gain change a dynamic band applies right now (dB); true when it moved.
    bool setLiveDynamicGain (int band, float db);
    int getLiveCurveBuildCount() const noexcept { return liveCurveBuildCount; }
    double getSampleRate() const noexcept { return sampleRate; }
    bool isSpectrumLive() const noexcept { return spectrumLive; }
    bool hasLiveDynamicCurve (int band) const { return band >= 0 && band < maxBands && !liveCurves[(size_t) band].path.isEmpty(); }

    juce::Rectangle<float> getPlotArea() const;
    float bandHandleY (int band) const;
    juce::Point<float> handleCentre (int band) const;
    juce::Point<float> dynamicHandleCentre (int band) const;
    int hitTestBandHandle (juce::Point<float> p) const;
    int hitTestDynamicHandle (juce::Point<float> p) const;

    void showAddBandMenu (float frequency);
    void handleAddBandMenuResult (float frequency, int id);
    void showBandContextMenu (int band, juce::Point<int> position);
    void handleBandMenuResult (int band, int id);
    void showValuePopup (int band, const juce::String& title, float value, float minimum, float maximum,
                         std::function<void (float)> onCommit);
    // The value call-outs of the band menu commit here (band, field id of the menu, value).
    void commitBandValue (int band, int id, float value);
    void notifyStateChanged();

    const EQCurveState& getWorkingState() const noexcept { return workingState; }
    const EQCurveState& getDisplayState() const noexcept { return displayState; }
    // The band heard alone, set by the owner's listen button (no callback).
    void setSoloBand (int band);
    int getSelectedBand() const noexcept { return selectedBand; }
    int getSoloBand() const noexcept { return soloBand; }
    int getPathBuildCount() const noexcept { return pathBuildCount; }
    int getCurveLayerRenderCount() const noexcept { return curveLayerRenders; }
    bool isDisplayFrozen() const noexcept { return freezeDisplay; }
    juce::String readoutText() const;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    float xOf (float hz) const;
    float hzAt (float x) const;
    float yOf (float db) const;
    float dbAt (float y) const;
    void clampSelectedBand();
    void rebuildCurvePaths();
    void drawCurves (juce::Graphics& g);
    void drawListenRegion (juce::Graphics& g);
    void drawBandHandle (juce::Graphics& g, juce::Rectangle<float> plot, int band);
    void buildLiveDynamicCurve (int band);

    EQCurveState displayState, workingState;
    EqSpectrumFrame spectrum;
    bool spectrumLive = false, freezeDisplay = false;
    int draggedBand = -1, hoveredBand = -1, soloBand = -1, draggedDynamicBand = -1, hoveredDynamicBand = -1;
    int selectedBand = 0;
    float hoverX = -1.0f;
    double sampleRate = 44100.0;
    std::array<float, maxBands> liveDynamicGainDb{};

    // Curve caches, keyed on the plot, the sample rate and each band.
    std::vector<float> gridX, gridHz;
    juce::Rectangle<float> gridPlot;
    double gridRate = 0.0;
    struct BandCurve
    {
        std::vector<float> magnitudes, dynamicMagnitudes;
        EQBandState builtFrom;
        bool valid = false;
        juce::Path area, dynamicRegion, dynamicOutline;
        float extremeY = 0.0f;
        bool pathsCurrent = false; // the paths match the magnitudes and the plot
    };
    std::array<BandCurve, maxBands> bands;
    juce::Path sumCurve, sumArea;
    EQCurveState pathsState;
    juce::Rectangle<float> pathsPlot;
    double pathsRate = 0.0;
    bool pathsValid = false;
    int pathBuildCount = 0;
    // The curve a dynamic band draws at its live gain; rebuilt only when that gain or the paths moved.
    struct LiveCurve
    {
        juce::Path path;
        float builtFor = 0.0f;
        bool valid = false;
    };
    std::array<LiveCurve, maxBands> liveCurves;
    int liveCurveBuildCount = 0;
    // The bands' areas, the dynamic regions and the sum curve change only with
    // the paths or the highlighted band: drawn once into a layer that each
    // repaint blits under the live curves.
    struct CurveLayerKey
    {
        juce::Rectangle<int> area;
        int paths = -1, hovered = -1, dragged = -1, selected = -1, hoveredDynamic = -1, draggedDynamic = -1, bandCount = 0;
        juce::uint64 palette = 0;
        float scale = 0.0f;
        bool operator== (const CurveLayerKey&) const = default;
    } curveLayerKey;
    juce::Image curveLayer;
    // The layer's runs of tiles that hold anything, as views into it and their
    // offsets in layer pixels: most of the plot is empty, and blending empty
    // pixels was a third of a frame.
    std::vector<std::pair<juce::Image, juce::Point<int>>> curveLayerRuns;
    void findCurveLayerRuns();
    bool curveLayerFilled = false;
    int curveLayerRenders = 0;
    void drawStillCurves (juce::Graphics& g);

    JUCE_DECLARE_WEAK_REFERENCEABLE (EQCurveVisualizer)
};

#pragma once

#include "effecteditors/EditorPanelBase.h"
#include "effecteditors/EffectResizeHandle.h"
#include "effects/processors/ThreeBandEQState.h"

#include <array>
#include <functional>

// The three-band EQ's response over its output spectrum, with a draggable
// handle per band (frequency sideways, gain up and down, Q on the wheel).
class EQCurve3Visualizer : public EditorVisualizer
{
public:
    EQCurve3Visualizer();

    void setBands (const ThreeBandEQState& s);
    const ThreeBandEQState& getBands() const noexcept { return bands; }
    void setSpectrum (const float* bins96, bool available);
    void setSampleRate (double rate);
    juce::Rectangle<float> getPlot() const noexcept;
    juce::Point<float> handlePosition (int band) const noexcept;
    void showHandleContextMenu (int band, juce::Point<int> screenPosition);
    int getHovered() const noexcept { return hovered; }
    // "Mid: 1235 Hz, -3.5 dB" for the hovered handle; empty while none is
    // hovered or a handle is dragged.
    juce::String hoverReadout() const;
    // Whether a live spectrum is drawn under the curve.
    bool isSpectrumShown() const noexcept { return spectrumValid && spectrumActive; }

    std::function<void (int, float, float)> onBandMoved;
    std::function<void (int, float)> onBandQChanged;
    std::function<void (int)> onBandReset;
    // Where the live spectrum comes from on each tick; false when unbound.
    std::function<bool (float*, double&)> readLiveSpectrum;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

protected:
    bool advance() override;
    void paintPicture (juce::Graphics& g) override;

private:
    int hitBand (juce::Point<float> p) const;
    void drawResponse (juce::Graphics& g, juce::Rectangle<float> plot) const;
    // The ground, the level and frequency grids and their labels: drawn once
    // into a layer keyed on the size, the palette and the pixel scale, which
    // each frame blits under the spectrum and the curve.
    void drawGrid (juce::Graphics& g) const;
    struct GridKey
    {
        juce::Rectangle<int> bounds;
        juce::uint64 palette = 0;
        float scale = 0.0f;
        bool operator== (const GridKey&) const = default;
    } gridKey;
    juce::Image gridLayer;
    // The response (band areas, the sum and its glow) moves only with the
    // bands, the highlighted handle and the rate: a layer over the spectrum.
    struct ResponseKey
    {
        GridKey grid;
        std::array<float, 9> values{};
        bool enabled = false;
        int hovered = -1, dragged = -1;
        double rate = 0.0;
        bool operator== (const ResponseKey&) const = default;
    } responseKey;
    juce::Image responseLayer;

    ThreeBandEQState bands;
    std::array<float, 96> spectrum{};
    bool spectrumValid = false, spectrumActive = false;
    double sampleRate = 44100.0;
    int dragged = -1, hovered = -1;
};

// One band's shape as a small curve: 0 peak, 1 low shelf, 2 high shelf.
class EQCurve3BandIcon : public juce::Component, public juce::SettableTooltipClient
{
public:
    EQCurve3BandIcon (int kind, int band, const juce::String& tip);
    void paint (juce::Graphics& g) override;

private:
    int kind;
    juce::Colour colour;
};

// "eqcurve3": the response graph with its three handles, band icons and
// nine knobs; the grip on the right widens the graph by up to 600 px.
class EQCurve3InternalEffect : public AudioRecordEditor<ThreeBandEQState>
{
public:
    EQCurve3InternalEffect();
    int getPanelWidth() const override { return 280 + record.vizExtraWidth; }
    void setState (const juce::var& state) override;
    void paint (juce::Graphics&) override;
    // Frames handed in from outside, for a panel drawn off-screen; on screen
    // the graph reads its bound processor itself (so it claims no feed).
    void setSpectrumSampleRate (double rate) override { graph.setSampleRate (rate); }
    void updateSpectrum (const float* bins96, bool newFrame) override
    {
        if (newFrame)
            graph.setSpectrum (bins96, true);
    }

    EQCurve3Visualizer graph;
    Virodad::EffectResizeHandle resizeHandle;
    std::array<std::unique_ptr<EQCurve3BandIcon>, 3> icons;

    // The grip's drag: extra width = start + dx, within 0..600.
    void setExtraWidth (int width);

protected:
    void layoutBody (juce::Rectangle<int> body) override;
    void pushTargets() override;
    bool mirrorsEnabled() const override { return true; }
    void applyPanelRules() override;

private:
    void fromGraph();
};

// The module's process-wide spectrum colour table: six colours from blue to
// magenta, then the same six again, made on first use. Only tests read it:
// the editor's drawing does not, and no theme here carries spectrum colours
// to write into it. Message thread only.
std::array<juce::Colour, 12>& eq3SpectrumColours();

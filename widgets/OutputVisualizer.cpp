/*
 * Draws the master output in one of five modes and fades two small MIDI lights, each component on
 * its own clock. A tick of the output view first calls the owner, which writes samples, levels and
 * bands into the public members; paint() later reads those same members. A repaint that a thinned
 * tick may not make is kept as a debt, which the next painting tick or rest() settles. The
 * oscilloscope picture comes from a child component, so a mode change also switches that child's
 * visibility. The MIDI lights stop their clock once both are dark, and a flash starts it again.
 */
#include "widgets/OutputVisualizer.h"

#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"

#include <utility>

OutputVisualizer::OutputVisualizer (std::unique_ptr<juce::Component> scope)
    : Virodad::UiClockedTimer (this, Virodad::UiClockedTimer::ownerBound), scopeView (std::move (scope))
{
    if (scopeView != nullptr)
    {
        // Clicks on the trace must fall through to this view, or the mode could not be changed
        // while the oscilloscope is shown.
        scopeView->setInterceptsMouseClicks (false, false);
        // Added without being made visible, since the view starts in waveform mode; setMode()
        // shows it later.
        addChildComponent (*scopeView);
        // Stays null for any other kind of component, and pushWaveform() then fills only the two
        // rings.
        trace = dynamic_cast<OscilloscopeView*> (scopeView.get());
    }
    setTooltip (tooltipText);
    startTimerHz (tickHz);
}

OutputVisualizer::~OutputVisualizer()
{
    stopTimer();
}

void OutputVisualizer::wake()
{
    if (!isTimerRunning())
        startTimerHz (tickHz);
}

// A null right channel repeats the left one. With the write index at 510, four samples land in
// 510, 511, 0 and 1 and leave the index at 2, the oldest sample and the next to be overwritten. A
// block longer than the ring keeps just its last 512 samples.
void OutputVisualizer::pushWaveform (const float* left, const float* right, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        waveformLeft[(size_t)ringWriteIndex] = left[i];
        waveformRight[(size_t)ringWriteIndex] = right != nullptr ? right[i] : left[i];
        if (trace != nullptr)
        {
            const float mid = 0.5f * (waveformLeft[(size_t)ringWriteIndex] + waveformRight[(size_t)ringWriteIndex]);
            trace->pushSamples (&mid, 1);
        }
        ringWriteIndex = (ringWriteIndex + 1) % ringSize;
    }
}

// The number is stored as given: outside the five modes paint() draws the bare panel and modeTag()
// gives an empty text.
void OutputVisualizer::setMode (int newMode)
{
    mode = newMode;
    if (scopeView != nullptr)
        scopeView->setVisible (mode == scopeMode);
    repaint();
}

void OutputVisualizer::applyMenuResult (int result)
{
    // Menu ids are one above the modes because 0 means dismissed: result 3 selects mode 2, the
    // spectrum.
    if (result >= 1 && result <= modeCount)
        setMode (result - 1);
}

juce::String OutputVisualizer::modeTag (int m)
{
    // The order must follow the Mode enum, as must the menu names in mouseDown().
    static const char* tags[] = {"WAVE", "SCOPE", "SPEC", "VU", "LUFS"};
    return m >= 0 && m < modeCount ? tags[m] : "";
}

void OutputVisualizer::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        static const char* names[] = {"Waveform", "Oscilloscope", "Spectrum", "VU Meters", "Loudness"};
        juce::PopupMenu menu;
        for (int i = 0; i < modeCount; ++i)
            menu.addItem (i + 1, names[i], true, mode == i);
        // The menu answers after this function has returned, when the view may already be deleted;
        // the weak reference is null by then.
        juce::WeakReference<OutputVisualizer> safe (this);
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                            [safe] (int result)
                            {
                                if (auto* view = safe.get())
                                    view->applyMenuResult (result);
                            });
        return;
    }
    // Wraps from the last mode to the first: (4 + 1) % 5 is 0.
    setMode ((mode + 1) % modeCount);
}

void OutputVisualizer::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void OutputVisualizer::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void OutputVisualizer::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    Virodad::drawSoftShadow (g, bounds, 4.0f, false, Virodad::buttonShadowColour(), true);
    Virodad::fillThemedPanel (g, bounds, 4.0f, 1.0f, 0.0f, 1.0f, false);
    const auto content = getLocalBounds().reduced (3);
    switch (mode)
    {
        case waveformMode:
            Virodad::paintOutputWaveform (g, content, waveformLeft.data(), waveformRight.data(), ringWriteIndex);
            break;
        case scopeMode:
            // Only the centre line is drawn here; the child paints its trace over it afterwards.
            g.setColour (ThemePalette::instance().app.grid.centerLine);
            g.drawHorizontalLine (content.getY() + content.getHeight() / 2, (float)content.getX(),
                                  (float)content.getRight());
            break;
        case spectrumMode:
            // Without a provider the painter gets 0, while a provider's rate is raised to at least
            // 1.
            Virodad::paintOutputSpectrum (g, content.toFloat(), spectrum.data(),
                                          sampleRateProvider ? juce::jmax (sampleRateProvider(), 1.0) : 0.0);
            break;
        case vuMode: Virodad::paintVuMeters (g, content, levels); break;
        case loudnessMode: Virodad::paintLoudnessBars (g, content, levels); break;
        default: break;
    }
}

// Runs after the children, so the trace cannot cover the mode tag or the hover frame.
void OutputVisualizer::paintOverChildren (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    g.setColour (palette.app.visualizer.modeLabel.brighter (0.5f));
    g.setFont (juce::Font (9.0f));
    g.drawText (modeTag (mode), getLocalBounds().reduced (2), juce::Justification::bottomRight, false);
    if (hovered)
    {
        g.setColour (palette.accent.primary.withAlpha (0.7f));
        g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (0.5f), 4.0f, 1.0f);
    }
}

void OutputVisualizer::resized()
{
    // The inset of 3 matches the content area in paint(). A view narrower than 6 pixels gives a
    // width of 0, not a negative one.
    if (scopeView != nullptr)
        scopeView->setBounds (3, 3, juce::jmax (0, getWidth() - 6), juce::jmax (0, getHeight() - 6));
}

void OutputVisualizer::rest()
{
    stopTimer();
    if (std::exchange (repaintOwed, false))
        repaint();
}

void OutputVisualizer::timerCallback()
{
    // Peaks, levels and bands fall per tick, so every tick samples; a loaded interface
    // thins only the painting, and what the skipped ticks changed is painted by the next.
    ++tickCount;
    // With a divider of 3, ticks 3, 6 and 9 paint. The lower limit of 1 prevents a modulo by zero.
    // This is set before the callback so the owner can ask paintsThisTick().
    paintingTick = tickCount % juce::jmax (Virodad::animationDivider.load (std::memory_order_relaxed), 1) == 0;
    repaintAfterTick = true;
    if (onAnalysisTick)
        onAnalysisTick (*this);
    // The debt only accumulates here: a quiet tick that clears its flag cannot cancel what an
    // earlier, skipped tick still owes.
    repaintOwed = repaintOwed || repaintAfterTick;
    if (paintingTick && repaintOwed)
    {
        repaintOwed = false;
        repaint();
    }
}

// ---- MIDI lights -----------------------------------------------------------------------

MidiActivityLeds::MidiActivityLeds() : Virodad::UiClockedTimer (this, Virodad::UiClockedTimer::ownerBound)
{
    setInterceptsMouseClicks (false, false);
}

MidiActivityLeds::~MidiActivityLeds()
{
    stopTimer();
}

void MidiActivityLeds::flashIn()
{
    inLevel = 1.0f;
    startFading();
    repaint();
}

void MidiActivityLeds::flashOut()
{
    outLevel = 1.0f;
    startFading();
    repaint();
}

void MidiActivityLeds::startFading()
{
    if (!isTimerRunning())
        startTimerHz (30);
}

void MidiActivityLeds::tick()
{
    // Read before the levels drop, so the step that reaches 0 is still painted; otherwise a faint
    // glow would stay on screen.
    const bool falling = inLevel > 0.0f || outLevel > 0.0f;
    // A full flash takes seven ticks to go dark: 0.85, 0.7, 0.55, 0.4, 0.25, 0.1, 0.
    inLevel = juce::jmax (0.0f, inLevel - 0.15f);
    outLevel = juce::jmax (0.0f, outLevel - 0.15f);
    if (falling)
        repaint();
    // Dark lights have nothing to fade: the clock waits for the next flash.
    if (inLevel <= 0.0f && outLevel <= 0.0f)
        stopTimer();
}

// Each light is centred in its half of the height. Bounds of 30 by 25 at the origin give halves of
// 12 and 13, lights at (22, 2) and (22, 14), and a label width of 19.
MidiActivityLeds::Light MidiActivityLeds::layoutLights (juce::Rectangle<int> b)
{
    const int top = b.getHeight() / 2, bottom = b.getHeight() - top;
    const int s = juce::jmin (b.getWidth(), 8);
    // Below 8 pixels of width the light keeps its size and is centred: at width 6 it starts at -1
    // and overhangs both sides by one pixel.
    const int lx = b.getX() + b.getWidth() - s + (s - 8) / 2;
    Light light;
    light.in = {lx, b.getY() + (top - 8) / 2, 8, 8};
    light.out = {lx, b.getY() + top + (bottom - 8) / 2, 8, 8};
    light.labelWidth = juce::jmax (0, b.getWidth() - s - 3);
    return light;
}

void MidiActivityLeds::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds();
    const auto light = layoutLights (b);
    const int top = b.getHeight() / 2;
    g.setFont (9.0f);
    g.setColour (juce::Colour (0xffaaaaaa));
    g.drawText ("IN", b.getX(), b.getY(), light.labelWidth, top, juce::Justification::centredRight, true);
    g.drawText ("OUT", b.getX(), b.getY() + top, light.labelWidth, b.getHeight() - top,
                juce::Justification::centredRight, true);

    const auto& palette = ThemePalette::instance();
    const auto off = palette.app.pluginWindow.background.withSaturation (0.0f).darker (2.0f);
    const auto on = palette.accent.primary;
    for (const auto& [area, level] : {std::pair{light.in, inLevel}, std::pair{light.out, outLevel}})
    {
        g.setColour (off.interpolatedWith (on, level));
        g.fillEllipse (area.toFloat());
        // The halo reaches 2 pixels beyond the light on each side and is dropped for the last,
        // faint steps of the fade.
        if (level > 0.3f)
        {
            g.setColour (on.withAlpha (level * 0.3f));
            g.fillEllipse ((float)area.getX() - 2.0f, (float)area.getY() - 2.0f, 12.0f, 12.0f);
        }
    }
}

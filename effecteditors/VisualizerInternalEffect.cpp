/*
 * Ties the visualizer's state record to its controls, the canvas, the oscilloscope and the bound
 * processor. The control callbacks write the record, and pushTargets carries it on to the canvas,
 * the processor's mono switch, the trace colours and the visibility of each layer. Binding a
 * processor discards the canvas copies and the old scope before a new scope is made. A 30 Hz clock
 * steps the scope on its own path and, under further conditions, lets the canvas pull new buffers
 * and repaint.
 */
#include "effecteditors/VisualizerInternalEffect.h"

#include "effects/processors/VisualizerEffectProcessor.h"
#include "theme/ThemePalette.h"
#include "widgets/SectionSwitches.h"
#include "widgets/ThemedButtons.h"
#include "widgets/ThemedComboBox.h"
#include "widgets/UiFrameClock.h"

namespace
{
// Button order on screen; the control's value is the display mode.
constexpr int screenOrder[] = {4, 1, 2, 3, 0, 5};
// Labels and tips are indexed by mode, not by place on screen: "SCOPE" is entry 4 although
// screenOrder puts its button leftmost.
const char* const longLabels[] = {"WAV", "SPEC", "GRAM", "MTR", "SCOPE", "3D"};
const char* const shortLabels[] = {"WAV", "SPC", "GRM", "MTR", "OSC", "3D"};
const char* const tips[] = {"Draw the raw waveform as it moves through time.", "Draw the frequency spectrum of what is playing.",
                            "Draw the spectrum scrolling over time, so changes leave a trail.", "Draw level meters.",
                            "Draw a triggered oscilloscope, which holds a repeating wave still.",
                            "Draw the stereo field as a three-dimensional shape."};
} // namespace

// The controls are added before the first setSize and setState, because modeButton, modeBox and
// monoToggle look them up by name and dereference the result unchecked.
VisualizerInternalEffect::VisualizerInternalEffect() : AudioRecordEditor ("visualizer")
{
    auto& c = parts.controls;
    // The value is cut to an int and then clamped, so 3.9 selects mode 3 and 7 selects mode 5.
    auto& buttons = c.addButtons ("Display", {"WAV", "SPEC", "GRAM", "MTR", "SCOPE", "3D"}, [this] { return record.displayMode; },
                                  [this] (double v) { record.displayMode = juce::jlimit (0, 5, (int) v); },
                                  [this] { resetDisplayMode(); });
    buttons.shownWhen = [this] { return wide(); };
    for (int m = 0; m < 6; ++m)
    {
        auto& b = *buttons.buttons[(size_t) m];
        b.setTooltip (tips[m]);
        // One radio group in the device panels' button look. The controls set the
        // toggles themselves: a click that toggled would also click the button it turns off.
        b.setLookAndFeel (&Virodad::ThemedControls::InstrumentButtonLF::instance());
        b.setRadioGroupId (1, juce::dontSendNotification);
    }
    // The themed box of the device panels; its ids 1..6 are the modes 0..5.
    auto modes = std::make_unique<Virodad::ThemedControls::ComboBox> ("Mode");
    modes->addItemList ({"Waveform", "Spectrum", "Spectrogram", "Meters", "Scope", "3D Field"}, 1);
    // JUCE keeps combo box id 0 for "nothing selected", hence the shift by one both ways: mode 4
    // is shown as id 5, and id 5 is stored as mode 4.
    auto& box = c.addCodedChoiceBox (std::move (modes), {1, 2, 3, 4, 5, 6}, 5, [this] { return record.displayMode + 1; },
                                     [this] (double id) { record.displayMode = juce::jlimit (0, 5, (int) id - 1); });
    box.shownWhen = [this] { return !wide(); };
    box.combo->setTooltip ("What the display draws. The buttons beside it pick the same modes.");
    auto& mono = c.addInstrumentToggle ("Mono", [this] { return record.channelMode == 1 ? 1.0 : 0.0; },
                                        [this] (double v) { record.channelMode = v >= 0.5 ? 1 : 0; });
    mono.enabledWhen = [this] { return record.displayMode != 2; };
    canvas.onClicked = [this] { togglePause(); };
    // In Scope mode the oscilloscope is shown in place of the canvas, so its clicks need their own
    // way to the same toggle.
    clickPause.onClick = [this] { togglePause(); };
    addChildComponent (backdrop);
    addChildComponent (overlay);
    resizeHandle.setTooltip ("Drag to widen the display (double-click to reset)");
    resizeHandle.onDragStart = [this] (const juce::MouseEvent&) { dragStartWidth = record.extraWidth; };
    // The offset is added to the width held when the drag began, not to the current one: from 190,
    // an offset of 50 gives 240 however many steps led there.
    resizeHandle.onDrag = [this] (int dx) { setExtraWidth (dragStartWidth + dx); };
    // An extra width of 190 makes the panel 400 px wide.
    resizeHandle.onDoubleClick = [this] (const juce::MouseEvent&) { setExtraWidth (190); };
    addAndMakeVisible (resizeHandle);
    setAccentColour (ThemePalette::instance().internalEffects.visualizer);
    setVisualizer (canvas, 0);
    setSize (getPanelWidth(), 320);
    setState (getDefaultState());
    clock.startTimerHz (30);
}

// The clock stops first, so no tick can reach the scope or the canvas while they are torn down.
VisualizerInternalEffect::~VisualizerInternalEffect()
{
    clock.stopTimer();
    if (scope != nullptr)
        scope->removeMouseListener (&clickPause);
}

// Three pointers are compared: the one handed in, the live one and the one last set up here. Only
// when all agree, including all null, is there nothing to do. If the live processor is already the
// right one but was not set up yet, the setup runs directly, since no rebinding is needed.
void VisualizerInternalEffect::setProcessor (VisualizerEffectProcessor* processor)
{
    auto* live = dynamic_cast<VisualizerEffectProcessor*> (getLiveProcessor());
    if (processor == live && live == processorSeen)
        return;
    if (processor != live)
        setBoundProcessor (processor); // rebinds through boundProcessorChanged
    else
        boundProcessorChanged();
}

void VisualizerInternalEffect::dropScope()
{
    if (scope == nullptr)
        return;
    scope->removeMouseListener (&clickPause);
    scope.reset();
}

// Everything taken from the previous processor goes first. Without a live visualizer processor it
// stays that way: no scope exists, and pushTargets then shows the canvas even in Scope mode.
// processorSeen is kept only for comparing and is never dereferenced.
void VisualizerInternalEffect::boundProcessorChanged()
{
    auto* live = dynamic_cast<VisualizerEffectProcessor*> (getLiveProcessor());
    processorSeen = live;
    canvas.clearCopies();
    dropScope();
    if (live != nullptr)
    {
        // The source looks the processor up on every step, so a processor gone meanwhile is never read.
        scope = std::make_unique<TriggeredScope> ([this] (juce::AudioBuffer<float>& buffer) {
            auto* p = dynamic_cast<VisualizerEffectProcessor*> (getLiveProcessor());
            return p != nullptr ? p->drainStereoHistory (buffer) : 0;
        });
        scope->setSamplesPerPixel (4);
        scope->setVerticalZoom (0.8f);
        scopeRate = live->getSampleRate();
        scope->setSampleRate (scopeRate);
        scope->addMouseListener (&clickPause, false);
        addChildComponent (*scope);
        // A newly added child lies above its siblings, so the order is restored here: backdrop
        // behind the trace, pause mark and grip above it.
        backdrop.toBack();
        overlay.toFront (false);
        resizeHandle.toFront (false);
        // layoutBody places the scope only if there is one, so the new scope needs a layout pass
        // to get its bounds.
        resized();
    }
    // The scope was added hidden, and a new processor has not yet been told the mono setting; this
    // call settles both, and the trace colours.
    pushTargets();
}

void VisualizerInternalEffect::applyScopeColours()
{
    // Recorded even without a scope; otherwise each clock tick would find the theme changed and
    // call this again.
    scopeColoursGeneration = ThemePalette::instance().generation;
    if (scope == nullptr)
        return;
    const auto& accent = ThemePalette::instance().accent;
    // Channel 0 carries the right side (or the mono sum), channel 1 the left.
    scope->setTraceColour (0, record.channelMode == 1 ? accent.primary : accent.secondary);
    scope->setTraceColour (1, accent.primary);
}

// The canvas gives way only when Scope mode is chosen and a scope exists, so the panel is not left
// blank without a processor. The overlay is visible whenever the panel is open, as it paints
// nothing unless paused.
void VisualizerInternalEffect::applyVisibility()
{
    const bool open = !isCollapsed(), scopeMode = record.displayMode == 4;
    canvas.setVisible (open && !(scopeMode && scope != nullptr));
    if (scope != nullptr)
        scope->setVisible (open && scopeMode);
    backdrop.setVisible (open && scopeMode && scope != nullptr);
    overlay.setVisible (open);
}

void VisualizerInternalEffect::paintOverChildren (juce::Graphics& g)
{
    AudioRecordEditor::paintOverChildren (g);
    if (!isDrawnMuted() || isCollapsed())
        return;
    // The canvas dims itself; the oscilloscope and its backdrop are dimmed here.
    for (juce::Component* c : {(juce::Component*) &backdrop, (juce::Component*) scope.get()})
        if (c != nullptr && c->isVisible())
            Virodad::drawDimmedSnapshot (g, *c);
}

juce::TextButton& VisualizerInternalEffect::modeButton (int mode) const
{
    return *parts.controls.find ("Display")->buttons[(size_t) juce::jlimit (0, 5, mode)];
}

juce::ComboBox& VisualizerInternalEffect::modeBox() const { return *parts.controls.find ("Mode")->combo; }

juce::Button& VisualizerInternalEffect::monoToggle() const { return *parts.controls.find ("Mono")->toggle; }

// The old width is read before the record is replaced, so the panel is resized only if the width
// really changed. Unlike setExtraWidth, this makes no publishStateToOwner call of its own.
void VisualizerInternalEffect::setState (const juce::var& state)
{
    const int before = record.extraWidth;
    record = VisualizerState::fromVar (state);
    afterStateRead();
    if (record.extraWidth != before)
        sizeToState();
}

// onLayoutChanged comes last, so its receiver already finds the new width.
void VisualizerInternalEffect::sizeToState()
{
    setPanelWidth (getPanelWidth());
    setSize (getPanelWidth(), getHeight());
    if (onLayoutChanged)
        onLayoutChanged();
}

void VisualizerInternalEffect::setExtraWidth (int width)
{
    // Clamping before the comparison keeps a drag beyond the limit quiet: at 600, a request for
    // 700 becomes 600 again and neither resizes nor publishes.
    width = juce::jlimit (0, 600, width);
    if (width == record.extraWidth)
        return;
    record.extraWidth = width;
    sizeToState();
    publishStateToOwner();
}

void VisualizerInternalEffect::resetDisplayMode()
{
    record.displayMode = 4;
    afterStateRead();
    publishStateToOwner();
}

// The canvas holds the pause state that onClockTick reads for both displays; the overlay only
// mirrors it. Pausing is not written to the record.
void VisualizerInternalEffect::togglePause()
{
    canvas.setPaused (!canvas.isPaused());
    overlay.setPaused (canvas.isPaused());
}

void VisualizerInternalEffect::pushTargets()
{
    canvas.setMode (record.displayMode, record.channelMode);
    monoToggle().setTooltip (record.displayMode == 2 ? "The spectrogram always analyses the channels summed to mono."
                                                     : "Sum the channels to mono before drawing, instead of showing each one.");
    applyVisibility();
    // No frame count will equal this value, so the spectrogram is drawn again on the next due tick
    // even if the processor has written no new frame.
    lastGeneration = std::numeric_limits<int>::min();
    if (auto* p = dynamic_cast<VisualizerEffectProcessor*> (getLiveProcessor()))
        p->setMonoSum (record.channelMode == 1);
    applyScopeColours();
}

void VisualizerInternalEffect::updateTabLabels()
{
    // Buttons replace the box from 300 px, but the long labels wait until 360 px; between the two
    // the short ones are used.
    const bool longText = getWidth() >= 360;
    for (int m = 0; m < 6; ++m)
        modeButton (m).setButtonText (longText ? longLabels[m] : shortLabels[m]);
}

void VisualizerInternalEffect::applyPanelRules()
{
    resizeHandle.setVisible (!isCollapsed());
    updateTabLabels();
    applyVisibility();
}

void VisualizerInternalEffect::onClockTick()
{
    // A processor destroyed since it was bound takes its oscilloscope with it.
    if (processorSeen != nullptr && getLiveProcessor() == nullptr)
    {
        // Cleared so that this branch runs once for a lost processor and not on every later tick.
        processorSeen = nullptr;
        canvas.clearCopies();
        dropScope();
        pushTargets();
    }
    if (ThemePalette::instance().generation != scopeColoursGeneration)
        applyScopeColours();
    auto* p = dynamic_cast<VisualizerEffectProcessor*> (getLiveProcessor());
    if (p != nullptr && scope != nullptr)
    {
        // A new rate reaches the scope only when it differs by more than 1 Hz, which leaves
        // rounding differences without effect.
        if (std::abs (p->getSampleRate() - scopeRate) > 1.0)
            scope->setSampleRate (scopeRate = p->getSampleRate());
        if (!canvas.isPaused() && !isDrawnMuted() && scope->isShowing())
            scope->step();
    }
    // In Scope mode with a scope the canvas is hidden, so the tick ends here and no buffers are
    // copied for it.
    if (isCollapsed() || isDrawnMuted() || canvas.isPaused() || !canvas.isShowing() || p == nullptr)
        return;
    // The spectrogram changes only with a new frame.
    const int generation = record.displayMode == 2 ? p->getRowsWritten() : lastGeneration;
    const bool needed = record.displayMode != 2 || generation != lastGeneration;
    // The display is drawn on every n-th tick of the frame divisor; the oscilloscope above steps on each.
    const bool due = ++ticks % std::max (1, Virodad::animationDivider.load (std::memory_order_relaxed)) == 0;
    // With a divisor of 2, every second tick that gets this far may draw, about 15 a second. A
    // spectrogram frame arriving on a skipped tick is still noticed later, because lastGeneration
    // moves only below this return.
    if (!needed || !due)
        return;
    lastGeneration = generation;
    canvas.pull (*p);
    canvas.repaint();
}

// The rows above the display take 2 + 24 + 2 + 22 + 2 = 52 px, and the canvas, backdrop and
// overlay share what is left. Each strip is limited to the height remaining, so a short body gives
// empty areas, not negative ones.
void VisualizerInternalEffect::layoutBody (juce::Rectangle<int> body)
{
    auto& c = parts.controls;
    resizeHandle.setBounds (Virodad::rightEdgeGripBounds (body));
    resizeHandle.toFront (false);
    const int x = body.getX(), y = body.getY(), w = body.getWidth();
    auto area = body;
    auto take = [&area] (int h) { return area.removeFromTop (juce::jmax (0, juce::jmin (h, area.getHeight()))); };
    take (2);
    take (24); // the row of the mode selectors, drawn 2 px into it
    if (wide())
    {
        const int column = w / 6;
        for (int i = 0; i < 6; ++i)
        {
            // The last column takes the division's remainder: a width of 400 gives five columns of
            // 66 and one of 70, each button 4 px narrower than its column.
            const int cw = i < 5 ? column : w - 5 * column;
            modeButton (screenOrder[i]).setBounds (x + i * column + 2, y + 4, juce::jmax (0, cw - 4), 20);
        }
        modeBox().setBounds ({});
    }
    else
        modeBox().setBounds (x + 2, y + 4, juce::jmax (0, w - 4), 20);
    for (auto* ctl : {c.find ("Mode"), c.find ("Display")})
        if (ctl->label != nullptr)
            ctl->label->setBounds ({});
    take (2);
    const auto second = take (22);
    monoToggle().setBounds (x + 2, second.getY(), juce::jmax (0, juce::jmin (w, 80) - 4), 18);
    take (2);
    canvas.setBounds (area);
    backdrop.setBounds (area);
    overlay.setBounds (area);
    if (scope != nullptr)
    {
        // These insets must match the plot in VisualizerScopeBackdrop::paint, or the trace leaves
        // its grid. An area 200 px wide puts the scope 20 px in and 178 px wide; one 10 px wide
        // leaves it no width.
        const int m = juce::jmin (juce::jmax (0, area.getWidth() - 4), 18);
        scope->setBounds (area.getX() + 2 + m, area.getY() + 2, juce::jmax (0, area.getWidth() - 4 - m), juce::jmax (0, area.getHeight() - 4));
    }
}

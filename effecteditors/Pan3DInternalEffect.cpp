/*
 * Runs the 3D panner's panel: controls that edit the record, a scene animated from that record,
 * and a notice when the head-related data can't be loaded. The timer measures the time since its
 * last tick and passes it to advanceOrbit, which turns it into an angle; updateSceneView then maps
 * path and angle to two source positions. Visibility of the scene, the notice and the panel's own
 * captions is decided in applyPanelRules, which checkHrtf calls after each lookup.
 */
#include "effecteditors/Pan3DInternalEffect.h"
#include "effecteditors/EditorLayoutCells.h"

#include "effecteditors/RecordKnobs.h"
#include "effecteditors/SyncDivisionChoice.h"
#include "Common/EffectRoutines.h"
#include "Common/SyncDivision.h"
#include "effects/hrtf/HrtfDataSet.h"
#include "theme/ThemePalette.h"
#include "widgets/MappedControlLayout.h"

// One lookup serves every editor and is handed out by mutable reference. checkHrtf reads it afresh
// each time, so a replacement takes effect at the next check, not in notices already shown.
Pan3DInternalEffect::HrtfLookup& Pan3DInternalEffect::hrtfLookup()
{
    static HrtfLookup lookup{[] { return HrtfDataSet::isAvailable(); }, [] { return HrtfDataSet::candidateFiles(); }};
    return lookup;
}

Pan3DInternalEffect::Pan3DInternalEffect()
    : AudioRecordEditor ("pan3d"), Virodad::UiClockedTimer (this, Virodad::UiClockedTimer::ownerBoundDivided)
{
    addAndMakeVisible (scene);
    hrtfWarning.setText ("HRTF unavailable - bypassed", juce::dontSendNotification);
    hrtfWarning.setJustificationType (juce::Justification::centred);
    hrtfWarning.setFont (juce::Font (10.5f, juce::Font::bold));
    hrtfWarning.setColour (juce::Label::textColourId, juce::Colour (0xffffd8a6));
    hrtfWarning.setColour (juce::Label::backgroundColourId, juce::Colour (0xff1b1110).withAlpha (0.88f));
    hrtfWarning.setColour (juce::Label::outlineColourId, juce::Colour (0xffff9f40).withAlpha (0.65f));
    hrtfWarning.setInterceptsMouseClicks (true, false); // for its tooltip
    addChildComponent (hrtfWarning);
    rowColumns = 1;
    columns = 2;
    auto& c = parts.controls;
    using S = Pan3DState;
    // The position in this list is the stored preset number, so the order matters: "Drift" is 8,
    // the value advanceOrbit tests for its longer cycle, and setMode limits to 0..8.
    c.addMappedChoice ("Mode", {"Orbit", "Weave", "Rise", "Ping-Pong", "Figure-8", "Swing", "Scatter", "Carousel", "Drift"},
                       "pan3d/mode", 1, [this] { return record.preset; }, [this] (double v) { setMode ((int) v); });
    auto& mono = c.addInstrumentToggle ("Mono Input", [this] { return record.monoInput ? 1.0 : 0.0; },
                                        [this] (double v) {
                                            record.monoInput = v >= 0.5;
                                            scene.setMono (record.monoInput);
                                        });
    // The caption above names it; the switch itself stays short.
    mono.toggle->setButtonText ("Mono");
    monoLabel.setColour (juce::Label::textColourId, ThemePalette::instance().text.label);
    addAndMakeVisible (monoLabel);
    addTempoSyncControls (c, record.tempoSync, record.syncDivision, [this] { updateSyncVisibility(); });
    auto& speed = addValueKnob (c, record, "Speed", &S::speed, 0.01, 10.0, 0.1, " Hz", 2);
    speed.shownWhen = [this] { return !record.tempoSync; };
    speed.knob->setSkewFactorFromMidPoint (2.0); // slow orbits get most of the travel
    // Its caption stays while Sync swaps the knob for the division box, so the panel owns it.
    speed.label.reset();
    speedLabel.setColour (juce::Label::textColourId, ThemePalette::instance().text.label);
    addAndMakeVisible (speedLabel);
    c.addKnob ("Strength", 0.0, 100.0, 100.0, " %", 0, [this] { return record.strength * 100.0; },
               [this] (double v) { record.strength = (float) (v / 100.0); });
    c.nameParameters ({{"Speed", "speed"}, {"Strength", "strength"}});
    c.setTooltips (
        {{"Mode", "The path the sound travels around the listener."},
         {"Speed", "How fast the source orbits the listener."},
         {"Strength", "How pronounced the 3D positioning is. Lower values keep the sound closer to plain stereo."},
         {"Sync", "Lock the rate to the project tempo instead of setting it in hertz."},
         {"Mono Input", "Sum the input to mono before positioning it, so the original stereo image does not blur the movement."}});
    styleCaptions();
    setState (getDefaultState());
    // Starts the scene at the record's own positions; the first animation step replaces them with
    // points on the path.
    scene.setSourcePositions (record.lx, record.ly, record.lz, record.rx, record.ry, record.rz);
    startTimerHz (clockHz);
    setSize (365, 320);
}

// The texts of the two captions owned by the panel are set before styling, because styleOne passes
// each label's current text back to the helper.
void Pan3DInternalEffect::styleCaptions()
{
    const auto keep = juce::Colours::transparentBlack; // each caption keeps its own colour
    auto styleOne = [keep] (juce::Label& label, juce::Justification justification) {
        MappedControlHelpers::styleLabel (label, label.getText(), keep, 11.0f, true);
        label.setJustificationType (justification);
    };
    monoLabel.setText ("Mono Input", juce::dontSendNotification);
    styleOne (monoLabel, juce::Justification::centredLeft);
    speedLabel.setText ("Speed", juce::dontSendNotification);
    styleOne (speedLabel, juce::Justification::centred);
    for (const auto* name : {"Mode", "Strength"})
        if (auto* control = parts.controls.find (name); control != nullptr && control->label != nullptr)
            styleOne (*control->label, juce::String (name) == "Mode" ? juce::Justification::centredLeft
                                                                     : juce::Justification::centred);
}

// The old mono flag is read before the base class replaces the record. The second test catches a
// scene that disagrees with the record even though the flag didn't change. Other changes, such as
// a new path, reach the scene with the next animation step.
void Pan3DInternalEffect::setState (const juce::var& state)
{
    checkHrtf();
    const bool wasMono = record.monoInput;
    AudioRecordEditor::setState (state);
    if (record.monoInput != wasMono || record.monoInput != scene.isMono())
        updateSceneView();
}

void Pan3DInternalEffect::setMode (int mode)
{
    record.preset = juce::jlimit (0, 8, mode);
    orbitAngle = 0.0f;
    // The scene should be visible exactly when the panel is not collapsed, so equal values here
    // mean that it is in the wrong state.
    if (scene.isVisible() == isCollapsed())
        scene.setVisible (!isCollapsed());
    scene.setMono (record.monoInput); // rebuilds the markers only when the flag moved
    updateSyncVisibility();
}

void Pan3DInternalEffect::updateSceneView()
{
    scene.setMono (record.monoInput);
    const auto p = Virodad::pan3dMotionPositions (record.preset, orbitAngle, record.lz, record.rz);
    scene.setSourcePositions (p.lx, p.ly, p.lz, p.rx, p.ry, p.rz);
}

// The rate comes from the division at a fixed tempo of 120 when synced, otherwise from the knob's
// effective value, so modulation shows; the record's speed serves if the knob isn't found.
void Pan3DInternalEffect::advanceOrbit (double dtSeconds)
{
    double rate = record.speed;
    if (record.tempoSync)
        rate = Virodad::tempoSyncRateHz (record.syncDivision, 120.0);
    else if (auto* speed = parts.controls.find ("Speed"))
        rate = speed->knob->getEffectiveValue();
    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    // "Drift" repeats only after 16 turns.
    const double wrap = record.preset == 8 ? 16.0 * twoPi : twoPi;
    // At 0.1 Hz a step of 0.05 s adds about 0.031 radians. At 10 Hz the longest step of 0.25 s
    // covers 2.5 turns, which is why the wrap uses fmod and not a single subtraction.
    double angle = orbitAngle + twoPi * rate * juce::jlimit (0.0, 0.25, dtSeconds);
    if (angle > wrap)
        angle = std::fmod (angle, wrap);
    orbitAngle = (float) angle;
    updateSceneView();
}

void Pan3DInternalEffect::timerCallback()
{
    if (isCollapsed() || !Virodad::isShowingCached (*this) || isDrawnMuted())
    {
        // Zero marks a pause. The next tick then counts as 0.05 s, one period of the 20 Hz clock,
        // so time spent hidden, collapsed or muted doesn't make the sources jump on return.
        lastTickMs = 0.0;
        return;
    }
    const double now = juce::Time::getMillisecondCounterHiRes();
    const double dt = lastTickMs == 0.0 ? 0.05 : (now - lastTickMs) / 1000.0;
    lastTickMs = now;
    advanceOrbit (dt);
}

// Either function may be empty: without the first the data counts as unavailable, without the
// second the tooltip lists no places. When the data is available the tip stays empty, which clears
// an earlier one.
void Pan3DInternalEffect::checkHrtf()
{
    const auto& lookup = hrtfLookup();
    hrtfAvailable = lookup.available != nullptr && lookup.available();
    juce::String tip;
    if (!hrtfAvailable)
    {
        juce::StringArray lines{"Pan3D needs Resources/kemar.bin. Checked:"};
        if (lookup.candidates != nullptr)
            for (const auto& f : lookup.candidates())
                lines.add (f.getFullPathName());
        tip = lines.joinIntoString ("\n");
    }
    hrtfWarning.setTooltip (tip);
    applyPanelRules();
}

// The notice needs both an expanded panel and missing data; the scene needs only the expanded
// panel and keeps moving without the data. The two captions are handled here because they belong
// to the panel and not to its controls.
void Pan3DInternalEffect::applyPanelRules()
{
    const bool shown = !isCollapsed() && !hrtfAvailable;
    if (hrtfWarning.isVisible() != shown)
        hrtfWarning.setVisible (shown);
    if (scene.isVisible() == isCollapsed())
        scene.setVisible (!isCollapsed());
    for (auto* caption : {&speedLabel, &monoLabel})
        if (caption->isVisible() == isCollapsed())
            caption->setVisible (!isCollapsed());
    scene.setEnabled (!isDrawnMuted());
    scene.setMutedByPanel (isDrawnMuted());
}

void Pan3DInternalEffect::layoutBody (juce::Rectangle<int> body)
{
    using namespace EditorLayoutCells;
    auto& c = parts.controls;
    // The scene on the left, the controls in a column beside it.
    takeTop (body, 5);
    const auto sceneArea = body.removeFromLeft (juce::jmin (body.getWidth(), sceneWidth));
    scene.setBounds (sceneArea);
    // Over the scene's lower part, where the missing movement would show.
    auto warning = sceneArea.reduced (10, 0).withTrimmedBottom (juce::jmin (10, sceneArea.getHeight()));
    hrtfWarning.setBounds (warning.removeFromBottom (juce::jmin (40, warning.getHeight())));

    body.removeFromLeft (juce::jmin (6, body.getWidth()));
    const int columnWidth = body.getWidth();
    placeLabel (c, "Mode", takeTop (body, 11));
    takeTop (body, 4);
    place (c, "Mode", takeTop (body, 24));
    takeTop (body, 7);
    {
        // Knob and division box are both centred in the same space, and the sync flag decides
        // which one shows. Sync is cut from the strip first, so the caption gets the rest.
        auto block = takeTop (body, 71);
        auto strip = takeTop (block, 11);
        place (c, "Sync", strip.removeFromRight (juce::jmin (40, strip.getWidth())));
        speedLabel.setBounds (strip);
        takeTop (block, 2);
        place (c, "Speed", block.withSizeKeepingCentre (juce::jmin (60, block.getWidth()), juce::jmin (60, block.getHeight())));
        place (c, "Division", block.withSizeKeepingCentre (columnWidth, juce::jmin (24, block.getHeight())));
    }
    takeTop (body, 7);
    monoLabel.setBounds (takeTop (body, 11));
    takeTop (body, 4);
    place (c, "Mono Input", takeTop (body, 22));
    takeTop (body, 7);
    {
        auto block = takeTop (body, 71);
        placeLabel (c, "Strength", takeTop (block, 11));
        takeTop (block, 2);
        place (c, "Strength", block.withSizeKeepingCentre (juce::jmin (60, block.getWidth()), juce::jmin (60, block.getHeight())));
    }
}

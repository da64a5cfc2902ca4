/*
 * Builds the terrain instrument's controls and keeps them, the engine and a 3D picture of the
 * terrain in step. User edits reach the engine through edited or a control's own handler, and a
 * knob drag is reported once, at its end. In the other direction refreshFromEngine copies the
 * engine's state into the controls with syncing set, so that the control handlers leave the engine
 * alone. Once an engine is bound, a 20 Hz timer redraws the view when its inputs have moved.
 * Captions and the mesh must exist before the constructor calls setSize, because the layout code
 * uses them.
 */
#include "instrumentpanels/terrain/TerrainInstrumentPanel.h"

#include "instrumentpanels/common/ColumnFit.h"
#include "instrumentpanels/common/EnvelopeKnobTips.h"

#include "instrumentpanels/common/EnginePresetBar.h"
#include "instrumentpanels/common/FactoryPresets.h"
#include "theme/ResourceImages.h"
#include "instrumentpanels/common/PanelControls.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"
#include "widgets/MappedControlHelpers.h"
#include "widgets/MappedControlLayout.h"
#include "widgets/MappedKnobSync.h"
#include "widgets/ThemedButtons.h"
#include "widgets/UiFrameClock.h"

#include <cmath>

namespace
{
// The position in this list fixes the number stored in the engine: entry i gets menu id i + 2 and
// engine value i + 1, so "Vertical Stripes" is 1 and "Magnetic Dipoles" is 20. Reordering the
// names would change which name is shown for a stored terrain.
const char* const algorithmNames[] = {"Vertical Stripes", "Sunburst", "Checkered Grid", "Organic Petals", "Swirl",
                                      "Kaleidoscope", "Diagonal Cross", "Vertical Drips", "Concentric Arches",
                                      "Quasicrystal Interference", "Faulted Terraces", "Saddle Vortex", "Terraced Mesa",
                                      "Razor Grid", "Blade Star", "Cellular Basins", "Impact Craters", "Folded Paper",
                                      "Sawtooth Cliffs", "Magnetic Dipoles"};


// Maps a normalised height from 0 to 1 to a colour. The four table colours repeat over eleven
// blended steps, which gives the relief several contour-like bands instead of one long ramp.
juce::Colour heightColour (float n)
{
    static const juce::uint32 table[] = {0xff1a3263, 0xff547792, 0xfffab95b, 0xffe8e2db};
    // Two rounds of smoothstep flatten the curve near 0 and 1 and steepen it in the middle, so the
    // bands lie closer together at medium heights. The ends and the midpoint stay where they were:
    // 0, 0.5 and 1 map to themselves.
    float q = n * n * (3.0f - 2.0f * n);
    q = q * q * (3.0f - 2.0f * q);
    const float position = q * 11.0f;
    // The cap at 10 matters for n = 1, where position is exactly 11: k stays 10 and the fraction
    // becomes 1, which lands fully on the last table colour. For n = 0.5, position is 5.5, so the
    // result is halfway between entries 1 and 2.
    const int k = juce::jmin ((int) std::floor (position), 10);
    const auto c = juce::Colour (table[k % 4]).interpolatedWith (juce::Colour (table[(k + 1) % 4]), position - (float) k);
    return c.withMultipliedSaturation (0.67f).brighter (0.25f).withAlpha (0.95f);
}
} // namespace

// Draws the snapshot scaled to its own peak, so the preview shows the shape of the wave and not
// its level. With fewer than four points only the empty panel is painted, which also keeps the
// division by size minus one below from reaching zero.
void TerrainInstrumentPanel::WaveformPreviewComponent::paintContent (juce::Graphics& g)
{
    Virodad::fillThemedPanel (g, getLocalBounds().toFloat(), 6.0f);
    if (points.size() < 4)
        return;
    const auto plot = getLocalBounds().toFloat().reduced (4.0f);
    const float centre = plot.getCentreY();
    g.setColour (juce::Colour (0xff252528));
    g.drawHorizontalLine ((int) centre, plot.getX(), plot.getRight());
    // The tiny starting value prevents a division by zero: an all-zero snapshot becomes a flat
    // line on the centre. With a peak of 0.25, a sample of 0.125 scales to 0.5 and is drawn 24 %
    // of the plot height above the centre.
    float largest = 0.000001f;
    for (float p : points)
        largest = juce::jmax (largest, std::abs (p));
    juce::Path curve;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const float v = juce::jlimit (-1.0f, 1.0f, points[i] / largest);
        const juce::Point<float> p (plot.getX() + (float) i / (float) (points.size() - 1) * plot.getWidth(),
                                    centre - 0.48f * plot.getHeight() * v);
        if (i == 0)
            curve.startNewSubPath (p);
        else
            curve.lineTo (p);
    }
    // The fill works on a copy that is closed along the centre line. The curve itself stays open,
    // so the glow stroke follows the wave and does not trace the baseline or the sides.
    auto filled = curve;
    filled.lineTo (plot.getRight(), centre);
    filled.lineTo (plot.getX(), centre);
    filled.closeSubPath();
    const auto accent = ThemePalette::instance().accent.primary;
    Virodad::fillPathWithFadeGradient (g, filled, plot, accent);
    Virodad::strokeGlowPath (g, curve, accent, 1.0f);
}

void TerrainInstrumentPanel::seedFactoryPresets()
{
    Virodad::installFactoryPresets ("terrain",
                                    {TerrainInstrumentEngine::factoryPresets(), {}, Virodad::FactorySeedGuard::deviceFolder});
}

TerrainInstrumentPanel::TerrainInstrumentPanel()
{
    const auto& palette = ThemePalette::instance();
    // The first callback looks the engine up at each call instead of capturing a pointer, because
    // the panel can be bound to a different engine later. The second shows the engine's state in
    // the controls and then reports the change.
    Virodad::wireEnginePresetBar (presetBar, [this] { return liveEngine(); }, [this] {
        refreshFromEngine();
        notifyParametersChanged();
    });
    addAndMakeVisible (presetBar);
    // Seeding runs before the bar loads its selection, so that factory presets installed at this
    // moment are already there to be found.
    seedFactoryPresets();
    presetBar.loadSelectedPreset();
    Virodad::ThemedControls::setupInstrumentToggle (hqButton, "HQ");
    hqButton.setTooltip ("High-quality mode: 2x oversampling + faster terrain refresh.");
    hqButton.onClick = [this] {
        if (auto* e = liveEngine(); e != nullptr && !syncing)
        {
            e->highQuality = hqButton.getToggleState();
            notifyParametersChanged();
        }
    };
    addAndMakeVisible (hqButton);
    showAutoMotion (true);
    autoMotionButton.setTooltip ("Let the orbit drift on its own instead of holding the position you set.");
    autoMotionButton.onClick = [this] {
        if (auto* e = liveEngine(); e != nullptr && !syncing)
        {
            // The engine's own flag is flipped and the icon then follows it, so the button holds
            // no state that could drift from the engine. refreshFromEngine sets the icon from the
            // same flag.
            e->autoMotion = !e->autoMotion;
            e->markTerrainDirty();
            showAutoMotion (e->autoMotion);
            notifyParametersChanged();
        }
    };
    addAndMakeVisible (autoMotionButton);

    viewMode.addItemList ({"Dot", "Row", "Grid"}, 1);
    viewMode.setSelectedId (2, juce::dontSendNotification);
    viewMode.setTooltip ("What the display draws - this is a view setting and does not change the sound.");
    // The chosen mode lives in this menu alone: rebuildTerrainView reads the selected id, so a
    // rebuild and a repaint are enough. Nothing is written to the engine and no change is
    // reported. The ids are 1 for Dot, 2 for Row and 3 for Grid.
    viewMode.onChange = [this] {
        rebuildTerrainView();
        repaint (viewArea);
    };
    addAndMakeVisible (viewMode);
    for (auto* combo : {&algorithmA, &algorithmB})
    {
        for (int i = 0; i < 20; ++i)
            combo->addItem (algorithmNames[i], i + 2);
        // Both menus share this handler, and the captured pointer tells which of them changed. The
        // menu id minus one is the engine value, so id 2 stores 1. The view needs no rebuild here,
        // since the next drawn tick sees that the algorithm number differs from the one it drew
        // last.
        combo->onChange = [this, combo] {
            auto* e = liveEngine();
            if (e == nullptr || syncing)
                return;
            (combo == &algorithmA ? e->algorithmA : e->algorithmB) = juce::jlimit (0, 20, combo->getSelectedId() - 1);
            e->publishWorkerValues();
            notifyParametersChanged();
        };
        addAndMakeVisible (*combo);
    }
    algorithmA.setControllerTargetId ("instrument.3d.terrain.algorithm");
    algorithmB.setControllerTargetId ("instrument.3d.terrain.algorithmB");
    algorithmA.setTooltip ("The terrain shape the orbit reads. Each shape has its own harmonic character.");
    algorithmB.setTooltip ("The second terrain shape. Morph below crossfades between this and the first.");
    motionMode.addItemList ({"Bounce", "Lissajous", "Spiral", "Random Walk"}, 1);
    motionMode.setControllerTargetId ("instrument.3d.motion.mode");
    motionMode.setTooltip ("The path the orbit traces over the terrain, which sets how the tone evolves.");
    // Here the ids start at 1 with no offset beyond that, so "Bounce" stores 0 and "Random Walk"
    // stores 3. The limit also catches an empty selection, whose id of 0 would otherwise give -1.
    motionMode.onChange = [this] {
        if (auto* e = liveEngine(); e != nullptr && !syncing)
        {
            e->motionMode = juce::jlimit (0, 3, motionMode.getSelectedId() - 1);
            notifyParametersChanged();
        }
    };
    addAndMakeVisible (motionMode);

    setupOrbitKnob (morph, 0, 1, 0.01, "instrument.3d.terrain.morph", "morph", "Crossfades between the two terrain shapes chosen above.");
    setupOrbitKnob (height, 0.1, 5, 0.01, "instrument.3d.terrain.height", "height",
                    "How tall the terrain is - the depth of the hills the orbit reads, and so how harsh the tone gets.");
    setupOrbitKnob (speed, 0.1, 10, 0.01, "instrument.3d.motion.speed", "speed",
                    "How fast the orbit travels across the terrain. Higher speeds brighten and animate the tone.");
    setupOrbitKnob (radius, 5, 45, 0.1, "instrument.3d.motion.radius", "radius",
                    "How wide a circle the orbit traces, so how much of the terrain each note sweeps through.");
    setupOrbitKnob (voices, 1, 8, 1, "instrument.3d.unison.voices", "", "How many voices stack per note. More voices sound fuller and cost more CPU.");
    setupOrbitKnob (detune, 0, 50, 0.1, "instrument.3d.unison.detune", "unisonDetune",
                    "Detunes the stacked voices against each other, in cents, for a wider sound.");
    setupOrbitKnob (stereo, 0, 1, 0.01, "instrument.3d.stereo.separation", "stereo",
                    "How far the stacked voices are spread across the stereo image.");
    // The order is relied on elsewhere by index: entry 5, "Detune", is greyed together with its
    // knob when there is a single voice, and resized pairs each label with its control by number.
    const char* rowNames[] = {"Morph", "Height", "Speed", "Radius", "Voices", "Detune", "Stereo"};
    for (size_t i = 0; i < rowLabels.size(); ++i)
    {
        rowLabels[i].setText (rowNames[i], juce::dontSendNotification);
        rowLabels[i].setFont (juce::Font (10.0f));
        rowLabels[i].setJustificationType (juce::Justification::centredLeft);
        rowLabels[i].setColour (juce::Label::textColourId, palette.text.label);
        addAndMakeVisible (rowLabels[i]);
    }
    movementLabel.setText ("Movement", juce::dontSendNotification);
    movementLabel.setFont (juce::Font (10.0f));
    movementLabel.setColour (juce::Label::textColourId, palette.text.label);
    addAndMakeVisible (movementLabel);
    for (auto [label, text] : {std::pair{&wavetableHeading, "Wavetable"}, std::pair{&unisonHeading, "Unison"}})
    {
        label->setText (text, juce::dontSendNotification);
        label->setFont (juce::Font (13.0f));
        label->setColour (juce::Label::textColourId, juce::Colours::white);
        addAndMakeVisible (*label);
    }

    filterDisplay.title.title = "FILTER";
    filterEnvDisplay.title.title = "FILTER ENV";
    ampEnvDisplay.title.title = "AMP ENV";
    filterDisplay.title.switchTooltip = "Click to switch the filter out of the voice. Its drive goes with it, and the filter envelope has nothing left to move.";
    filterEnvDisplay.title.switchTooltip = "Click to stop the filter envelope moving the cutoff. The filter itself keeps working.";
    ampEnvDisplay.title.switchTooltip = "Click to switch the amp envelope out. Notes then sound at full level for as long as a key is held, like an organ.";
    // Numbers the three titles 0, 1 and 2 for filter, filter envelope and amp envelope. Each
    // handler captures its number by value, and the same numbers are used for binding the switches
    // below, in pushToEngine and in refreshFromEngine. All of these have to change together.
    int record = 0;
    for (auto* t : {&filterDisplay.title, &filterEnvDisplay.title, &ampEnvDisplay.title})
    {
        t->switchable = true;
        t->onClick = [this, r = record++] {
            // The switch table is changed first because pushToEngine reads the bypass flags from
            // it. A click is a finished edit, so it is reported at once and takes no part in the
            // drag bookkeeping.
            Virodad::sectionSwitchToggle (switches, r);
            pushToEngine();
            notifyParametersChanged();
        };
    }
    for (juce::Component* c : {(juce::Component*) &filterDisplay, (juce::Component*) &filterEnvDisplay,
                               (juce::Component*) &ampEnvDisplay, (juce::Component*) &preview})
        addAndMakeVisible (c);

    // The linear range passed here is replaced straight afterwards by a logarithmic one, in which
    // half the knob's travel gives about 632 Hz. Values are then snapped to whole hertz. The
    // replacement has to come after this call, which sets the plain range itself.
    setupRotaryKnob (cutoff, 20, 20000, 1, " Hz", "instrument.3d.filter.cutoff", "cutoff", "Cut",
                     "Filter cutoff. Mod wheel (CC1) and aftertouch (channel + poly) raise the cutoff for brightness.");
    // Equal knob travel per octave: value = 20 * 1000^p.
    cutoff.setNormalisableRange ({20.0, 20000.0,
                                  [] (double, double, double p) { return 20.0 * std::pow (1000.0, juce::jlimit (0.0, 1.0, p)); },
                                  [] (double, double, double v) { return std::log (juce::jlimit (20.0, 20000.0, v) / 20.0) / std::log (1000.0); },
                                  [] (double, double, double v) { return juce::jlimit (20.0, 20000.0, (double) juce::roundToInt (v)); }});
    setupRotaryKnob (resonance, 0, 1.2, 0.01, "", "instrument.3d.filter.resonance", "resonance", "Res",
                     "Resonance - emphasises the frequencies right at the cutoff, up to self-oscillation.");
    MappedControlHelpers::setPercentOfRangeReadout (resonance);
    setupRotaryKnob (keyTrack, 0, 1, 0.01, "%", "instrument.3d.filter.keytrack", "filterKeyTrack", "KeyTrack",
                     "Key tracking - higher keys open the filter further, so high notes stay as bright as low ones. Never darkens below the cutoff knob.");
    setupRotaryKnob (drive, 0, 1, 0.01, "%", "instrument.3d.filter.drive", "filterDrive", "Drive",
                     "Drive - pre-filter saturation so the filter can growl. Interacts with resonance; zero is a clean bypass.");
    drive.setColour (juce::Slider::rotarySliderFillColourId, palette.knob.driveArc);
    const char* envCaptions[] = {"Atk", "Dec", "Sus", "Rel", "Amt"};
    const char* filterIds[] = {"filtEnvAttack", "filtEnvDecay", "filtEnvSustain", "filtEnvRelease", "filtEnvAmount"};
    const char* filterControllers[] = {"instrument.3d.filtenv.attack", "instrument.3d.filtenv.decay", "instrument.3d.filtenv.sustain",
                                       "instrument.3d.filtenv.release", "instrument.3d.filtenv.amount"};
    const char* ampIds[] = {"ampAttack", "ampDecay", "ampSustain", "ampRelease"};
    const char* ampControllers[] = {"instrument.3d.ampenv.attack", "instrument.3d.ampenv.decay", "instrument.3d.ampenv.sustain",
                                    "instrument.3d.ampenv.release"};
    // Upper limits in the order attack, decay, sustain, release. The three times are in
    // milliseconds and start at 1, so a stage set from these knobs is never zero long; sustain is
    // a level from 0 to 1 with finer steps.
    const double maxima[] = {5000, 5000, 1, 8000};
    for (int k = 0; k < 4; ++k)
    {
        const bool isSustain = k == 2;
        setupRotaryKnob (filterEnv[(size_t) k], isSustain ? 0 : 1, maxima[k], isSustain ? 0.01 : 1, isSustain ? "%" : " ms",
                         filterControllers[k], filterIds[k], envCaptions[k], EnvelopeKnobTips::filter[k]);
        setupRotaryKnob (ampEnv[(size_t) k], isSustain ? 0 : 1, maxima[k], isSustain ? 0.01 : 1, isSustain ? "%" : " ms",
                         ampControllers[k], ampIds[k], envCaptions[k], EnvelopeKnobTips::amp[k]);
    }
    // The amount is set up outside the loop because the amp envelope has no counterpart and its
    // range is signed: -1 to 1, with zero leaving the cutoff alone.
    setupRotaryKnob (filterEnv[4], -1, 1, 0.01, "%", filterControllers[4], filterIds[4], envCaptions[4],
                     "How far the envelope moves the filter cutoff. Negative values close the filter instead of opening it.");
    // From here on the displays hold pointers to these knobs. The destructor detaches them again.
    filterEnvDisplay.attachSliders (&filterEnv[0], &filterEnv[1], &filterEnv[2], &filterEnv[3]);
    ampEnvDisplay.attachSliders (&ampEnv[0], &ampEnv[1], &ampEnv[2], &ampEnv[3]);

    // The starting level is a gain of 0.7 written in decibels, about -3.1 dB.
    PanelControls::setupOutputFader (output, 20.0 * std::log10 (0.7), "Output level of the instrument.");
    output.getSlider().parameterId = "volume";
    // The fader has its own handler instead of going through edited, so a change is written and
    // reported as it happens and is not held back until the end of a drag. The syncing test keeps
    // values shown by refreshFromEngine from coming back as edits.
    output.onValueChange = [this] (float) {
        if (syncing)
            return;
        pushToEngine();
        notifyParametersChanged();
    };
    addAndMakeVisible (output);
    outputCaption.setText ("Vol", juce::dontSendNotification);
    outputCaption.setFont (juce::Font (8.0f));
    outputCaption.setJustificationType (juce::Justification::centredTop);
    addAndMakeVisible (outputCaption);

    // Each switch is tied to its display, its title, its knobs and their captions. captionOf finds
    // a caption by the knob's parameterId, so the binding has to come after the setupRotaryKnob
    // calls that create the captions.
    Virodad::sectionSwitchBind (switches, 0, &filterDisplay, &filterDisplay.title);
    for (auto* k : {&cutoff, &resonance, &keyTrack, &drive})
        Virodad::sectionSwitchAddControl (switches, 0, k, captionOf (*k));
    Virodad::sectionSwitchBind (switches, 1, &filterEnvDisplay, &filterEnvDisplay.title);
    for (auto& k : filterEnv)
        Virodad::sectionSwitchAddControl (switches, 1, &k, captionOf (k));
    Virodad::sectionSwitchBind (switches, 2, &ampEnvDisplay, &ampEnvDisplay.title);
    for (auto& k : ampEnv)
        Virodad::sectionSwitchAddControl (switches, 2, &k, captionOf (k));
    Virodad::refreshSectionSwitches (switches);

    // Both the mesh and the displays are prepared before setSize, which runs resized and through
    // it updateCamera. No view area exists yet at this point, and updateCamera then falls back to
    // a square aspect.
    createTerrainViewObject();
    updateDisplays();
    setSize (panelWidth, 300);
}

// Adds one mesh to the scene and keeps its address for later rebuilds, which refill its point and
// line lists instead of adding another mesh. Until this has run, terrain is null and
// rebuildTerrainView returns early.
void TerrainInstrumentPanel::createTerrainViewObject()
{
    scene.target = {0, 0, 0};
    scene.viewDirty = scene.projectionDirty = true;
    terrain = &scene.addMesh();
    updateCamera();
    rebuildTerrainView();
}

// The timer stops first, so that no tick runs during the teardown. A drag still open then gets its
// pending report while the panel is whole. Last, the envelope displays let go of the knobs, so
// that neither side is left with a pointer to the other when the members are destroyed in turn.
TerrainInstrumentPanel::~TerrainInstrumentPanel()
{
    stopTimer();
    finishCutOffDrag();
    filterEnvDisplay.attachSliders (nullptr, nullptr, nullptr, nullptr);
    ampEnvDisplay.attachSliders (nullptr, nullptr, nullptr, nullptr);
}

void TerrainInstrumentPanel::showAutoMotion (bool on)
{
    // Pause while the orbit drifts on its own, play while it holds.
    const auto image = Virodad::loadResourceImage (on ? "pause.png" : "play.png");
    // The same picture serves all three button states, which differ in opacity: 0.8 at rest, 1.0
    // under the pointer and 0.6 while pressed.
    autoMotionButton.setImages (false, true, true, image, 0.8f, {}, image, 1.0f, {}, image, 0.6f, {});
}

// Common wiring for the horizontal sliders, and the first step for the rotary knobs as well.
// Changes go to edited, while the drag handlers hold back the report: the engine hears each step
// of a drag, but listeners are told once at the end.
void TerrainInstrumentPanel::setupOrbitKnob (MappedKnob& knob, double minimum, double maximum, double step,
                                             const char* controllerId, const char* parameterId, const juce::String& tooltip)
{
    const auto& palette = ThemePalette::instance();
    knob.setSliderStyle (juce::Slider::LinearHorizontal);
    knob.setTextBoxStyle (juce::Slider::TextBoxRight, false, 54, 18);
    knob.setColour (juce::Slider::textBoxTextColourId, palette.text.label);
    knob.setColour (juce::Slider::textBoxBackgroundColourId, palette.rack.top.withAlpha (0.3f));
    knob.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    knob.setRange (minimum, maximum, step);
    knob.setControllerTargetId (controllerId);
    knob.parameterId = parameterId;
    knob.setTooltip (tooltip);
    knob.onValueChange = [this] { edited(); };
    knob.onDragStart = [this] {
        dragInProgress = true;
        // Cleared at the start, so that a drag which changes nothing ends without a report.
        changedDuringDrag = false;
    };
    knob.onDragEnd = [this] {
        dragInProgress = false;
        // std::exchange reads and clears the flag in one step, so the same drag cannot be reported
        // a second time by finishCutOffDrag.
        if (std::exchange (changedDuringDrag, false))
            notifyParametersChanged();
    };
    addAndMakeVisible (knob);
}

// Takes all the wiring from setupOrbitKnob and then overrides its look, so the shared call has to
// come first: it would otherwise put back the linear style and the text box. It also creates the
// caption, which the panel owns in captions.
void TerrainInstrumentPanel::setupRotaryKnob (MappedKnob& knob, double minimum, double maximum, double step,
                                              const char* suffix, const char* controllerId, const char* parameterId,
                                              const char* caption, const juce::String& tooltip)
{
    setupOrbitKnob (knob, minimum, maximum, step, controllerId, parameterId, tooltip);
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.setTextValueSuffix (suffix);
    knob.setColour (juce::Slider::rotarySliderFillColourId, ThemePalette::instance().accent.primary);
    knob.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0xff2a3040));
    knob.setColour (juce::Slider::thumbColourId, juce::Colour (0xffe9edf7));
    auto label = std::make_unique<juce::Label>();
    MappedControlHelpers::styleSmallLabel (*label, caption, juce::Colours::transparentBlack, 9.0f, false);
    // The id ties the caption to its knob through parameterId, which is how captionOf finds it.
    // Two rotary knobs with the same parameterId would both be given the first caption.
    label->setComponentID (juce::String ("caption:") + parameterId);
    addAndMakeVisible (*label);
    captions.push_back (std::move (label));
}

// Searches the captions by component id. Knobs set up by setupOrbitKnob alone have no caption here
// and give null, so resized, which dereferences the result, may pass rotary knobs only.
juce::Label* TerrainInstrumentPanel::captionOf (const MappedKnob& knob) const
{
    for (auto& c : captions)
        if (c->getComponentID() == "caption:" + knob.parameterId)
            return c.get();
    return nullptr;
}

// Shared change handler of the sliders and knobs. The sound follows at once in either case; what
// differs is the report, which is immediate for a wheel step or a typed value and waits for
// onDragEnd during a drag.
void TerrainInstrumentPanel::edited()
{
    if (syncing)
        return;
    pushToEngine();
    if (dragInProgress)
        changedDuringDrag = true;
    else
        notifyParametersChanged();
}

// Closes a drag from outside, for a change of engine or the panel's destruction. With no drag
// open, or none that changed anything, it does nothing visible, so calling it twice does no harm.
void TerrainInstrumentPanel::finishCutOffDrag()
{
    // The drag's end will never come: report what the engine already plays.
    dragInProgress = false;
    if (std::exchange (changedDuringDrag, false))
        notifyParametersChanged();
}

// Settles the open drag here, so that its pending report is not carried over to the engine that
// comes next.
void TerrainInstrumentPanel::engineAboutToChange()
{
    finishCutOffDrag();
}

// Writes the whole set of knob values, the fader and the three bypass flags, whichever control was
// moved. The controls must therefore already show the engine's state, or a single edit would
// overwrite the others with stale values. The algorithm, motion mode, HQ and auto motion settings
// are not included; their own handlers write them. It does not test syncing, which is left to the
// callers.
void TerrainInstrumentPanel::pushToEngine()
{
    auto* e = liveEngine();
    if (e == nullptr)
        return;
    auto& b = e->base;
    b.height = juce::jlimit (0.1f, 5.0f, (float) height.getValue());
    b.speed = juce::jlimit (0.1f, 10.0f, (float) speed.getValue());
    b.radius = juce::jlimit (5.0f, 45.0f, (float) radius.getValue());
    b.morph = juce::jlimit (0.0f, 1.0f, (float) morph.getValue());
    e->setFilter ((float) cutoff.getValue(), (float) resonance.getValue(), (float) keyTrack.getValue(), (float) drive.getValue());
    e->unisonVoices = juce::jlimit (1, 8, juce::roundToInt (voices.getValue()));
    b.unisonDetune = juce::jlimit (0.0f, 50.0f, (float) detune.getValue());
    b.stereo = juce::jlimit (0.0f, 1.0f, (float) stereo.getValue());
    e->setFilterEnvelope ((float) filterEnv[0].getValue(), (float) filterEnv[1].getValue(), (float) filterEnv[2].getValue(),
                          (float) filterEnv[3].getValue(), (float) filterEnv[4].getValue());
    e->setAmpEnvelope ((float) ampEnv[0].getValue(), (float) ampEnv[1].getValue(), (float) ampEnv[2].getValue(),
                       (float) ampEnv[3].getValue());
    b.volumeDb = juce::jlimit (-100.0f, 6.0f, (float) output.getSlider().getValue());
    e->filterBypass = switches[0].off ? 1 : 0;
    e->filterEnvBypass = switches[1].off ? 1 : 0;
    e->ampEnvBypass = switches[2].off ? 1 : 0;
    // Comes after all the writes, so that what is published includes the complete edit. Displays
    // and switches are refreshed afterwards from the same values.
    e->publishWorkerValues();
    updateDisplays();
    Virodad::refreshSectionSwitches (switches);
    // Detune works between stacked voices, so with one voice the slider and its label are greyed.
    // The stored amount is kept and applies again from two voices up.
    detune.setEnabled (e->unisonVoices > 1);
    rowLabels[5].setEnabled (e->unisonVoices > 1);
}

// Feeds the three displays with the knobs' effective values and not their set positions. Times are
// converted from milliseconds to seconds, so 250 becomes 0.25.
void TerrainInstrumentPanel::updateDisplays()
{
    filterDisplay.setValues ((float) cutoff.getEffectiveValue(), (float) resonance.getEffectiveValue(), SynthFilterVisualizer::lowPass);
    // The last argument tells the display that the amount is negative, meaning the envelope pulls
    // the cutoff down. The amp envelope below has no amount and passes false.
    filterEnvDisplay.setValues ((float) filterEnv[0].getEffectiveValue() * 0.001f, (float) filterEnv[1].getEffectiveValue() * 0.001f,
                                juce::jlimit (0.0f, 1.0f, (float) filterEnv[2].getEffectiveValue()),
                                (float) filterEnv[3].getEffectiveValue() * 0.001f, filterEnv[4].getEffectiveValue() < 0.0);
    ampEnvDisplay.setValues ((float) ampEnv[0].getEffectiveValue() * 0.001f, (float) ampEnv[1].getEffectiveValue() * 0.001f,
                             juce::jlimit (0.0f, 1.0f, (float) ampEnv[2].getEffectiveValue()),
                             (float) ampEnv[3].getEffectiveValue() * 0.001f, false);
}

// Copies the engine's state into the panel without reporting anything. With no engine bound the
// controls keep what they show. It ends with the preview, the camera and the mesh, so that the
// picture matches the new values without waiting for a tick.
void TerrainInstrumentPanel::refreshFromEngine()
{
    auto* e = liveEngine();
    if (e == nullptr)
        return;
    // Set for the whole function and restored on any way out. It matters most for the knobs: were
    // a change handler to run halfway through, pushToEngine would write the controls not yet
    // updated back over the engine's values.
    const juce::ScopedValueSetter<bool> quiet (syncing, true);
    // The reverse of the menu handlers: engine value 1 selects id 2. An engine value of 0 gives id
    // 1, which has no entry in the list, so the menu shows no name.
    algorithmA.setSelectedId (e->algorithmA + 1, juce::dontSendNotification);
    algorithmB.setSelectedId (e->algorithmB + 1, juce::dontSendNotification);
    motionMode.setSelectedId (e->motionMode + 1, juce::dontSendNotification);
    const auto& b = e->base;
    const std::pair<MappedKnob*, float> values[] = {
        {&morph, b.morph},           {&height, b.height},         {&speed, b.speed},
        {&radius, b.radius},         {&cutoff, b.cutoff},         {&resonance, b.resonance},
        {&keyTrack, b.keyTrack},     {&drive, b.drive},           {&voices, (float) e->unisonVoices},
        {&detune, b.unisonDetune},   {&stereo, b.stereo},         {&filterEnv[0], b.filtEnvAttack},
        {&filterEnv[1], b.filtEnvDecay}, {&filterEnv[2], b.filtEnvSustain}, {&filterEnv[3], b.filtEnvRelease},
        {&filterEnv[4], b.filtEnvAmount}, {&ampEnv[0], b.ampAttack}, {&ampEnv[1], b.ampDecay},
        {&ampEnv[2], b.ampSustain},  {&ampEnv[3], b.ampRelease}};
    for (auto [knob, value] : values)
        PanelControls::showEngineValue (*knob, value);
    showAutoMotion (e->autoMotion);
    hqButton.setToggleState (e->highQuality, juce::dontSendNotification);
    PanelControls::showFaderDb (output, b.volumeDb);
    detune.setEnabled (e->unisonVoices > 1);
    rowLabels[5].setEnabled (e->unisonVoices > 1);
    // The table is loaded first and applied by one refresh at the end, so that the dimming of the
    // knobs and displays reflects all three switches.
    Virodad::sectionSwitchSet (switches, 0, e->filterBypass != 0);
    Virodad::sectionSwitchSet (switches, 1, e->filterEnvBypass != 0);
    Virodad::sectionSwitchSet (switches, 2, e->ampEnvBypass != 0);
    Virodad::refreshSectionSwitches (switches);
    // The camera is taken over before updateCamera and rebuildTerrainView below, both of which
    // depend on it: one for the eye position, the other for the shading by distance.
    cameraDistance = e->cameraDistance;
    cameraAzimuth = e->cameraAzimuth;
    cameraElevation = e->cameraElevation;
    updateDisplays();
    refreshWaveformPreview();
    updateCamera();
    rebuildTerrainView();
    presetBar.syncSelectionToState (e->presetName.get());
}

// Starts or stops the panel's clock with the engine. The controls are filled before the timer
// starts, so the first tick already finds the engine's values on show. An engine without a preset
// name is shown as "Init".
void TerrainInstrumentPanel::onEngineBound (TerrainInstrumentEngine* engine)
{
    if (engine == nullptr)
    {
        stopTimer();
        return;
    }
    refreshFromEngine();
    if (engine != nullptr)
    {
        const auto name = engine->presetName.get();
        presetBar.showPresetForState (name.isEmpty() ? juce::String ("Init") : name);
    }
    startTimerHz (20);
}

// Keeps the picture and the mapped knobs current at a reduced rate. A muted panel returns before
// the counter moves, so its view stands still and costs nothing.
void TerrainInstrumentPanel::onEngineTick (TerrainInstrumentEngine& engine)
{
    if (isMuted())
        return;
    ++tickCounter;
    // With 20 ticks a second, a divider of 2 lets 10 through. The lower bound of 1 keeps the
    // modulo from dividing by zero. The gate covers everything below, the knob sync included.
    if (tickCounter % juce::jmax (1, Virodad::animationDivider.load (std::memory_order_relaxed)) != 0)
        return;
    // Camera moves and theme changes rebuild the view where they happen; the
    // tick redraws only when the engine moved what the view shows.
    const std::array<float, 8> inputs{(float) engine.algorithmA, (float) engine.algorithmB, engine.getWorkerMorph(),
                                      engine.getWorkerHeight(),   engine.getWorkerRadius(),   engine.getWorkerStereo(),
                                      engine.getOrbitX(),         engine.getOrbitY()};
    // The flag forces the first drawing, when there is nothing to compare with. After that an
    // exact comparison is enough, because an orbit and terrain at rest give the same eight numbers
    // again. Anything new that the view draws from the engine has to join this array, or its
    // changes would not show.
    if (!tickInputsDrawn || inputs != drawnTickInputs)
    {
        drawnTickInputs = inputs;
        tickInputsDrawn = true;
        rebuildTerrainView();
        repaint (viewArea.expanded (2));
    }
    // The counter runs over all unmuted ticks, not just those let through. With a divider of 1 the
    // preview refreshes on every second tick; with 2 every tick let through is even, so it
    // refreshes on each; with 3 it refreshes on every sixth.
    if (tickCounter % 2 == 0)
        refreshWaveformPreview();
    Virodad::syncMappedKnobsFromProcessor (*this, &engine);
}

// Asks for a 256-point snapshot and repaints only when it differs from the one on show, so a held
// or silent sound causes no painting.
void TerrainInstrumentPanel::refreshWaveformPreview()
{
    auto* e = liveEngine();
    if (e == nullptr)
        return;
    auto points = e->getWaveformSnapshot (256);
    if (points == preview.points)
        return;
    preview.points = std::move (points);
    preview.repaint();
}

// Turns distance, azimuth and elevation into an eye position on a sphere around the origin. With
// both angles at 0 and a distance of 30, the eye is at (0, 0, 30); raising the elevation lifts it
// along y. It changes neither the mesh nor its shading, so callers that moved the eye also rebuild
// the view.
void TerrainInstrumentPanel::updateCamera()
{
    scene.eye = {std::sin (cameraAzimuth) * std::cos (cameraElevation) * cameraDistance, std::sin (cameraElevation) * cameraDistance,
                 std::cos (cameraAzimuth) * std::cos (cameraElevation) * cameraDistance};
    scene.target = {0, 0, 0};
    // An empty view counts as square, which avoids a division by zero before the first layout, and
    // a very narrow one is held at 0.2.
    scene.aspect = juce::jmax (0.2f, viewArea.getHeight() < 1 ? 1.0f : (float) viewArea.getWidth() / (float) viewArea.getHeight());
    scene.fieldOfView = 0.9599311f;
    scene.nearPlane = 0.1f;
    scene.farPlane = 120.0f;
    scene.viewDirty = scene.projectionDirty = true;
}

// Refills the mesh in three stages: the vertex grid, which is cached, then a colour for each
// vertex, then the points or lines of the chosen view mode. Colours are recomputed on each call
// because they depend on the camera and the orbit, which move far more often than the terrain's
// shape.
void TerrainInstrumentPanel::rebuildTerrainView()
{
    auto* e = liveEngine();
    if (e == nullptr || terrain == nullptr)
        return;
    terrain->points.clear();
    terrain->lines.clear();
    const int a = e->algorithmA, b = e->algorithmB;
    const float morphValue = e->getWorkerMorph(), heightValue = e->getWorkerHeight();
    const float orbitRadius = e->getWorkerRadius(), separation = juce::jlimit (0.0f, 1.0f, e->getWorkerStereo());
    const float ox = e->getOrbitX(), oy = e->getOrbitY();
    float leftX = ox, rightX = ox;
    if (separation >= 0.001f)
    {
        // Stereo moves the two orbits apart, by at most 18 units each and never so far that a ring
        // leaves the 0 to 99 terrain sideways. With ox = 49.5, radius 20 and separation 0.5, the
        // room is 29.5, limited to 18 and halved to 9, which puts the centres at 40.5 and 58.5.
        // With no room left the result is 0 and both centres coincide.
        const float m = juce::jlimit (0.0f, 18.0f, juce::jmin (99.0f - orbitRadius - ox, ox - orbitRadius)) * separation;
        leftX = ox - m;
        rightX = ox + m;
    }
    // Centres half a unit apart or less would look like one blurred ring, so they are drawn as a
    // single white one.
    const bool twoOrbits = std::abs (rightX - leftX) > 0.5f;
    const auto& palette = ThemePalette::instance();
    const auto ringA = palette.accent.primary.withMultipliedSaturation (1.4f).withMultipliedBrightness (1.2f);
    const auto ringB = palette.knob.driveArc.withMultipliedSaturation (1.4f).withMultipliedBrightness (1.2f);

    // The key holds everything the vertices depend on. Height is part of it because it scales the
    // stored y values. Turning the camera or moving the orbit leaves the key unchanged and reuses
    // the grid.
    const GridKey key{a, b, morphValue, heightValue};
    if (!(key == gridKey))
    {
        std::array<float, gridSize * gridSize> raw{};
        float lo = 1.0e30f, hi = -1.0e30f;
        for (int row = 0; row < gridSize; ++row)
            for (int col = 0; col < gridSize; ++col)
            {
                // Samples every third terrain unit. Row and column numbers are recovered further
                // down from the flat index, by the remainder and the quotient of gridSize, so this
                // layout has to stay row by row.
                const float pa = (float) (col * 3), pb = (float) (row * 3);
                float h = TerrainInstrumentEngine::terrainHeight (pa, pb, a);
                if (morphValue > 0.0001f)
                    h = (1.0f - morphValue) * h + morphValue * TerrainInstrumentEngine::terrainHeight (pa, pb, b);
                raw[(size_t) (row * gridSize + col)] = h;
                lo = juce::jmin (lo, h);
                hi = juce::jmax (hi, h);
            }
        for (int i = 0; i < gridSize * gridSize; ++i)
        {
            // Stretches the heights to the range 0 to 1, whatever the algorithm's own range is.
            // The lower bound on the divisor handles flat terrain, where all values become 0.
            const float n = (raw[(size_t) i] - lo) / juce::jmax (hi - lo, 0.001f);
            normalised[(size_t) i] = n;
            const float pa = (float) ((i % gridSize) * 3), pb = (float) ((i / gridSize) * 3);
            // Terrain units 0 to 99 become -6 to 6 in the scene, so column 11 at unit 33 lies at x
            // = -2. The vertical range is centred too: at a height setting of 2.5 it runs from -2
            // to 2, and at 5 from -4 to 4.
            vertices[(size_t) i] = {(pa / 99.0f - 0.5f) * 12.0f, (n - 0.5f) * 4.0f * heightValue / 2.5f, (pb / 99.0f - 0.5f) * 12.0f};
        }
        gridKey = key;
        ++gridBuilds;
    }

    std::array<float, gridSize * gridSize> distances{};
    float nearest = 1.0e30f, farthest = 0.0f;
    for (int i = 0; i < gridSize * gridSize; ++i)
    {
        const auto& v = vertices[(size_t) i];
        const float dx = v.x - scene.eye.x, dy = v.y - scene.eye.y, dz = v.z - scene.eye.z;
        // Squared distances are enough here, since they are used just to place a vertex between
        // the nearest and the farthest. This saves a square root for each vertex.
        distances[(size_t) i] = dx * dx + dy * dy + dz * dz;
        nearest = juce::jmin (nearest, distances[(size_t) i]);
        farthest = juce::jmax (farthest, distances[(size_t) i]);
    }
    const float span = juce::jmax (farthest - nearest, 0.001f);
    const auto dark = Virodad::tintedPanelBase().withMultipliedBrightness (0.25f);
    std::array<std::uint32_t, gridSize * gridSize> colours{};
    for (int i = 0; i < gridSize * gridSize; ++i)
    {
        // Fades with distance for depth: the nearest vertex keeps its height colour and the
        // farthest is mixed 80 % towards the dark panel tone. span has a lower bound, so equal
        // distances do not divide by zero.
        auto c = heightColour (normalised[(size_t) i]).interpolatedWith (dark, (distances[(size_t) i] - nearest) / span * 0.8f);
        const float pa = (float) ((i % gridSize) * 3), pb = (float) ((i / gridSize) * 3);
        // Returns how far the vertex lies from the ring's line, and writes through inner how deep
        // it lies inside: 1 at the centre, 0 on the ring and beyond. It has to be called before
        // inner is read.
        auto ring = [&] (float cx, float& inner) {
            const float d = std::hypot (pa - cx, pb - oy);
            inner = juce::jlimit (0.0f, 1.0f, (orbitRadius - d) / juce::jmax (orbitRadius, 3.0f));
            return std::abs (d - orbitRadius);
        };
        float innerL = 0.0f, innerR = 0.0f;
        const float ringL = ring (leftX, innerL);
        if (!twoOrbits)
        {
            // The ring is a soft band about four units wide on either side: full white on the
            // line, half at 2.025 units, none from 4.05. Inside it a faint glow of up to 22 %
            // marks the area covered, and the stronger of the two wins.
            const float weight = juce::jmax (innerL * 0.22f, juce::jlimit (0.0f, 1.0f, 1.0f - ringL / 4.05f));
            c = c.interpolatedWith (juce::Colours::white, weight);
        }
        else
        {
            const float ringR = ring (rightX, innerR);
            // With two orbits the layers go on in order: a weak white glow inside, then each ring
            // in its own colour, then a bright core along both lines. The core comes last so that
            // it stays visible where the rings cross.
            c = c.interpolatedWith (juce::Colours::white, 0.18f * juce::jmax (innerL, innerR));
            if (const float w = juce::jlimit (0.0f, 1.0f, 1.0f - ringL / 4.05f); w > 0.01f)
                c = c.interpolatedWith (ringA, w);
            if (const float w = juce::jlimit (0.0f, 1.0f, 1.0f - ringR / 4.05f); w > 0.01f)
                c = c.interpolatedWith (ringB, w);
            // The core is half as wide as the coloured band, reaching 2.025 units, so the ring's
            // colour still shows at its edges. At most 85 % white is mixed in, which leaves a
            // trace of colour even on the line.
            const float core = juce::jmax (juce::jlimit (0.0f, 1.0f, 1.0f - ringL / 2.025f), juce::jlimit (0.0f, 1.0f, 1.0f - ringR / 2.025f));
            if (core > 0.01f)
                c = c.interpolatedWith (juce::Colours::white, 0.85f * core);
        }
        colours[(size_t) i] = c.getARGB();
    }
    const int mode = viewMode.getSelectedId();
    // Dot mode needs no connecting lines. Both lists were cleared at the top, so returning here
    // leaves none over from another mode.
    if (mode == 1)
    {
        for (int i = 0; i < gridSize * gridSize; ++i)
        {
            const auto& v = vertices[(size_t) i];
            terrain->points.push_back ({v.x, v.y, v.z, 2.6f, colours[(size_t) i]});
        }
        return;
    }
    // A line has one colour, taken from its end vertex. Coordinates are copied, so the mesh does
    // not refer to the vertices array afterwards.
    auto segment = [&] (int from, int to) {
        const auto& p = vertices[(size_t) from];
        const auto& q = vertices[(size_t) to];
        terrain->lines.push_back ({p.x, p.y, p.z, q.x, q.y, q.z, colours[(size_t) to]});
    };
    // Lines along the rows are drawn in both Row and Grid mode. Columns start at 1 because each
    // vertex is joined to the one before it.
    for (int row = 0; row < gridSize; ++row)
        for (int col = 1; col < gridSize; ++col)
            segment (row * gridSize + col - 1, row * gridSize + col);
    if (mode == 3)
        for (int col = 0; col < gridSize; ++col)
            for (int row = 1; row < gridSize; ++row)
                segment ((row - 1) * gridSize + col, row * gridSize + col);
}

// Draws in panel coordinates, both straight to the screen and into the image used for a muted
// panel. The clip keeps projected lines off the panel's border when the camera is close, and the
// saved state lifts the clip again for whatever is painted next.
void TerrainInstrumentPanel::paintTerrainView (juce::Graphics& g)
{
    Virodad::fillThemedPanel (g, viewArea.toFloat(), 8.0f, 0.85f);
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (viewArea.reduced (2));
    scene.draw (1.0f, g, viewArea.reduced (4).toFloat());
}

void TerrainInstrumentPanel::lookAndFeelChanged()
{
    // The clock redraws only for engine moves, so a theme change rebuilds here.
    rebuildTerrainView();
    repaint (viewArea.expanded (2));
}

void TerrainInstrumentPanel::paint (juce::Graphics& g)
{
    Virodad::fillThemedPanel (g, getLocalBounds().toFloat().reduced (0.5f), 4.0f);
    if (viewArea.isEmpty())
        return;
    // The usual case paints directly. The detour through an image is needed for a muted panel
    // alone, where the finished picture has its saturation and brightness reduced.
    if (!isMuted())
    {
        paintTerrainView (g);
        return;
    }
    juce::Image image (juce::Image::ARGB, viewArea.getWidth(), viewArea.getHeight(), true);
    {
        // The block ends the image's graphics context before the pixels are changed, so that all
        // drawing has reached the image by then. The shifted origin lets paintTerrainView use its
        // normal panel coordinates.
        juce::Graphics ig (image);
        ig.setOrigin (-viewArea.getPosition());
        paintTerrainView (ig);
    }
    Virodad::scaleImageSaturationAndBrightness (image, 0.16f, 0.9f);
    g.drawImageAt (image, viewArea.getX(), viewArea.getY());
}

void TerrainInstrumentPanel::reportViewChange()
{
    notifyVisualParametersChanged();
}

// A drag counts only if it starts inside the view; after that it may leave the area and still turn
// the camera. viewMoved starts false, so a plain click reports nothing.
void TerrainInstrumentPanel::mouseDown (const juce::MouseEvent& e)
{
    if (!viewArea.contains (e.getPosition()))
        return;
    viewDragging = true;
    viewMoved = false;
    lastMouse = e.position;
}

// Orbits the camera by the movement since the previous event, at 0.0065 radians a pixel, so 100
// pixels turn it by 0.65. Without an engine the view still turns, but nothing is stored.
void TerrainInstrumentPanel::mouseDrag (const juce::MouseEvent& e)
{
    if (!viewDragging)
        return;
    cameraAzimuth -= (e.position.x - lastMouse.x) * 0.0065f;
    // Stopping at 1.1 radians keeps the eye short of the pole at about 1.57, where the view
    // direction would become vertical and the picture could flip.
    cameraElevation = juce::jlimit (-1.1f, 1.1f, cameraElevation + (e.position.y - lastMouse.y) * 0.0065f);
    lastMouse = e.position;
    updateCamera();
    if (auto* engine = liveEngine())
    {
        // The engine gets the camera on each move, so a refresh during the drag reads back the
        // current angle. Telling the listeners waits for mouseUp.
        engine->cameraDistance = juce::jlimit (8.0f, 80.0f, cameraDistance);
        engine->cameraAzimuth = cameraAzimuth;
        engine->cameraElevation = juce::jlimit (-1.2f, 1.2f, cameraElevation);
    }
    viewMoved = true;
    rebuildTerrainView();
    repaint (viewArea);
}

void TerrainInstrumentPanel::mouseUp (const juce::MouseEvent&)
{
    // Read before the flags are cleared, which has to happen even when there is nothing to report.
    const bool report = viewDragging && viewMoved;
    viewDragging = viewMoved = false;
    if (report && liveEngine() != nullptr)
        reportViewChange();
}

void TerrainInstrumentPanel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Only a wheel over the view itself zooms: one over a control on it (the
    // view-mode menu, the preview) goes on up.
    if (!viewArea.contains (e.getPosition()) || e.originalComponent != this)
    {
        Component::mouseWheelMove (e, wheel);
        return;
    }
    // Turning the wheel up brings the eye closer: a deltaY of 0.4 takes 3 units off the distance,
    // within 8 to 80. A wheel has no closing event like mouseUp, so each step is reported at once
    // when an engine is there.
    cameraDistance = juce::jlimit (8.0f, 80.0f, cameraDistance - wheel.deltaY * 7.5f);
    updateCamera();
    if (auto* engine = liveEngine())
    {
        engine->setCamera (cameraDistance, cameraAzimuth, cameraElevation);
        reportViewChange();
    }
    rebuildTerrainView();
    repaint (viewArea);
}

// Looks a control up by an exact, case-sensitive name and gives null for an unknown one. Some
// names differ from the members: "movement" is the motion mode menu and "vizmode" the display's
// view mode.
juce::Component* TerrainInstrumentPanel::findControlByName (const juce::String& name)
{
    const std::pair<const char*, juce::Component*> names[] = {
        {"preset", &presetBar}, {"hq", &hqButton}, {"vizmode", &viewMode}, {"automotion", &autoMotionButton},
        {"algorithm", &algorithmA}, {"algorithm-b", &algorithmB}, {"morph", &morph}, {"movement", &motionMode},
        {"height", &height}, {"speed", &speed}, {"radius", &radius}, {"voices", &voices}, {"detune", &detune},
        {"stereo", &stereo}, {"cutoff", &cutoff}, {"resonance", &resonance}, {"keytrack", &keyTrack}, {"drive", &drive},
        {"filter-attack", &filterEnv[0]}, {"filter-decay", &filterEnv[1]}, {"filter-sustain", &filterEnv[2]},
        {"filter-release", &filterEnv[3]}, {"filter-amount", &filterEnv[4]}, {"amp-attack", &ampEnv[0]},
        {"amp-decay", &ampEnv[1]}, {"amp-sustain", &ampEnv[2]}, {"amp-release", &ampEnv[3]}, {"volume", &output}};
    for (auto [n, c] : names)
        if (name == n)
            return c;
    return nullptr;
}

// Cuts the area from the outside in: top bar, fader, right column, middle column, and the terrain
// view gets what is left. On a narrow panel it is therefore the view that shrinks first, while the
// columns keep their widths as long as they can.
void TerrainInstrumentPanel::resized()
{
    using MappedControlHelpers::layoutLabelledControlCentred;
    // Every piece takes what it wants or what is left, whichever is less.
    auto take = [] (juce::Rectangle<int>& from, int wanted, bool fromRight = false) {
        const int n = juce::jmin (wanted, fromRight ? from.getWidth() : from.getHeight());
        return fromRight ? from.removeFromRight (n) : from.removeFromTop (n);
    };
    auto area = getLocalBounds().reduced (8);
    auto top = take (area, 22);
    hqButton.setBounds (take (top, 30, true));
    take (top, 6, true);
    presetBar.setBounds (top.removeFromLeft (juce::jmin (500, top.getWidth())));
    take (area, 4);

    auto fader = take (area, 17, true);
    // The caption is wider than the 17-pixel fader strip, so it reaches out 5 pixels to the left
    // and 6 to the right to sit centred beneath it.
    outputCaption.setBounds (fader.getX() - 5, fader.getBottom() - 14, 28, 14);
    output.setBounds (fader.withTrimmedBottom (14));
    take (area, 6, true);
    auto right = take (area, 220, true).reduced (4, 2);
    auto middle = take (area, 260, true).reduced (8, 0);
    viewArea = area.reduced (4);
    viewMode.setBounds (viewArea.getRight() - 68, viewArea.getY() + 4, 64, 18);
    autoMotionButton.setBounds (viewArea.getRight() - 94, viewArea.getY() + 4, 22, 18);
    // The preview follows the view's size between fixed limits: a view 480 wide gives 160, while
    // 300 would give 100 and is raised to 120.
    const int pw = juce::jlimit (120, 190, viewArea.getWidth() / 3), ph = juce::jlimit (46, 80, viewArea.getHeight() / 5);
    preview.setBounds (viewArea.getRight() - 10 - pw, viewArea.getBottom() - 10 - ph, pw, ph);
    // The aspect ratio comes from the new view area. The mesh and its shading do not depend on it,
    // so no rebuild is needed here.
    updateCamera();

    // A low rack slot takes each column's shortfall from its gaps first, then
    // its headings and displays, then its rows, so every control stays whole.
    namespace Fit = Virodad::ColumnFit;
    const Fit::Piece gap {2, 0, Fit::gapStage}, combo {22, 16, Fit::rowStage}, row {22, 13, Fit::rowStage},
        heading {18, 12, Fit::displayStage};
    // The list and the next calls below have to match piece for piece, gaps included. At the
    // constructor's height of 300 there are 258 pixels for pieces that want 266, and the five
    // gaps, 10 pixels in all, can give up the missing 8.
    const auto m = Fit::fit ({combo, gap, combo, gap, row, gap, combo, gap, heading, row, row, row, gap, heading, row, row, row},
                             middle.getHeight());
    size_t mi = 0;
    // Hands out the fitted heights in order. The bare calls further down skip a gap; leaving one
    // out would shift all the controls after it into the wrong piece.
    auto next = [&] { return take (middle, m[mi++]); };
    auto labelled = [&] (juce::Label& label, juce::Component& control, int labelWidth) {
        auto r = next();
        label.setBounds (r.removeFromLeft (juce::jmin (labelWidth, r.getWidth())));
        control.setBounds (r);
    };
    algorithmA.setBounds (next());
    next();
    algorithmB.setBounds (next());
    next();
    labelled (rowLabels[0], morph, 50);
    next();
    labelled (movementLabel, motionMode, 70);
    next();
    wavetableHeading.setBounds (next());
    labelled (rowLabels[1], height, 50);
    labelled (rowLabels[2], speed, 50);
    labelled (rowLabels[3], radius, 50);
    next();
    unisonHeading.setBounds (next());
    labelled (rowLabels[4], voices, 50);
    labelled (rowLabels[5], detune, 50);
    labelled (rowLabels[6], stereo, 50);

    // Right column: each display over its row of knobs.
    const Fit::Piece knobs {41, 34, Fit::rowStage}, small {2, 1, Fit::gapStage}, wide {3, 1, Fit::gapStage};
    // The same scheme with its own index. The pieces want 259 pixels and 254 are there at a height
    // of 300; the gaps can yield up to 7, so displays and knobs keep their full size.
    const auto r = Fit::fit ({{50, 16, Fit::displayStage}, small, knobs, wide, {37, 16, Fit::displayStage}, small, knobs, wide,
                              {37, 16, Fit::displayStage}, small, knobs},
                             right.getHeight());
    size_t ri = 0;
    auto nextRight = [&] { return take (right, r[ri++]); };
    auto knobRow = [&] (std::initializer_list<MappedKnob*> list) {
        auto cells = nextRight();
        const int w = cells.getWidth() / (int) list.size();
        // Eleven pixels are kept for the caption. A full row of 41 gives a knob of 30, the largest
        // used, and a row squeezed to 34 gives 23.
        const int size = juce::jmin (30, cells.getHeight() - 11);
        for (auto* k : list)
            layoutLabelledControlCentred (cells.removeFromLeft (w), *k, *captionOf (*k), size, 11, 0);
    };
    filterDisplay.setBounds (nextRight());
    nextRight();
    knobRow ({&cutoff, &resonance, &keyTrack, &drive});
    nextRight();
    filterEnvDisplay.setBounds (nextRight());
    nextRight();
    knobRow ({&filterEnv[0], &filterEnv[1], &filterEnv[2], &filterEnv[3], &filterEnv[4]});
    nextRight();
    ampEnvDisplay.setBounds (nextRight());
    nextRight();
    knobRow ({&ampEnv[0], &ampEnv[1], &ampEnv[2], &ampEnv[3]});
}

// Selects "Init" for an engine that has no preset name, at most once for each panel. A named
// engine is left as it is, and so is the flag, which means a later call can still act.
void TerrainInstrumentPanel::selectInitPresetIfUnnamed()
{
    auto* e = liveEngine();
    if (e == nullptr || initPresetRequested || !e->presetName.get().isEmpty())
        return;
    // Set before the selection, so that a call arriving while the preset is being applied does not
    // start it again.
    initPresetRequested = true;
    presetBar.selectPresetByName ("Init");
}

/*
 * Edits travel from the controls to the engine through applyControlsToEngine, which reads the
 * whole state, overwrites the panel's keys and hands it back. The way back is
 * refreshFromProcessor, which sets the controls from that state with the refreshing flag raised so
 * that no write-back starts halfway. The source chooser stands apart: its entries and its choice
 * pass through the two handlers given to setModulatorSourceHandlers, not through the engine's
 * state. Timer ticks compare the engine's band levels with those last seen and repaint the
 * spectral display only for a visible change.
 */
#include "instrumentpanels/vocoder/VocoderPanel.h"

#include "instrumentpanels/common/EnginePresetBar.h"
#include "instrumentpanels/common/PanelControls.h"
#include "theme/ThemePalette.h"

#include <cmath>

// The order is shared: entry i here belongs to knobSpecs[i], knobs[i] and captions[i], and the
// index rows in resized() count the same way. Moving one entry means moving it in all of them.
const char* const VocoderPanel::knobKeys[knobCount] = {"modGain", "gate",    "octave",  "tone",      "detune", "attack",
                                                       "release", "formant", "clarity", "sibilance", "width",  "mix"};

namespace
{
// A step of 0 leaves the knob continuous. Octave has a step of 1 and so stops at -2, -1, 0, 1 and
// 2.
struct KnobSpec
{
    const char* name;
    double minimum, maximum, defaultValue, step;
    const char* tooltip;
};

// The default serves twice: as the knob's position at construction, and as the value shown when
// the engine's state lacks the key.
const KnobSpec knobSpecs[VocoderPanel::knobCount] = {
    {"Mod Gain", 0, 1, 0.75, 0,
     "How hard the modulator (your voice) drives the analysis. Raise it if the vocoder sounds shy."},
    {"Gate", 0, 1, 0.12, 0, "Silences the vocoder below this input level, so room noise does not keep it talking."},
    {"Octave", -2, 2, 0, 1, "Transposes the carrier by whole octaves."},
    {"Tone", 0, 1, 0.65, 0, "Tilts the whole vocoder darker or brighter."},
    {"Detune", 0, 1, 0.28, 0, "Detunes the carrier voices against each other for a thicker, chorused robot."},
    {"Attack", 0.005, 0.5, 0.035, 0,
     "How quickly the vocoder follows the modulator. Short is crisp and consonant-heavy."},
    {"Release", 0.02, 1.2, 0.09, 0, "How quickly the vocoder lets go. Long smears words together."},
    {"Formant", -1, 1, 0, 0,
     "Shifts the vowel character up or down without changing pitch - the small/large head control."},
    {"Clarity", 0, 1, 0.55, 0, "Sharpens the analysis bands so words come through more clearly."},
    {"Sibilance", 0, 1, 0.35, 0,
     "How much of the original s and t sounds is passed through, so speech stays intelligible."},
    {"Width", 0, 1, 0.45, 0, "Spreads the vocoder bands across the stereo image."},
    {"Mix", 0, 1, 1.0, 0, "Blend between the untouched carrier and the vocoded signal."}};

// About -1.94 dB. It matches the level of 0.8 that refreshFromProcessor falls back to when the
// state has no masterLevel.
const double defaultLevelDb = 20.0 * std::log10 (0.8);

// Linear gain to fader decibels with a floor of -60: 0.5 gives about -6.02, while 0.0001 would be
// -80 and becomes -60. Zero and negative levels are caught first because the logarithm has no
// finite value for them.
double dbFromLevel (double level)
{
    return level <= 0.0 ? -60.0 : juce::jmax (-60.0, 20.0 * std::log10 (level));
}
} // namespace

// The ids are the positions in the bands box, counted from 1. Id 2 and the id 0 of an empty
// selection both end in the default, 16.
int VocoderPanel::bandCountForId (int id) noexcept
{
    switch (id)
    {
    case 1:
        return 8;
    case 3:
        return 24;
    case 4:
        return 32;
    default:
        return 16;
    }
}

// A count between two sizes goes up to the next one, and anything above 24 becomes id 4: 12 gives
// id 2 (16 bands), 40 gives id 4 (32 bands).
int VocoderPanel::idForBandCount (int count) noexcept
{
    return count <= 8 ? 1 : count <= 16 ? 2 : count <= 24 ? 3 : 4;
}

void VocoderPanel::SourceComboBox::showPopup()
{
    // The list is the rack's current one whenever it opens.
    if (onBeforePopup)
        onBeforePopup();
    WheelComboBox::showPopup();
}

void VocoderPanel::SourceComboBox::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The refresh runs before the base class handles the wheel, so it works on current entries. An
    // event that belongs to another component, such as a child, skips the refresh but is still
    // passed on.
    if (e.eventComponent == this && onBeforePopup)
        onBeforePopup();
    WheelComboBox::mouseWheelMove (e, wheel);
}

// Its band display needs no ticks while the panel is hidden.
VocoderPanel::VocoderPanel() : RackHostedInstrumentPanel (Virodad::UiClockedTimer::ownerBoundDivided)
{
    // The whole state is saved, the preset name with it.
    Virodad::wirePresetBarLoad (
        presetBar, [this] { return liveEngine(); },
        [this] (auto& e, const juce::var& preset, const juce::String& name)
        {
            // A var holding an object only refers to it, so without the clone the name would be
            // written into the caller's preset as well.
            auto state = preset.clone();
            if (auto* o = state.getDynamicObject())
                o->setProperty ("presetName", name);
            // The engine takes the state first; the refresh then reads it back, so the controls
            // show what the engine holds, not what the preset file said.
            e.setState (state);
            refreshFromProcessor();
            notifyParametersChanged();
        });
    addAndMakeVisible (presetBar);
    presetBar.loadSelectedPreset();

    // Item order is part of the stored format for the first two boxes: applyControlsToEngine
    // writes the id minus 1, so "Pulse", id 2, is saved as carrierMode 1. Inserting an item in the
    // middle would change what saved states mean.
    const struct
    {
        Virodad::ThemedControls::ComboBox* box;
        juce::StringArray items;
        const char* tooltip;
    } combos[] = {
        {&character, {"Smooth", "Rhythmic", "Vowel"}, "The envelope character the vocoder bands follow."},
        {&carrier, {"Saw Stack", "Pulse", "Noise", "Sine"}, "The waveform the vocoder shapes with the incoming voice."},
        {&bands,
         {"8", "16", "24", "32"},
         "How many filter bands the analysis uses. More bands track speech more clearly."}};
    for (const auto& c : combos)
    {
        // Ids start at 1 because a JUCE combo box uses 0 for "nothing selected".
        for (int i = 0; i < c.items.size(); ++i)
            c.box->addItem (juce::translate (c.items[i]), i + 1);
        c.box->setSelectedId (1, juce::dontSendNotification);
        c.box->onChange = [this] { applyControlsToEngine(); };
        c.box->setTooltip (juce::translate (c.tooltip));
        addAndMakeVisible (*c.box);
    }
    Virodad::ThemedControls::applyThemedComboLook (source);
    source.onBeforePopup = [this] { rebuildSourceList(); };
    source.addItem (juce::translate ("None"), 1);
    source.setSelectedId (1, juce::dontSendNotification);
    source.onChange = [this]
    {
        // Only a choice made by the user may reach the rack; changes made while the list is being
        // refilled are held back by the flag.
        if (!isRebuildingSources && onSourceChosen)
            onSourceChosen (source.getSelectedId());
    };
    addAndMakeVisible (source);

    styleSectionLabel (sourceLabel, "SOURCE");
    styleSectionLabel (characterLabel, "CHARACTER");
    styleSectionLabel (carrierLabel, "CARRIER");
    styleSectionLabel (bandsLabel, "BANDS");
    styleSectionLabel (volLabel, "Vol");

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        const auto& s = knobSpecs[i];
        // The name goes in untranslated because setupKnob translates it for the caption; the
        // tooltip is translated here.
        setupKnob (i, s.name, s.minimum, s.maximum, s.defaultValue, knobKeys[i], s.step, juce::translate (s.tooltip));
    }
    addAndMakeVisible (spectral);

    PanelControls::setupOutputFader (output, defaultLevelDb, juce::translate ("Output level of the instrument."));
    output.getSlider().parameterId = "masterLevel";
    output.onValueChange = [this] (float) { applyControlsToEngine(); };
    addAndMakeVisible (output);
    setSize (panelWidth, 300);
    startTimerHz (30);
}

VocoderPanel::~VocoderPanel()
{
    // Ticks end while the members they use still exist.
    stopTimer();
    // A component does not own its look-and-feel, so the box lets go of it before the members are
    // torn down.
    source.setLookAndFeel (nullptr);
}

// One knob with its caption under it; the caption shows the knob's name.
void VocoderPanel::setupKnob (size_t index, const juce::String& name, double minimum, double maximum,
                              double defaultValue, const char* parameterId, double step, const juce::String& tooltip)
{
    auto& knob = knobs[index];
    PanelControls::setupRotaryKnob (knob, name, minimum, maximum, defaultValue, tooltip);
    // The range is set again because the helper above is not given the step. The value follows
    // once more, since a new range can move it.
    knob.setRange (minimum, maximum, step);
    knob.setValue (defaultValue, juce::dontSendNotification);
    knob.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0xff27303a));
    knob.parameterId = parameterId;
    // Attached after the value is set, and that value was set silently, so building the panel
    // writes nothing to the engine.
    knob.onValueChange = [this] { applyControlsToEngine(); };
    addAndMakeVisible (knob);
    auto& caption = captions[index];
    caption.setText (juce::translate (name), juce::dontSendNotification);
    caption.setFont (juce::Font (9.0f));
    caption.setJustificationType (juce::Justification::centred);
    caption.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.62f));
    caption.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (caption);
}

// The caption in the cell's top 14 pixels, the control under it, inset by 4 at the sides and at most 22 high.
void VocoderPanel::layoutCaptionedControl (juce::Rectangle<int> cell, juce::Label& caption, juce::Component& control)
{
    // In the 40-pixel combo row the caption takes 14, leaving 26; the control uses 22 of them and
    // 4 stay empty below it.
    caption.setBounds (cell.removeFromTop (juce::jmin (cell.getHeight(), 14)));
    auto box = cell.reduced (4, 0);
    control.setBounds (box.withHeight (juce::jmin (box.getHeight(), 22)));
}

void VocoderPanel::styleSectionLabel (juce::Label& label, const juce::String& text)
{
    label.setText (juce::translate (text), juce::dontSendNotification);
    label.setFont (juce::Font (10.0f, juce::Font::bold));
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.72f));
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
}

// Any single edit writes every control of the panel, so the controls must already show the
// engine's state before the user touches one. Without a live engine nothing is written, but the
// change is still announced.
void VocoderPanel::applyControlsToEngine()
{
    // During a refresh some controls still show old values; a write at that moment would put those
    // back into the engine.
    if (refreshing)
        return;
    if (auto* e = liveEngine())
    {
        // The engine's state is its one door: read it whole, change the panel's keys, hand it back.
        auto state = e->getState();
        if (auto* o = state.getDynamicObject())
        {
            // The key differs from the control's name: this is the character box, not the source
            // chooser. With nothing selected the id is 0, and the limit stores 0 instead of -1.
            o->setProperty ("modulatorSource", juce::jmax (0, character.getSelectedId() - 1));
            o->setProperty ("carrierMode", juce::jmax (0, carrier.getSelectedId() - 1));
            const int count = bandCountForId (bands.getSelectedId());
            o->setProperty ("bandCount", count);
            // Set here as well as in the refresh, so that the next repaint already draws the new
            // number of bars.
            spectral.bandCount = count;
            for (size_t i = 0; i < knobs.size(); ++i)
                o->setProperty (knobKeys[i], knobs[i].getValue());
            const double db = output.getSlider().getValue();
            // The bottom of the fader means silence, so -60 dB is stored as exactly 0 rather than
            // 0.001. Above it the usual conversion holds: -20 dB gives 0.1.
            o->setProperty ("masterLevel", db <= -60.0 ? 0.0 : std::pow (10.0, db / 20.0));
            e->setState (state);
        }
    }
    notifyParametersChanged();
}

// With no live engine the controls keep what they last showed. Keys absent from the state fall
// back to defaults, so an older or partial state still fills the whole panel.
void VocoderPanel::refreshFromProcessor()
{
    auto* e = liveEngine();
    if (e == nullptr)
        return;
    const auto state = e->getState();
    refreshing = true;
    character.setSelectedId ((int)state.getProperty ("modulatorSource", 0) + 1, juce::dontSendNotification);
    carrier.setSelectedId ((int)state.getProperty ("carrierMode", 0) + 1, juce::dontSendNotification);
    const int count = (int)state.getProperty ("bandCount", 16);
    bands.setSelectedId (idForBandCount (count), juce::dontSendNotification);
    // The display takes the count as stored, while the box shows the nearest size upwards: a state
    // with 12 bands draws 12 bars beside "16", and the next edit stores 16.
    spectral.bandCount = count;
    for (size_t i = 0; i < knobs.size(); ++i)
        PanelControls::showEngineValue (knobs[i], (double)state.getProperty (knobKeys[i], knobSpecs[i].defaultValue));
    PanelControls::showFaderDb (output, dbFromLevel ((double)state.getProperty ("masterLevel", 0.8)));
    presetBar.syncSelectionToState (state.getProperty ("presetName", {}).toString());
    refreshing = false;
    // Called after the flag is lowered; the source list has its own guard, isRebuildingSources.
    rebuildSourceList();
    spectral.repaint();
}

// Either handler may be empty: without a provider the box offers only "None", and without the
// second one a choice has no effect. The list is filled at once.
void VocoderPanel::setModulatorSourceHandlers (std::function<std::vector<Virodad::ModulatorSourceEntry>()> list,
                                               std::function<void (int id)> chosen)
{
    sourceListProvider = std::move (list);
    onSourceChosen = std::move (chosen);
    rebuildSourceList();
}

void VocoderPanel::rebuildSourceList()
{
    auto entries = sourceListProvider ? sourceListProvider() : std::vector<Virodad::ModulatorSourceEntry>{};
    // Id 1 stands if no entry is marked as selected; if several are, the last one wins.
    int chosen = 1;
    for (const auto& entry : entries)
        if (!entry.isHeading && entry.selected)
            chosen = entry.id;
    // The rack asks again on every refresh: an unchanged list leaves the chooser alone.
    if (sourceListShown && entries == shownSources && source.getSelectedId() == chosen)
        return;
    shownSources = entries;
    sourceListShown = true;
    isRebuildingSources = true;
    source.clear (juce::dontSendNotification);
    for (const auto& entry : entries)
    {
        if (entry.isHeading)
            source.addSectionHeading (entry.name);
        else
            source.addItem (entry.name, entry.id);
    }
    if (source.getNumItems() == 0)
        source.addItem (juce::translate ("None"), 1);
    source.setSelectedId (chosen, juce::dontSendNotification);
    isRebuildingSources = false;
}

// Also runs with a null engine: the display then loses its source, while the controls keep their
// values and the timer is not started.
void VocoderPanel::onEngineBound (VocoderEngine* engine)
{
    spectral.engine = makeInstrumentEngineRef (engine);
    spectral.repaint();
    refreshFromProcessor();
    if (engine != nullptr)
    {
        const auto name = engine->getState().getProperty ("presetName", {}).toString();
        presetBar.showPresetForState (name.isEmpty() ? juce::String ("Init") : name);
    }
    if (engine != nullptr && !isTimerRunning())
        startTimerHz (30);
}

void VocoderPanel::loadInitPresetIfUnnamed()
{
    auto* e = liveEngine();
    if (e == nullptr || initPresetApplied || e->getState().getProperty ("presetName", {}).toString().isNotEmpty())
        return;
    // Raised only when the preset is really applied, so a call made before an engine is bound does
    // not use up the one chance. It is raised before the selection, so a nested call returns
    // early.
    initPresetApplied = true;
    presetBar.selectPresetByName ("Init");
}

// A mark jumps up with its band at once and sinks by 0.022 per tick until it meets the level. From
// 0.5 above a steady 0.3 it goes to 0.478, 0.456 and so on, and rests at 0.3 on the tenth tick.
void VocoderPanel::onEngineTick (VocoderEngine& engine)
{
    if (isMuted())
        return;
    const float* levels = engine.getBandDisplay();
    bool changed = false;
    // Runs over all maxBands bands, not just the visible ones, so marks are current when the band
    // count is raised.
    for (int i = 0; i < maxBands; ++i)
    {
        auto& held = spectral.heldLevels[(size_t)i];
        // The 0.02 below must stay equal to the limit in paintContent. The test looks at both old
        // and new value, so the tick on which a mark sinks past the limit still repaints and
        // erases it.
        const float next = juce::jmax (held - 0.022f, levels[i]);
        // A mark below the drawn threshold has nothing left to show as it falls.
        changed =
            changed || (next != held && (next > 0.02f || held > 0.02f)) || levels[i] != spectral.drawnLevels[(size_t)i];
        held = next;
        spectral.drawnLevels[(size_t)i] = levels[i];
    }
    if (changed)
        spectral.repaint();
}

void VocoderPanel::resized()
{
    auto area = getLocalBounds().reduced (6);
    presetBar.setBounds (area.removeFromTop (juce::jmin (area.getHeight(), 22)));
    area.removeFromTop (juce::jmin (area.getHeight(), 6));
    auto column = area.removeFromRight (juce::jmin (area.getWidth(), 16));
    output.setBounds (column.withTrimmedBottom (juce::jmin (column.getHeight(), 14)));
    // The label is 30 wide and the column only 16, so it is centred on the column and reaches out
    // on both sides.
    volLabel.setBounds (column.getCentreX() - 15, column.getBottom() - 14, 30, 14);
    area.removeFromRight (juce::jmin (area.getWidth(), 8));

    spectral.setBounds (area.removeFromTop (juce::jmin (area.getHeight(), 108)));
    area.removeFromTop (juce::jmin (area.getHeight(), 10));
    auto comboRow = area.removeFromTop (juce::jmin (area.getHeight(), 40));
    const int cellWidth = comboRow.getWidth() / 4;
    const std::pair<juce::Label*, juce::Component*> cells[] = {
        {&sourceLabel, &source}, {&characterLabel, &character}, {&carrierLabel, &carrier}, {&bandsLabel, &bands}};
    for (int i = 0; i < 4; ++i)
    {
        // The last cell takes what the division by 4 left over: a row 403 wide gives 100, 100, 100
        // and 103.
        layoutCaptionedControl (i < 3 ? comboRow.removeFromLeft (cellWidth) : comboRow, *cells[i].first,
                                *cells[i].second);
    }
    area.removeFromTop (juce::jmin (area.getHeight(), 12));
    const auto upper = area.removeFromTop (area.getHeight() / 2);
    // The numbers are positions in knobKeys; the upper row reads Mod Gain, Gate, Attack, Release,
    // Octave, Detune. Together the two rows must name each knob once, because a knob left out gets
    // no bounds.
    layoutKnobRow (upper, {0, 1, 5, 6, 2, 4});
    layoutKnobRow (area, {3, 7, 8, 9, 10, 11});
}

void VocoderPanel::layoutKnobRow (juce::Rectangle<int> row, std::initializer_list<int> indices)
{
    const int n = (int)indices.size();
    if (n == 0)
        return;
    const int band = juce::jmin (row.getHeight(), 13);
    const int knobArea = row.getHeight() - band;
    int k = 0;
    for (int index : indices)
    {
        // Multiplying before dividing spreads the remainder and leaves no gap between cells: six
        // cells in 100 pixels begin at 0, 16, 33, 50, 66 and 83.
        const int x0 = row.getX() + k * row.getWidth() / n, x1 = row.getX() + (k + 1) * row.getWidth() / n;
        // The knob stays square, limited by the row's height, the cell's width and 40 pixels, and
        // is centred in what remains.
        const int side = juce::jmin (knobArea, x1 - x0, 40);
        knobs[(size_t)index].setBounds (x0 + (x1 - x0 - side) / 2, row.getY() + (knobArea - side) / 2, side, side);
        captions[(size_t)index].setBounds (x0, row.getY() + knobArea, x1 - x0, band);
        ++k;
    }
}

// Without an engine 16 empty bars are drawn. Otherwise the stored count is kept between 8 and
// maxBands, so a stray value cannot make the bar width divide by zero.
int VocoderPanel::SpectralDisplay::shownBars() const noexcept
{
    return engine.get() != nullptr ? juce::jlimit (8, maxBands, bandCount) : 16;
}

void VocoderPanel::SpectralDisplay::paintContent (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    const auto accent = palette.accent.primary;
    const auto a = getLocalBounds().toFloat().reduced (1.0f);
    g.setGradientFill (juce::ColourGradient (palette.app.visualizer.bgEnd.withSaturation (0.0f), a.getX(), a.getY(),
                                             palette.app.visualizer.bgStart.withSaturation (0.0f), a.getX(),
                                             a.getBottom(), false));
    g.fillRoundedRectangle (a, 4.0f);
    // The title gets 16 pixels, plus up to 2 more when there is height to spare. At the full 108
    // pixels the plot is 72 high: 106 inside the frame, less 18 above and 16 below.
    const float top = a.getY() + 16.0f + juce::jmin (2.0f, juce::jmax (a.getHeight() - 32.0f, 0.0f));
    const juce::Rectangle<float> plot (a.getX() + 10.0f, top, juce::jmax (0.0f, a.getWidth() - 20.0f),
                                       juce::jmax (0.0f, a.getBottom() - 16.0f - top));
    g.setColour (accent.withAlpha (0.07f));
    for (int i = 1; i <= 4; ++i)
        g.fillRect (plot.getX(), plot.getY() + plot.getHeight() * (float)i / 5.0f, plot.getWidth(), 1.0f);
    g.setColour (accent.withAlpha (0.045f));
    for (int i = 1; i <= 7; ++i)
        g.fillRect (plot.getX() + plot.getWidth() * (float)i / 8.0f, plot.getY(), 1.0f, plot.getHeight());

    const int n = shownBars();
    // There are n - 1 gaps of 2 pixels: 16 bars in a plot 400 wide are (400 - 30) / 16 = 23.125
    // each.
    const float barWidth = (plot.getWidth() - 2.0f * (float)(n - 1)) / (float)n;
    const auto* live = engine.get();
    // Bars show the engine's levels at the moment of painting; drawnLevels serves only the
    // comparison in onEngineTick. The peak marks come from the values held by the ticks.
    const float* levels = live != nullptr ? live->getBandDisplay() : nullptr;
    for (int i = 0; i < n; ++i)
    {
        const float x = plot.getX() + (float)i * (barWidth + 2.0f);
        g.setColour (accent.withAlpha (0.06f));
        g.fillRect (x, plot.getY(), barWidth, plot.getHeight());
        const float level = juce::jlimit (0.0f, 1.0f, levels != nullptr && i < maxBands ? levels[i] : 0.0f);
        const float h = level * plot.getHeight();
        if (h > 0.0f)
        {
            // The gradient spans the bar's own height, not the plot's, so a short bar also runs
            // from bright at the foot to dim at the top.
            juce::ColourGradient fill (accent.brighter (0.45f).withAlpha (0.96f), x, plot.getBottom(),
                                       accent.withBrightness (accent.getBrightness() * 0.45f).withAlpha (0.4f), x,
                                       plot.getBottom() - h, false);
            fill.addColour (0.55, accent.withAlpha (0.72f));
            g.setGradientFill (fill);
            g.fillRect (x, plot.getBottom() - h, barWidth, h);
        }
        if (h > 0.5f)
        {
            g.setColour (accent.brighter (0.7f).withAlpha (0.35f + 0.45f * level));
            g.fillRect (x, plot.getBottom() - h, barWidth, 1.6f);
        }
        const float held = heldLevels[(size_t)juce::jmin (i, maxBands - 1)];
        if (held > 0.02f)
        {
            g.setColour (accent.brighter (0.35f).withAlpha (0.9f));
            g.fillRect (x, plot.getBottom() - juce::jlimit (0.0f, 1.0f, held) * plot.getHeight() - 1.0f, barWidth,
                        1.6f);
        }
    }
    // Drawn after the bars, so the base line stays visible along their feet.
    g.setColour (accent.withAlpha (0.32f));
    g.fillRect (plot.getX(), plot.getBottom(), plot.getWidth(), 1.0f);
    g.setColour (accent.withAlpha (0.2f));
    g.drawRoundedRectangle (a, 4.0f, 1.0f);
    g.setColour (accent.brighter (0.4f).withAlpha (0.55f));
    g.setFont (juce::Font (9.0f, juce::Font::bold));
    g.drawText (
        juce::translate ("SPECTRAL SHAPE"),
        juce::Rectangle<float> (a.getX() + 9.0f, a.getY() + 4.0f, juce::jmax (0.0f, a.getWidth() - 18.0f), 12.0f),
        juce::Justification::topLeft, false);
}

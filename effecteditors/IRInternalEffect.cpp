/*
 * Keeps one IRState and the panel's controls in step. A user edit runs a control's callback, which
 * converts the value to the state's unit (gain, fraction or milliseconds), stores it and
 * publishes. A preset, an outside state or a loaded file changes the state first and then goes
 * through refreshFromState, which sets the controls without notification, so no callback writes
 * back. The catalogue has to be scanned before the slot controls are built, because it fills their
 * combo boxes and its indices become item ids. Layout stores the row rectangles that file dropping
 * and the drop mark read later.
 */
#include "effecteditors/IRInternalEffect.h"
#include "widgets/MappedControlLayout.h"

#include "effecteditors/EditorPanelBase.h"
#include "effects/processors/ImpulseResponseFiles.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"
#include "effecteditors/OutputGainSlider.h"
#include "widgets/PresetBar.h"

#include <cmath>

namespace
{
// layoutSlotRows places a row's controls by pixel offsets that fit a height of 40, so a change
// here needs a look at those offsets too.
constexpr int titleHeight = 20, rowHeight = 40;
// The silent end handed to the output gain helpers. The fader's callback turns a value within
// 0.001 dB of it, or below it, into a gain of exactly 0.
constexpr float faderSilenceDb = -100.0f;

// Gives a knob its range, default, texts and colours. Callers assign onValueChange afterwards, so
// the setup itself cannot write to the state.
void setupKnob (MappedKnob& k, juce::Label& caption, const juce::String& name, double lo, double hi, double def,
                int decimals, const juce::String& unit, const juce::String& tip)
{
    const auto& palette = ThemePalette::instance();
    k.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    k.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The step follows the decimals: 1 gives 0.1 and 0 gives whole numbers. The range is set
    // before the value, because a slider constrains a new value to the range it has at that
    // moment.
    k.setRange (lo, hi, decimals > 0 ? std::pow (0.1, decimals) : 1.0);
    k.setValue (def, juce::dontSendNotification);
    k.setDoubleClickReturnValue (true, def);
    k.setTextValueSuffix (unit.isNotEmpty() ? " " + unit : juce::String());
    k.setName (name);
    k.setTooltip (TRANS (tip));
    k.setColour (juce::Slider::rotarySliderFillColourId, palette.accent.primary);
    k.setColour (juce::Slider::rotarySliderOutlineColourId, palette.knob.arcBackground);
    k.setColour (juce::Slider::textBoxTextColourId, palette.text.label);
    k.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    MappedControlHelpers::styleSmallLabel (caption, TRANS (name), palette.text.label, 10.0f, false);
    caption.setBorderSize ({0, 2, 0, 2});
}
// The shared button look for the rows' narrow buttons (Load, polarity, EQ),
// whose text would not fit between the usual 8 px margins.
class NarrowButtonLF : public Virodad::ThemedControls::InstrumentButtonLF
{
public:
    // With 2 px margins the 22 px wide polarity button keeps 18 px for its text, where 8 px
    // margins would leave 6.
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool) override
    {
        g.setColour (Virodad::ThemedControls::buttonTextColour (button));
        g.setFont (getTextButtonFont (button, button.getHeight()));
        g.drawText (button.getButtonText(), button.getLocalBounds().reduced (2, 0), juce::Justification::centred, true);
    }
};

NarrowButtonLF& narrowButtonLook()
{
    // One look is shared by the narrow buttons of all panels. It is created on first use and
    // outlives the panels, which only point to it.
    static NarrowButtonLF look;
    return look;
}
} // namespace

// Static, so all panels in the process share it: a folder picked or dropped from in one panel is
// where the chooser of another one starts.
juce::String IRInternalEffect::lastImpulseFolder;

IRInternalEffect::IRInternalEffect (const juce::File& builtInFolder)
{
    titleRowHeight = titleHeight;
    // Presets of this effect are filed as "cabinet".
    presetBar = std::make_unique<PresetBar> ("cabinet", true);
    setAccentColour (ThemePalette::instance().internalEffects.ir);
    // An argument that is not an existing directory, such as the default empty file, falls back to
    // the located built-in folder.
    catalogue = scanBuiltInIRs (builtInFolder.isDirectory() ? builtInFolder : findBuiltInIRFolder());
    // Creates the SlotControls objects. The setSize and refreshFromState calls below dereference
    // them for each slot, so this loop has to run first.
    for (int s = 0; s < IRState::slotCount; ++s)
        setupSlotControls (s);
    setupGlobalControls();

    status.setFont (juce::Font (9.0f));
    status.setJustificationType (juce::Justification::centredLeft);
    status.setColour (juce::Label::textColourId, juce::Colour (0xff888898));
    for (juce::Component* c : std::initializer_list<juce::Component*>{&waveform, &status})
        addAndMakeVisible (c);

    presetBar->getCurrentState = [this] { return getState(); };
    // The loaded preset replaces the whole state. The controls are refreshed quietly and the
    // result is published once, instead of once for each changed control.
    presetBar->onLoadState = [this] (const juce::var& preset)
    {
        state = IRState::fromVar (preset);
        refreshFromState();
        publishStateToOwner();
    };
    connectPresetBarToModulators (*presetBar);
    addAndMakeVisible (*presetBar);
    // Setting the size runs resized() at once, so the controls and the preset bar must exist by
    // now.
    setSize (500, 320);
    refreshFromState();
}

void IRInternalEffect::setupGlobalControls()
{
    setupKnob (mix, mixCaption, "Mix", 0, 100, 100, 0, "%", "Blend between the untouched signal and the convolved one.");
    mix.parameterId = "mix";
    mix.onValueChange = [this]
    {
        // The knob shows percent while the state holds a fraction: 35 becomes 0.35.
        state.mix = (float) mix.getValue() / 100.0f;
        publishStateToOwner();
    };
    fader.setDbRange (-60.0f, 6.0f);
    fader.setFillColourProvider ([] { return ThemePalette::instance().accent.primary; });
    fader.getLook().fillColour = ThemePalette::instance().accent.primary;
    fader.getSlider().parameterId = "level";
    fader.getSlider().setValue (0.0, juce::dontSendNotification);
    fader.setTooltip (TRANS ("Output level of the effect."));
    configureOutputGainSlider (fader, faderSilenceDb);
    // Reads the slider itself rather than the callback's argument, so the decibel value converted
    // here is the one on show.
    fader.onValueChange = [this] (float)
    {
        const double v = fader.getSlider().getValue();
        // Decibels to linear gain: -6 dB gives about 0.501, and +6 dB gives about 1.995, just
        // under the cap of 2.
        state.level = v <= -99.999 ? 0.0f : juce::jlimit (0.0f, 2.0f, (float) std::pow (10.0, v / 20.0));
        refreshOutputGainTooltip (fader, faderSilenceDb);
        publishStateToOwner();
    };
    faderCaption.setText ("Vol", juce::dontSendNotification);
    faderCaption.setFont (juce::Font (10.0f));
    faderCaption.setJustificationType (juce::Justification::centred);
    faderCaption.setColour (juce::Label::textColourId, ThemePalette::instance().text.label);
    masterEq.setLookAndFeel (&Virodad::ThemedControls::InstrumentButtonLF::instance());
    masterEq.setTooltip (TRANS ("Open the EQ applied to the whole blend."));
    masterEq.onClick = [this] { showEqPopup(); };
    for (juce::Component* c : std::initializer_list<juce::Component*>{&fader, &faderCaption, &masterEq, &mix, &mixCaption})
        addAndMakeVisible (c);
}

IRInternalEffect::~IRInternalEffect()
{
    // The buttons only borrow their looks, so the pointers are dropped while the buttons are still
    // alive. A new button that gets a look of its own has to be added here.
    masterEq.setLookAndFeel (nullptr);
    for (auto& c : slots)
        for (juce::Button* b : std::initializer_list<juce::Button*>{&c->eq, &c->load, &c->polarity})
            b->setLookAndFeel (nullptr);
}

// The index fixes each band's role: 0 is the high-pass, 1 to 3 the gain bands and 4 the low-pass.
// copyBands reads the same positions, so both must change together. The two outer bands have no
// gain setting and are given 0.
InstrumentEQPopup::Bands IRInternalEffect::bandsOf (const IREqSettings& eq)
{
    InstrumentEQPopup::Bands b;
    b[0] = {0, eq.hpFreq, 0.0f, eq.hpQ};
    b[1] = {1, eq.b1Freq, eq.b1Gain, eq.b1Q};
    b[2] = {1, eq.b2Freq, eq.b2Gain, eq.b2Q};
    b[3] = {1, eq.b3Freq, eq.b3Gain, eq.b3Q};
    b[4] = {2, eq.lpFreq, 0.0f, eq.lpQ};
    return b;
}

// The reverse of bandsOf. Only frequency and q are taken from the outer bands; any gain the pop-up
// holds for them is dropped.
void IRInternalEffect::copyBands (const InstrumentEQPopup::Bands& b, IREqSettings& eq)
{
    eq.hpFreq = b[0].frequency;
    eq.hpQ = b[0].q;
    eq.b1Freq = b[1].frequency, eq.b1Gain = b[1].gain, eq.b1Q = b[1].q;
    eq.b2Freq = b[2].frequency, eq.b2Gain = b[2].gain, eq.b2Q = b[2].q;
    eq.b3Freq = b[3].frequency, eq.b3Gain = b[3].gain, eq.b3Q = b[3].q;
    eq.lpFreq = b[4].frequency;
    eq.lpQ = b[4].q;
}

// The target is passed as a function and asked again on each change, so no pointer into the state
// is kept while the box is open. A null target opens nothing.
void IRInternalEffect::launchEqPopup (std::function<IREqSettings*()> target, juce::Component& anchor)
{
    auto* eq = target();
    if (eq == nullptr)
        return;
    auto popup = std::make_unique<InstrumentEQPopup>();
    // The bands are set before onChange is assigned, so filling the pop-up does not publish a
    // state.
    popup->setBands (bandsOf (*eq));
    // Both ends may go while the box is open: the panel with its rack slot, the pop-up with its box.
    popup->onChange = [self = juce::WeakReference<IRInternalEffect> (this),
                       weak = juce::WeakReference<InstrumentEQPopup> (popup.get()), target]
    {
        // This test must come before target() is called, because the target functions capture the
        // panel as a plain pointer.
        if (self == nullptr || weak == nullptr)
            return;
        if (auto* settings = target())
        {
            copyBands (weak->getBands(), *settings);
            self->publishStateToOwner();
        }
    };
    // Ownership of the pop-up passes to the box. Its address does not change in the move, so the
    // weak reference taken above stays valid. Without a parent component the box works in screen
    // coordinates, hence the anchor's screen bounds.
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (popup), anchor.getScreenBounds(), nullptr);
    box.setLookAndFeel (&InstrumentEQPopup::getCallOutLookAndFeel());
}

void IRInternalEffect::showEqPopup()
{
    launchEqPopup ([this] { return &state.eq; }, masterEq);
}

void IRInternalEffect::showSlotEqPopup (int s)
{
    // The method is public, so the index is checked before it reaches the arrays; an index out of
    // range does nothing.
    if (s < 0 || s >= IRState::slotCount)
        return;
    launchEqPopup ([this, s] { return &state.slots[(size_t) s].eq; }, slots[(size_t) s]->eq);
}

// An item's id is its list's base plus its index, so the third built-in response gets 2002.
// comboChanged and refreshFromState undo this sum. The ranges stay apart while there are at most
// 1000 selected files and 7998 built-in names.
void IRInternalEffect::fillSlotPresetCombo (juce::ComboBox& box) const
{
    // Clearing also removes any custom or missing item; it is quiet, so comboChanged does not take
    // it for a choice of the user.
    box.clear (juce::dontSendNotification);
    box.addItem (TRANS ("(empty)"), emptyId);
    if (!catalogue.builtInNames.isEmpty())
    {
        box.addSeparator();
        for (int i = 0; i < catalogue.builtInNames.size(); ++i)
            box.addItem (irDisplayName (catalogue.builtInNames[i]), builtInBase + i);
    }
    if (!catalogue.selectedFiles.isEmpty())
    {
        box.addSeparator();
        for (int i = 0; i < catalogue.selectedFiles.size(); ++i)
            box.addItem ("Synth: " + catalogue.selectedFiles[i].getFileNameWithoutExtension(), selectedBase + i);
    }
}

// Builds one row's controls and ties them to the slot. The callbacks capture the slot's index, not
// references, and look up state and controls each time they run.
void IRInternalEffect::setupSlotControls (int s)
{
    auto& c = *(slots[(size_t) s] = std::make_unique<SlotControls>());
    c.enable.setTooltip (TRANS ("Include this impulse response in the blend."));
    c.response.setTooltip (TRANS ("Pick one of the built-in cabinet impulse responses."));
    c.response.setTextWhenNothingSelected (TRANS ("(empty)"));
    c.load.setTooltip (TRANS ("Load your own impulse response file into this slot."));
    Virodad::ThemedControls::setupInstrumentToggle (c.polarity, juce::CharPointer_UTF8 ("\xce\xa6"));
    // Set after setupInstrumentToggle, so the narrow look is the one that holds whatever that
    // helper assigns.
    c.polarity.setLookAndFeel (&narrowButtonLook());
    c.load.setLookAndFeel (&narrowButtonLook());
    c.polarity.setTooltip (TRANS ("Flip the polarity of this impulse response, which can thin or thicken the blend."));
    setupKnob (c.level, c.levelCaption, "Level", -40, 10, 0, 1, "dB", "Level of this impulse response in the blend.");
    setupKnob (c.pan, c.panCaption, "Pan", -100, 100, 0, 0, {}, "Where this impulse response sits in the stereo image.");
    setupKnob (c.delay, c.delayCaption, "Delay", 0, 20, 0, 1, "ms",
               "Delays this impulse response, so it arrives after the others.");
    // The parameter ids count slots from 0, as in "slot0_level", while the texts shown to the user
    // count from 1.
    const auto prefix = "slot" + juce::String (s) + "_";
    c.level.parameterId = prefix + "level";
    c.pan.parameterId = prefix + "pan";
    // Comes after setupKnob, whose general colours would otherwise be laid over the pan style.
    MappedKnob::stylePanKnob (c.pan);
    c.delay.parameterId = prefix + "delayMs";

    fillSlotPresetCombo (c.response);

    auto& slot = state.slots[(size_t) s];
    // Switching a slot changes the active count and the set of drawn responses, so status and
    // waveform follow. The level, pan, delay and polarity callbacks only publish, since neither
    // display depends on those values.
    c.enable.onClick = [this, s]
    {
        state.slots[(size_t) s].enabled = slots[(size_t) s]->enable.getToggleState();
        publishStateToOwner();
        updateStatusText();
        waveform.updateFromState (state);
    };
    c.level.onValueChange = [this, s]
    {
        const double v = slots[(size_t) s]->level.getValue();
        // The knob's ends of -40 and 10 dB give gains of 0.01 and about 3.16, the latter under the
        // cap of 4.
        state.slots[(size_t) s].level = v <= -99.999 ? 0.0f : juce::jlimit (0.0f, 4.0f, (float) std::pow (10.0, v / 20.0));
        publishStateToOwner();
    };
    c.pan.onValueChange = [this, s]
    {
        // Percent to a position from -1 (left) to 1 (right): -50 becomes -0.5.
        state.slots[(size_t) s].pan = (float) slots[(size_t) s]->pan.getValue() / 100.0f;
        publishStateToOwner();
    };
    c.delay.onValueChange = [this, s]
    {
        state.slots[(size_t) s].delayMs = (float) slots[(size_t) s]->delay.getValue();
        publishStateToOwner();
    };
    c.polarity.onClick = [this, s]
    {
        state.slots[(size_t) s].phaseInvert = slots[(size_t) s]->polarity.getToggleState();
        publishStateToOwner();
    };
    c.load.onClick = [this, s] { loadCustomIR (s); };
    c.eq.setLookAndFeel (&narrowButtonLook());
    c.eq.setTooltip (TRANS ("Open the EQ for this impulse response."));
    c.eq.onClick = [this, s] { showSlotEqPopup (s); };
    addAndMakeVisible (c.eq);
    c.response.onChange = [this, s] { comboChanged (s); };
    juce::ignoreUnused (slot);
    for (juce::Component* comp : std::initializer_list<juce::Component*>{&c.enable, &c.response, &c.load, &c.level, &c.pan,
                                                                         &c.delay, &c.levelCaption, &c.panCaption,
                                                                         &c.delayCaption, &c.polarity})
        addAndMakeVisible (comp);
}

// Runs when the user picks an item. It translates the item's id into the slot's name and path,
// then updates whatever depends on them.
void IRInternalEffect::comboChanged (int s)
{
    auto& c = *slots[(size_t) s];
    auto& slot = state.slots[(size_t) s];
    const int id = c.response.getSelectedId();
    // Emptying a slot clears its name and path but keeps the enabled flag. Without a name or path
    // the slot is not counted as active and its checkbox is greyed out.
    if (id == emptyId)
    {
        slot.presetName = {};
        slot.irFilePath = {};
    }
    else if (id >= builtInBase && id - builtInBase < catalogue.builtInNames.size())
    {
        slot.presetName = catalogue.builtInNames[id - builtInBase];
        slot.irFilePath = {};
        slot.enabled = true;
    }
    else if (id >= selectedBase && id - selectedBase < catalogue.selectedFiles.size())
    {
        const auto& file = catalogue.selectedFiles.getReference (id - selectedBase);
        slot.irFilePath = file.getFullPathName();
        slot.presetName = file.getFileNameWithoutExtension();
        slot.enabled = true;
    }
    else if (id == customId)
        slot.enabled = true;
    else
        return;
    c.enable.setToggleState (slot.enabled, juce::dontSendNotification);
    c.enable.setEnabled (!isDrawnMuted() && (slot.presetName.isNotEmpty() || slot.irFilePath.isNotEmpty()));
    publishStateToOwner();
    updateStatusText();
    waveform.updateFromState (state);
}

// Looking the id up first keeps at most one custom and one missing item in a box: a second file
// renames the entry instead of adding another.
void IRInternalEffect::setCustomComboItem (juce::ComboBox& box, const juce::String& name, int id)
{
    const auto text = (id == missingId ? "Missing: " : "Custom: ") + name;
    if (box.indexOfItemId (id) >= 0)
        box.changeItemText (id, text);
    else
        box.addItem (text, id);
    box.setSelectedId (id, juce::dontSendNotification);
}

void IRInternalEffect::loadCustomIR (int s)
{
    const juce::File remembered (IRInternalEffect::lastImpulseFolder);
    const auto start = lastImpulseFolder.isNotEmpty() && remembered.isDirectory()
                           ? remembered
                           : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    // The chooser is a member because it has to stay alive after this method returns, until the
    // asynchronous answer arrives.
    chooser = std::make_unique<juce::FileChooser> (TRANS ("Select Impulse Response for slot #") + juce::String (s + 1),
                                                   start, "*.wav;*.flac;*.aif;*.aiff");
    juce::WeakReference<IRInternalEffect> self (this);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [self, s] (const juce::FileChooser& fc)
                          {
                              auto* panel = self.get();
                              const auto file = fc.getResult();
                              // A cancelled dialog gives an empty file, which does not exist, so
                              // both the slot and the remembered folder stay as they were.
                              if (panel == nullptr || !file.existsAsFile())
                                  return;
                              IRInternalEffect::lastImpulseFolder = file.getParentDirectory().getFullPathName();
                              panel->assignFileToSlot (s, file);
                          });
}

// The common end of the file chooser and of a drop. It stores only the path and name and reads no
// audio; the file is opened when refreshFromState updates the waveform view.
void IRInternalEffect::assignFileToSlot (int s, const juce::File& file)
{
    if (s < 0 || s >= IRState::slotCount)
        return;
    auto& slot = state.slots[(size_t) s];
    slot.irFilePath = file.getFullPathName();
    slot.presetName = file.getFileNameWithoutExtension();
    slot.enabled = true;
    setCustomComboItem (slots[(size_t) s]->response, slot.presetName);
    slots[(size_t) s]->enable.setToggleState (true, juce::dontSendNotification);
    // Sets the combo once more from the state, so a path that matches one of the catalogue's
    // selected files shows that entry rather than the custom one.
    refreshFromState();
    publishStateToOwner();
}

void IRInternalEffect::setState (const juce::var& json)
{
    state = IRState::fromVar (json);
    refreshFromState();
}

// Writes the state to the controls and never the other way. Values beyond a control's range are
// limited for display only: a slot gain of 4 is about 12 dB and shows as 10, yet the state keeps 4
// until the knob is moved.
void IRInternalEffect::refreshFromState()
{
    const auto quiet = juce::dontSendNotification;
    for (int s = 0; s < IRState::slotCount; ++s)
    {
        auto& c = *slots[(size_t) s];
        const auto& slot = state.slots[(size_t) s];
        c.enable.setToggleState (slot.enabled, quiet);
        // Gains of 0.0001 or less go straight to the bottom, which keeps 0 away from the
        // logarithm. A gain of 0.5 shows as about -6.0 dB.
        c.level.setValue (slot.level <= 1.0e-4f ? -40.0 : juce::jlimit (-40.0, 10.0, 20.0 * std::log10 ((double) slot.level)), quiet);
        c.pan.setValue (slot.pan * 100.0, quiet);
        c.delay.setValue (slot.delayMs, quiet);
        c.polarity.setToggleState (slot.phaseInvert, quiet);
        // A path takes precedence over the name. It is looked up among the selected files by full
        // path, and a path not found there gets the custom item.
        if (slot.irFilePath.isNotEmpty())
        {
            int found = -1;
            for (int i = 0; i < catalogue.selectedFiles.size(); ++i)
                if (catalogue.selectedFiles.getReference (i).getFullPathName() == slot.irFilePath)
                    found = i;
            if (found >= 0)
                c.response.setSelectedId (selectedBase + found, quiet);
            else
                setCustomComboItem (c.response, juce::File (slot.irFilePath).getFileNameWithoutExtension());
        }
        else if (slot.presetName.isEmpty())
            c.response.setSelectedId (emptyId, quiet);
        else if (const int i = catalogue.builtInNames.indexOf (slot.presetName); i >= 0)
            c.response.setSelectedId (builtInBase + i, quiet);
        else
            setCustomComboItem (c.response, slot.presetName, missingId);
        c.enable.setEnabled (!isDrawnMuted() && (slot.presetName.isNotEmpty() || slot.irFilePath.isNotEmpty()));
    }
    mix.setValue (state.mix * 100.0, quiet);
    // The same conversion as for the slots, with the lower end at -60 dB. A stored level of 0
    // stays 0 because the slider is set quietly.
    const double outDb = state.level <= 1.0e-4f ? -60.0 : juce::jlimit (-60.0, 6.0, 20.0 * std::log10 ((double) state.level));
    fader.getSlider().setValue (juce::jlimit (fader.getSlider().getMinimum(), fader.getSlider().getMaximum(), outDb), quiet);
    refreshOutputGainTooltip (fader, faderSilenceDb);
    // Cheap when only knob values changed, since the view reloads files only if the enabled slots
    // or their files differ.
    waveform.updateFromState (state);
    updateStatusText();
}

void IRInternalEffect::updateStatusText()
{
    int n = 0;
    // An enabled slot without a response is not counted, while one whose response is missing still
    // is, because it has a name.
    for (const auto& s : state.slots)
        if (s.enabled && (s.presetName.isNotEmpty() || s.irFilePath.isNotEmpty()))
            ++n;
    status.setText (juce::String (n) + (n == 1 ? TRANS (" IR active") : TRANS (" IRs active")), juce::dontSendNotification);
}

// Maps a y coordinate to a slot. The bottom edge is exclusive, so a point on the border of two
// rows belongs to the lower one. Rows squeezed to no height never match.
int IRInternalEffect::rowAt (int y) const
{
    if (collapsed)
        return -1;
    for (int s = 0; s < IRState::slotCount; ++s)
        if (rowAreas[(size_t) s].getHeight() > 0 && y >= rowAreas[(size_t) s].getY() && y < rowAreas[(size_t) s].getBottom())
            return s;
    return -1;
}

bool IRInternalEffect::isInterestedInFileDrag (const juce::StringArray& files)
{
    if (collapsed || isDrawnMuted())
        return false;
    for (const auto& f : files)
        if (isSupportedIRFile (juce::File (f)))
            return true;
    return false;
}

void IRInternalEffect::fileDragEnter (const juce::StringArray&, int, int y)
{
    dropTarget = rowAt (y);
    repaint();
}

void IRInternalEffect::fileDragMove (const juce::StringArray&, int, int y)
{
    if (const int t = rowAt (y); t != dropTarget)
    {
        // Repaints only when the pointer enters another row, not on each mouse move.
        dropTarget = t;
        repaint();
    }
}

void IRInternalEffect::fileDragExit (const juce::StringArray&)
{
    if (dropTarget >= 0)
    {
        dropTarget = -1;
        repaint();
    }
}

void IRInternalEffect::filesDropped (const juce::StringArray& files, int, int y)
{
    const int row = rowAt (y);
    // The mark is cleared before any check, so a rejected drop leaves no row highlighted.
    dropTarget = -1;
    repaint();
    if (row < 0 || files.isEmpty())
        return;
    // A slot takes one response, so the first file of a drop is used and the others are ignored.
    const juce::File file (files[0]);
    if (!file.existsAsFile() || !isSupportedIRFile (file))
        return;
    IRInternalEffect::lastImpulseFolder = file.getParentDirectory().getFullPathName();
    assignFileToSlot (row, file);
}

void IRInternalEffect::paint (juce::Graphics& g)
{
    if (collapsed)
    {
        paintBackground (g);
        paintTitle (g, getDisplayName());
        return;
    }
    paintOverlay (g);
    paintTitle (g, getDisplayName());
    // Only the row a file is being dragged over is marked.
    if (dropTarget < 0 || dropTarget >= IRState::slotCount || rowAreas[(size_t) dropTarget].getHeight() <= 0)
        return;
    const auto accent = ThemePalette::instance().accent.primary;
    const auto r = rowAreas[(size_t) dropTarget].toFloat();
    g.setColour (accent.withAlpha (0.18f));
    g.fillRect (r);
    g.setColour (accent.withAlpha (0.85f));
    g.drawRect (r, 2.0f);
}

// The one list from which controls are shown and hidden. A control added to the panel but not here
// would stay visible when the panel collapses.
std::vector<juce::Component*> IRInternalEffect::ownControls()
{
    std::vector<juce::Component*> all{&waveform, &mix, &mixCaption, &status, &fader, &faderCaption, &masterEq};
    if (presetBar != nullptr)
        all.push_back (presetBar.get());
    for (auto& c : slots)
        for (juce::Component* comp : std::initializer_list<juce::Component*>{&c->enable, &c->response, &c->load, &c->level, &c->pan,
                                                                             &c->delay, &c->levelCaption, &c->panCaption,
                                                                             &c->delayCaption, &c->polarity, &c->eq})
            all.push_back (comp);
    return all;
}

void IRInternalEffect::refreshControlStates()
{
    // The base class goes first, so the visibility set below has the last word for these controls.
    InternalEffectComponent::refreshControlStates();
    for (auto* c : ownControls())
        c->setVisible (!collapsed);
}

// A muted panel dims its view and takes no edits; captions, the preset bar
// and the status keep their state.
void IRInternalEffect::updateEnabledStates()
{
    const bool muted = isDrawnMuted();
    waveform.setMutedByPanel (muted);
    for (int s = 0; s < IRState::slotCount; ++s)
    {
        auto& c = *slots[(size_t) s];
        const auto& slot = state.slots[(size_t) s];
        for (juce::Component* comp : std::initializer_list<juce::Component*>{&c.response, &c.load, &c.level, &c.pan,
                                                                             &c.delay, &c.polarity, &c.eq})
            comp->setEnabled (!muted);
        // The checkbox also needs a response in its slot. comboChanged and refreshFromState apply
        // the same condition, so the three places have to agree.
        c.enable.setEnabled (!muted && (slot.presetName.isNotEmpty() || slot.irFilePath.isNotEmpty()));
    }
    for (juce::Component* comp : std::initializer_list<juce::Component*>{&masterEq, &mix, &fader})
        comp->setEnabled (!muted);
}

void IRInternalEffect::hideAllControls()
{
    for (auto* c : ownControls())
        c->setVisible (false);
}

void IRInternalEffect::resized()
{
    if (collapsed)
    {
        layoutSidebar();
        hideAllControls();
        // Empty rectangles leave no row to hit or highlight while the panel is collapsed.
        rowAreas.fill ({});
        return;
    }
    // The panel's modulator strip, when it has one, sits at its left.
    auto area = getLocalBounds().withTrimmedLeft (juce::jmax (0, modStripWidth())).reduced (4);
    layoutSidebarAndGetContentArea (area);
    layoutContent (area);
}

// Takes the fader's column first, then the preset bar and slot rows from the top and the control
// strip from the bottom; the waveform gets what is left. The fixed parts need 2 + 22 + 2 + 160 + 4
// + 34 + 2 = 226 px, so an area 290 px high leaves 64 for the waveform. Each cut is limited to the
// space remaining, so a small panel gives empty bounds, not negative ones.
void IRInternalEffect::layoutContent (juce::Rectangle<int> area)
{
    const int x = area.getX(), y = area.getY(), h = area.getHeight();
    // The output fader's column at the right edge, 6 px from the rest.
    const int faderX = area.getRight() - juce::jmin (14, area.getWidth());
    fader.setBounds (faderX, y + 2, area.getRight() - faderX, juce::jmax (0, h - 14));
    // The caption is 28 px wide and starts 7 px before the 14 px fader, which centres it beneath.
    faderCaption.setBounds (faderX - 7, fader.getBottom(), 28, 12);
    const int w = juce::jmax (0, faderX - 6 - x);
    auto rest = juce::Rectangle<int> (x, y, w, h);

    rest.removeFromTop (juce::jmin (rest.getHeight(), 2));
    if (presetBar != nullptr)
        presetBar->setBounds (rest.removeFromTop (juce::jmin (rest.getHeight(), 22)));
    rest.removeFromTop (juce::jmin (rest.getHeight(), 2));
    layoutSlotRows (rest);
    rest.removeFromTop (juce::jmin (rest.getHeight(), 4));
    auto strip = rest.removeFromBottom (juce::jmin (rest.getHeight(), 34));
    rest.removeFromBottom (juce::jmin (rest.getHeight(), 2));
    waveform.setBounds (rest);
    masterEq.setBounds (strip.getX(), strip.getY() + 11, juce::jmin (78, strip.getWidth()), juce::jmin (22, juce::jmax (0, strip.getHeight() - 11)));
    auto after = strip.withTrimmedLeft (juce::jmin (strip.getWidth(), 78 + 6));
    auto mixColumn = after.removeFromLeft (juce::jmin (after.getWidth(), 64));
    mixCaption.setBounds (mixColumn.getX(), mixColumn.getY(), mixColumn.getWidth(), 10);
    // A 10 px caption and the 24 px knob fill the 34 px strip exactly.
    mix.setBounds (juce::Rectangle<int> (24, 24).withCentre ({mixColumn.getCentreX(), mixColumn.getY() + 10 + 12}));
    after.removeFromLeft (juce::jmin (after.getWidth(), 8));
    status.setBounds (after.getX(), masterEq.getY(), juce::jmax (0, after.getWidth() - 2), 22);
}

// Cuts the rows off the caller's rectangle, which is passed by reference, so the layout goes on
// below them. The stored row areas are what rowAt and paint work with.
void IRInternalEffect::layoutSlotRows (juce::Rectangle<int>& rest)
{
    for (int s = 0; s < IRState::slotCount; ++s)
    {
        const auto row = rest.removeFromTop (juce::jmin (rest.getHeight(), rowHeight));
        rowAreas[(size_t) s] = row;
        auto& c = *slots[(size_t) s];
        const int top = row.getY() + 11, ch = juce::jmax (0, row.getHeight() - 18);
        c.enable.setBounds (row.getX() + 2, top, 22, ch);
        // The right-hand group: load, three knob columns, polarity, EQ.
        int gx = row.getRight() - juce::jmin (206, row.getWidth());
        c.response.setBounds (row.getX() + 29, top, juce::jmax (0, gx - 1 - (row.getX() + 29)), ch);
        c.load.setBounds (gx, top, 38, ch);
        gx += 40;
        for (auto pair : {std::pair<MappedKnob*, juce::Label*>{&c.level, &c.levelCaption}, {&c.pan, &c.panCaption},
                          {&c.delay, &c.delayCaption}})
        {
            pair.second->setBounds (gx, row.getY() + 2, 36, 12);
            pair.first->setBounds (juce::Rectangle<int> (24, 24).withCentre ({gx + 18, row.getCentreY() - 6 + 12}));
            gx += 38;
        }
        c.polarity.setBounds (gx, top, 22, ch);
        gx += 24;
        c.eq.setBounds (gx, top, 28, ch);
    }
}

#include "effecteditors/IRInternalEffect.h"

#include "effecteditors/EditorPanelBase.h"
#include "effects/processors/ImpulseResponseFiles.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"

#include <cmath>

namespace
{
constexpr int titleHeight = 20, rowHeight = 44;

juce::File& rememberedFolder()
{
    static juce::File folder;
    return folder;
}

void setupKnob (MappedKnob& k, juce::Label& caption, const juce::String& name, double lo, double hi, double def,
                int decimals, const juce::String& unit, const juce::String& tip)
{
    const auto& palette = ThemePalette::instance();
    k.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    k.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    k.setRange (lo, hi, decimals > 0 ? std::pow (0.1, decimals) : 1.0);
    k.setValue (def, juce::dontSendNotification);
    k.setDoubleClickReturnValue (true, def);
    k.setTextValueSuffix (unit.isNotEmpty() ? " " + unit : juce::String());
    k.setName (name);
    k.setTooltip (TRANS (tip));
    k.setColour (juce::Slider::rotarySliderFillColourId, palette.accent.primary);
    k.setColour (juce::Slider::rotarySliderOutlineColourId, palette.knob.arcBackground);
    caption.setText (TRANS (name), juce::dontSendNotification);
    caption.setFont (juce::Font (10.0f));
    caption.setJustificationType (juce::Justification::centred);
    caption.setBorderSize ({0, 2, 0, 2});
    caption.setColour (juce::Label::textColourId, palette.text.label);
}
} // namespace

IRInternalEffect::IRInternalEffect (const juce::File& builtInFolder)
{
    catalogue = IRCatalogue::scan (builtInFolder.isDirectory() ? builtInFolder : findBuiltInIRFolder());
    setAccentColour (ThemePalette::instance().accent.primary);
    for (int s = 0; s < IRState::slotCount; ++s)
        setupSlot (s);
    setupKnob (mix, mixCaption, "Mix", 0, 100, 100, 0, "%", "Blend between the untouched signal and the convolved one.");
    mix.parameterId = "mix";
    mix.onValueChange = [this]
    {
        state.mix = (float) mix.getValue() / 100.0f;
        publishStateToOwner();
    };
    status.setFont (juce::Font (9.0f));
    status.setJustificationType (juce::Justification::centredLeft);
    status.setColour (juce::Label::textColourId, juce::Colour (0xff888898));
    for (juce::Component* c : std::initializer_list<juce::Component*>{&waveform, &mix, &mixCaption, &status})
        addAndMakeVisible (c);
    setSize (500, 320);
    refreshFromState();
}

IRInternalEffect::~IRInternalEffect() = default;

void IRInternalEffect::setupSlot (int s)
{
    auto& c = *(slots[(size_t) s] = std::make_unique<SlotControls>());
    c.enable.setTooltip (TRANS ("Include this impulse response in the blend."));
    c.response.setTooltip (TRANS ("Pick one of the built-in cabinet impulse responses."));
    c.response.setTextWhenNothingSelected (TRANS ("(empty)"));
    c.load.setTooltip (TRANS ("Load your own impulse response file into this slot."));
    c.polarity.setClickingTogglesState (true);
    c.polarity.setTooltip (TRANS ("Flip the polarity of this impulse response, which can thin or thicken the blend."));
    setupKnob (c.level, c.levelCaption, "Level", -40, 10, 0, 1, "dB", "Level of this impulse response in the blend.");
    setupKnob (c.pan, c.panCaption, "Pan", -100, 100, 0, 0, {}, "Where this impulse response sits in the stereo image.");
    setupKnob (c.delay, c.delayCaption, "Delay", 0, 20, 0, 1, "ms",
               "Delays this impulse response, so it arrives after the others.");
    const auto prefix = "slot" + juce::String (s) + "_";
    c.level.parameterId = prefix + "level";
    c.pan.parameterId = prefix + "pan";
    c.delay.parameterId = prefix + "delayMs";

    c.response.addItem (TRANS ("(empty)"), emptyId);
    if (!catalogue.builtInNames.isEmpty())
    {
        c.response.addSeparator();
        for (int i = 0; i < catalogue.builtInNames.size(); ++i)
            c.response.addItem (irDisplayName (catalogue.builtInNames[i]), builtInBase + i);
    }
    if (!catalogue.selectedFiles.isEmpty())
    {
        c.response.addSeparator();
        for (int i = 0; i < catalogue.selectedFiles.size(); ++i)
            c.response.addItem ("Synth: " + catalogue.selectedFiles[i].getFileNameWithoutExtension(), selectedBase + i);
    }

    auto& slot = state.slots[(size_t) s];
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
        state.slots[(size_t) s].level = v <= -99.999 ? 0.0f : juce::jlimit (0.0f, 4.0f, (float) std::pow (10.0, v / 20.0));
        publishStateToOwner();
    };
    c.pan.onValueChange = [this, s]
    {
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
    c.response.onChange = [this, s] { comboChanged (s); };
    juce::ignoreUnused (slot);
    for (juce::Component* comp : std::initializer_list<juce::Component*>{&c.enable, &c.response, &c.load, &c.level, &c.pan,
                                                                         &c.delay, &c.levelCaption, &c.panCaption,
                                                                         &c.delayCaption, &c.polarity})
        addAndMakeVisible (comp);
}

void IRInternalEffect::comboChanged (int s)
{
    auto& c = *slots[(size_t) s];
    auto& slot = state.slots[(size_t) s];
    const int id = c.response.getSelectedId();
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

void IRInternalEffect::setComboItem (juce::ComboBox& box, int id, const juce::String& text)
{
    if (box.indexOfItemId (id) >= 0)
        box.changeItemText (id, text);
    else
        box.addItem (text, id);
    box.setSelectedId (id, juce::dontSendNotification);
}

void IRInternalEffect::loadCustomIR (int s)
{
    const auto start = rememberedFolder().isDirectory() ? rememberedFolder()
                                                        : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    chooser = std::make_unique<juce::FileChooser> (TRANS ("Select Impulse Response for slot #") + juce::String (s + 1),
                                                   start, "*.wav;*.flac;*.aif;*.aiff");
    juce::WeakReference<IRInternalEffect> self (this);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [self, s] (const juce::FileChooser& fc)
                          {
                              auto* panel = self.get();
                              const auto file = fc.getResult();
                              if (panel == nullptr || !file.existsAsFile())
                                  return;
                              rememberedFolder() = file.getParentDirectory();
                              panel->assignFileToSlot (s, file);
                          });
}

void IRInternalEffect::assignFileToSlot (int s, const juce::File& file)
{
    if (s < 0 || s >= IRState::slotCount)
        return;
    auto& slot = state.slots[(size_t) s];
    slot.irFilePath = file.getFullPathName();
    slot.presetName = file.getFileNameWithoutExtension();
    slot.enabled = true;
    setComboItem (slots[(size_t) s]->response, customId, "Custom: " + slot.presetName);
    slots[(size_t) s]->enable.setToggleState (true, juce::dontSendNotification);
    refreshFromState();
    publishStateToOwner();
}

void IRInternalEffect::setState (const juce::var& json)
{
    state = IRState::fromVar (json);
    refreshFromState();
}

void IRInternalEffect::refreshFromState()
{
    const auto quiet = juce::dontSendNotification;
    for (int s = 0; s < IRState::slotCount; ++s)
    {
        auto& c = *slots[(size_t) s];
        const auto& slot = state.slots[(size_t) s];
        c.enable.setToggleState (slot.enabled, quiet);
        c.level.setValue (slot.level <= 1.0e-4f ? -40.0 : juce::jlimit (-40.0, 10.0, 20.0 * std::log10 ((double) slot.level)), quiet);
        c.pan.setValue (slot.pan * 100.0, quiet);
        c.delay.setValue (slot.delayMs, quiet);
        c.polarity.setToggleState (slot.phaseInvert, quiet);
        if (slot.irFilePath.isNotEmpty())
        {
            int found = -1;
            for (int i = 0; i < catalogue.selectedFiles.size(); ++i)
                if (catalogue.selectedFiles.getReference (i).getFullPathName() == slot.irFilePath)
                    found = i;
            if (found >= 0)
                c.response.setSelectedId (selectedBase + found, quiet);
            else
                setComboItem (c.response, customId, "Custom: " + juce::File (slot.irFilePath).getFileNameWithoutExtension());
        }
        else if (slot.presetName.isEmpty())
            c.response.setSelectedId (emptyId, quiet);
        else if (const int i = catalogue.builtInNames.indexOf (slot.presetName); i >= 0)
            c.response.setSelectedId (builtInBase + i, quiet);
        else
            setComboItem (c.response, missingId, "Missing: " + slot.presetName);
        c.enable.setEnabled (!isDrawnMuted() && (slot.presetName.isNotEmpty() || slot.irFilePath.isNotEmpty()));
    }
    mix.setValue (state.mix * 100.0, quiet);
    waveform.updateFromState (state);
    updateStatusText();
}

void IRInternalEffect::updateStatusText()
{
    int n = 0;
    for (const auto& s : state.slots)
        if (s.enabled && (s.presetName.isNotEmpty() || s.irFilePath.isNotEmpty()))
            ++n;
    status.setText (juce::String (n) + (n == 1 ? TRANS (" IR active") : TRANS (" IRs active")), juce::dontSendNotification);
}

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
    dropTarget = -1;
    repaint();
    if (row < 0 || files.isEmpty())
        return;
    const juce::File file (files[0]);
    if (!file.existsAsFile() || !isSupportedIRFile (file))
        return;
    rememberedFolder() = file.getParentDirectory();
    assignFileToSlot (row, file);
}

void IRInternalEffect::paint (juce::Graphics& g)
{
    paintTitledPanelGround (g, getLocalBounds(), getDisplayName(), titleHeight, collapsed, isDrawnMuted());
    if (collapsed)
        return;
    const auto& palette = ThemePalette::instance();
    for (int s = 0; s < IRState::slotCount; ++s)
    {
        const auto r = rowAreas[(size_t) s].toFloat();
        g.setColour ((s == dropTarget ? palette.accent.primary.withAlpha (0.18f) : juce::Colour (0x14ffffff)));
        g.fillRoundedRectangle (r, 3.0f);
        g.setColour (s == dropTarget ? palette.accent.primary : palette.border.divider);
        g.drawRoundedRectangle (r.reduced (0.5f), 3.0f, 1.0f);
        g.setColour (IRWaveformViz::slotColour (s));
        g.setFont (juce::Font (10.0f, juce::Font::bold));
        g.drawText ("#" + juce::String (s + 1), r.withWidth (20.0f).toNearestInt(), juce::Justification::centred);
    }
}

void IRInternalEffect::resized()
{
    std::vector<juce::Component*> all{&waveform, &mix, &mixCaption, &status};
    for (auto& c : slots)
        for (juce::Component* comp : std::initializer_list<juce::Component*>{&c->enable, &c->response, &c->load, &c->level, &c->pan,
                                                                             &c->delay, &c->levelCaption, &c->panCaption,
                                                                             &c->delayCaption, &c->polarity})
            all.push_back (comp);
    for (auto* c : all)
        c->setVisible (!collapsed);
    if (collapsed)
    {
        rowAreas.fill ({});
        return;
    }
    auto area = getLocalBounds().reduced (4);
    area.removeFromTop (titleHeight - 4);
    auto master = area.removeFromRight (64);
    for (int s = 0; s < IRState::slotCount; ++s)
    {
        auto row = area.removeFromTop (rowHeight);
        area.removeFromTop (2);
        rowAreas[(size_t) s] = row;
        auto& c = *slots[(size_t) s];
        row.removeFromLeft (20);
        c.enable.setBounds (row.removeFromLeft (20).withSizeKeepingCentre (20, 20));
        auto top = row.removeFromTop (row.getHeight() / 2).reduced (2, 1);
        auto bottom = row.reduced (2, 1);
        c.load.setBounds (top.removeFromRight (44));
        top.removeFromRight (2);
        c.response.setBounds (top);
        c.polarity.setBounds (bottom.removeFromRight (28));
        for (auto pair : {std::pair<MappedKnob*, juce::Label*>{&c.level, &c.levelCaption}, {&c.pan, &c.panCaption},
                          {&c.delay, &c.delayCaption}})
        {
            auto cell = bottom.removeFromLeft (juce::jmin (100, bottom.getWidth()));
            pair.second->setBounds (cell.removeFromLeft (44));
            pair.first->setBounds (cell.removeFromLeft (juce::jmin (cell.getHeight() + 2, cell.getWidth())));
        }
    }
    area.removeFromTop (2);
    status.setBounds (area.removeFromBottom (12));
    waveform.setBounds (area);
    mixCaption.setBounds (master.removeFromTop (12));
    mix.setBounds (master.removeFromTop (48).reduced (4));
}

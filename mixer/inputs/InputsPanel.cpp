/*
 * Shows a strip for each active device input and keeps the strips in step with the audio device,
 * the engine and the project state. A device change rebuilds the input list, and the trim
 * controls, labels, track uses and strip rectangles are then derived from it in that order. A
 * timer tick copies fresh meter levels and lays the strips out again only if the tracks using the
 * inputs have changed. Lookups here go by device channel, engine slots by engineIndex, and the
 * owner's callbacks for names, colours and trims by input name.
 */
#include "mixer/inputs/InputsPanel.h"

#include "engine/HostAudioProcessor.h"
#include "engine/inputs/DeviceInputs.h"
#include "dialogs/AddTrackDialog.h"
#include "store/StateStore.h"
#include "theme/SharedColours.h"
#include "theme/ThemePalette.h"
#include "theme/TrackHeaderIcons.h"
#include "widgets/ColorPickerPopup.h"
#include "widgets/ThemedDialog.h"

namespace
{
constexpr int headerHeight = 28;
// Strips are 100 px wide, so this pitch leaves a 1 px gap: the first spans x 2 to 102 and the
// second starts at 103.
constexpr int stripPitch = 101;

} // namespace

// The engine, store, colour array and device manager are kept as references, so they must outlive
// the panel.
InputsPanel::InputsPanel (HostAudioProcessor& e, VirodadStore::StateStore& s, const std::array<juce::Colour, 12>& colours,
                          juce::AudioDeviceManager& d)
    : UiClockedTimer (this, ownerBound), engine (e), store (s), trackColours (colours), devices (d),
      resetPeaksButton (juce::translate ("Reset peaks")), resetInputsButton (juce::translate ("Reset inputs")),
      devicePanelButton (juce::translate ("Device panel..."))
{
    addAndMakeVisible (viewport);
    // The canvas is a member, so false keeps the viewport from deleting it.
    viewport.setViewedComponent (&canvas, false);
    viewport.setScrollBarsShown (false, true, false, false);
    for (auto* b : {&resetPeaksButton, &resetInputsButton, &devicePanelButton})
        addAndMakeVisible (*b);
    resetPeaksButton.setTooltip (juce::translate ("Clear the peak markers on every input meter."));
    resetPeaksButton.onClick = [this] { engine.meterBank.requestInputClipReset (-1); };
    resetInputsButton.setTooltip (juce::translate ("Reset all input names, colors and gains on this device"));
    resetInputsButton.onClick = [this] {
        // The dialog answers later, when the panel may already be gone, so the callback holds a
        // weak reference and checks it before use.
        juce::WeakReference<InputsPanel> weak (this);
        Virodad::ThemedDialog::showOkCancel (
            juce::translate ("Reset inputs"),
            juce::translate ("Reset every input name, color and gain on this device back to defaults?"),
            [weak] (bool ok) {
                if (ok && weak != nullptr && weak->onResetInputs)
                    weak->onResetInputs();
            },
            this, juce::translate ("Reset"));
    };
    devicePanelButton.setTooltip (juce::translate ("Open the audio device's own control panel."));
    devicePanelButton.onClick = [this] {
        if (auto* device = devices.getCurrentAudioDevice(); device != nullptr && device->hasControlPanel())
            device->showControlPanel();
    };
    const auto& icons = TrackHeaderIcons::get();
    monitorOnImage = icons.monitorOn;
    monitorOffImage = icons.monitorOff;
    scopeScratch.reserve (100);
    devices.addChangeListener (this);
    refreshDevice();
    startTimerHz (24);
}

// An open rename is dropped without reporting it, while the canvas that holds its editor still
// exists. The listener must be removed because the device manager outlives the panel and would
// otherwise call a dead object.
InputsPanel::~InputsPanel()
{
    endInlineRename (false);
    devices.removeChangeListener (this);
    stopTimer();
}

// Runs at construction and on each device manager change. With no device, the name list and active
// mask stay empty, so the same path below clears the strips. An open rename is cancelled first
// because its input may no longer exist.
void InputsPanel::refreshDevice()
{
    endInlineRename (false);
    juce::String label (juce::translate ("No audio device")), info;
    juce::StringArray names;
    juce::BigInteger active;
    if (auto* device = devices.getCurrentAudioDevice())
    {
        names = device->getInputChannelNames();
        const auto setup = devices.getAudioDeviceSetup();
        active = setup.inputChannels;
        label = setup.inputDeviceName;
        // A device can have input channels but no input device name in its setup, in which case
        // its own name is used. If there are no input channels either, the label says so.
        if (label.isEmpty() && !names.isEmpty())
            label = device->getName();
        if (label.isEmpty())
            label = juce::translate ("No audio input device");
        // At 44100 Hz and 512 samples this reads "44.1 kHz  .  512 smp".
        info = juce::String (device->getCurrentSampleRate() / 1000.0, 1) + " kHz  .  "
               + juce::String (device->getCurrentBufferSizeSamples()) + " smp";
        devicePanelButton.setEnabled (device->hasControlPanel());
    }
    else
        devicePanelButton.setEnabled (false);

    shownInputs.clear();
    for (const auto& entry : Virodad::buildInputChannelTable (names, active))
        shownInputs.push_back ({entry.channelIndex, entry.ordinal, entry.displayName});
    std::uint32_t present = 0;
    // The mask has 32 bits, so inputs with an engine index outside 0 to 31 are left out; shifting
    // by such an index would be undefined.
    for (const auto& in : shownInputs)
        if (in.engineIndex >= 0 && in.engineIndex < 32)
            present |= 1u << in.engineIndex;
    // Listening is switched off for inputs that have gone, and nothing is published when no stale
    // bit is set. With mask 101 and present 011 in binary, bit 2 is stale and 001 is published.
    if ((engine.inputListenMask.load() & ~present) != 0u)
        engine.publishInputListenMask (engine.inputListenMask.load() & present);
    rebuildTrimControls();
    reloadInputLabels();

    deviceLine = label;
    if (info.isNotEmpty())
        deviceLine << "   " << info;
    const int n = (int)shownInputs.size();
    deviceLine << "   .   " << n << " input" << (n == 1 ? "" : "s");
    // Must follow the rebuild of shownInputs and precede layoutStrips, which sizes the strips by
    // their track counts.
    trackUses = Virodad::InputsModel::buildInputTrackUses (store.getState(), shownInputs);
    layoutStrips();
    repaint();
}

// For name or colour changes made outside the panel. A canvas repaint is enough, since no strip
// rectangle depends on a label.
void InputsPanel::refreshInputLabels()
{
    reloadInputLabels();
    canvas.repaint();
}

// The maps hold only customised inputs: an empty name or a colour of 0 leaves the channel out, and
// the display methods then fall back to defaults. Callbacks are asked by input name, but results
// are stored by channel.
void InputsPanel::reloadInputLabels()
{
    inputNames.clear();
    inputColours.clear();
    for (const auto& in : shownInputs)
    {
        if (getInputName)
            if (auto name = getInputName (in.name); name.isNotEmpty())
                inputNames[in.channel] = name;
        if (getInputColour)
            if (auto colour = getInputColour (in.name); colour != 0)
                inputColours[in.channel] = colour;
    }
}

// The pointer goes into shownInputs, so it is valid only until refreshDevice rebuilds that list.
// Returns null for a channel that isn't shown.
const Virodad::InputsModel::StripInfo* InputsPanel::findInput (int channel) const
{
    for (const auto& in : shownInputs)
        if (in.channel == channel)
            return &in;
    return nullptr;
}

// Inputs beyond the engine's trim slots read as 0 dB.
float InputsPanel::engineTrim (const Virodad::InputsModel::StripInfo& in) const
{
    return in.engineIndex >= 0 && in.engineIndex < HostAudioProcessor::maxInputTrims ? engine.inputTrimDb[(size_t)in.engineIndex].load() : 0.0f;
}

// Controls for channels that are still shown are kept as they are; only new channels are
// configured and only vanished ones erased.
void InputsPanel::rebuildTrimControls()
{
    for (const auto& in : shownInputs)
    {
        const int channel = in.channel;
        auto [it, added] = trimControls.try_emplace (channel);
        if (!added)
            continue;
        // The callbacks capture the channel number and look the input up on each call, because a
        // pointer into shownInputs would dangle after the next device change.
        it->second.configure (
            &canvas,
            [this, channel] {
                const auto* input = findInput (channel);
                return input != nullptr ? engineTrim (*input) : 0.0f;
            },
            [this, channel] (float v) { setInputTrim (channel, v, false); }, -24.0f, 24.0f, 0.0f);
        it->second.setControllerTargetId ("inputs/" + juce::String (channel) + "/trim");
    }
    // erase returns the next valid iterator, so the loop must not advance by itself after removing
    // an entry.
    for (auto it = trimControls.begin(); it != trimControls.end();)
        it = findInput (it->first) == nullptr ? trimControls.erase (it) : std::next (it);
}

MixerMappedControl* InputsPanel::findTrimControl (int channel)
{
    auto it = trimControls.find (channel);
    return it != trimControls.end() ? &it->second : nullptr;
}

// Clamps first, so the engine and the owner get the same value: a request for 30 dB is published
// and reported as 24. An input without an engine slot still reports its trim through
// onTrimChanged, and an unknown channel is ignored.
void InputsPanel::setInputTrim (int channel, float dB, bool final)
{
    const auto* in = findInput (channel);
    if (in == nullptr)
        return;
    dB = juce::jlimit (-24.0f, 24.0f, dB);
    if (in->engineIndex >= 0 && in->engineIndex < HostAudioProcessor::maxInputTrims)
        engine.publishInputTrimDb (in->engineIndex, dB);
    if (onTrimChanged)
        onTrimChanged (in->name, dB, final);
    canvas.repaint();
}

// Computes all strip rectangles from shownInputs, trackUses and the viewport height, so it must
// run again whenever one of these changes. It replaces stripLayouts, which invalidates references
// and pointers to the old strips.
void InputsPanel::layoutStrips()
{
    stripLayouts.clear();
    int rows = 0;
    // All strips share one height, set by the input with the most tracks and counted as at most
    // three rows.
    for (const auto& in : shownInputs)
        if (auto it = trackUses.find (in.channel); it != trackUses.end())
            rows = std::max (rows, std::min ((int)it->second.size(), 3));
    // Both forms leave the same minimum room for scope and meter. With three rows S is 232, the
    // chips start at 120 and the space above ends at 116; with no tracks S is 183 and that space
    // also ends at 116.
    int S = rows > 0 ? 15 * rows + 187 : 183;
    S = std::max (S, viewport.getHeight() - 10);
    canvas.setSize (std::max (stripPitch * (int)shownInputs.size() + 4, viewport.getWidth()),
                    std::max (S + 10, viewport.getHeight()));
    for (size_t i = 0; i < shownInputs.size(); ++i)
    {
        StripLayout l;
        l.input = shownInputs[i];
        const int B = 8 + stripPitch * (int)i;
        l.bounds = {B - 6, 8, 100, S};
        l.colourBar = {B - 4, S + 1, 96, 5};
        l.peakClickArea = l.peakArea = {B, 14, 88, 14};
        l.nameArea = {B, S - 19, 88, 16};
        l.addTrackButton = {B, S - 39, 88, 16};
        l.monitorButton = {B, S - 63, 88, 20};
        // From here the space is used from the bottom up: track chips first, then the level and
        // trim texts, and what is left goes to the scope and meter.
        int middleBottom = S - 67;
        const auto uses = trackUses.count (l.input.channel) ? trackUses.at (l.input.channel)
                                                                 : std::vector<Virodad::InputsModel::TrackUse>{};
        const int n = (int)uses.size();
        if (n > 0)
        {
            // Up to three tracks get a chip each. With more, the third row becomes the "more"
            // area: five tracks give two chips and a hidden count of 3.
            const int shown = n > 3 ? 2 : n;
            l.hiddenTrackCount = n - shown;
            const int block = std::min (15 * (shown + (l.hiddenTrackCount > 0 ? 1 : 0)), middleBottom - 32);
            const int top = middleBottom - block;
            for (int k = 0; k < shown; ++k)
                l.trackChips.push_back ({{B, top + 15 * k, 88, 14}, uses[(size_t)k].trackIndex});
            if (l.hiddenTrackCount > 0)
                l.moreArea = {B, top + 15 * shown, 88, 15};
            middleBottom = top - 4;
        }
        const int F = middleBottom - 32;
        l.levelTextArea = {B, 32 + F - 14, 56, 14};
        l.trimTextArea = {B + 62, 32 + F - 14, 26, 14};
        const int I = std::max (F - 18, 58);
        const int scope = juce::jlimit (18, 50, I / 3);
        l.scopeArea = {B, 32, 88, scope};
        l.meterArea = {B, 32 + scope + 4, 56, I - scope - 4};
        l.trimArea = {B + 62, 32 + scope + 4, 26, I - scope - 4};
        stripLayouts.push_back (std::move (l));
    }
}

void InputsPanel::resized()
{
    auto area = getLocalBounds();
    const auto header = area.removeFromTop (std::min (headerHeight, getHeight()));
    auto row = juce::Rectangle<int> (4, 5, getWidth() - 8, header.getHeight() - 10);
    devicePanelButton.setBounds (row.removeFromRight (110));
    row.removeFromRight (6);
    resetInputsButton.setBounds (row.removeFromRight (100));
    row.removeFromRight (6);
    resetPeaksButton.setBounds (row.removeFromRight (96));
    // The viewport needs its new bounds before layoutStrips, which reads its size.
    viewport.setBounds (area);
    layoutStrips();
}

void InputsPanel::paint (juce::Graphics& g)
{
    const auto& p = ::ThemePalette::instance();
    const auto bg = p.background.gradientStart;
    g.fillAll (bg.withSaturation (bg.getSaturation() * 0.2f));
    const int h = std::min (headerHeight, getHeight());
    g.setColour (p.border.divider);
    g.drawHorizontalLine (h - 1, 0.0f, (float)getWidth());
    g.setColour (p.text.label);
    g.setFont (juce::Font (12.0f));
    // The text stops 350 px short of the right edge, clear of the three buttons, which with their
    // gaps and margin take up 322 px.
    g.drawText (deviceLine, juce::Rectangle<int> (10, 0, std::max (0, std::max (0, getWidth() - 20) - 340), h),
                juce::Justification::centredLeft, true);
}

// Runs on the message thread from the timer and copies the meter values that the strips are drawn
// from.
void InputsPanel::clockTick()
{
    meterCount = engine.meterBank.readInputMeters (meterLevels.data(), meterHeld.data(), meterClip.data(), 32);
    // Entries past the returned count are zeroed so that levels from inputs that have gone don't
    // linger.
    for (int i = meterCount; i < 32; ++i)
    {
        meterLevels[(size_t)i] = meterHeld[(size_t)i] = 0.0f;
        meterClip[(size_t)i] = 0;
    }
    auto uses = Virodad::InputsModel::buildInputTrackUses (store.getState(), shownInputs);
    if (uses == trackUses)
    {
        // With unchanged tracks only the canvas is redrawn, and only on every animationDivider-th
        // tick; max guards against a modulo by zero.
        if (++tickCount % std::max (1, Virodad::animationDivider.load()) == 0)
            canvas.repaint();
        return;
    }
    trackUses = std::move (uses);
    layoutStrips();
    repaint();
}

// Returns a pointer into stripLayouts that the next layoutStrips call invalidates, or null if the
// channel has no strip.
const InputsPanel::StripLayout* InputsPanel::findStrip (int channel) const
{
    for (const auto& l : stripLayouts)
        if (l.input.channel == channel)
            return &l;
    return nullptr;
}

juce::String InputsPanel::displayNameFor (const StripLayout& l) const
{
    auto it = inputNames.find (l.input.channel);
    return it != inputNames.end() ? it->second : Virodad::InputsModel::defaultInputName (l.input.name);
}

// A custom name is used as it is. A default name gets the 1-based channel number unless it already
// ends with it: for channel 2, "Mic" becomes "Mic 3" while "Input 3" stays.
juce::String InputsPanel::menuLabelFor (const StripLayout& l) const
{
    if (auto it = inputNames.find (l.input.channel); it != inputNames.end())
        return it->second;
    const auto name = Virodad::InputsModel::defaultInputName (l.input.name);
    const auto number = juce::String (l.input.channel + 1);
    return name.endsWith (number) ? name : name + " " + number;
}

juce::Colour InputsPanel::stripAccentColour (const StripLayout& l) const
{
    auto it = inputColours.find (l.input.channel);
    return it != inputColours.end() ? juce::Colour (it->second) : ::ThemePalette::instance().accent.primary;
}

// Tints the same muted background that paint fills the panel with. An input without its own colour
// uses a neutral fallback here, not the theme accent that stripAccentColour returns.
juce::Colour InputsPanel::stripPanelColour (const StripLayout& l) const
{
    const auto bg = ::ThemePalette::instance().background.gradientStart;
    auto it = inputColours.find (l.input.channel);
    const auto strip = it != inputColours.end() ? juce::Colour (it->second) : InputMeterColours::trackFallback;
    return bg.withSaturation (bg.getSaturation() * 0.2f).overlaidWith (strip.withAlpha (0.34f)).darker (0.6f);
}

juce::PopupMenu InputsPanel::makeCreateTrackMenu (const StripLayout& l) const
{
    juce::PopupMenu m;
    m.addItem (1, juce::translate ("Mono track (") + menuLabelFor (l) + ")");
    // Stereo needs the directly following device channel, not merely the next strip. With channels
    // 0, 1 and 3 shown, 0 offers stereo with 1, but 1 offers only mono.
    if (const auto* next = findStrip (l.input.channel + 1))
        m.addItem (2, juce::translate ("Stereo track (") + menuLabelFor (l) + " + " + menuLabelFor (*next) + ")");
    return m;
}

void InputsPanel::showCreateTrackMenu (const StripLayout& l)
{
    juce::WeakReference<InputsPanel> weak (this);
    // Copied because the menu answers later, when the strip passed in may have been replaced. A
    // result of 0 means the menu was dismissed.
    const int channel = l.input.channel;
    makeCreateTrackMenu (l).showMenuAsync (
        juce::PopupMenu::Options().withTargetScreenArea (canvas.localAreaToGlobal (l.addTrackButton)),
        [weak, channel] (int result) {
            if (result != 0 && weak != nullptr && weak->onCreateTrack)
                weak->onCreateTrack (channel, result == 2);
        });
}

void InputsPanel::showColourPicker (const Virodad::InputsModel::StripInfo& input, juce::Rectangle<int> screenArea)
{
    if (!onInputColourChanged)
        return;
    std::vector<juce::Colour> palette (trackColours.begin(), trackColours.end());
    auto popup = std::make_unique<ColorPickerPopup> (Virodad::buildTrackColourSwatches (palette), 6, true);
    if (auto it = inputColours.find (input.channel); it != inputColours.end())
        popup->setSelectedColour (juce::Colour (it->second));
    juce::WeakReference<InputsPanel> weak (this);
    // The input name is copied into the callback, since the device list may be rebuilt while the
    // popup is open.
    popup->onColourChosen = [weak, key = input.name] (int, juce::Colour colour) {
        if (weak != nullptr && weak->onInputColourChanged)
            weak->onInputColourChanged (key, colour.getARGB());
    };
    launchColourCallOut (std::move (popup), screenArea);
}

void InputsPanel::beginInlineRename (const StripLayout& strip)
{
    if (!onInputRenamed || strip.nameArea.isEmpty())
        return;
    // These are copied before the running rename is committed: that calls onInputRenamed, and if
    // the owner's handler causes a new layout, strip would refer to a destroyed entry.
    const auto key = strip.input.name;
    const auto shown = displayNameFor (strip);
    const auto area = strip.nameArea;
    endInlineRename (true);
    renameKey = key;
    renameEditor = std::make_unique<juce::TextEditor>();
    auto& editor = *renameEditor;
    canvas.addAndMakeVisible (editor);
    // Kept so that endInlineRename can tell an untouched name and report nothing.
    renameOriginal = shown;
    editor.setText (shown, false);
    editor.setLookAndFeel (&Virodad::ThemedDialog::getLookAndFeel());
    editor.setSelectAllWhenFocused (true);
    editor.setMultiLine (false);
    editor.setReturnKeyStartsNewLine (false);
    editor.setScrollbarsShown (false);
    editor.setPopupMenuEnabled (true);
    editor.setJustification (juce::Justification::centredLeft);
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff17191d));
    editor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    const auto accent = ::ThemePalette::instance().accent.primary;
    editor.setColour (juce::TextEditor::outlineColourId, accent);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, accent);
    editor.setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    editor.setBounds (area.getWidth() < 3 || area.getHeight() < 3 ? juce::Rectangle<int>() : area.reduced (1));
    // Each answers only while its editor is the running one (a focus loss
    // can arrive after another rename started).
    const auto end = [this, e = &editor] (bool commit)
    {
        if (renameEditor.get() == e)
            endInlineRename (commit);
    };
    editor.onReturnKey = [end] { end (true); };
    editor.onEscapeKey = [end] { end (false); };
    // Clicking elsewhere commits just as Return does; only Escape discards the text.
    editor.onFocusLost = [end] { end (true); };
    editor.grabKeyboardFocus();
    editor.selectAll();
}

// Closes the running rename, if there is one, and reports the trimmed text when committing.
// Calling it with no editor open does nothing.
void InputsPanel::endInlineRename (bool commit)
{
    if (renameEditor == nullptr)
        return;
    const auto text = renameEditor->getText().trim();
    // The editor may be the caller (its Return, Escape or focus callback):
    // it leaves the canvas now and is deleted once that call has returned.
    auto editor = std::move (renameEditor);
    editor->setLookAndFeel (nullptr);
    // Removing a focused editor can trigger its focus callback. renameEditor is already null by
    // then, so that callback finds no match and can't commit a second time.
    canvas.removeChildComponent (editor.get());
    // The shared pointer makes the lambda copyable, as callAsync's std::function requires;
    // destroying the lambda deletes the editor.
    juce::MessageManager::callAsync ([e = std::shared_ptr<juce::TextEditor> (editor.release())] {});
    // The rename state is cleared before the owner is called, so its handler may start another
    // rename or refresh the panel.
    const auto key = std::exchange (renameKey, {});
    const auto original = std::exchange (renameOriginal, {});
    // Empty text is reported too; reloadInputLabels treats an empty name as no custom name.
    if (commit && key.isNotEmpty() && text != original && onInputRenamed)
        onInputRenamed (key, text);
}

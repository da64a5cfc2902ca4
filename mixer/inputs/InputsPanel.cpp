#include "mixer/inputs/InputsPanel.h"

#include "engine/HostAudioProcessor.h"
#include "engine/inputs/DeviceInputs.h"
#include "store/StateStore.h"
#include "theme/ThemePalette.h"
#include "widgets/ThemedDialog.h"

namespace
{
constexpr int headerHeight = 28;
constexpr int stripPitch = 101;

} // namespace

InputsPanel::InputsPanel (HostAudioProcessor& e, VirodadStore::StateStore& s, const std::array<juce::Colour, 12>& colours,
                          juce::AudioDeviceManager& d)
    : UiClockedTimer (this, ownerBound), engine (e), store (s), trackColours (colours), devices (d)
{
    addAndMakeVisible (viewport);
    viewport.setViewedComponent (&canvas, false);
    viewport.setScrollBarsShown (false, true, false, false);
    for (auto* b : {&resetPeaksButton, &resetInputsButton, &devicePanelButton})
        addAndMakeVisible (*b);
    resetPeaksButton.setTooltip ("Clear the peak markers on every input meter.");
    resetPeaksButton.onClick = [this] { engine.meterBank.requestInputClipReset (-1); };
    resetInputsButton.setTooltip ("Reset all input names, colors and gains on this device");
    resetInputsButton.onClick = [this] {
        juce::WeakReference<InputsPanel> weak (this);
        Virodad::ThemedDialog::showOkCancel (
            "Reset inputs", "Reset every input name, color and gain on this device back to defaults?",
            [weak] (bool ok) {
                if (ok && weak != nullptr && weak->onResetInputs)
                    weak->onResetInputs();
            },
            this, "Reset");
    };
    devicePanelButton.setTooltip ("Open the audio device's own control panel.");
    devicePanelButton.onClick = [this] {
        if (auto* device = devices.getCurrentAudioDevice(); device != nullptr && device->hasControlPanel())
            device->showControlPanel();
    };
    scopeScratch.reserve (100);
    devices.addChangeListener (this);
    refreshDevice();
    startTimerHz (24);
}

InputsPanel::~InputsPanel()
{
    endInlineRename (false);
    devices.removeChangeListener (this);
    stopTimer();
}

void InputsPanel::refreshDevice()
{
    endInlineRename (false);
    juce::String label ("No audio device"), info;
    juce::StringArray names;
    juce::BigInteger active;
    if (auto* device = devices.getCurrentAudioDevice())
    {
        names = device->getInputChannelNames();
        const auto setup = devices.getAudioDeviceSetup();
        active = setup.inputChannels;
        label = setup.inputDeviceName;
        if (label.isEmpty() && !names.isEmpty())
            label = device->getName();
        if (label.isEmpty())
            label = "No audio input device";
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
    for (const auto& in : shownInputs)
        if (in.engineIndex >= 0 && in.engineIndex < 32)
            present |= 1u << in.engineIndex;
    if ((engine.inputListenMask.load() & ~present) != 0)
        engine.publishInputListenMask (engine.inputListenMask.load() & present);
    rebuildTrimControls();
    reloadInputLabels();

    deviceLine = label;
    if (info.isNotEmpty())
        deviceLine << "   " << info;
    const int n = (int)shownInputs.size();
    deviceLine << "   .   " << n << " input" << (n == 1 ? "" : "s");
    trackUses = currentTrackUses();
    layoutStrips();
    repaint();
}

void InputsPanel::refreshInputLabels()
{
    reloadInputLabels();
    canvas.repaint();
}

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

const Virodad::InputsModel::StripInfo* InputsPanel::findInput (int channel) const
{
    for (const auto& in : shownInputs)
        if (in.channel == channel)
            return &in;
    return nullptr;
}

float InputsPanel::engineTrim (const Virodad::InputsModel::StripInfo& in) const
{
    return in.engineIndex >= 0 && in.engineIndex < HostAudioProcessor::maxInputTrims ? engine.inputTrimDb[(size_t)in.engineIndex].load() : 0.0f;
}

void InputsPanel::rebuildTrimControls()
{
    for (const auto& in : shownInputs)
    {
        const int channel = in.channel;
        auto [it, added] = trimControls.try_emplace (channel);
        if (!added)
            continue;
        it->second.configure (
            &canvas,
            [this, channel] {
                const auto* input = findInput (channel);
                return input != nullptr ? engineTrim (*input) : 0.0f;
            },
            [this, channel] (float v) { setInputTrim (channel, v, false); }, -24.0f, 24.0f, 0.0f);
        it->second.setControllerTargetId ("inputs/" + juce::String (channel) + "/trim");
    }
    for (auto it = trimControls.begin(); it != trimControls.end();)
        it = findInput (it->first) == nullptr ? trimControls.erase (it) : std::next (it);
}

MixerMappedControl* InputsPanel::findTrimControl (int channel)
{
    auto it = trimControls.find (channel);
    return it != trimControls.end() ? &it->second : nullptr;
}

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

Virodad::InputsModel::TrackUses InputsPanel::currentTrackUses() const
{
    if (shownInputs.empty())
        return {};
    std::vector<Virodad::InputTrackView> views;
    for (const auto& t : store.getState().tracks)
    {
        Virodad::InputTrackView v;
        v.trackIndex = t.index;
        v.name = t.name;
        const auto custom = t.customColor;
        v.colour = custom.length() == 6 ? 0xff000000u | (juce::uint32)custom.getHexValue32()
                                        : trackColours[(size_t)(std::max (t.colorIndex, 0) % 12)].getARGB();
        v.isAudioTrack = t.type == VirodadStore::TrackState::Type::Audio;
        v.armed = t.armed;
        v.monitoring = t.monitor;
        v.inputChannel = t.audioInputChannelIndex;
        v.stereo = t.audioInputStereo;
        views.push_back (v);
    }
    std::vector<int32_t> channels;
    for (const auto& in : shownInputs)
        channels.push_back (in.channel);
    Virodad::InputsModel::TrackUses uses;
    for (const auto& [channel, entries] : Virodad::buildInputRoutingMap (views, channels))
        for (const auto& e : entries)
            uses[channel].push_back ({e.trackIndex, e.trackName, e.colour, e.role, e.armed, e.monitoring, e.automaticInput});
    return uses;
}

void InputsPanel::layoutStrips()
{
    stripLayouts.clear();
    int rows = 0;
    for (const auto& in : shownInputs)
        if (auto it = trackUses.find (in.channel); it != trackUses.end())
            rows = std::max (rows, std::min ((int)it->second.size(), 3));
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
        l.peakArea = {B, 14, 88, 14};
        l.nameArea = {B, S - 19, 88, 16};
        l.addTrackButton = {B, S - 39, 88, 16};
        l.monitorButton = {B, S - 63, 88, 20};
        int middleBottom = S - 67;
        const auto uses = trackUses.count (l.input.channel) ? trackUses.at (l.input.channel)
                                                                 : std::vector<Virodad::InputsModel::TrackUse>{};
        const int n = (int)uses.size();
        if (n > 0)
        {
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
    g.drawText (deviceLine, juce::Rectangle<int> (10, 0, std::max (0, std::max (0, getWidth() - 20) - 340), h),
                juce::Justification::centredLeft, true);
}

void InputsPanel::clockTick()
{
    meterCount = engine.meterBank.readInputMeters (meterLevels.data(), meterHeld.data(), meterClip.data(), 32);
    for (int i = meterCount; i < 32; ++i)
    {
        meterLevels[(size_t)i] = meterHeld[(size_t)i] = 0.0f;
        meterClip[(size_t)i] = 0;
    }
    auto uses = currentTrackUses();
    if (uses == trackUses)
    {
        if (++tickCount % std::max (1, Virodad::animationDivider.load()) == 0)
            canvas.repaint();
        return;
    }
    trackUses = std::move (uses);
    layoutStrips();
    repaint();
}

juce::String InputsPanel::displayNameFor (const StripLayout& l) const
{
    auto it = inputNames.find (l.input.channel);
    return it != inputNames.end() ? it->second : l.input.name;
}

juce::Colour InputsPanel::stripAccentColour (const StripLayout& l) const
{
    auto it = inputColours.find (l.input.channel);
    return it != inputColours.end() ? juce::Colour (it->second) : ::ThemePalette::instance().accent.primary;
}

juce::PopupMenu InputsPanel::makeCreateTrackMenu (size_t stripIndex) const
{
    juce::PopupMenu m;
    if (stripIndex >= stripLayouts.size())
        return m;
    const auto& l = stripLayouts[stripIndex];
    m.addItem (1, "Mono track (" + displayNameFor (l) + ")");
    if (stripIndex + 1 < stripLayouts.size())
        m.addItem (2, "Stereo track (" + displayNameFor (l) + " + " + displayNameFor (stripLayouts[stripIndex + 1]) + ")");
    return m;
}

void InputsPanel::beginInlineRename (size_t stripIndex)
{
    if (!onInputRenamed || stripIndex >= stripLayouts.size())
        return;
    endInlineRename (false);
    const auto& l = stripLayouts[stripIndex];
    renameKey = l.input.name;
    renameEditor = std::make_unique<juce::TextEditor>();
    canvas.addAndMakeVisible (*renameEditor);
    renameEditor->setText (displayNameFor (l), false);
    renameEditor->setBounds (l.nameArea);
    renameEditor->onReturnKey = [this] { endInlineRename (true); };
    renameEditor->onEscapeKey = [this] { endInlineRename (false); };
    renameEditor->grabKeyboardFocus();
    renameEditor->selectAll();
}

void InputsPanel::endInlineRename (bool commit)
{
    if (renameEditor == nullptr)
        return;
    const auto text = renameEditor->getText().trim();
    auto editor = std::move (renameEditor);
    canvas.removeChildComponent (editor.get());
    juce::MessageManager::callAsync ([e = std::shared_ptr<juce::TextEditor> (editor.release())] {});
    if (commit && onInputRenamed)
        onInputRenamed (renameKey, text);
}

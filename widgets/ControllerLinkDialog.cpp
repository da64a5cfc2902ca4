#include "widgets/ControllerLinkDialog.h"

#include "theme/ThemePalette.h"

#include <cmath>

namespace MappedControlHelpers
{
namespace
{
using Link = ControllerLinkUiState;

ControllerLinkDialogMockup*& currentDialog()
{
    static ControllerLinkDialogMockup* dialog = nullptr;
    return dialog;
}

// Set on the message thread while a dialog learns a CC; the MIDI thread
// takes it with one exchange, so only the first CC is captured.
std::atomic<bool>& ccLearnArmed()
{
    static std::atomic<bool> armed{false};
    return armed;
}

double editorNumber (const juce::TextEditor& e, double lo, double hi, double fallback)
{
    const auto text = e.getText().trim();
    if (text.isEmpty())
        return fallback;
    return juce::jlimit (lo, hi, text.getDoubleValue());
}

void setNumber (juce::TextEditor& e, double value, int decimals)
{
    e.setText (juce::String (value, decimals), false);
}

int previewModeFor (int formula)
{
    switch (formula)
    {
    case 2:
        return 1;
    case 3:
        return 4;
    case 4:
        return 5;
    case 5:
        return 6;
    case 101:
        return 2;
    case 102:
        return 3;
    default:
        return 0;
    }
}
} // namespace

std::function<std::vector<ControllerMappingTrackInfo>()>& trackListProvider()
{
    static std::function<std::vector<ControllerMappingTrackInfo>()> provider;
    return provider;
}

std::function<ControllerMappingTrackLevels (int, bool)>& trackLevelsProvider()
{
    static std::function<ControllerMappingTrackLevels (int, bool)> provider;
    return provider;
}

void launchControllerLinkDialog (const juce::String&, const LinkList& links,
                                 std::function<void (const LinkList&)> apply)
{
    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned (new ControllerLinkDialogMockup (links, std::move (apply)));
    options.dialogTitle = "Controller Mapping";
    options.dialogBackgroundColour = ThemePalette::instance().dialog.background;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.launchAsync();
}

ControllerLinkDialogMockup* ControllerLinkDialogMockup::instance()
{
    return currentDialog();
}

void ControllerLinkDialogMockup::MappingPreview::setInput (float v)
{
    v = juce::jlimit (0.0f, 1.0f, v);
    if (hasInput && std::abs (v - inputValue) < 0.00001f)
        return;
    inputValue = v;
    hasInput = true;
    repaint();
}

void ControllerLinkDialogMockup::MappingPreview::paint (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    const auto box = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (palette.dialog.inputBg);
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (palette.combo.outline);
    g.drawRoundedRectangle (box, 4.0f, 1.0f);

    const juce::Rectangle<float> plot (12.0f, 10.0f, std::max (0.0f, (float)getWidth() - 94.0f),
                                       std::max (0.0f, (float)getHeight() - 20.0f));
    const auto shape = [this] (float x)
    {
        switch (mode)
        {
        case 1:
            return 1.0f - x;
        case 2:
            return std::floor (x * 6.0f) / 6.0f;
        case 3:
            return 1.0f - std::floor (x * 6.0f) / 6.0f;
        case 4:
            return std::sqrt (x);
        case 5:
            return x * x;
        case 6:
            return x >= 0.5f ? 1.0f : 0.0f;
        default:
            return x;
        }
    };
    juce::Path curve;
    for (int i = 0; i <= 64; ++i)
    {
        const float x = (float)i / 64.0f;
        const juce::Point<float> p (plot.getX() + x * plot.getWidth(), plot.getBottom() - shape (x) * plot.getHeight());
        if (i == 0)
            curve.startNewSubPath (p);
        else
            curve.lineTo (p);
    }
    g.setColour (palette.accent.primary.withAlpha (0.25f));
    g.strokePath (curve, juce::PathStrokeType (5.0f));
    g.setColour (palette.accent.primary);
    g.strokePath (curve, juce::PathStrokeType (2.0f));

    if (hasInput)
    {
        const float o = shape (inputValue);
        const juce::Point<float> p (plot.getX() + inputValue * plot.getWidth(),
                                    plot.getBottom() - o * plot.getHeight());
        g.setColour (palette.dialog.titleText);
        g.fillEllipse (p.x - 3.0f, p.y - 3.0f, 6.0f, 6.0f);
        g.setColour (palette.dialog.subduedText);
        g.setFont (11.0f);
        g.drawText ("Input " + juce::String (inputValue, 3), (int)plot.getRight() + 8, 10, 70, 16,
                    juce::Justification::centredLeft);
        g.drawText ("Output " + juce::String (o, 3), (int)plot.getRight() + 8, 30, 70, 16,
                    juce::Justification::centredLeft);
    }
}

ControllerLinkDialogMockup::ControllerLinkDialogMockup (LinkList initial, std::function<void (const LinkList&)> apply)
    : links (std::move (initial)), applyLinks (std::move (apply))
{
    title.setText ("Controller Mapping", juce::dontSendNotification);
    subtitle.setText ("Link one control to multiple controller sources", juce::dontSendNotification);
    addAndMakeVisible (title);
    addAndMakeVisible (subtitle);

    typeBox.addItem ("MIDI CC", 1);
    typeBox.addItem ("Keyboard Shortcut", 2);
    typeBox.addItem ("Sidechain", 3);
    channelBox.addItem ("Any", 1);
    for (int c = 1; c <= 16; ++c)
        channelBox.addItem (juce::String (c), c + 1);
    takeoverBox.addItem ("Jump (Instant)", 1);
    takeoverBox.addItem ("Pickup (Catch up)", 2);
    takeoverBox.addItem ("Value Scaling", 3);
    tapBox.addItem ("Post-Fader", 1);
    tapBox.addItem ("Pre-Fader", 2);

    addButton.setTooltip ("Add another way to drive this control.");
    removeButton.setTooltip ("Remove the selected link.");
    nameEditor.setTooltip ("A name for this link, so you can tell it apart from the others.");
    typeBox.setTooltip ("What drives this control - a MIDI controller, a keyboard shortcut, or another track's level.");
    learnButton.setTooltip ("Listen for the next controller you move, and bind it to this control.");
    inputBox.setTooltip ("The MIDI device this link listens to.");
    channelBox.setTooltip ("The MIDI channel this link listens on.");
    shortcutEditor.setTooltip ("Press the key combination you want to use, and it appears here.");
    formulaBox.setTooltip ("How the incoming value is mapped onto the control's range.");
    takeoverBox.setTooltip ("What happens when the controller and the control disagree: jump straight to the "
                            "controller, wait until it passes the current value, or scale from where it is.");
    percentButton.setTooltip (
        "Read the step size as a percentage of the control's range instead of an absolute amount.");
    trackBox.setTooltip ("The track whose level drives this control.");
    tapBox.setTooltip ("Whether the source track is measured before or after its fader.");

    learnButton.setClickingTogglesState (true);
    percentButton.setClickingTogglesState (true);
    const auto& palette = ThemePalette::instance();
    const auto onColour = palette.accent.primary.withBrightness (0.45f).withMultipliedSaturation (1.2f);
    learnButton.setColour (juce::TextButton::buttonOnColourId, onColour);
    percentButton.setColour (juce::TextButton::buttonOnColourId, onColour);
    statusLabel.setColour (juce::Label::textColourId, palette.dialog.subduedText);
    statusLabel.setFont (11.0f);

    for (auto* c : std::initializer_list<juce::Component*>{
             &nameEditor,        &shortcutEditor, &ccEditor,      &outMinEditor, &outMaxEditor, &stepEditor,
             &sensitivityEditor, &attackEditor,   &releaseEditor, &typeBox,      &inputBox,     &channelBox,
             &formulaBox,        &takeoverBox,    &trackBox,      &tapBox,       &learnButton,  &percentButton,
             &addButton,         &removeButton,   &closeButton,   &statusLabel,  &preview,      &stepLabel})
        addAndMakeVisible (c);
    for (auto* e : {&shortcutEditor, &ccEditor, &outMinEditor, &outMaxEditor, &stepEditor, &sensitivityEditor,
                    &attackEditor, &releaseEditor})
        e->onTextChange = [this] { commitEditorsToLink(); };
    nameEditor.onTextChange = [this]
    {
        if (loadingEditors || selectedIndex < 0 || selectedIndex >= (int)links.size())
            return;
        links[(size_t)selectedIndex].name = nameEditor.getText();
        list.repaintRow (selectedIndex);
    };
    for (auto* b : {&inputBox, &channelBox, &takeoverBox, &trackBox, &tapBox})
        b->onChange = [this] { commitEditorsToLink(); };
    typeBox.onChange = [this]
    {
        if (loadingEditors)
            return;
        const bool wasLearning = isLearning();
        rebuildFormulaList (currentType(), formulaBox.getSelectedId());
        updatePreviewMode();
        updateFieldVisibility();
        setLearning (wasLearning && currentType() != Link::sidechain);
        commitEditorsToLink();
        resized();
        repaint();
    };
    formulaBox.onChange = [this]
    {
        if (loadingEditors)
            return;
        updatePreviewMode();
        updateFieldVisibility();
        commitEditorsToLink();
    };
    percentButton.onClick = [this]
    {
        stepLabel.setText (percentButton.getToggleState() ? "Step N (%)" : "Step N", juce::dontSendNotification);
        commitEditorsToLink();
    };
    learnButton.onClick = [this]
    {
        const bool on = learnButton.getToggleState();
        setLearning (on);
        if (on)
            commitEditorsToLink();
    };
    addButton.onClick = [this] { addLink(); };
    removeButton.onClick = [this] { removeSelectedLink(); };
    closeButton.onClick = [this] { close(); };

    list.setModel (this);
    list.setRowHeight (30);
    list.setColour (juce::ListBox::backgroundColourId, palette.dialog.inputBg);
    list.setColour (juce::ListBox::outlineColourId, palette.combo.outline);
    addAndMakeVisible (list);

    currentDialog() = this;
    setWantsKeyboardFocus (true);
    setSize (700, 550);

    if (links.empty())
        links.push_back (Link{});
    rebuildingList = true;
    list.updateContent();
    list.selectRow (0);
    rebuildingList = false;
    loadLinkIntoEditors (0);
    updateFieldVisibility();
    resized();
    startTimerHz (30);
}

ControllerLinkDialogMockup::~ControllerLinkDialogMockup()
{
    list.setModel (nullptr);
    stopTimer();
    if (currentDialog() == this)
    {
        currentDialog() = nullptr;
        ccLearnArmed().store (false);
    }
}

void ControllerLinkDialogMockup::rebuildFormulaList (int linkType, int keepId)
{
    formulaBox.clear (juce::dontSendNotification);
    int first = 1;
    bool keep = false;
    if (linkType == Link::keyboardShortcut)
    {
        formulaBox.addItem ("Increment (Input + N)", 101);
        formulaBox.addItem ("Decrement (Input - N)", 102);
        first = 101;
        keep = keepId == 101 || keepId == 102;
    }
    else if (linkType == Link::sidechain)
    {
        formulaBox.addItem ("Default (Envelope -> Output Range)", 1);
        formulaBox.addItem ("Inverted (Reverse Envelope -> Output)", 2);
        keep = keepId == 1 || keepId == 2;
    }
    else
    {
        formulaBox.addItem ("Linear (Direct)", 1);
        formulaBox.addItem ("Inverted (Reverse Input -> Output)", 2);
        formulaBox.addItem ("Logarithmic (More low-end control)", 3);
        formulaBox.addItem ("Exponential (More high-end control)", 4);
        formulaBox.addItem ("Toggle (On / Off)", 5);
        keep = keepId >= 1 && keepId <= 5;
    }
    formulaBox.setSelectedId (keep ? keepId : first, juce::dontSendNotification);
}

void ControllerLinkDialogMockup::rebuildInputList (const juce::String& device)
{
    inputBox.clear (juce::dontSendNotification);
    inputBox.addItem ("Any Input", 1);
    juce::StringArray names;
    if (midiInputNamesProvider())
        for (const auto& name : midiInputNamesProvider()())
            if (name.isNotEmpty() && name != "Any Input" && !names.contains (name))
                names.add (name);
    if (device.isNotEmpty() && device != "Any Input" && !names.contains (device))
        names.add (device);
    for (int i = 0; i < names.size(); ++i)
        inputBox.addItem (names[i], i + 2);
    const int index = names.indexOf (device);
    inputBox.setSelectedId (index >= 0 ? index + 2 : 1, juce::dontSendNotification);
}

void ControllerLinkDialogMockup::rebuildTrackList (int trackIndex)
{
    trackBox.clear (juce::dontSendNotification);
    trackBox.addItem ("(None)", 1);
    bool listed = false;
    if (trackListProvider())
        for (const auto& track : trackListProvider()())
        {
            trackBox.addItem (track.name, track.trackIndex + 2);
            listed = listed || track.trackIndex == trackIndex;
        }
    trackBox.setSelectedId (trackIndex >= 0 && listed ? trackIndex + 2 : 1, juce::dontSendNotification);
}

void ControllerLinkDialogMockup::loadLinkIntoEditors (int index)
{
    if (index < 0 || index >= (int)links.size())
        return;
    const auto& link = links[(size_t)index];
    loadingEditors = true;
    nameEditor.setText (link.name, false);
    typeBox.setSelectedId (juce::jlimit (1, 3, link.linkType), juce::dontSendNotification);
    rebuildFormulaList (currentType(), link.formula);
    rebuildInputList (link.inputDevice);
    channelBox.setSelectedId (juce::jlimit (1, 17, link.midiChannel), juce::dontSendNotification);
    setNumber (ccEditor, juce::jlimit (0, 127, link.ccNumber.getIntValue()), 0);
    shortcutEditor.setText (link.shortcut, false);
    takeoverBox.setSelectedId (juce::jlimit (1, 3, link.takeover + 1), juce::dontSendNotification);
    setNumber (outMinEditor, readNumber (link.outputMin), 2);
    setNumber (outMaxEditor, readNumber (link.outputMax), 2);
    setNumber (stepEditor, readNumber (link.step), 3);
    percentButton.setToggleState (link.stepIsPercent, juce::dontSendNotification);
    stepLabel.setText (link.stepIsPercent ? "Step N (%)" : "Step N", juce::dontSendNotification);
    rebuildTrackList (link.sidechainTrackIndex);
    tapBox.setSelectedId (link.sidechainPreFader ? 2 : 1, juce::dontSendNotification);
    setNumber (sensitivityEditor, link.sidechainSensitivity, 2);
    setNumber (attackEditor, link.sidechainAttackMs, 1);
    setNumber (releaseEditor, link.sidechainReleaseMs, 1);
    setLearning (false);
    updatePreviewMode();
    updateFieldVisibility();
    loadingEditors = false;
    resized();
    repaint();
}

void ControllerLinkDialogMockup::commitEditorsToLink()
{
    if (loadingEditors || selectedIndex < 0 || selectedIndex >= (int)links.size())
        return;
    auto& link = links[(size_t)selectedIndex];
    link.name = nameEditor.getText();
    link.linkType = currentType();
    link.inputDevice = inputBox.getText().isEmpty() ? juce::String ("Any Input") : inputBox.getText();
    link.midiChannel = channelBox.getSelectedId();
    link.ccNumber = juce::String (juce::roundToInt (editorNumber (ccEditor, 0, 127, 1)));
    link.shortcut = shortcutEditor.getText();
    link.formula = formulaBox.getSelectedId();
    link.takeover = juce::jlimit (0, 2, takeoverBox.getSelectedId() - 1);
    link.outputMin = juce::String (editorNumber (outMinEditor, -1000000, 1000000, 0), 2);
    link.outputMax = juce::String (editorNumber (outMaxEditor, -1000000, 1000000, 1), 2);
    link.step = juce::String (editorNumber (stepEditor, 0.001, 1000, 0.05), 3);
    link.stepIsPercent = percentButton.getToggleState();
    link.sidechainTrackIndex = trackBox.getSelectedId() - 2;
    link.sidechainTrackName = trackBox.getSelectedId() > 1 ? trackBox.getText() : juce::String();
    link.sidechainPreFader = tapBox.getSelectedId() == 2;
    link.sidechainSensitivity = (float)editorNumber (sensitivityEditor, 0.01, 10, 1);
    link.sidechainAttackMs = (float)editorNumber (attackEditor, 0.1, 5000, 10);
    link.sidechainReleaseMs = (float)editorNumber (releaseEditor, 0.1, 5000, 100);
    list.repaintRow (selectedIndex);
    if (applyLinks)
        applyLinks (links);
}

void ControllerLinkDialogMockup::updatePreviewMode()
{
    preview.mode = previewModeFor (formulaBox.getSelectedId());
    preview.repaint();
}

void ControllerLinkDialogMockup::updateFieldVisibility()
{
    const int type = currentType();
    const bool cc = type == Link::midiCc, key = type == Link::keyboardShortcut, sc = type == Link::sidechain;
    const int formula = formulaBox.getSelectedId();
    for (auto* c : std::initializer_list<juce::Component*>{&inputBox, &channelBox, &ccEditor, &takeoverBox})
        c->setVisible (cc);
    shortcutEditor.setVisible (key);
    const bool step = key && (formula == 101 || formula == 102);
    stepEditor.setVisible (step);
    percentButton.setVisible (step);
    stepLabel.setVisible (step);
    for (auto* c :
         std::initializer_list<juce::Component*>{&trackBox, &tapBox, &sensitivityEditor, &attackEditor, &releaseEditor})
        c->setVisible (sc);
    outMinEditor.setVisible (cc || sc);
    outMaxEditor.setVisible (cc || sc);
    learnButton.setVisible (!sc);
    statusLabel.setVisible (!sc);
}

void ControllerLinkDialogMockup::setLearning (bool on)
{
    learnButton.setToggleState (on, juce::dontSendNotification);
    learnButton.setButtonText (on ? "Stop listening" : "Learn");
    const bool key = currentType() == Link::keyboardShortcut;
    if (key)
        statusLabel.setText (on ? "Listening... press a key combination" : "Click Learn to capture a keyboard shortcut",
                             juce::dontSendNotification);
    else
        statusLabel.setText (on ? "Listening... first incoming CC will be captured"
                                : "Click Learn to capture incoming CC",
                             juce::dontSendNotification);
    if (currentDialog() == this)
        ccLearnArmed().store (on && !key && currentType() != Link::sidechain);
    if (on && key && isShowing())
        grabKeyboardFocus();
}

void ControllerLinkDialogMockup::feedPreviewCC (int controller, int value)
{
    if (!juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        juce::Component::SafePointer<ControllerLinkDialogMockup> safe (this);
        juce::MessageManager::callAsync (
            [safe, controller, value]
            {
                if (auto* dialog = safe.getComponent())
                    dialog->feedPreviewCC (controller, value);
            });
        return;
    }
    const auto now = juce::Time::getMillisecondCounter();
    bool selectedMatches = false;
    for (int i = 0; i < (int)links.size(); ++i)
    {
        const auto& link = links[(size_t)i];
        if (link.linkType == Link::midiCc && juce::jlimit (0, 127, link.ccNumber.getIntValue()) == controller)
        {
            lastCcActivity[i] = now;
            selectedMatches = selectedMatches || i == selectedIndex;
        }
    }
    if (selectedMatches)
        preview.setInput ((float)value / 127.0f);
}

bool ControllerLinkDialogMockup::offerLearnCc (int channel, int controller, int, const juce::String& deviceName)
{
    if (!isLearning() || currentType() == Link::keyboardShortcut)
        return false;
    channel = juce::jlimit (1, 16, channel);
    controller = juce::jlimit (0, 127, controller);
    loadingEditors = true;
    if (deviceName.isNotEmpty())
        rebuildInputList (deviceName);
    channelBox.setSelectedId (channel + 1, juce::dontSendNotification);
    setNumber (ccEditor, controller, 0);
    loadingEditors = false;
    commitEditorsToLink();
    setLearning (false);
    statusLabel.setText ("Captured CC" + juce::String (controller) + " on channel " + juce::String (channel),
                         juce::dontSendNotification);
    return true;
}

bool ControllerLinkDialogMockup::offerLearnCcFromMidiThread (int channel, int controller, int value)
{
    if (!ccLearnArmed().exchange (false))
        return false;
    juce::MessageManager::callAsync (
        [channel, controller, value]
        {
            if (auto* dialog = currentDialog())
                dialog->offerLearnCc (channel, controller, value, {});
        });
    return true;
}

bool ControllerLinkDialogMockup::keyPressed (const juce::KeyPress& key)
{
    if (!isLearning() || currentType() != Link::keyboardShortcut)
        return false;
    const auto text = key.getTextDescription();
    if (text.isEmpty())
        return false;
    shortcutEditor.setText (text, false);
    commitEditorsToLink();
    setLearning (false);
    statusLabel.setText ("Captured shortcut: " + text, juce::dontSendNotification);
    return true;
}

void ControllerLinkDialogMockup::refreshList()
{
    rebuildingList = true;
    list.updateContent();
    rebuildingList = false;
}

void ControllerLinkDialogMockup::addLink()
{
    Link link;
    link.name = "Controller Link " + juce::String ((int)links.size() + 1);
    links.push_back (link);
    refreshList();
    list.selectRow ((int)links.size() - 1);
}

void ControllerLinkDialogMockup::removeSelectedLink()
{
    if (selectedIndex < 0 || selectedIndex >= (int)links.size())
        return;
    const int removed = selectedIndex;
    links.erase (links.begin() + removed);
    refreshList();
    if (links.empty())
    {
        selectedIndex = -1;
        list.deselectAllRows();
        return;
    }
    selectedIndex = std::min (removed, (int)links.size() - 1);
    rebuildingList = true;
    list.selectRow (selectedIndex);
    rebuildingList = false;
    loadLinkIntoEditors (selectedIndex);
}

void ControllerLinkDialogMockup::close()
{
    commitEditorsToLink();
    const auto copy = links;
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (0);
    if (applyLinks)
        applyLinks (copy);
}

void ControllerLinkDialogMockup::selectedRowsChanged (int row)
{
    const int count = (int)links.size();
    const int index = row >= 0 ? std::min (row, count - 1) : 0;
    if (rebuildingList)
    {
        selectedIndex = index;
        return;
    }
    commitEditorsToLink();
    selectedIndex = index;
    loadLinkIntoEditors (selectedIndex);
    repaint();
}

bool ControllerLinkDialogMockup::isActivityLampLit (int index) const
{
    const auto it = activityLampState.find (index);
    return it != activityLampState.end() && it->second;
}

void ControllerLinkDialogMockup::timerCallback()
{
    if (currentType() == Link::sidechain)
    {
        const int track = trackBox.getSelectedId() - 2;
        const bool pre = tapBox.getSelectedId() == 2;
        if (track >= 0 && trackLevelsProvider())
        {
            const auto levels = trackLevelsProvider() (track, pre);
            const float h = juce::jlimit (0.0f, 1.0f,
                                          std::max (levels.level1, levels.level2) *
                                              (float)editorNumber (sensitivityEditor, 0.01, 10, 1));
            lampLit = h >= 0.5f;
            preview.setInput (h);
        }
        else
        {
            lampLit = false;
            preview.hasInput = false;
        }
    }
    const auto now = juce::Time::getMillisecondCounter();
    for (int i = 0; i < (int)links.size(); ++i)
    {
        const auto it = lastCcActivity.find (i);
        const bool lit = it != lastCcActivity.end() && now - it->second < 200;
        if (activityLampState[i] != lit)
        {
            activityLampState[i] = lit;
            list.repaintRow (i);
        }
    }
}

void ControllerLinkDialogMockup::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (row < 0 || row >= (int)links.size())
        return;
    const auto& palette = ThemePalette::instance();
    if (selected || row == selectedIndex)
    {
        auto fill = palette.dialog.rowSelected;
        if (fill.isTransparent())
            fill = palette.accent.primary.withBrightness (0.45f).withMultipliedSaturation (1.2f);
        g.fillAll (fill);
    }
    const bool lit = isActivityLampLit (row);
    const float cy = (float)height / 2.0f;
    if (lit)
    {
        g.setColour (juce::Colour (0xff40ff40).withAlpha (0.3f));
        g.fillEllipse (1.0f, cy - 5.0f, 10.0f, 10.0f);
    }
    g.setColour (juce::Colour (lit ? 0xff40ff40 : 0xff1a3010));
    g.fillEllipse (3.0f, cy - 3.0f, 6.0f, 6.0f);
    const bool current = selected || row == selectedIndex;
    g.setColour (current ? palette.dialog.titleText : palette.dialog.subduedText);
    g.setFont (juce::Font (13.0f, current ? juce::Font::bold : juce::Font::plain));
    g.drawText (links[(size_t)row].name, 16, 0, std::max (0, width - 66), height, juce::Justification::centredLeft,
                true);
}

void ControllerLinkDialogMockup::paint (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    g.fillAll (palette.dialog.background);
}

void ControllerLinkDialogMockup::resized()
{
    auto area = getLocalBounds().reduced (16);
    auto header = area.removeFromTop (52);
    title.setBounds (header.removeFromTop (24));
    subtitle.setBounds (header);
    area.removeFromTop (12);
    closeButton.setBounds (area.removeFromBottom (28).removeFromRight (90));
    area.removeFromBottom (8);

    auto left = area.removeFromLeft (216).reduced (8);
    area.removeFromLeft (12);
    auto buttons = left.removeFromBottom (22);
    left.removeFromBottom (8);
    list.setBounds (left);
    addButton.setBounds (buttons.removeFromLeft (90));
    buttons.removeFromLeft (8);
    removeButton.setBounds (buttons.removeFromLeft (78));

    auto right = area.reduced (10);
    const auto row = [&right]
    {
        auto r = right.removeFromTop (22);
        right.removeFromTop (8);
        r.removeFromLeft (90); // the label column
        return r;
    };
    nameEditor.setBounds (row().removeFromLeft (330));
    {
        auto r = row();
        typeBox.setBounds (r.removeFromLeft (220));
        r.removeFromLeft (12);
        learnButton.setBounds (r.removeFromLeft (120));
    }
    for (auto* visibleRow : std::initializer_list<juce::Component*>{&inputBox, &ccEditor, &shortcutEditor, &trackBox,
                                                                    &sensitivityEditor, &attackEditor})
        if (visibleRow->isVisible())
        {
            auto r = row();
            visibleRow->setBounds (r.removeFromLeft (200));
            r.removeFromLeft (12);
            if (visibleRow == &inputBox)
                channelBox.setBounds (r.removeFromLeft (80));
            else if (visibleRow == &trackBox)
                tapBox.setBounds (r.removeFromLeft (130));
            else if (visibleRow == &attackEditor)
                releaseEditor.setBounds (r.removeFromLeft (120));
        }
    formulaBox.setBounds (row().removeFromLeft (330));
    if (takeoverBox.isVisible())
        takeoverBox.setBounds (row().removeFromLeft (200));
    if (outMinEditor.isVisible())
    {
        auto r = row();
        outMinEditor.setBounds (r.removeFromLeft (120));
        r.removeFromLeft (4);
        outMaxEditor.setBounds (r.removeFromLeft (120));
    }
    if (stepEditor.isVisible())
    {
        auto r = row();
        stepEditor.setBounds (r.removeFromLeft (120));
        r.removeFromLeft (6);
        percentButton.setBounds (r.removeFromLeft (30));
    }
    right.removeFromTop (12);
    preview.setBounds (right.removeFromTop (130));
    right.removeFromTop (8);
    statusLabel.setBounds (right.removeFromTop (22));
}
} // namespace MappedControlHelpers

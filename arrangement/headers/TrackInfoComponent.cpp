/*
 * Draws one track's row in the header column and turns mouse, button and knob input into calls to
 * the owner's callbacks, passing the track index along. State comes back through the setters,
 * which write to the controls without notification, so an update from the owner is not reported as
 * a user's edit. Layout follows from kind, collapse state and size and is redone in resized;
 * painting and hit tests then rely on the bounds it left behind. Menus and pop-ups answer later,
 * through weak references, because the row may be gone by then.
 */
#include "arrangement/headers/TrackInfoComponent.h"

#include "arrangement/headers/TrackHeaderMenu.h"
#include "arrangement/headers/TrackVolumeText.h"
#include "arrangement/TrackIconCaches.h"
#include "arrangement/presenter/ArrangementFlags.h"
#include "browser/TrackPresetPicker.h"
#include "theme/ThemePalette.h"
#include "widgets/CommandShortcuts.h"
#include "widgets/EditableClipNameLabel.h"
#include "widgets/ThemedDialogLookAndFeel.h"
#include "widgets/IconPickerPopup.h"

namespace
{
constexpr int stripWidth = 8;
constexpr int meterWidth = 18;
constexpr int knobAreaWidth = 76;
constexpr int topBandHeight = 50;
constexpr int buttonGap = 3;

const ThemePalette& palette()
{
    return ThemePalette::instance();
}

// Takes out the saturation and multiplies the brightness by 0.6, so 0.5 becomes 0.3; the alpha is
// kept.
juce::Colour dimmedColour (juce::Colour c)
{
    return juce::Colour::fromHSV (c.getHue(), 0.0f, juce::jlimit (0.0f, 1.0f, c.getBrightness() * 0.6f), c.getFloatAlpha());
}

// The text paint falls back to when neither a custom nor a built-in image is valid.
juce::String kindLetter (int kind)
{
    switch (kind)
    {
        case 1: return "S";
        case 2: return "B";
        case 3: return "Bu";
        default: return "P";
    }
}
// A kind without a case of its own, 0 among them, takes the piano-roll image.
juce::Image kindImage (int kind)
{
    const auto& icons = Virodad::loadBuiltInHeaderIcons();
    switch (kind)
    {
        case 1: return icons.sample;
        case 2: return icons.beats;
        case 3: return icons.bus;
        default: return icons.pianoRoll;
    }
}
} // namespace

TrackInfoComponent::TrackInfoComponent (int index, bool master)
    : muteButton (palette().app.trackButtons.muteOn, "M"),
      soloButton (palette().app.trackButtons.soloOn, "S"),
      monitorButton (juce::Colour (0xff3ca9d3), "L"),
      fxButton (palette().app.trackButtons.background, "FX"),
      automationButton (juce::Colour (0xff6a9f5b), "A"),
      trackIndex (index),
      isMaster (master)
{
    // The master row is held as kind 3, the same as a bus, so tests for kind 3 cover it as well.
    trackKind = isMaster ? 3 : 0;
    nameLabel.setText (isMaster ? juce::String ("Master") : "Track " + juce::String (trackIndex + 1),
                       juce::dontSendNotification);
    nameLabel.setLookAndFeel (&Virodad::ThemedDialog::getLookAndFeel());
    nameLabel.setFont (juce::Font (12.0f));
    nameLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    nameLabel.setBorderSize ({});
    // Editing starts on a double-click only, which leaves the single click free to select the row.
    // The master's name cannot be edited.
    nameLabel.setEditable (false, ! isMaster, false);
    nameLabel.setTooltip (isMaster ? "Master output - the final mix that every track is summed into."
                                   : "Track name - double-click to rename, or drag the row to reorder tracks.");
    // Renamed in place like every other name in the program.
    Virodad::EditableClipNameLabel::applyRenameLabelStyle (nameLabel);
    // The label would otherwise keep its mouse events to itself. With the row listening, a press
    // on the name can select and drag the row too, and the handlers tell the two apart by the
    // event's component.
    nameLabel.addMouseListener (this, false);
    nameLabel.onTextChange = [this]
    {
        if (onRenamed)
            onRenamed (trackIndex, nameLabel.getText());
    };
    addAndMakeVisible (nameLabel);

    muteButton.setTooltip ("Mute - silence this track.");
    soloButton.setTooltip ("Solo - silence every track that is not soloed.");
    armButton.setTooltip ("Arm for recording - right-click to choose which input feeds this track.");
    monitorButton.setTooltip ("Input monitoring - hear this track's live input through its instrument and effects.");
    fxButton.setTooltip ("Open this track's rack - its instrument and effect chain.");
    automationButton.setTooltip ("Automation - pick which parameter's lane is shown beneath this track.");
    // These two flip by themselves before onClick runs, so their handlers read the new state from
    // the button.
    muteButton.setClickingTogglesState (true);
    soloButton.setClickingTogglesState (true);
    // These show state the owner sets: a click asks, it does not flip them.
    for (auto* b : std::initializer_list<MixerStyleButton*>{&armButton, &monitorButton, &fxButton, &automationButton})
        b->setClickingTogglesState (false);
    if (! isMaster)
    {
        Virodad::setCommandIdProperty (muteButton, "arrangement.toggleMute");
        Virodad::setCommandIdProperty (soloButton, "arrangement.toggleSolo");
        Virodad::setCommandIdProperty (armButton, "arrangement.toggleArm");
    }
    // Added hidden; the layout methods decide which of them a row of this kind shows.
    for (auto* b : std::initializer_list<MixerStyleButton*>{&muteButton, &soloButton, &armButton, &monitorButton, &fxButton, &automationButton})
        addChildComponent (b);

    // Shift or Ctrl on a switch selects the row instead of pressing the switch.
    for (auto* b : {&muteButton, &soloButton, &monitorButton, &fxButton})
        b->onMouseDownClaim = [this] (const juce::MouseEvent& e) { return claimModifierPress (e); };
    automationButton.onMouseDownClaim = [this] (const juce::MouseEvent& e)
    {
        // claimModifierPress refuses right presses, so a right press with Shift or Ctrl held still
        // reaches the hide-all pop-up below.
        if (claimModifierPress (e))
            return true;
        if (e.mods.isPopupMenu())
        {
            showHideAllAutomationPopup();
            return true;
        }
        return false;
    };
    // A right press never flips R; its listener opens the input menu instead.
    armButton.onMouseDownClaim = [] (const juce::MouseEvent& e) { return e.mods.isPopupMenu(); };
    armButton.addMouseListener (&armBtnListener, false);

    muteButton.onClick = [this]
    {
        if (onMuteChanged)
            onMuteChanged (trackIndex, muteButton.getToggleState());
    };
    soloButton.onClick = [this]
    {
        if (onSoloChanged)
            onSoloChanged (trackIndex, soloButton.getToggleState());
    };
    // The button does not toggle itself, so the row's own flag is flipped and then pushed to it.
    // The modifiers go along, so the owner can tell a plain click from one with a key held.
    armButton.onClick = [this]
    {
        if (isMaster || trackKind == 3)
            return;
        armed = ! armed;
        armButton.setToggleState (armed, juce::dontSendNotification);
        if (onArmToggled)
            onArmToggled (trackIndex, armed, juce::ModifierKeys::getCurrentModifiers());
    };
    monitorButton.onClick = [this]
    {
        // The state changes before the callback, which therefore receives the new value.
        setMonitoring (! monitoring);
        if (onMonitorChanged)
            onMonitorChanged (trackIndex, monitoring);
    };
    fxButton.onClick = [this]
    {
        // The selection is reported first, so the owner knows the row before it is asked to open
        // its rack.
        if (onSelect)
            onSelect (trackIndex, juce::ModifierKeys::getCurrentModifiers());
        if (onOpenRack)
            onOpenRack (trackIndex);
    };
    automationButton.onClick = [this]
    {
        showAutomationMenu();
        if (onSelect)
            onSelect (trackIndex, juce::ModifierKeys::getCurrentModifiers());
    };

    volumeKnob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    volumeKnob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The range goes in before the value, because a slider limits a value to the range it has at
    // that moment.
    volumeKnob.setNormalisableRange (Virodad::TrackVolume::gainRange());
    volumeKnob.setValue (1.0, juce::dontSendNotification);
    volumeKnob.setDoubleClickReturnValue (true, 1.0);
    volumeKnob.textFromValueFunction = [] (double v) { return Virodad::TrackVolume::gainToText (v); };
    volumeKnob.valueFromTextFunction = [] (const juce::String& t) { return Virodad::TrackVolume::textToGain (t); };
    volumeKnob.setTooltip ("Track volume - double-click for unity gain, right-click to link a MIDI controller.");
    panKnob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    panKnob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    panKnob.setRange (-1.0, 1.0, 0.01);
    panKnob.setValue (0.0, juce::dontSendNotification);
    panKnob.setDoubleClickReturnValue (true, 0.0);
    panKnob.setTooltip ("Stereo position - double-click to centre, right-click to link a MIDI controller.");
    MappedKnob::stylePanKnob (panKnob);

    // A drag reports a selection only when no gesture callback is set; otherwise the owner learns
    // of the touched row through the gesture call.
    volumeKnob.onDragStart = [this]
    {
        if (onVolumeGestureStart)
            onVolumeGestureStart (trackIndex);
        else if (onSelect)
            onSelect (trackIndex, juce::ModifierKeys::getCurrentModifiers());
    };
    volumeKnob.onValueChange = [this]
    {
        if (onVolumeChanged)
            onVolumeChanged (trackIndex, (float) volumeKnob.getValue());
    };
    volumeKnob.onDragEnd = [this]
    {
        if (onVolumeGestureEnd)
            onVolumeGestureEnd (trackIndex);
    };
    panKnob.onDragStart = [this]
    {
        if (onPanGestureStart)
            onPanGestureStart (trackIndex);
        else if (onSelect)
            onSelect (trackIndex, juce::ModifierKeys::getCurrentModifiers());
    };
    panKnob.onValueChange = [this]
    {
        if (onPanChanged)
            onPanChanged (trackIndex, (float) panKnob.getValue());
    };
    panKnob.onDragEnd = [this]
    {
        if (onPanGestureEnd)
            onPanGestureEnd (trackIndex);
    };
    addChildComponent (volumeKnob);
    addChildComponent (panKnob);

    updateControllerTargetIds();
    trackColour = palette().app.defaultTrackColor;
    applyThemeColours();
    refreshMonitorButton();
    setTrackKind (trackKind);
}

// Undoes the links that reach beyond the members' own lifetime: the drag flag, the mouse listeners
// and the look-and-feel.
TrackInfoComponent::~TrackInfoComponent()
{
    // A row deleted in the middle of a drag gets no mouseUp, which is where this flag is normally
    // cleared.
    if (dragging)
        rowDragActive = false;
    nameLabel.removeMouseListener (this);
    // The look-and-feel is not owned by this row, so the label lets go of it before being
    // destroyed.
    nameLabel.setLookAndFeel (nullptr);
    armButton.removeMouseListener (&armBtnListener);
}

// Kinds 0 and 2 ask for the MIDI input menu and kind 1 for the audio input menu; a bus and the
// master get neither. Left presses are left to the button's onClick.
void TrackInfoComponent::ArmBtnListener::mouseDown (const juce::MouseEvent& e)
{
    auto& h = *header;
    if (! e.mods.isPopupMenu() || h.isMaster)
        return;
    const auto area = h.armButton.getScreenBounds();
    if ((h.trackKind == 0 || h.trackKind == 2) && h.onShowMidiInputMenu)
        h.onShowMidiInputMenu (h.trackIndex, area);
    else if (h.trackKind == 1 && h.onShowAudioInputMenu)
        h.onShowAudioInputMenu (h.trackIndex, area);
}

void TrackInfoComponent::showTrackPresetPicker (juce::Rectangle<int> screenAnchor)
{
    Virodad::TrackPresetPicker::Request request;
    // The presets are listed again at each opening, so a preset saved since the last one can
    // appear.
    request.presets = Virodad::TrackPresetManager::listPresets();
    request.target = this;
    request.area = screenAnchor;
    request.onChosen = [safe = juce::Component::SafePointer<TrackInfoComponent> (this)] (
                           const Virodad::TrackPresetManager::PresetEntry& entry)
    {
        if (safe != nullptr && safe->onLoadTrackPreset)
            safe->onLoadTrackPreset (safe->trackIndex, entry.file);
    };
    Virodad::TrackPresetPicker::show (std::move (request));
}

void TrackInfoComponent::setShownAutomationParameter (const juce::String& parameterId)
{
    if (shownAutomationParameter == parameterId)
        return;
    shownAutomationParameter = parameterId;
    resized();
}

void TrackInfoComponent::setHasShownAutomationLanes (bool hasLanes)
{
    if (hasShownAutomationLanes == hasLanes)
        return;
    hasShownAutomationLanes = hasLanes;
    refreshAutomationButton();
    resized();
}

// Returns true when the press has been used up as a selection. Right presses are refused so that
// they still reach the menus, and on the master row a press with Shift or Ctrl works the button as
// usual.
bool TrackInfoComponent::claimModifierPress (const juce::MouseEvent& e)
{
    if (isMaster || e.mods.isPopupMenu() || ! (e.mods.isShiftDown() || e.mods.isCtrlDown()))
        return false;
    if (onSelect)
        onSelect (trackIndex, e.mods);
    return true;
}

//==============================================================================
void TrackInfoComponent::setTrackIndex (int index)
{
    // The knobs' controller ids contain the index, so they are rebuilt with it; otherwise they
    // would still name the row's former position.
    trackIndex = index;
    updateControllerTargetIds();
}

void TrackInfoComponent::updateControllerTargetIds()
{
    // The index counts from 0 here, while the default name counts from 1: index 2 gives
    // "track/2/volume" on the row first named "Track 3".
    volumeKnob.setControllerTargetId ("track/" + juce::String (trackIndex) + "/volume");
    panKnob.setControllerTargetId ("track/" + juce::String (trackIndex) + "/pan");
}

void TrackInfoComponent::setTrackKind (int kind)
{
    if ((isMaster ? 3 : kind) == trackKind)
        return; // every store change passes the kind again
    trackKind = isMaster ? 3 : kind;
    // A track that becomes a bus is disarmed here without a call to onArmToggled.
    if (isMaster || trackKind == 3)
        armed = false;
    armButton.setToggleState (armed, juce::dontSendNotification);
    resized();
    repaint();
}

void TrackInfoComponent::setCollapsed (bool shouldCollapse)
{
    if (collapsed == shouldCollapse)
        return;
    collapsed = shouldCollapse;
    // Renaming is off while collapsed, because a double-click on the name then expands the row.
    // The test in mouseDoubleClick has to match this one.
    nameLabel.setEditable (false, ! isMaster && ! collapsed, false);
    // Called directly, since the bounds need not change here and JUCE lays out by itself only when
    // the size does.
    resized();
    repaint();
}

void TrackInfoComponent::setArmed (bool shouldBeArmed)
{
    // A request to arm the master or a bus is turned down without notice; the button then shows
    // the state that was really taken.
    armed = shouldBeArmed && ! isMaster && trackKind != 3;
    armButton.setToggleState (armed, juce::dontSendNotification);
}

// Reports nothing to the owner, so the owner can call it freely; the click handler makes the
// callback itself.
void TrackInfoComponent::setMonitoring (bool shouldMonitor)
{
    if (monitoring == shouldMonitor)
        return;
    monitoring = shouldMonitor;
    refreshMonitorButton();
}

void TrackInfoComponent::refreshMonitorButton()
{
    const auto& icons = Virodad::loadBuiltInHeaderIcons();
    monitorButton.onImage = icons.monitorOn;
    monitorButton.offImage = icons.monitorOff;
    monitorButton.setToggleState (monitoring, juce::dontSendNotification);
    monitorButton.repaint();
}

void TrackInfoComponent::setHasEffects (bool hasFx)
{
    if (hasEffects == hasFx)
        return;
    hasEffects = hasFx;
    // Having effects changes only the text colour of the FX button, which is chosen in
    // applyThemeColours.
    applyThemeColours();
}

void TrackInfoComponent::setDimmed (bool shouldDim)
{
    if (dimmed != shouldDim)
    {
        dimmed = shouldDim;
        repaint();
    }
}

void TrackInfoComponent::setFreezeState (int state)
{
    if (freezeState != state)
    {
        freezeState = state;
        repaint();
    }
}

void TrackInfoComponent::setIconName (const juce::String& fileName)
{
    if (iconName != fileName)
    {
        iconName = fileName;
        // The two-pixel margin matches the area paint tests before it draws the icon.
        repaint (iconBounds.expanded (2));
    }
}

void TrackInfoComponent::setStripMeterMode (int mode)
{
    // The number is limited before the cast, so an out-of-range 7 becomes 2 and -1 becomes 0.
    const auto m = static_cast<Virodad::StripMeterMode> (juce::jlimit (0, 2, mode));
    if (m != meterMode)
    {
        meterMode = m;
        repaint (meterArea());
    }
}

void TrackInfoComponent::setSurroundPannerAvailable (bool available)
{
    if (available == surroundPannerAvailable)
        return;
    surroundPannerAvailable = available;
    // The knob has a handler only while a surround panner is available. The handler looks up the
    // owner's callback when it runs, so the callback may be set later than this.
    if (available)
        panKnob.onSurroundPanner = [this]
        {
            if (onShowSurroundPanner)
                onShowSurroundPanner (trackIndex, panKnob.getScreenBounds());
        };
    else
        panKnob.onSurroundPanner = nullptr;
}

void TrackInfoComponent::setTrackName (const juce::String& name)
{
    // Without notification, onTextChange stays silent and a name set by the owner is not reported
    // as a rename. The master keeps its name whatever is passed.
    nameLabel.setText (isMaster ? juce::String ("Master") : name, juce::dontSendNotification);
}

void TrackInfoComponent::setMuteSolo (bool muted, bool soloed)
{
    muteButton.setToggleState (muted, juce::dontSendNotification);
    soloButton.setToggleState (soloed, juce::dontSendNotification);
}

// Neither knob notifies, so values arriving from the owner do not run onValueChange and return as
// edits.
void TrackInfoComponent::setVolumePan (float gain, float pan)
{
    volumeKnob.setValue (gain, juce::dontSendNotification);
    panKnob.setValue (pan, juce::dontSendNotification);
}

void TrackInfoComponent::refreshAutomationButton()
{
    // Lit as soon as the track has an automation lane, or a track or clip lane is open.
    automationButton.setToggleState (! automationLaneIds.empty() || ! visibleTrackLaneIds.empty()
                                         || ! visibleClipLaneIds.empty(),
                                     juce::dontSendNotification);
}

// The meter takes the VU pair in VU mode and the RMS pair otherwise. Only the meter's own strip is
// repainted, and only when the meter reports a visible change, so frequent calls stay cheap.
void TrackInfoComponent::updateMeter (float peakL, float peakR, float rmsL, float rmsR, float vuL, float vuR)
{
    const bool vu = meterMode == Virodad::StripMeterMode::vu;
    if (stripMeter.update (peakL, peakR, vu ? vuL : rmsL, vu ? vuR : rmsR, PeakMeterBallistics::nowMs()))
    {
        ++meterRepaints;
        repaint (meterArea());
    }
}

void TrackInfoComponent::setLiveVolume (float gain)
{
    // A negative gain means there is no live value, and the marker position becomes -1. Other
    // gains are turned into a knob position from 0 to 1.
    liveVolumePosition = gain < 0.0f ? -1.0 : juce::jlimit (0.0, 1.0, Virodad::TrackVolume::gainToPosition (gain));
    volumeKnob.setLiveValueMarker ((float) liveVolumePosition);
}

void TrackInfoComponent::setLivePan (float pan)
{
    // Pan is negative on the left side, so "no live value" has to lie lower, below -1.5. Pan -1
    // gives position 0, the centre gives 0.5 and pan 1 gives 1.
    livePanPosition = pan < -1.5f ? -1.0 : juce::jlimit (0.0, 1.0, (pan + 1.0) / 2.0);
    panKnob.setLiveValueMarker ((float) livePanPosition);
}

bool TrackInfoComponent::isOverKnob (juce::Point<int> p) const
{
    // Uses the same five-pixel margin as mouseWheelMove. Checking one knob's visibility is enough,
    // because the layouts show and hide both together.
    return volumeKnob.isVisible()
           && (volumeKnob.getBounds().expanded (5).contains (p) || panKnob.getBounds().expanded (5).contains (p));
}

juce::Rectangle<int> TrackInfoComponent::meterArea() const
{
    // Twelve pixels hold two bars of 5 with a gap of 2, as paint asks for. A row lower than 8
    // pixels gets an empty area instead of a negative height.
    return {getWidth() - 16, 4, 12, juce::jmax (0, getHeight() - 8)};
}

//==============================================================================
void TrackInfoComponent::mouseDown (const juce::MouseEvent& event)
{
    // Presses on the name label arrive here too, so the position is converted to the row's
    // coordinates before it is compared with anything.
    const auto e = event.getEventRelativeTo (this);
    // The drag is measured in the parent's coordinates, which stay put if the row itself moves,
    // and in which mouseDrag also asks for the drop index.
    dragStartY = getParentComponent() != nullptr ? event.getEventRelativeTo (getParentComponent()).y : e.y;
    dragging = false;
    // Asks the original event, because the converted one names this row as its component even when
    // the label was pressed.
    const bool onSelf = event.eventComponent == this;
    const bool right = e.mods.isPopupMenu();
    const bool modifierPress = ! isMaster && ! right && (e.mods.isShiftDown() || e.mods.isCtrlDown());
    const bool plain = ! e.mods.isAnyModifierKeyDown();

    // A plain press on the icon opens the picker and ends here, without selecting the row.
    if (onSelf && ! right && plain && iconBounds.contains (e.getPosition()))
    {
        showIconPicker();
        return;
    }
    const bool stripPress = onSelf && ! modifierPress && e.x <= 7 && ! right;
    // A right press, or a press on the colour strip, leaves an already selected row alone. A
    // selection of several tracks thus survives until the menu or the colour callback acts on it.
    if (! (selected && (right || stripPress)) && onSelect)
        onSelect (trackIndex, e.mods);

    // The same rectangle as meterArea, written out: from 16 to 4 pixels before the right edge, 4
    // in from top and bottom. The two must change together. It has to be tested before the general
    // right-press branch, which would open the context menu instead.
    if (onSelf && right && e.x >= getWidth() - 16 && e.x < getWidth() - 4 && e.y >= 4 && e.y < getHeight() - 4)
    {
        showStripMeterModePopup (e.getScreenPosition());
        return;
    }
    if (right)
    {
        if (onShowContextMenu)
            onShowContextMenu (trackIndex, e.getScreenPosition());
        else
            showContextMenu (e.getScreenPosition());
        return;
    }
    // With a modifier held, the press was only a selection and must not open or trigger anything
    // more.
    if (! plain)
        return;
    if (event.eventComponent == &nameLabel)
    {
        if (onNameClicked)
            onNameClicked (trackIndex);
    }
    else if (e.x < stripWidth && onColourStripClicked)
    {
        onColourStripClicked (trackIndex, localAreaToGlobal (juce::Rectangle<int> (0, 0, stripWidth, getHeight())));
    }
}

void TrackInfoComponent::mouseDrag (const juce::MouseEvent& event)
{
    // The master row is dragged between tracks like any other row.
    if (event.mods.isPopupMenu())
        return;
    const int y = getParentComponent() != nullptr ? event.getEventRelativeTo (getParentComponent()).y
                                                  : event.getEventRelativeTo (this).y;
    // A movement of 3 pixels is still a click; the fourth starts the drag. From then on the row
    // stays in drag state even if the pointer returns.
    if (! dragging && std::abs (y - dragStartY) > 3)
    {
        dragging = true;
        rowDragActive = true;
        repaint();
    }
    if (dragging && onReorder)
    {
        // Without dropIndexForY the index stays at -1, and mouseUp then reorders nothing.
        dropIndex = dropIndexForY ? dropIndexForY (y) : -1;
        if (auto* parent = getParentComponent())
            parent->repaint();
    }
}

void TrackInfoComponent::mouseUp (const juce::MouseEvent&)
{
    // Only a real drag with a valid target reorders; a plain click leaves dragging false and
    // passes through here without effect.
    if (dragging && onReorder && dropIndex >= 0)
        onReorder (trackIndex, dropIndex);
    if (dragging)
    {
        dragging = false;
        rowDragActive = false;
        // Back to no target, so the next drag does not begin with this one's.
        dropIndex = -1;
        repaint();
        if (auto* parent = getParentComponent())
            parent->repaint();
    }
}

void TrackInfoComponent::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (! event.mods.isLeftButtonDown())
        return;
    // On an expanded row the double-click starts the label's editor, so it must not collapse the
    // row as well. On a collapsed or master row the name behaves like the rest of the row.
    if (event.eventComponent == &nameLabel && ! collapsed && ! isMaster)
        return; // the label renames
    if (event.eventComponent != this && event.eventComponent != &nameLabel)
        return;
    if (onSelect)
        onSelect (trackIndex, event.mods);
    if (onSetCollapsed)
        onSetCollapsed (trackIndex, ! collapsed);
}

// Within five pixels of a knob the wheel turns that knob, so a near miss does not scroll the track
// list. Elsewhere the base class passes the event on to the parent.
void TrackInfoComponent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (volumeKnob.isVisible())
        for (auto* knob : {&volumeKnob, &panKnob})
            if (knob->getBounds().expanded (5).contains (e.getEventRelativeTo (this).getPosition()))
            {
                // The knob is called directly, so the event has to be converted to its coordinates
                // first.
                knob->mouseWheelMove (e.getEventRelativeTo (knob), wheel);
                return;
            }
    Component::mouseWheelMove (e, wheel);
}

void TrackInfoComponent::showStripMeterModePopup (juce::Point<int> screenPosition)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Track strip meters");
    menu.addItem (1, "Peak", true, meterMode == Virodad::StripMeterMode::peak);
    menu.addItem (2, "Peak + RMS", true, meterMode == Virodad::StripMeterMode::peakRms);
    menu.addItem (3, "VU", true, meterMode == Virodad::StripMeterMode::vu);
    juce::Component::SafePointer<TrackInfoComponent> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({screenPosition.x, screenPosition.y, 1, 1}),
                        [self] (int chosen)
                        {
                            // Menu ids are the mode plus 1, because 0 stands for a dismissed menu:
                            // item 3 gives mode 2.
                            if (self == nullptr || chosen <= 0)
                                return;
                            // The owner answers with setStripMeterMode for every header.
                            if (self->onStripMeterModeChanged)
                                self->onStripMeterModeChanged (static_cast<Virodad::StripMeterMode> (chosen - 1));
                        });
}

//==============================================================================
void TrackInfoComponent::lookAndFeelChanged()
{
    applyThemeColours();
}

// Copies palette colours into the controls, which do not follow the palette by themselves. It
// therefore runs again whenever the look-and-feel or the effect state changes.
void TrackInfoComponent::applyThemeColours()
{
    const auto& p = palette();
    for (auto* b : {&muteButton, &soloButton})
    {
        b->offColour = p.app.trackButtons.muteSoloOff;
        b->offTextColour = p.app.trackButtons.muteSoloOffText;
    }
    muteButton.onTextColour = p.app.trackButtons.muteOnText;
    soloButton.onTextColour = p.app.trackButtons.soloOnText;
    // White text shows that the track has effects. The lit state takes the same colour, so
    // toggling the button does not hide that.
    fxButton.offTextColour = hasEffects ? juce::Colours::white : p.app.trackButtons.noFx;
    fxButton.onTextColour = fxButton.offTextColour;
    volumeKnob.setColour (juce::Slider::rotarySliderFillColourId, p.accent.primary);
    volumeKnob.setColour (juce::Slider::rotarySliderOutlineColourId, p.app.trackKnobs.volumeOutline);
    volumeKnob.setColour (juce::Slider::thumbColourId, p.accent.primary.brighter (0.2f));
    repaint();
}

void TrackInfoComponent::resized()
{
    ++layouts;
    // Set ahead of either layout because painting and the icon press both use it. A collapsed row
    // 20 pixels high puts the icon at y = 3.
    iconBounds =
        collapsed ? juce::Rectangle<int> (12, (getHeight() - 14) / 2, 14, 14) : juce::Rectangle<int> (12, 12, 24, 24);
    if (collapsed)
        layOutCollapsed();
    else
        layOutExpanded();
}

// Places the name over a row of buttons, with the two knobs to their right when there is room.
// Works out the width the buttons want, decides about the knobs, then scales the buttons into what
// is left.
void TrackInfoComponent::layOutExpanded()
{
    struct Slot
    {
        juce::Component* button;
        int width;
        bool visible, keepSlot;
    };
    // The last two values differ on purpose: a button can be hidden and still keep its slot. A
    // track of kind 0 shows no monitor button but keeps its gap, so the FX buttons line up from
    // track to track. The master gives up the slots of solo, arm and monitor.
    const Slot slots[] = {{&muteButton, 18, true, true},
                          {&soloButton, 18, ! isMaster, ! isMaster},
                          {&armButton, 18, ! isMaster && trackKind != 3, ! isMaster},
                          {&monitorButton, 18, ! isMaster && trackKind == 1, ! isMaster},
                          {&fxButton, 24, true, true},
                          {&automationButton, 18, true, true}};
    // Each kept slot adds a gap after it, so the sum starts one gap short. A normal track needs
    // 114 for buttons and 18 for gaps, less 3, which is 129 pixels; the master needs 66.
    int rowWidth = -buttonGap;
    for (const auto& slot : slots)
        rowWidth += slot.keepSlot ? slot.width + buttonGap : 0;

    auto band = getLocalBounds().removeFromTop (juce::jmin (topBandHeight, getHeight()));
    // Leaves out the colour strip, a small margin and the icon, 42 pixels together; the meter's 18
    // go on the other side.
    band.removeFromLeft (stripWidth + 2 + 32);
    band.removeFromRight (meterWidth);
    // In a narrow column the buttons shrink to two thirds first; narrower
    // still, the knobs give up their room, so no button is ever too thin to hit.
    constexpr float smallestScale = 2.0f / 3.0f;
    // For a normal track two thirds of 129 is 86, so the knobs stay while the band has about 162
    // pixels, which is a row of about 222.
    const bool knobsFit = (float) (band.getWidth() - knobAreaWidth) >= smallestScale * (float) rowWidth;
    volumeKnob.setVisible (knobsFit);
    panKnob.setVisible (knobsFit);
    automationButton.setVisible (true);
    if (knobsFit)
    {
        const auto knobs = band.removeFromRight (juce::jmin (knobAreaWidth, band.getWidth()));
        const int knobHeight = juce::jmax (0, knobs.getHeight() - 8);
        volumeKnob.setBounds (knobs.getX() + 4, 7, 28, knobHeight);
        panKnob.setBounds (knobs.getX() + 44, 7, 28, knobHeight);
    }
    nameLabel.setBounds (band.getX(), 3, band.getWidth(), 16);

    // Never above 1, so spare width does not enlarge the buttons. With 100 of 129 pixels the scale
    // is about 0.78, an 18-pixel button becomes 13 and the gap 2.
    const float scale = juce::jlimit (0.0f, 1.0f, (float) band.getWidth() / (float) juce::jmax (1, rowWidth));
    const int gap = juce::jmax (1, (int) ((float) buttonGap * scale));
    juce::Rectangle<int> row (band.getX(), 21, band.getWidth(), 20);
    for (const auto& slot : slots)
    {
        auto& c = *slot.button;
        if (! slot.visible && ! slot.keepSlot)
        {
            c.setVisible (false);
            continue;
        }
        // Limited to what is left of the row, so the last buttons shrink instead of running into
        // the knobs or the meter.
        c.setBounds (row.removeFromLeft (juce::jmin ((int) ((float) slot.width * scale), row.getWidth())));
        c.setVisible (slot.visible);
        row.removeFromLeft (juce::jmin (gap, row.getWidth()));
    }
}

// One line for a low row: no knobs and no automation button, and the name after the buttons. Slots
// are taken even for hidden buttons, on the master too, so names start at the same x. Buttons and
// gaps use 113 pixels and the two sides 60, which leaves 127 for the name in a row 300 wide.
void TrackInfoComponent::layOutCollapsed()
{
    volumeKnob.setVisible (false);
    panKnob.setVisible (false);
    automationButton.setVisible (false);
    auto area = getLocalBounds();
    area.removeFromLeft (stripWidth + 2 + 32);
    area.removeFromRight (meterWidth);
    auto slot = [&area, this] (juce::Component& c, int width, bool visible)
    {
        auto s = area.removeFromLeft (juce::jmin (width, area.getWidth()));
        area.removeFromLeft (juce::jmin (buttonGap, area.getWidth()));
        // The button is centred in its slot at 14 pixels high, or lower if the row itself is
        // lower.
        c.setBounds (s.withSizeKeepingCentre (s.getWidth(), juce::jmin (14, getHeight())));
        c.setVisible (visible);
    };
    slot (muteButton, 18, true);
    slot (soloButton, 18, ! isMaster);
    slot (armButton, 18, ! isMaster && trackKind != 3);
    slot (monitorButton, 18, ! isMaster && trackKind == 1);
    slot (fxButton, 24, true);
    area.removeFromLeft (juce::jmin (2, area.getWidth()));
    nameLabel.setBounds (area.withSizeKeepingCentre (area.getWidth(), juce::jmin (14, getHeight())));
}

// Paints from back to front: background layers, colour strip, icon, freeze badge, bottom line,
// knob captions and meter. The selection frame is left to paintOverChildren.
void TrackInfoComponent::paint (juce::Graphics& g)
{
    const auto& p = palette();
    auto c1 = trackColour;
    // c1 colours the strip and the icon, c2 the background. A switch shared by the headers decides
    // whether c2 is the track's colour or the neutral one.
    auto c2 = Virodad::colourTrackHeaders.load() ? trackColour : p.app.tracks.headerBg;
    if (dimmed)
    {
        c1 = dimmedColour (c1);
        c2 = dimmedColour (c2);
    }
    const auto content = getLocalBounds().withTrimmedLeft (stripWidth);
    // The background is two translucent layers, a tint and then a darker shade of it. Dragging is
    // tested before selected, so a selected row still looks different while it is dragged.
    g.setColour (c2.withAlpha (dragging ? 0.52f : selected ? 0.34f : 0.24f));
    g.fillRect (content);
    g.setColour (dragging ? c2.brighter (0.08f).withAlpha (0.36f)
                          : selected ? c2.darker (0.55f).withAlpha (0.68f) : c2.darker (0.65f).withAlpha (0.5f));
    g.fillRect (content);
    if (selected || dragging)
    {
        // The highlight covers a fifth of the height but at most 8 pixels: 4 on a row of 20, and 8
        // on a row of 50.
        const auto top = content.withHeight (juce::jmin (getHeight() / 5, 8)).toFloat();
        g.setGradientFill (juce::ColourGradient (c2.brighter (0.28f).withAlpha (dragging ? 0.22f : 0.18f), 0.0f, top.getY(),
                                                 juce::Colours::transparentBlack, 0.0f, top.getBottom(), false));
        g.fillRect (top);
    }
    g.setColour (juce::Colour (0xaa293242));
    g.drawRect (content, 1);

    auto strip = c1;
    // Kinds 1 and 2 mix 30 percent of a colour of their own into the strip, so the kind shows
    // while the track's colour still leads.
    if (trackKind == 1)
        strip = strip.interpolatedWith (p.app.sampleTrackTint, 0.3f);
    else if (trackKind == 2)
        strip = strip.interpolatedWith (juce::Colour (0xff9c27b0), 0.3f);
    g.setColour (strip);
    g.fillRect (0, 0, stripWidth, getHeight());

    // A meter repaint does not touch this area, so the icon lookup and the high-quality scaling
    // are skipped for it.
    if (g.getClipBounds().intersects (iconBounds.expanded (2)))
    {
        g.setColour (c1.brighter (0.69f)); // c1 is already grey when the row is dimmed
        // The order is custom icon, built-in image, then a letter. A name whose file cannot be
        // loaded yields an invalid image and so ends at the built-in one.
        auto image = iconName.isNotEmpty() ? Virodad::loadCustomIcon (iconName) : juce::Image();
        if (! image.isValid())
            image = kindImage (trackKind);
        if (image.isValid())
        {
            // Drawn as a mask, so every icon takes the row's colour.
            const juce::Graphics::ScopedSaveState state (g);
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            g.drawImageWithin (image, iconBounds.getX(), iconBounds.getY(), iconBounds.getWidth(),
                               iconBounds.getHeight(), juce::RectanglePlacement::centred, true);
        }
        else
        {
            g.setFont (juce::Font (10.0f));
            g.drawText (kindLetter (trackKind), iconBounds, juce::Justification::centred, false);
        }
    }

    // State 0 has no badge, 1 takes the fresh colour and anything higher the stale one.
    if (freezeState > 0)
    {
        const auto colour = freezeState == 1 ? p.freeze.fresh : p.freeze.stale;
        const juce::Rectangle<float> badge (12.0f, (float) getHeight() - 15.0f, 24.0f, 11.0f);
        g.setColour (colour.withAlpha (0.28f));
        g.fillRoundedRectangle (badge, 2.5f);
        g.setColour (colour);
        g.drawRoundedRectangle (badge, 2.5f, 1.0f);
        g.setFont (juce::Font (8.0f, juce::Font::bold));
        g.drawText ("FRZ", badge, juce::Justification::centred, false);
    }

    g.setColour (p.app.tracks.border);
    g.fillRect (0, getHeight() - 1, getWidth(), 1);

    if (volumeKnob.isVisible())
    {
        g.setColour (juce::Colours::white.withAlpha (0.585f));
        g.setFont (juce::Font (9.0f));
        for (auto [knob, text] : {std::pair<juce::Component*, const char*>{&volumeKnob, "VOL"}, {&panKnob, "PAN"}})
            g.drawText (text, juce::Rectangle<int> (knob->getX() - 4, knob->getY() - 3, knob->getWidth() + 8, 10),
                        juce::Justification::centred, false);
    }

    stripMeter.paint (g, meterArea(), 5, 2, meterMode != Virodad::StripMeterMode::peak, PeakMeterBallistics::nowMs());
}

// Runs after the children have been drawn, so buttons and knobs cannot cover the frame of a
// selected or dragged row.
void TrackInfoComponent::paintOverChildren (juce::Graphics& g)
{
    if (! (selected || dragging))
        return;
    // The frame takes the strip's colour, grey on a dimmed row like the rest of it.
    const auto c1 = dimmed ? dimmedColour (trackColour) : trackColour;
    g.setColour (c1.brighter (dragging ? 0.4f : 0.32f));
    g.drawRect (getLocalBounds(), 2);
    g.setColour (c1.brighter (0.12f).withAlpha (dragging ? 0.85f : 0.72f));
    // The inner lines start at x = 9, just past the 8-pixel colour strip.
    g.fillRect (9, 1, getWidth() - 9, 1);
    g.fillRect (9, getHeight() - 3, getWidth() - 9, 1);
    g.fillRect (getWidth() - 2, 0, 1, getHeight());
    g.setColour (juce::Colours::white.withAlpha (dragging ? 0.16f : 0.10f));
    g.fillRect (10, 2, getWidth() - 10, 1);
}

//==============================================================================
void TrackInfoComponent::showIconPicker()
{
    auto popup = std::make_unique<IconPickerPopup> (Virodad::getTrackIconsFolder());
    // The icons are loaded before the size is set, because the height depends on how many buttons
    // the grid holds.
    popup->loadIcons();
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    popup->setSize (IconPickerPopup::popupWidth,
                    IconPickerPopup::heightFor ((int) popup->getGrid().buttons.size(),
                                                display != nullptr ? display->userArea.getHeight() : 0));
    juce::Component::SafePointer<TrackInfoComponent> self (this);
    popup->onIconChosen = [self] (const juce::String& fileName)
    {
        if (self != nullptr)
            self->handleIconChosen (fileName);
    };
    // The call-out box takes over the pop-up, which can outlive this row; hence the weak reference
    // in its callback.
    juce::CallOutBox::launchAsynchronously (std::move (popup), localAreaToGlobal (iconBounds), nullptr);
}

// Shows the new icon at once, without waiting for the owner. Only one callback is told:
// onIconChanged is called just when onIconChosen is not set.
void TrackInfoComponent::handleIconChosen (const juce::String& fileName)
{
    iconName = fileName;
    repaint (iconBounds.expanded (2));
    if (onIconChosen)
        onIconChosen (trackIndex, fileName);
    else if (onIconChanged)
        onIconChanged (trackIndex, fileName);
}

//==============================================================================
void TrackInfoComponent::showContextMenu (juce::Point<int> at)
{
    using namespace Virodad::TrackHeaderMenu;
    const int selectedCount = getSelectedTrackCount ? getSelectedTrackCount() : (selected ? 1 : 0);
    // A row outside the selection acts for itself alone, however many others are selected.
    const bool multi = selected && selectedCount >= 2;
    // Starts with this row, so the freeze actions have a target even when the owner supplies no
    // list of selected tracks.
    std::vector<int> affected{trackIndex};
    if (multi && getSelectedTrackIndices)
        affected = getSelectedTrackIndices();
    Inputs in;
    in.isMaster = isMaster;
    in.trackKind = trackKind;
    in.multi = multi;
    in.collapsed = collapsed;
    in.hasCollapseAll = (bool) onToggleCollapseAll;
    in.allCollapsed = areAllTracksCollapsed && areAllTracksCollapsed();
    in.supportsModulatorSource = supportsModulatorSource && supportsModulatorSource (trackIndex);
    in.presetCount = getTrackPresetCount ? getTrackPresetCount() : 0;
    in.affectedCount = (int) affected.size();
    // Counted over the affected tracks only, because buildItems compares it with their number to
    // choose between freezing and refreezing.
    if (isTrackFrozen)
        for (int t : affected)
            in.frozenCount += isTrackFrozen (t) ? 1 : 0;

    const auto items = buildItems (in);
    juce::PopupMenu menu;
    for (const auto& item : items)
    {
        if (item.action == separator)
            menu.addSeparator();
        else
            menu.addItem (item.id, item.text, item.enabled);
    }
    juce::Component::SafePointer<TrackInfoComponent> self (this);
    // The target tracks and the items are captured by value, so a choice applies to the tracks the
    // menu was opened for, even if the selection changes while it is open.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({at.x, at.y, 1, 1}),
                        [self, at, multi, affected, items] (int chosen)
                        {
                            if (self != nullptr)
                                self->handleContextMenuChoice (chosen, at, multi, affected, items);
                        });
}

void TrackInfoComponent::handleContextMenuChoice (int chosen, juce::Point<int> at, bool multi,
                                                  const std::vector<int>& affected,
                                                  const std::vector<Virodad::TrackHeaderMenu::Item>& items)
{
    using namespace Virodad::TrackHeaderMenu;
    // The ids are numbered anew for each menu, so they can be read only with the list that was
    // shown.
    const Action action = actionFor (items, chosen);
    const juce::Rectangle<int> anchor (at.x, at.y, 1, 1);
    // Skips a callback the owner has not set, so an item without a handler does nothing.
    auto call = [] (const auto& fn, auto&&... args)
    {
        if (fn)
            fn (args...);
    };
    switch (action)
    {
        case changeIcon: showIconPicker(); break;
        case replaceInstrument: call (onReplaceInstrument, trackIndex, anchor); break;
        case modulatorSource: call (onChooseModulatorSource, trackIndex, anchor); break;
        case changeColour: call (onChangeSelectedTracksColour, trackIndex, anchor); break;
        case duplicateTrack: call (onDuplicateTrack, trackIndex); break;
        // Uses the collapse state at the time of the choice, not the one the menu text was made
        // from.
        case toggleCollapsed: call (onSetCollapsed, trackIndex, ! collapsed); break;
        case toggleCollapseAll: call (onToggleCollapseAll); break;
        // The second argument tells the one latency callback what to do: 1 for milliseconds, 2 for
        // samples, 0 for reset and 3 for the MIDI offset.
        case latencyMs: call (onLatencyCommand, trackIndex, 1); break;
        case latencySamples: call (onLatencyCommand, trackIndex, 2); break;
        case latencyReset: call (onLatencyCommand, trackIndex, 0); break;
        case midiOffset: call (onLatencyCommand, trackIndex, 3); break;
        case savePreset: call (onSaveTrackPreset, trackIndex, anchor); break;
        case loadPreset: showTrackPresetPicker (anchor); break;
        case freeze: call (onFreezeTracks, affected); break;
        case unfreeze: call (onUnfreezeTracks, affected); break;
        case deleteTracks:
            // Without a callback for deleting the selection, only this row's track is passed on
            // for deletion.
            if (multi && onDeleteSelectedTracks)
                onDeleteSelectedTracks();
            else
                call (onDeleteTrack, trackIndex);
            break;
        case none:
        case separator: break;
    }
}

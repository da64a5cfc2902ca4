#include "widgets/MidiMonitorMidiEffect.h"

#include "effects/editors/PanelControlValues.h"
#include "theme/ImageAdjust.h"
#include "theme/ThemePalette.h"

#include <cmath>

namespace
{
bool isBlackKey (int note)
{
    const int pc = note % 12;
    return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}
} // namespace

MidiMonitorMidiEffect::MidiMonitorMidiEffect() : InternalMidiEffectComponent ("MIDI Monitor")
{
    for (int c = 1; c <= 16; ++c)
        channelBox.addItem (juce::String (c), c);
    channelBox.setSelectedId (1, juce::dontSendNotification);
    channelBox.onChange = [this] { publishViewState(); };
    onResetToDefaults = [this] {
        setState (getDefaultState());
        publishViewState();
    };
    channelBox.setTooltip ("The MIDI channel that notes played on the keyboard are sent on.");
    addAndMakeVisible (channelBox);
}

MidiMonitorMidiEffect::~MidiMonitorMidiEffect()
{
    releaseEverythingHeld();
}

int MidiMonitorMidiEffect::visibleNoteRows (float z)
{
    // Ties to even, as the rows were always rounded.
    const double rows = std::nearbyint (128.0 / juce::jmax ((double)z, 1.0));
    return juce::jlimit (8, 128, (int)rows);
}

MidiMonitorMidiEffect::StripAreas MidiMonitorMidiEffect::controllerStripAreas() const
{
    const auto content = collapsed ? juce::Rectangle<int>() : getContentArea().reduced (4);
    StripAreas areas;
    auto strip = content.withWidth (juce::jmin (content.getWidth(), 56));
    areas.strip = strip;
    if (strip.getHeight() < 42)
        return areas;
    const auto band = strip.withTop (strip.getBottom() - 24);
    const int inner = juce::jmax (0, strip.getWidth() - 8);
    const int y = band.getY() + 3;
    const int modWidth = juce::jmin (inner, juce::jmax (6, inner / 2 - 1));
    areas.modulation = {strip.getX() + 4, y, modWidth, 18};
    const int gap = juce::jmin (2, inner - modWidth);
    areas.pitchBend = {areas.modulation.getRight() + gap, y, juce::jmax (0, inner - modWidth - gap), 18};
    return areas;
}

juce::Rectangle<int> MidiMonitorMidiEffect::keyboardArea() const
{
    if (collapsed)
        return {};
    auto content = getContentArea().reduced (4);
    content.removeFromLeft (juce::jmin (content.getWidth(), 56) + 4);
    return content;
}

juce::Rectangle<int> MidiMonitorMidiEffect::listArea() const
{
    if (collapsed)
        return {};
    return getContentArea().reduced (4).withTrimmedTop (listHeaderHeight);
}

int MidiMonitorMidiEffect::noteAt (juce::Point<int> p) const
{
    const auto keys = keyboardArea();
    if (keys.isEmpty() || !keys.contains (p))
        return -1;
    const int rows = visibleNoteRows (zoom);
    const float rowHeight = (float)keys.getHeight() / (float)rows;
    const int row = juce::jlimit (0, rows - 1, (int)((float)(keys.getBottom() - p.y) / rowHeight));
    return juce::jlimit (0, 127, scrollNote + row);
}

void MidiMonitorMidiEffect::startPreviewNote (int note)
{
    previewChannel = PanelControlValues::midiChannelFromComboId (channelBox.getSelectedId());
    previewNote = note;
    if (onPreviewNote)
        onPreviewNote (note, true, previewChannel);
    repaint();
}

void MidiMonitorMidiEffect::releaseHeldPreviewNote()
{
    if (previewNote < 0)
        return;
    const int note = previewNote;
    previewNote = -1;
    if (onPreviewNote)
        onPreviewNote (note, false, previewChannel);
    repaint();
}

void MidiMonitorMidiEffect::applyStripValue (juce::Point<int> p)
{
    if (!controllerDrag)
        return;
    const auto areas = controllerStripAreas();
    const auto r = controllerTarget == pitchBendTarget ? areas.pitchBend : areas.modulation;
    if (r.getHeight() < 2)
        return;
    const int k = juce::jlimit (1, 16, controllerChannel);
    const float g = juce::jlimit (0.0f, 1.0f, 1.0f - (float)(p.y - r.getY()) / (float)r.getHeight());
    if (controllerTarget == pitchBendTarget)
    {
        const float v = juce::jlimit (-1.0f, 1.0f, 2.0f * g - 1.0f);
        pitchBendValues[(size_t)k] = lastPitchBend = v;
        if (onPitchBend)
            onPitchBend (k, v);
    }
    else
    {
        modulationValues[(size_t)k] = lastModulation = g;
        if (onModulation)
            onModulation (k, g);
    }
    repaint();
}

void MidiMonitorMidiEffect::mouseDown (const juce::MouseEvent& e)
{
    const bool onChild = e.eventComponent != this;
    if (onChild || collapsed || viewMode != 0 || !e.mods.isLeftButtonDown())
    {
        InternalMidiEffectComponent::mouseDown (e);
        return;
    }
    const auto p = e.getPosition();
    const auto areas = controllerStripAreas();
    const bool onMod = areas.modulation.contains (p), onBend = areas.pitchBend.contains (p);
    if (onMod || onBend)
    {
        controllerTarget = onMod ? modulationTarget : pitchBendTarget;
        int channel = 0;
        for (int n = 127; n >= 0 && channel == 0; --n)
            if (noteLevels[(size_t)n] > 0.001f)
                channel = noteChannels[(size_t)n];
        controllerChannel = PanelControlValues::midiChannelFromComboId (channel != 0 ? channel : channelBox.getSelectedId());
        controllerDrag = true;
        applyStripValue (p);
        return;
    }
    if (keyboardArea().contains (p))
    {
        keyboardHeld = true;
        if (const int note = noteAt (p); note >= 0)
            startPreviewNote (note);
        return;
    }
    InternalMidiEffectComponent::mouseDown (e);
}

void MidiMonitorMidiEffect::mouseDrag (const juce::MouseEvent& e)
{
    if (controllerDrag)
    {
        applyStripValue (e.getPosition());
        return;
    }
    if (keyboardHeld)
    {
        const int note = noteAt (e.getPosition());
        if (note >= 0 && note != previewNote)
        {
            releaseHeldPreviewNote();
            startPreviewNote (note);
        }
        return;
    }
    InternalMidiEffectComponent::mouseDrag (e);
}

void MidiMonitorMidiEffect::endControllerDrag()
{
    if (!controllerDrag)
        return;
    if (controllerTarget == pitchBendTarget)
    {
        // The bend springs back; the modulation keeps its value.
        const int k = juce::jlimit (1, 16, controllerChannel);
        lastPitchBend = 0.0f;
        pitchBendValues[(size_t)k] = 0.0f;
        if (onPitchBend)
            onPitchBend (k, 0.0f);
    }
    controllerDrag = false;
    controllerTarget = noTarget;
    controllerChannel = 1;
}

void MidiMonitorMidiEffect::releaseEverythingHeld()
{
    endControllerDrag();
    if (keyboardHeld)
    {
        releaseHeldPreviewNote();
        keyboardHeld = false;
    }
}

void MidiMonitorMidiEffect::mouseUp (const juce::MouseEvent& e)
{
    if (controllerDrag)
    {
        endControllerDrag();
        return;
    }
    if (keyboardHeld)
    {
        releaseHeldPreviewNote();
        keyboardHeld = false;
        return;
    }
    InternalMidiEffectComponent::mouseUp (e);
}

void MidiMonitorMidiEffect::limitScroll()
{
    scrollNote = juce::jlimit (0, 128 - visibleNoteRows (zoom), scrollNote);
}

void MidiMonitorMidiEffect::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (forwardWheelToModStrip (e, wheel, collapsed, modStripOption))
    {
        repaint();
        return;
    }
    const auto p = e.getPosition();
    if (!collapsed && viewMode == 0 && keyboardArea().contains (p))
    {
        if (std::abs (wheel.deltaY) < 0.0001f)
            return;
        const int before = visibleNoteRows (zoom);
        const int n = noteAt (p);
        zoom = juce::jlimit (1.0f, 8.0f, zoom + (wheel.deltaY > 0.0f ? 0.25f : -0.25f));
        const int after = visibleNoteRows (zoom);
        if (after != before && n >= 0)
        {
            const float f =
                before < 2 ? 0.0f : (float)juce::jlimit (0, before - 1, n - scrollNote) / (float)(before - 1);
            scrollNote = n - juce::roundToInt ((float)juce::jmax (after - 1, 1) * f);
        }
        limitScroll();
        if (onViewStateChanged)
            onViewStateChanged (zoom, scrollNote);
        publishViewState();
        repaint();
        return;
    }
    if (!collapsed && viewMode == 1 && listArea().contains (p))
    {
        const int visibleRows = juce::jmax (1, listArea().getHeight() / listRowHeight);
        const int largest = eventCount - visibleRows;
        if (largest > 0)
        {
            listScroll = juce::jlimit (0, largest, listScroll + (wheel.deltaY > 0.0f ? -3 : 3));
            repaint (listArea());
        }
        return;
    }
    juce::Component::mouseWheelMove (e, wheel);
}

void MidiMonitorMidiEffect::setCollapsed (bool shouldCollapse)
{
    if (shouldCollapse == collapsed)
        return;
    if (shouldCollapse)
        releaseEverythingHeld();
    collapsed = shouldCollapse;
    resized();
    repaint();
}

void MidiMonitorMidiEffect::visibilityChanged()
{
    if (!isVisible())
        releaseEverythingHeld();
}

void MidiMonitorMidiEffect::resized()
{
    channelBox.setVisible (!collapsed);
    channelBox.setBounds (getWidth() - 4 - 52, 2, 52, titleHeight - 4); // in the title row
}

void MidiMonitorMidiEffect::paintKeyboard (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    const auto keys = keyboardArea();
    if (viewMode == 0 && !keys.isEmpty())
    {
        const int rows = visibleNoteRows (zoom);
        const float rowHeight = (float)keys.getHeight() / (float)rows;
        for (int r = 0; r < rows; ++r)
        {
            const int note = scrollNote + r;
            if (note > 127)
                break;
            const bool black = isBlackKey (note);
            const juce::Rectangle<float> row ((float)keys.getX(), (float)keys.getBottom() - rowHeight * (float)(r + 1),
                                              (float)keys.getWidth(), rowHeight);
            auto colour = black ? juce::Colour (0xff1c1c1c) : juce::Colour (0xffd8d8d8);
            const float level = juce::jmax (noteLevels[(size_t)note], note == previewNote ? 1.0f : 0.0f);
            colour = colour.interpolatedWith (palette.accent.primary, level);
            g.setColour (colour);
            g.fillRect (row.reduced (0.0f, rowHeight > 3.0f ? 0.5f : 0.0f));
        }
    }
    const auto areas = controllerStripAreas();
    for (const auto& [area, value, bipolar] :
         {std::tuple{areas.modulation, lastModulation, false}, std::tuple{areas.pitchBend, lastPitchBend, true}})
    {
        if (area.isEmpty())
            continue;
        g.setColour (palette.app.meters.background);
        g.fillRect (area);
        const float g0 = bipolar ? (value + 1.0f) * 0.5f : value;
        const int fill = juce::roundToInt ((float)area.getHeight() * g0);
        g.setColour (palette.accent.primary.withAlpha (0.8f));
        g.fillRect (area.withTop (area.getBottom() - fill));
    }
}

void MidiMonitorMidiEffect::paint (juce::Graphics& g)
{
    paintBasePanel (g);
    if (collapsed)
        return;
    if (!isSlotMuted() || getWidth() <= 0 || getHeight() <= 0)
    {
        paintKeyboard (g);
        return;
    }
    // A muted slot shows its monitor greyed out.
    juce::Image body (juce::Image::ARGB, getWidth(), getHeight(), true);
    {
        juce::Graphics ig (body);
        paintKeyboard (ig);
    }
    Virodad::scaleImageSaturationAndBrightness (body, 0.16f, 0.9f);
    g.drawImageAt (body, 0, 0);
}

juce::var MidiMonitorMidiEffect::getState() const
{
    MidiMonitorState s;
    s.instanceId = instanceId;
    s.mode = viewMode;
    s.keyboardZoom = zoom;
    s.keyboardFirstVisibleNote = scrollNote;
    s.previewOutputChannel = PanelControlValues::midiChannelFromComboId (channelBox.getSelectedId());
    return s.toVar();
}

void MidiMonitorMidiEffect::setState (const juce::var& state)
{
    const auto s = MidiMonitorState::fromVar (state);
    instanceId = s.instanceId;
    viewMode = s.mode;
    zoom = s.keyboardZoom;
    scrollNote = s.keyboardFirstVisibleNote;
    channelBox.setSelectedId (s.previewOutputChannel, juce::dontSendNotification);
    limitScroll();
    repaint();
}

void MidiMonitorMidiEffect::publishViewState()
{
    if (onStateChanged)
        onStateChanged (getState());
}

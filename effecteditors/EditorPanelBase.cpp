/*
 * Implements the shared panel behaviour once in EditorPanelParts and lets the audio and MIDI bases
 * drive it from their own callbacks. An incoming state is pulled into the controls, then pushed to
 * the picture, then the enable and visibility rules run and the body is laid out, without
 * reporting anything. A user's edit or a loaded preset follows a similar path but ends by
 * reporting the state to the owner. Keeping those two paths apart stops a state set from outside
 * from being reported back as an edit.
 */
#include "effecteditors/EditorPanelBase.h"

#include "effecteditors/KnobValueBoxes.h"

#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"
#include "widgets/SlotFramePainters.h"

namespace
{
const EditorFamily::Row& rowOf (const char* typeId, bool midi)
{
    // EditorPanelParts keeps a reference to the row, so the fallback must be static to outlive
    // this call. An unknown type gets empty names and a width of 128.
    static const EditorFamily::Row unknown{"", midi, "", "", 128};
    const auto* r = EditorFamily::find (typeId, midi);
    return r != nullptr ? *r : unknown;
}
} // namespace

// The parts are a member of the panel, so the panel's slot base is already built when the sidebar
// attaches here, but the derived editor's controls are not.
EditorPanelParts::EditorPanelParts (ModulatableSlotComponent& panel, const char* typeId, bool midi)
    : row (rowOf (typeId, midi)), controls (panel), midi (midi)
{
    if (! midi)
        controls.setValueBox (knobValueBoxOf (row.typeId));
    sidebar.setShowLabels (false);
    // The slot's own mix and pan: no modulator reaches them.
    sidebar.mixKnob.notModulatable = sidebar.panKnob.notModulatable = true;
    sidebar.setComponentID ("slotSidebar");
    sidebar.attachTo (panel);
    panel.setPanelWidth (row.width);
}

juce::Rectangle<int> EditorPanelParts::layout (ModulatableSlotComponent& panel, bool collapsed)
{
    // An audio slot's mix and pan sit under the top buttons while expanded.
    if (midi)
        sidebar.layoutForMidiEffect (panel);
    else
    {
        sidebar.setShowMixPan (!collapsed);
        sidebar.setShowLabels (false);
        sidebar.layoutWithKnobs (panel);
    }
    sidebar.collapseButton.text = collapsed ? ">" : "<";
    sidebar.collapseButton.repaint();
    // The body starts at y = 22: 4 from the reduction and headerHeight - 4 = 18 from the header.
    // The left trim clears the sidebar column plus 4 pixels.
    auto body = panel.getLocalBounds().withTrimmedLeft (RackSidebarComponent::columnWidth + 4).reduced (0, 4);
    body.removeFromRight (4);
    body.removeFromTop (headerHeight - 4);
    if (visualizer != nullptr)
        visualizer->setVisible (!collapsed && visualizerHasRoom);
    // An empty rectangle tells the caller there is no body to lay out.
    return collapsed ? juce::Rectangle<int>() : body;
}

void EditorPanelParts::paintFrame (juce::Graphics& g, const ModulatableSlotComponent& panel, juce::Colour accent,
                                   bool selected, bool muted, bool collapsed) const
{
    const auto& p = ThemePalette::instance();
    // The half-pixel inset centres the one-pixel outline on whole pixels, which keeps it sharp.
    auto b = panel.getLocalBounds().toFloat().reduced (0.5f);
    const auto top = selected ? p.rack.top.brighter (0.08f) : p.rack.top;
    const auto bottom = selected ? p.rack.bottom.brighter (0.08f) : p.rack.bottom;
    g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.0f, bottom, 0.0f, b.getBottom(), false));
    g.fillRoundedRectangle (b, 4.0f);
    const auto column = juce::Rectangle<float> (2.0f, 2.0f, (float) RackSidebarComponent::columnWidth,
                                                juce::jmax (0.0f, b.getHeight() - 4.0f));
    // A transparent accent counts as not set and falls back to the theme's primary accent.
    paintSlotTitleColumn (g, column, accent.isTransparent() ? p.accent.primary : accent, {}, selected);
    g.setColour (selected ? juce::Colour (0xffe0e0e0) : juce::Colour (0xff464646));
    g.drawRoundedRectangle (b, 4.0f, 1.0f);
    sidebar.paintTitle (g, panel.getLocalBounds(), panel.numberedTitle (row.displayName), RackSidebarComponent::columnWidth,
                        24, 40);
    if (!collapsed)
    {
        g.setColour (p.text.bright.withAlpha (0.9f));
        g.setFont (juce::Font (12.0f, juce::Font::bold));
        g.drawFittedText (row.displayName,
                          panel.getLocalBounds().withTrimmedLeft (RackSidebarComponent::columnWidth + 8).removeFromTop (headerHeight),
                          juce::Justification::centredLeft, 1);
    }
    // The veil goes on last to dim the frame and titles. Child components paint after their
    // parent, so it does not cover the knobs; their muted look comes from applyRules.
    if (muted)
    {
        g.setColour (juce::Colour (0x40000000));
        g.fillRoundedRectangle (b.reduced (2.0f), 3.0f);
    }
}

void EditorPanelParts::applyRules (bool muted, bool collapsed)
{
    controls.applyRules (muted, collapsed);
    if (visualizer != nullptr)
    {
        visualizer->setMutedByPanel (muted);
        // This is the same condition as in layout, so both agree on whether the picture shows. It
        // is applied just on a change.
        if (const bool shown = !collapsed && visualizerHasRoom; visualizer->isVisible() != shown)
            visualizer->setVisible (shown);
    }
}

void EditorPanelParts::attachVisualizer (juce::Component& panel, EditorVisualizer& v, int height)
{
    // Only a pointer is kept. The editor owns the visualizer, as the echo editor does with its
    // train member.
    visualizer = &v;
    visualizerHeight = height;
    panel.addAndMakeVisible (v);
}

void EditorPanelParts::addPresetBar (juce::Component& panel, std::function<juce::var()> state,
                                     std::function<void (const juce::var&)> load)
{
    presetBar = std::make_unique<PresetBar> (row.typeId, true);
    presetBar->getCurrentState = std::move (state);
    presetBar->onLoadState = std::move (load);
    panel.addAndMakeVisible (*presetBar);
}

void EditorPanelParts::syncPresetBar() const
{
    if (presetBar != nullptr && presetBar->getCurrentState)
        presetBar->syncSelectionToState (presetBar->getCurrentState().getProperty ("presetName", {}).toString());
}

void EditorPanelParts::layoutBody (juce::Rectangle<int> body, int columns, int rowColumns)
{
    if (visualizer != nullptr)
    {
        // Both cuts are limited to the height left. With a body of 50 and a visualizer height of
        // 80, the picture gets 50 and the grid gets nothing.
        visualizer->setBounds (body.removeFromTop (juce::jmin (visualizerHeight, body.getHeight())));
        body.removeFromTop (juce::jmin (4, body.getHeight()));
    }
    controls.layoutGrid (body, columns, 58, 22, EditorControls::Part::both, rowColumns);
}

// ---- audio ----

AudioEditorPanel::AudioEditorPanel (const char* typeId) : parts (*this, typeId, false)
{
    parts.sidebar.muteButton.toggledOn = false;
    setupSidebarKnobs();
    // The lambda calls a virtual method, so the editor's own pushTargets is reached once
    // construction has finished. The hook must not be run from this constructor.
    setOnStateChanged ([this] { pushTargets(); });
    parts.controls.onShownValueMoved = [this] { showEffectiveValues(); };
    // The enabled flag is mirrored first so that the picture and the published state both carry
    // it. Publishing comes last, when the record and the controls agree.
    parts.controls.onEdited = [this] {
        if (mirrorsEnabled())
            mirrorEnabled (!isDrawnMuted());
        runStateChangedHook();
        refreshControlStates();
        publishStateToOwner();
    };
    onCollapsedChanged = [this] (bool) {
        resized();
        repaint();
    };
}

void AudioEditorPanel::setupSidebarKnobs()
{
    // The slot's mix and pan, in the accent made a little stronger.
    const auto fill = ThemePalette::instance().accent.primary.withMultipliedSaturation (1.25f);
    parts.sidebar.setKnobColours (0, fill, juce::Colour (0xff3a3a4a), fill.brighter (0.2f));
    parts.sidebar.configureMixKnob ("Effect Mix", "Effect Mix", true, [this] (double v) { mixEditedByUser ((float) v); });
    parts.sidebar.configurePanKnob ("Effect Pan", "Effect Pan", true, [this] (double v) { panEditedByUser ((float) v); });
}

void AudioEditorPanel::setVisualizer (EditorVisualizer& v, int height) { parts.attachVisualizer (*this, v, height); }

void AudioEditorPanel::afterStateRead()
{
    // The pull must precede the hook, because a pushTargets that reads the knobs would otherwise
    // send the previous state's values to the picture.
    parts.controls.pull();
    runStateChangedHook();
    parts.syncPresetBar();
    refreshControlStates();
    resized();
}

void AudioEditorPanel::addPresetBar (std::function<void (const juce::var&)> load)
{
    parts.addPresetBar (*this, [this] { return getState(); }, std::move (load));
    connectPresetBarToModulators (*parts.presetBar);
    // An "Init" preset, when listed, is what a new editor starts from.
    parts.presetBar->loadSelectedPreset();
    resized(); // the bar takes its row now, whatever size the panel already has
}

void AudioEditorPanel::presetLoaded()
{
    // A preset may carry its own enabled value. Overwriting it from the slot's mute before the
    // controls follow keeps a loaded preset from changing whether the effect runs.
    if (mirrorsEnabled())
        mirrorEnabled (!isDrawnMuted());
    afterStateRead();
    publishStateToOwner();
}

void AudioEditorPanel::refreshControlStates()
{
    // The table's rules run first and the panel's own last, so an editor can adjust the result in
    // applyPanelRules.
    parts.applyRules (isDrawnMuted(), isCollapsed());
    if (parts.presetBar != nullptr)
        parts.presetBar->setVisible (!isCollapsed());
    applyPanelRules();
}

void AudioEditorPanel::updateEnabledStates()
{
    parts.sidebar.muteButton.toggledOn = isMuted();
    parts.sidebar.muteButton.repaint();
    Virodad::setSlotMuted (*this, isDrawnMuted());
    // The record's flag is updated here in each editor that mirrors it, but just those that ask
    // for it publish at once. For the others the new value travels with the next published state.
    const bool enabledMoved = mirrorsEnabled() && mirrorEnabled (!isDrawnMuted());
    refreshControlStates();
    if (enabledMoved && publishesMirroredEnabled())
        publishStateToOwner();
}

void AudioEditorPanel::resized()
{
    auto body = parts.layout (*this, isCollapsed());
    // The rules run before the collapsed return because the controls and the preset bar must be
    // hidden in that case too.
    refreshControlStates();
    if (isCollapsed())
        return;
    if (parts.presetBar != nullptr)
    {
        // The bar and its gap take 22 + 4 = 26 pixels, so layoutBody receives what lies below
        // them.
        layoutPresetRow (body.removeFromTop (presetBarHeight));
        body.removeFromTop (presetBarGap);
    }
    layoutBody (body);
}

void AudioEditorPanel::layoutPresetRow (juce::Rectangle<int> row)
{
    if (parts.presetBar != nullptr)
        parts.presetBar->setBounds (row);
}

void AudioEditorPanel::layoutBody (juce::Rectangle<int> body) { parts.layoutBody (body, columns, rowColumns); }

void AudioEditorPanel::paint (juce::Graphics& g)
{
    parts.paintFrame (g, *this, getAccentColour(), isSelected(), isDrawnMuted(), isCollapsed());
}

// ---- MIDI ----

MidiEditorPanel::MidiEditorPanel (const char* typeId)
    : InternalMidiEffectComponent (false), parts (*this, typeId, true)
{
    bindSoloButton (parts.sidebar);
    parts.controls.onShownValueMoved = [this] { showEffectiveValues(); };
    // Unlike the audio base, this one has no enabled flag to mirror and no state hook: it calls
    // pushTargets directly and reports through onStateChanged, which may be unset.
    parts.controls.onEdited = [this] {
        pushTargets();
        refreshControlStates();
        if (onStateChanged)
            onStateChanged (getState());
    };
    onResetToDefaults = [this] { resetToDefaults(); };
    onCollapsedChanged = [this] (bool) {
        resized();
        repaint();
    };
}

void MidiEditorPanel::resetToDefaults()
{
    const auto defaults = getDefaultState();
    // A type without default state is left as it is. Otherwise setState applies the defaults
    // silently, so the report has to be made here.
    if (defaults.isVoid())
        return;
    setState (defaults);
    if (onStateChanged)
        onStateChanged (getState());
}

void MidiEditorPanel::setVisualizer (EditorVisualizer& v, int height) { parts.attachVisualizer (*this, v, height); }

void MidiEditorPanel::afterStateRead()
{
    // The controls are pulled before pushTargets for the same reason as in the audio base, and
    // nothing is reported to the owner.
    parts.controls.pull();
    pushTargets();
    refreshControlStates();
    resized();
    parts.syncPresetBar();
}

void MidiEditorPanel::addPresetBar (std::function<void (const juce::var&)> load)
{
    parts.addPresetBar (*this, [this] { return getState(); }, std::move (load));
    // An "Init" preset, when listed, is what a new editor starts from.
    parts.presetBar->loadSelectedPreset();
    resized();
}

void MidiEditorPanel::presetLoaded()
{
    // The load callback has already filled the record; this brings the controls and picture in
    // line before the owner is told.
    afterStateRead();
    if (onStateChanged)
        onStateChanged (getState());
}

void MidiEditorPanel::refreshControlStates()
{
    parts.applyRules (isSlotMuted(), isCollapsed());
    if (parts.presetBar != nullptr)
        parts.presetBar->setVisible (!isCollapsed());
}

void MidiEditorPanel::updateEnabledStates()
{
    parts.sidebar.muteButton.toggledOn = isSlotMuted();
    parts.sidebar.muteButton.repaint();
    refreshControlStates();
}

void MidiEditorPanel::resized()
{
    if (isCollapsed())
    {
        // The collapsed strip goes through a virtual method of the MIDI base, and returning here
        // keeps layoutBody from running without a body.
        layoutCollapsedHeader();
        refreshControlStates();
        return;
    }
    const auto body = parts.layout (*this, false);
    refreshControlStates();
    layoutBody (body);
}

// The returned rectangle is empty when collapsed, so it is dropped.
void MidiEditorPanel::layoutCollapsedHeader() { parts.layout (*this, true); }

void MidiEditorPanel::layoutBody (juce::Rectangle<int> body) { parts.layoutBody (body, columns, rowColumns); }

void MidiEditorPanel::paint (juce::Graphics& g)
{
    parts.paintFrame (g, *this, accentColour, selected, isSlotMuted(), isCollapsed());
}

/*
 * Shows one slot of the rack, either through the panel of a built-in device or as a plain cell
 * with a sidebar, plug-in buttons and a title. One setter per slot kind takes the view model,
 * notes the slot's identity, binds the modulators, then updates the panel or, where there is none,
 * fills the cell. User gestures go the other way, as intents that carry the slot reference read
 * when they are sent, so the wiring outlasts a move of the slot. While a setter runs,
 * applyingViewModel holds back the edit callbacks that test it, so that a value pushed in does not
 * return as an edit. The modulator strip serves panel and cell alike and takes its width from the
 * left.
 */
#include "rack/RackSlotHost.h"

#include "rack/RackChainComponent.h"

#include "Common/PluginDisplayName.h"

#include "effecteditors/CompressorInternalEffect.h"
#include "effecteditors/EQCurveInternalEffect.h"
#include "effecteditors/MidiRecorderMidiEffect.h"
#include "effecteditors/MidiRouterMidiEffect.h"
#include "effecteditors/MultibandInternalEffect.h"
#include "effecteditors/RecorderInternalEffect.h"
#include "effecteditors/VelocityCurveMidiEffect.h"
#include "effects/framework/InternalEffectProcessor.h"
#include "effects/framework/InternalEffectRegistry.h"
#include "effects/processors/VelocityCurveMidiProcessor.h"
#include "theme/AppearanceChoices.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"
#include "widgets/InternalEffectComponent.h"
#include "widgets/MappedKnobSync.h"
#include "widgets/MidiEffectPanels.h"
#include "widgets/MidiMonitorMidiEffect.h"
#include "widgets/SlotFramePainters.h"

namespace Virodad::Rack
{
namespace
{
constexpr int column = RackSidebarComponent::columnWidth;

// Restores a flag when the scope ends, also when an exception leaves it.
struct FlagScope
{
    bool& flag;
    bool previous;
    // The old value is kept before the flag is set, so a scope nested inside another on the same
    // flag puts back true, and the flag clears when the outermost one ends.
    explicit FlagScope (bool& f) : flag (f), previous (f) { flag = true; }
    ~FlagScope() { flag = previous; }
};

// A device panel's own sidebar shows the slot as the store holds it, so that
// its toggles never ask for what the slot already is.
void showSlotToggles (RackSidebarComponent& own, bool soloed, bool modulatorsOpen, bool modulated)
{
    // The fields are written directly, so no toggle callback runs, and a button whose look already
    // fits is not repainted.
    for (auto [button, on] : {std::pair{&own.soloButton, soloed}, std::pair{&own.modulatorButton, modulatorsOpen}})
        if (button->toggledOn != on)
        {
            button->toggledOn = on;
            button->repaint();
        }
    own.setHighlighted (modulated);
}

// Walks the whole tree below root, since a knob may sit several levels deep inside a sidebar or
// group. The root itself is not tested.
void markSlidersSlotMuted (juce::Component& root, bool muted)
{
    for (auto* child : root.getChildren())
    {
        if (auto* slider = dynamic_cast<juce::Slider*> (child))
            Virodad::setSlotMuted (*slider, muted);
        markSlidersSlotMuted (*child, muted);
    }
}
} // namespace

// Builds the cell's parts and wires their callbacks once for the host's whole life. That holds
// through changes of slot and kind because the callbacks ask for getSlotRef() and the kind when
// they run, not here.
RackSlotHost::RackSlotHost (RackSlotKind k) : kind (k)
{
    const auto& p = ThemePalette::instance();
    sidebar.attachTo (*this);
    // Both buttons start hidden; updateHeaderButtons() shows them once the slot's kind, fold and
    // load result are known.
    addChildComponent (openPluginButton);
    addChildComponent (mapOutputsButton);
    openPluginButton.setColour (juce::TextButton::buttonColourId, p.accent.primary.withMultipliedAlpha (0.9f));
    openPluginButton.setColour (juce::TextButton::buttonOnColourId, p.accent.primary.brighter (0.1f));
    openPluginButton.setColour (juce::TextButton::textColourOffId, p.text.bright);
    openPluginButton.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    styleAppendButton (mapOutputsButton);
    mapOutputsButton.setTooltip ("Send this instrument's extra output buses to their own bus tracks");
    const auto fill = p.accent.primary.withMultipliedSaturation (1.25f);
    sidebar.setKnobColours (0, fill, juce::Colour (0xff3a3a4a), fill.brighter (0.2f));
    setPrimaryKnobMode (PrimaryKnobMode::NoParameters);

    openPluginButton.onClick = [this]
    {
        // The label flips at once, ahead of the store. ensureOpen carries the flag after the flip:
        // true for a click on "Open plugin", false for one on "Hide plugin". The next effect or
        // instrument shown as a plain cell sets editorOpen again from its view model.
        editorOpen = !editorOpen;
        updatePluginButtonText();
        auto i = makeSlotIntent<ToggleEditorIntent> (getSlotRef());
        i.ensureOpen = editorOpen;
        sendIntent (i);
    };
    openPluginButton.onRightClick = [this] (const juce::MouseEvent& e) { handleRightClick (e.getScreenPosition()); };
    mapOutputsButton.onRightClick = openPluginButton.onRightClick;
    mapOutputsButton.onClick = [this]
    {
        auto i = makeSlotIntent<ShowInstrumentOutputsIntent> (getSlotRef());
        i.anchor = mapOutputsButton.getScreenBounds();
        sendIntent (i);
    };
    sidebar.onCollapseClicked = [this]
    {
        // The cell folds before the intent leaves. Editors opened from the strip are closed
        // because the strip goes out of sight, and the parent lays out again because
        // getSlotWidth() now answers with another width.
        collapsed = !collapsed;
        if (collapsed && modulators != nullptr)
            modulators->closeOpenEditors();
        refreshSidebar();
        updateHeaderButtons();
        resized();
        repaint();
        if (auto* parent = getParentComponent())
            parent->resized();
        auto i = makeSlotIntent<ToggleCollapsedIntent> (getSlotRef());
        i.collapsed = collapsed;
        sendIntent (i);
    };
    sidebar.onRemoveClicked = [this] { sendIntent (makeSlotIntent<RemoveSlotIntent> (getSlotRef())); };
    sidebar.onMuteToggled = [this] (bool on) { setMuteFromSidebar (on); };
    sidebar.onSoloToggled = [this] (bool on) { sendSolo (on); };
    sidebar.onModulatorsToggled = [this] (bool on)
    {
        // The strip changes first, then its button, then the report. The parent follows, since an
        // open strip widens the slot and the slots after it have to move.
        setModulatorsOpen (on);
        refreshSidebar();
        reportModulatorsOpen (on);
        if (auto* parent = getParentComponent())
            parent->resized();
        repaint();
    };
}

void RackSlotHost::reportModulatorsOpen (bool open)
{
    auto i = makeSlotIntent<SetModulatorsOpenIntent> (getSlotRef());
    i.open = open;
    sendIntent (i);
}

RackSlotHost::~RackSlotHost()
{
    // First, while the strip and everything it may report through still exist.
    panel.reset();
}

void RackSlotHost::sendIntent (const RackIntent& intent)
{
    // A copy is called, so the function object stays alive even if the handler replaces onIntent
    // while it runs. With no callback set, the intent is dropped.
    if (auto callback = onIntent)
        callback (intent);
}

juce::String RackSlotHost::automationPrefix() const
{
    // Index 2 gives "effect:2:" on a track and "master_effect:2:" on the master. The index is part
    // of the text, so ids built before a slot moved name its old place and the knobs need wiring
    // again.
    return (owner.isMaster() ? "master_effect:" : "effect:") + juce::String (slotIndex) + ":";
}

// The panel gets the flag before the early return below. A panel installed after the last
// selection change is thus brought in line too, although the host's own flag did not change.
void RackSlotHost::setSelected (bool isSelected)
{
    if (auto* effect = dynamic_cast<InternalEffectComponent*> (panel.get()))
        effect->setSelected (isSelected);
    if (auto* midi = dynamic_cast<InternalMidiEffectComponent*> (panel.get());
        midi != nullptr && midi->selected != isSelected)
    {
        midi->selected = isSelected;
        midi->repaint();
    }
    if (selected == isSelected)
        return;
    selected = isSelected;
    repaint();
}

// Replaces the panel, which this host owns, and forgets what was remembered for the old one, so
// that the running update wires, binds and fills the new one from the start. A null panel turns
// the host back into the plain cell. The key is stored in either case and decides at the next
// update whether the panel may stay.
void RackSlotHost::installPanel (std::unique_ptr<juce::Component> newPanel, const juce::String& key)
{
    // A note or bend the user holds on the old monitor ends while its hooks still reach us.
    if (auto* monitor = dynamic_cast<MidiMonitorMidiEffect*> (panel.get()))
        monitor->releaseHeldPreview();
    // Detached while the old panel still exists; the move into panel below destroys it.
    panelKnobs.setRoot (nullptr);
    if (panel != nullptr)
        removeChildComponent (panel.get());
    panel = std::move (newPanel);
    panelKnobs.setRoot (panel.get());
    panelKey = key;
    wiredPanel = nullptr; // a new panel may sit at the old one's address
    boundProcessor = nullptr;
    // A flag of its own is needed because a void cachedState could equal the new panel's state,
    // and its first setState() would then be skipped.
    stateCached = false;
    cachedState = juce::var();
    ++panelInstallCount;
    if (panel != nullptr)
        addAndMakeVisible (*panel);
    // Makes the next showPluginSidebar() lay out and repaint, even if its texts are the same as
    // before the panel came.
    pluginSidebarValid = false;
    updateHeaderButtons();
    resized();
    panelRefreshNeeded = true; // the update that installed it repaints
}

// Returns true when a built-in editor is in place and has taken the whole view model; false sends
// the caller on to the plain cell. The order matters: the panel is made, wired and bound to its
// processor, then given the state, and last the flags and numbers that go with each update.
bool RackSlotHost::installAudioPanel (const AudioEffectSlotViewModel& v)
{
    if (!v.isInternal)
    {
        if (panelKey.isNotEmpty())
            installPanel (nullptr, {});
        return false;
    }
    // The key holds the type but not the slot, so a host handed another slot of the same type
    // keeps its panel and changes the contents. A type without an editor stores its key beside a
    // null panel, which saves a new lookup at each refresh.
    const auto key = "audio-internal:" + v.internalPluginId;
    if (key != panelKey)
    {
        std::unique_ptr<juce::Component> made;
        if (const auto* entry = InternalEffectRegistry::instance().findByTypeId (v.internalPluginId);
            entry != nullptr && entry->editorFactory)
            made = entry->editorFactory();
        installPanel (std::move (made), key);
        if (auto* slot = dynamic_cast<ModulatableSlotComponent*> (panel.get()))
            wireSlotGestures (*slot);
    }
    // Also null when no editor was made, since a dynamic_cast of a null pointer gives null; the
    // slot then appears as a plain cell.
    auto* editor = dynamic_cast<InternalEffectComponent*> (panel.get());
    if (editor == nullptr)
        return false;

    // Wired once per panel; the slot reference is read at call time.
    if (auto* own = editor->getSlotSidebar(); own != nullptr && !own->onCollapseClicked)
        wirePanelSidebar (*own, *editor);
    if (auto* own = editor->getSlotSidebar(); own != nullptr && needsWiring (*editor))
    {
        // The panel's knobs (the sidebar's mix and pan named first) offer
        // and record automation of the slot's parameters.
        mapEffectMixPanKnobs (*own);
        wireAudioPanelKnobs (*editor);
        // needsWiring() can bring the same panel here again, so the two handlers are simply
        // assigned anew. Their applyingViewModel test matters because setMix() and setPan() are
        // called on this editor further down.
        editor->onMixChanged = [this] (float mix)
        {
            if (applyingViewModel)
                return;
            auto i = makeSlotIntent<SetAudioEffectMixIntent> (getSlotRef());
            i.mix = mix;
            sendIntent (i);
        };
        editor->onPanChanged = [this] (float pan)
        {
            if (applyingViewModel)
                return;
            auto i = makeSlotIntent<SetAudioEffectPanIntent> (getSlotRef());
            i.pan = pan;
            sendIntent (i);
        };
    }
    // Comes before the code that asks the editor for its live processor, which is the recorder's
    // binding and the marker sync after the state.
    bindAudioEditor (*editor, v);
    // The panel's modulators live in this host's strip: its presets save and
    // restore them there, and the restored array reaches the store as the
    // strip's own edits do.
    if (!editor->runPresetLoadAsOneStep)
        editor->runPresetLoadAsOneStep = [this] (const std::function<void()>& load)
        {
            // With the service, all a preset load changes becomes one undo step, sound and
            // modulators together. Without it the load still runs, just not grouped.
            if (instrumentServices != nullptr && instrumentServices->runAsOneUndoStep)
                instrumentServices->runAsOneUndoStep ("Update internal effect", load);
            else
                load();
        };
    if (!editor->onPresetModulatorsLoaded)
    {
        editor->modulatorStateSource = [this]
        { return modulators != nullptr ? modulators->getModulatorsAsVar() : juce::var(); };
        editor->onPresetModulatorsLoaded = [this] (const juce::var& slots)
        {
            if (modulators == nullptr)
                return;
            // The preset's array is read into slots and written out again, so both sides of the
            // comparison have the same written form. A raw array could differ in text, by a
            // left-out field for instance, and still describe the same modulators.
            const auto restored = RackSlotStyle::modulatorSlotsToVar (RackSlotStyle::modulatorSlotsFromVar (slots));
            if (juce::JSON::toString (restored, true) == juce::JSON::toString (modulators->getModulatorsAsVar(), true))
                return; // no second undo step beside the sound's
            modulators->setModulatorsFromVar (restored);
            // The report reads the modulators back from the strip instead of passing on the
            // restored array, so the store receives what the strip now holds.
            if (modulators->onModulatorsChanged)
                modulators->onModulatorsChanged (modulators->getModulatorsAsVar());
            // The preset's state may still rebuild the panel's controls: bind after it.
            juce::MessageManager::callAsync (
                [self = juce::Component::SafePointer<RackSlotHost> (this)]
                {
                    // The message arrives later, when the host may be gone or may have lost its
                    // strip, so both are tested again.
                    if (self != nullptr && self->modulators != nullptr)
                        self->modulators->rebindConnectionTargets (self->modulatorRoots());
                });
        };
    }
    if (auto* recorder = dynamic_cast<RecorderInternalEffect*> (editor))
    {
        // Takes leave as the rack's requests; the slot is read at call time.
        recorder->onSendTakeToTrack = [this]
        { sendIntent (makeSlotIntent<SendRecorderTakeToTrackIntent> (getSlotRef())); };
        recorder->onSendExcerptToTrack = [this]
        { sendIntent (makeSlotIntent<SendRecorderExcerptToTrackIntent> (getSlotRef())); };
        // Asked at each use: a renamed track names the next take.
        recorder->trackNameProvider = [this] { return getRackTitle ? getRackTitle() : juce::String(); };
        // Bound at each update and not once per panel, as the editor's live processor may have
        // changed. A processor of another type passes null.
        recorder->bindProcessor (dynamic_cast<RecorderEffectProcessor*> (editor->getLiveProcessor()));
    }
    // Sidechain source menus open through the rack, at the area the panel names.
    auto showSourceMenu = [this] (juce::Rectangle<int> area)
    {
        auto i = makeSlotIntent<ShowSidechainSourceMenuIntent> (getSlotRef());
        i.anchor = area;
        sendIntent (i);
    };
    if (auto* multiband = dynamic_cast<MultibandInternalEffect*> (editor);
        multiband != nullptr && !multiband->onSidechainSourceMenu)
        multiband->onSidechainSourceMenu = showSourceMenu;
    if (auto* eq = dynamic_cast<EQCurveInternalEffect*> (editor); eq != nullptr && !eq->onChooseSidechainSource)
        eq->onChooseSidechainSource = showSourceMenu;
    // The chooser is given to a compressor on a track and left out on the master. The menu reads
    // the slot at call time, so one installation serves the panel for as long as it lives.
    if (auto* compressor = dynamic_cast<CompressorInternalEffect*> (editor);
        compressor != nullptr && !getSlotRef().owner.isMaster() && !compressor->hasSidechainSourceChooser())
        compressor->setSidechainSourceChooser (showSourceMenu);
    if (!editor->onStateChanged)
        editor->onStateChanged = [this] (const juce::var& state)
        {
            if (applyingViewModel)
                return;
            auto i = makeSlotIntent<SetInternalPluginStateIntent> (getSlotRef());
            i.state = state;
            sendIntent (i);
        };
    // Setting a state only when it differs from the last one pushed in keeps a refresh for a meter
    // or a selection from resetting the controls. cachedState is the store's last value, not the
    // user's latest edit, so an edit comes back with the next view model and is set once more.
    // JUCE compares object vars by identity: a state rebuilt as a new object counts as changed
    // even with equal contents.
    if (!stateCached || !(cachedState == v.internalState))
    {
        cachedState = v.internalState;
        stateCached = true;
        editor->setState (v.internalState);
        // A mode the state brings may name knobs or change their ids.
        if (needsWiring (*editor))
            wireAudioPanelKnobs (*editor);
        // The markers were drawn for the ids before the state; show the new ones now.
        syncMappedKnobsFromEffect (panelKnobs, editor->getLiveProcessor());
    }
    // These go in at each update, with or without a new state, so a panel made a moment ago gets
    // them too.
    editor->setMuted (v.muted);
    editor->setSoloed (v.soloed);
    editor->setBypassed (v.chainBypassed);
    editor->setMix (v.mix);
    editor->setPan (v.pan);
    editor->setAccentColour (v.colour);
    editor->setSelected (selected);
    editor->setMappingContext (v.owner.isMaster(), v.owner.trackId);
    editor->setSlotIndex (v.slotIndex);
    editor->setInstanceNumber (v.instanceNumber);
    if (editor->isCollapsed() != v.collapsed)
        editor->setCollapsed (v.collapsed);
    return true;
}

// Follows the same path as installAudioPanel(), except that the engine is bound last, after state
// and flags. A hosted plug-in or an id without an editor returns false and is shown as a plain
// cell.
bool RackSlotHost::installMidiPanel (const MidiEffectSlotViewModel& v)
{
    if (!v.isInternal)
    {
        if (panelKey.isNotEmpty())
            installPanel (nullptr, {});
        return false;
    }
    // Unlike the audio key, this one includes the slot id, so another slot of the same type gets a
    // panel of its own and does not inherit what the old one had gathered.
    const auto key = "midi:" + v.internalPluginId + ":" + v.slotId;
    if (key != panelKey)
    {
        std::unique_ptr<juce::Component> made;
        if (const auto* entry = InternalMidiEffectRegistry::instance().findByTypeId (v.internalPluginId);
            entry != nullptr && entry->editorFactory)
            made = entry->editorFactory();
        installPanel (std::move (made), key);
        if (auto* slot = dynamic_cast<ModulatableSlotComponent*> (panel.get()))
            wireSlotGestures (*slot);
    }
    auto* editor = dynamic_cast<InternalMidiEffectComponent*> (panel.get());
    if (editor == nullptr)
        return false;
    // An empty onStateChanged marks a panel that is not wired yet. The block fills it, so the
    // handlers here are set once per panel.
    if (!editor->onStateChanged)
    {
        if (auto* own = editor->findChildWithID ("slotSidebar"); own != nullptr)
            if (auto* sb = dynamic_cast<RackSidebarComponent*> (own))
                wirePanelSidebar (*sb, *editor);
        editor->onStateChanged = [this] (const juce::var& state)
        {
            if (applyingViewModel)
                return;
            auto i = makeSlotIntent<SetInternalPluginStateIntent> (getSlotRef());
            i.state = state;
            sendIntent (i);
        };
        // The panel's bypass and the sidebar's mute button end in the same method, which sends a
        // bypass intent for a MIDI effect.
        editor->onBypassChanged = [this] (bool on) { setMuteFromSidebar (on); };
        editor->onSoloChanged = [this] (bool on) { sendSolo (on); };
        editor->onRemoveRequested = [this] { sendIntent (makeSlotIntent<RemoveSlotIntent> (getSlotRef())); };
        editor->onReplaceRequested = [this]
        {
            auto i = makeSlotIntent<ReplaceSlotIntent> (getSlotRef());
            i.anchor = getScreenBounds();
            sendIntent (i);
        };
    }
    // MIDI slots have a prefix of their own: index 1 gives "midi_effect:1:", with no separate form
    // for the master.
    const auto midiPrefix = "midi_effect:" + juce::String (slotIndex) + ":";
    if (needsWiring (*editor))
        wireAutomationIntents (*editor, midiPrefix);
    if (!stateCached || !(cachedState == v.state))
    {
        cachedState = v.state;
        stateCached = true;
        editor->setState (v.state);
        // A mode the state brings may name knobs or change their ids.
        if (needsWiring (*editor))
            wireAutomationIntents (*editor, midiPrefix);
    }
    editor->setBypassed (v.bypassed);
    // soloed and selected are plain fields on the panel, so a change has to ask for the repaint
    // itself; the comparison spares one at each refresh.
    if (editor->soloed != v.soloed)
    {
        editor->soloed = v.soloed;
        editor->repaint();
    }
    editor->slotIndex = v.slotIndex;
    editor->setInstanceNumber (v.instanceNumber);
    if (editor->selected != selected)
    {
        editor->selected = selected;
        editor->repaint();
    }
    if (editor->isCollapsed() != v.collapsed)
        editor->setCollapsed (v.collapsed);
    bindMidiEditor (*editor, v);
    return true;
}

// Has to run once for each new panel. A second call would wrap the fold callback around itself,
// and one fold would then send two intents.
void RackSlotHost::wireSlotGestures (ModulatableSlotComponent& editor)
{
    // The slot is read at call time: the panel stays while its slot moves.
    editor.onSelected = [this] (const juce::ModifierKeys& mods)
    {
        auto i = makeSlotIntent<SelectSlotIntent> (getSlotRef());
        i.toggle = mods.isCtrlDown();
        i.extend = mods.isShiftDown();
        sendIntent (i);
    };
    editor.onContextMenuRequested = [this] (juce::Rectangle<int> anchor)
    {
        auto i = makeSlotIntent<ShowSlotContextMenuIntent> (getSlotRef());
        i.anchor = anchor;
        sendIntent (i);
    };
    // A panel that changes its own width (a widened graph or take view, a
    // fold, its strip) moves the slots after it at once.
    editor.onLayoutChanged = [this]
    {
        if (applyingViewModel)
            return;
        resized();
        if (auto* parent = getParentComponent())
            parent->resized();
    };
    // A fold or unfold on the panel itself (its arrow, a click on the folded
    // panel) reaches the store, so the next refresh keeps it; one the view
    // model pushes in is not sent back.
    editor.onCollapsedChanged = [this, own = std::move (editor.onCollapsedChanged)] (bool isCollapsed)
    {
        // The panel's earlier handler was moved into this lambda and still runs first, also while
        // a view model is applied; just the report to the store is held back then.
        if (own)
            own (isCollapsed);
        if (applyingViewModel)
            return;
        auto i = makeSlotIntent<ToggleCollapsedIntent> (getSlotRef());
        i.collapsed = isCollapsed;
        sendIntent (i);
        resized();
    };
    editor.onDragMoved = [this] (int screenX) { updateDropIndicator (screenX); };
    editor.onDragFinished = [this]
    {
        if (auto* chain = dynamic_cast<RackChainComponent*> (getParentComponent()))
            chain->clearDropIndicator();
    };
    editor.onDragEnded = [this] (int index, int screenX)
    {
        // The target counts gaps, not slots. For a slot at index 2, gap 2 lies before it and gap 3
        // behind it; both leave it where it is, so no intent is sent. A drop in gap 4 sends
        // toIndex 4, counted with the dragged slot still in its place.
        const int target = dropIndexAt (screenX);
        if (target == index || target == index + 1)
            return;
        auto i = makeSlotIntent<MoveSlotIntent> (getSlotRef());
        i.toIndex = target;
        sendIntent (i);
    };
    if (auto* audio = dynamic_cast<InternalEffectComponent*> (&editor))
    {
        audio->onRemoveRequested = [this] { sendIntent (makeSlotIntent<RemoveSlotIntent> (getSlotRef())); };
        auto replace = [this]
        {
            auto i = makeSlotIntent<ReplaceSlotIntent> (getSlotRef());
            i.anchor = getScreenBounds();
            sendIntent (i);
        };
        audio->onReplaceRequested = replace;
        audio->onSecondaryReplaceRequested = replace;
        // The larger editor only ever opens (or comes to the front) from the panel.
        audio->onToggleEditorRequested = [this]
        {
            auto i = makeSlotIntent<ToggleEditorIntent> (getSlotRef());
            i.ensureOpen = true;
            sendIntent (i);
        };
        // The slot colours an editor may offer for onColourChanged.
        audio->colourSwatches = {juce::Colour (0xffd94f4f), juce::Colour (0xffe0763d), juce::Colour (0xffe5ad3a),
                                 juce::Colour (0xff9cc65a), juce::Colour (0xff58b96f), juce::Colour (0xff4aa8c7),
                                 juce::Colour (0xff4c86d8), juce::Colour (0xff8d67c7), juce::Colour (0xffd66ea9),
                                 juce::Colour (0xff7f8898), juce::Colour (0xffb18f58), juce::Colour (0xff4e9c8c)};
        audio->onColourChanged = [this] (juce::Colour colour)
        {
            auto i = makeSlotIntent<SetSlotColorIntent> (getSlotRef());
            i.colour = colour;
            sendIntent (i);
        };
    }
}

void RackSlotHost::wirePanelSidebar (RackSidebarComponent& own, ModulatableSlotComponent& editor)
{
    // The pointer turns null when the panel is destroyed, so a callback that still arrives finds
    // no editor and does not reach into freed memory.
    juce::Component::SafePointer<ModulatableSlotComponent> safe (&editor);
    own.onCollapseClicked = [this, safe]
    {
        if (safe == nullptr)
            return;
        safe->setCollapsed (!safe->isCollapsed()); // reported by the panel's fold callback
        if (auto* parent = getParentComponent())
            parent->resized();
    };
    own.onRemoveClicked = [this] { sendIntent (makeSlotIntent<RemoveSlotIntent> (getSlotRef())); };
    own.onMuteToggled = [this, safe] (bool on)
    {
        // The panel greys at once (and Tape or Vinyl report their "enabled");
        // the slot's flag follows through the store.
        if (auto* audio = dynamic_cast<InternalEffectComponent*> (safe.getComponent()))
            audio->setMuted (on);
        if (auto* midi = dynamic_cast<InternalMidiEffectComponent*> (safe.getComponent()))
        {
            // A MIDI panel reports through its own onBypassChanged, which ends in
            // setMuteFromSidebar(); returning here keeps the change from being sent twice. The
            // callback is copied before the call, so it outlives a replacement made while it runs.
            midi->setBypassed (on);
            if (auto report = midi->onBypassChanged)
                report (on);
            return;
        }
        setMuteFromSidebar (on);
    };
    // A MIDI panel keeps its own solo handler and reports through onSoloChanged.
    if (dynamic_cast<InternalMidiEffectComponent*> (&editor) == nullptr)
        own.onSoloToggled = [this] (bool on) { sendSolo (on); };
    // own may be captured by reference because the lambda is stored in own and goes with it.
    own.onModulatorsToggled = [this, &own] (bool)
    {
        // From the strip's real state: the button's look may be stale.
        const bool open = !areModulatorsOpen();
        setModulatorsOpen (open);
        own.modulatorButton.toggledOn = open;
        auto i = makeSlotIntent<SetModulatorsOpenIntent> (getSlotRef());
        i.open = open;
        sendIntent (i);
        // The strip's new width shifts the panel inside this host and changes the slot's total
        // width, so both the host and its parent lay out again.
        resized();
        if (auto* parent = getParentComponent())
            parent->resized();
        repaint();
    };
}

// One button has two meanings: on a MIDI effect it asks for bypass, on an audio effect or
// instrument for mute. The kind is read at the click, so the same wiring fits whatever the host
// shows.
void RackSlotHost::setMuteFromSidebar (bool on)
{
    if (kind == RackSlotKind::MidiEffect)
    {
        auto i = makeSlotIntent<SetSlotBypassIntent> (getSlotRef());
        i.bypassed = on;
        sendIntent (i);
    }
    else
    {
        auto i = makeSlotIntent<SetSlotMuteIntent> (getSlotRef());
        i.muted = on;
        sendIntent (i);
    }
}

void RackSlotHost::sendSolo (bool on)
{
    auto i = makeSlotIntent<SetSlotSoloIntent> (getSlotRef());
    i.soloed = on;
    sendIntent (i);
}

// Applies one audio effect. The identity fields are written first, since the automation prefix and
// knob mappings built further down read owner and slotIndex. The modulators are bound before the
// panel is looked at, as panel and cell both use the strip. The flag scope covers the early return
// as well.
void RackSlotHost::setAudioSlot (const AudioEffectSlotViewModel& v)
{
    FlagScope applying (applyingViewModel);
    kind = RackSlotKind::AudioEffect;
    owner = v.owner;
    slotId = v.slotId;
    slotIndex = v.slotIndex;
    extraOutputCount = 0;
    lastAudio = v;
    FallbackModulatorBinding binding;
    binding.modulatorSlots = v.modulatorSlots;
    binding.modulatorEngine = v.modulatorEngine;
    // A built-in effect is modulated at its processor, a hosted plug-in through the bridge; the
    // one that does not apply is passed as null.
    binding.effectProcessor = v.isInternal ? v.processor : nullptr;
    binding.engineTrack = v.engineAux;
    binding.modulationBridge = v.isInternal ? nullptr : v.modulationBridge;
    binding.modulatorsOpen = v.modulatorsOpen;
    bindFallbackModulators (binding);
    // The slot's window may be open with its panel shown here too.
    editorOpen = v.runtimeFlag;
    updatePluginButtonText();
    // Cleared before the call and read after it, so the repaint follows when installPanel() ran
    // during this update and is saved otherwise.
    panelRefreshNeeded = false;
    const bool shown = installAudioPanel (v);
    if (std::exchange (panelRefreshNeeded, false))
        repaint();
    if (shown)
    {
        showPanelSidebarToggles (v.soloed);
        return;
    }
    // A built-in effect without a registered panel keeps its mix and pan at hand too.
    setPrimaryKnobMode (PrimaryKnobMode::EffectMixPan);
    {
        // Two guards work together here: dontSendNotification keeps the slider from telling its
        // listeners, and the flag stops the intent lambdas should a knob still call them.
        FlagScope quiet (suppressKnobCallbacks);
        // A knob the user holds keeps the value under the pointer.
        if (!sidebar.mixKnob.isMouseButtonDown())
            sidebar.mixKnob.setValue (v.mix, juce::dontSendNotification);
        if (!sidebar.panKnob.isMouseButtonDown())
            sidebar.panKnob.setValue (v.pan, juce::dontSendNotification);
        sidebar.mixKnob.showParameterDisplayValue (v.engineValueA);
        sidebar.panKnob.showParameterDisplayValue (v.engineValueB);
    }
    shownChainBypass = v.chainBypassed;
    // A bypassed chain dims the cell's knobs as it dims every panel's.
    markSlidersSlotMuted (*this, v.chainBypassed);
    showPluginSidebar (v, makeAudioDetailText (v), v.muted, v.soloed, false, true);
}

void RackSlotHost::setMidiSlot (const MidiEffectSlotViewModel& v)
{
    FlagScope applying (applyingViewModel);
    kind = RackSlotKind::MidiEffect;
    owner = v.owner;
    slotId = v.slotId;
    slotIndex = v.slotIndex;
    extraOutputCount = 0;
    lastMidi = v;
    // Kept for updateHeaderButtons(), which runs outside this setter too and has no view model at
    // hand.
    hostedMidiPlugin = !v.isInternal;
    FallbackModulatorBinding binding;
    binding.modulatorSlots = v.modulatorSlots;
    binding.modulatorEngine = v.engineHandles.modulatorEngine;
    binding.midiProcessor = v.isInternal ? v.engineHandles.processor : nullptr;
    binding.engineTrack = v.engineHandles.track;
    binding.modulationBridge = v.isInternal ? nullptr : v.engineHandles.modulationBridge;
    binding.modulatorsOpen = v.modulatorsOpen;
    bindFallbackModulators (binding);
    panelRefreshNeeded = false;
    const bool shown = installMidiPanel (v);
    if (std::exchange (panelRefreshNeeded, false))
        repaint();
    if (shown)
    {
        showPanelSidebarToggles (v.soloed);
        return;
    }
    editorOpen = v.isInternal ? false : v.hostedFlag;
    updatePluginButtonText();
    setPrimaryKnobMode (PrimaryKnobMode::NoParameters);
    // Mute is passed as false and the bypass on its own, because refreshSidebar() lights the mute
    // button from shownBypass for this kind.
    showPluginSidebar (v, makeMidiDetailText (v), false, v.soloed, v.bypassed, true);
}

// Applies the track's instrument. Kind 0 is an empty slot, 1 a VST and 2 an internal instrument,
// the same numbers makeInstrumentDetailText() turns into words.
void RackSlotHost::setInstrumentSlot (const InstrumentSlotViewModel& v)
{
    FlagScope applying (applyingViewModel);
    kind = RackSlotKind::Instrument;
    owner = v.owner;
    slotId = v.slotId;
    slotIndex = v.slotIndex;
    extraOutputCount = v.outputGroupCount;
    lastInstrument = v;
    // An empty instrument slot has nothing to modulate.
    if (v.instrumentKind != 0)
    {
        FallbackModulatorBinding binding;
        binding.modulatorSlots = v.modulatorSlots;
        binding.modulatorEngine = v.instrumentHandles.modulatorEngine;
        // Kind 2 is modulated at its processor and kind 1 through the bridge, so for either kind
        // one of the two stays null.
        binding.instrumentProcessor = v.instrumentKind == 2 ? v.instrumentHandles.processor : nullptr;
        binding.engineTrack = v.instrumentHandles.track;
        binding.modulationBridge = v.instrumentKind == 1 ? v.instrumentHandles.modulationBridge : nullptr;
        binding.modulatorsOpen = v.modulatorsOpen;
        bindFallbackModulators (binding);
    }
    panelRefreshNeeded = false;
    const bool shown = installRackInstrumentPanel (v);
    if (std::exchange (panelRefreshNeeded, false))
        repaint();
    if (shown)
    {
        // Whatever the cell showed before the panel came is out of date, so the next plain cell
        // lays out and repaints in full.
        pluginSidebarValid = false;
        return;
    }
    editorOpen = v.runtimeFlag;
    updatePluginButtonText();
    setPrimaryKnobMode (PrimaryKnobMode::InstrumentGainPan);
    {
        FlagScope quiet (suppressKnobCallbacks);
        if (!sidebar.mixKnob.isMouseButtonDown())
            sidebar.mixKnob.setValue (v.outputGainDb, juce::dontSendNotification);
        if (!sidebar.panKnob.isMouseButtonDown())
            sidebar.panKnob.setValue (v.outputPan, juce::dontSendNotification);
        // The engine reports the gain over its whole -60..20 dB; the knob spans less.
        sidebar.mixKnob.showParameterDisplayValue (
            v.engineValueA < 0.0f ? -1.0f
                                  : (float)sidebar.mixKnob.normaliseParameterValue (80.0 * v.engineValueA - 60.0));
        // The pan reading goes in unchanged. The gain above is converted first: a reading of 0.75
        // means 80 * 0.75 - 60 = 0 dB, which the knob then places within its own -24..12 dB. A
        // negative reading is passed on as -1.
        sidebar.panKnob.showParameterDisplayValue (v.engineValueB);
    }
    // A hosted instrument keeps the collapsed flag the user set on the cell.
    showPluginSidebar (v, makeInstrumentDetailText (v), v.trackMuted, v.trackSoloed, false, false);
}

// Width of the unfolded cell without the modulator strip, which getSlotWidth() adds.
int RackSlotHost::getPanelWidth() const
{
    return kind == RackSlotKind::Instrument ? 168 : 128;
}

namespace
{
juce::String levelText (float db)
{
    // Levels of -59.5 dB and below read as silence, as do NaN and infinities; -59.4 still gives
    // "-59.4 dB".
    return !std::isfinite (db) || db <= -59.5f ? juce::String ("-inf dB") : juce::String (db, 1) + " dB";
}

// An effect's own name, else its plug-in file's, else the kind's word.
juce::String shownEffectName (const juce::String& ownName, const juce::String& pluginPath, const char* kindWord)
{
    if (ownName.isNotEmpty())
        return ownName;
    const auto fromPath = displayNameFromPluginPath (pluginPath);
    return fromPath.isNotEmpty() ? fromPath : juce::String (kindWord);
}
} // namespace

juce::String RackSlotHost::makeAudioDetailText (const AudioEffectSlotViewModel& v)
{
    const auto name = shownEffectName (v.isInternal ? v.internalPluginId : v.deviceName, v.pluginPath, "Audio effect");
    if (v.loadFailed)
        return name + "\nLoad failed";
    // The level is rounded to one decimal, so the text, and with it the cell, changes in steps of
    // 0.1 dB.
    return name + "\nOut " + levelText (v.dynamicsOutputDb);
}

juce::String RackSlotHost::makeInstrumentDetailText (const InstrumentSlotViewModel& v)
{
    const juce::String word = v.instrumentKind == 1 ? "VST" : v.instrumentKind == 2 ? "Internal" : "Empty";
    if (v.loadFailed)
        return word + "\nLoad failed";
    return word + "\nGain " + levelText (v.outputGainDb) + "  Pan " + juce::String (v.outputPan, 2);
}

juce::String RackSlotHost::makeMidiDetailText (const MidiEffectSlotViewModel& v)
{
    const auto name = shownEffectName (v.internalPluginId, v.pluginPath, "MIDI effect");
    if (v.loadFailed)
        return name + "\nLoad failed";
    const auto& velocities = v.activity.notes[1];
    // A value above 0.001 counts as an active note, so a tiny remainder does not. Three such notes
    // give "3 active notes"; the event count appears when there are none, and the bare name when
    // there are no events either.
    const auto active = std::count_if (velocities.begin(), velocities.end(), [] (float x) { return x > 0.001f; });
    if (active > 0)
        return name + "\n" + juce::String ((int) active) + " active notes";
    if (!v.monitorEvents.empty())
        return name + "\n" + juce::String ((int) v.monitorEvents.size()) + " events";
    return name;
}

// Fills the plain cell. The comparison with what is shown has to come before the fields are
// overwritten; layout and repaint then follow on a difference, while the buttons are brought up to
// date each time. takeCollapsed chooses whose fold counts: true takes the view model's, false
// keeps the cell's own.
void RackSlotHost::showPluginSidebar (const SlotViewModelHead& head, const juce::String& detail, bool mute, bool solo,
                                      bool bypass, bool takeCollapsed)
{
    // The text is put together for a plug-in that loaded as well, and is drawn when loadFailed is
    // set. Its first line is the heading that paintLoadError() splits off, so the line break after
    // it matters.
    auto error = head.loadError.isNotEmpty() ? head.loadError : juce::String ("Plugin instance could not be created.");
    juce::String text = "VST load failed\n";
    if (head.name.isNotEmpty())
        text << "Plugin: " << head.name << "\n";
    text << error;

    const bool fold = takeCollapsed ? head.collapsed : collapsed;
    // detail takes part here although paint() leaves it out of its key. A moving level therefore
    // asks for a repaint, which the kept image can answer without drawing the body again.
    const bool unchanged = pluginSidebarValid && shownName == head.name && detailText == detail &&
                           shownColour == head.colour && collapsed == fold && loadErrorText == text &&
                           shownMute == mute && shownSolo == solo && shownBypass == bypass &&
                           loadFailed == head.loadFailed;
    pluginSidebarValid = true;
    shownName = head.name;
    detailText = detail;
    shownColour = head.colour;
    if (fold && !collapsed && modulators != nullptr)
        modulators->closeOpenEditors(); // folded from the state (undo, another view)
    collapsed = fold;
    loadErrorText = text;
    shownMute = mute;
    shownSolo = solo;
    shownBypass = bypass;
    loadFailed = head.loadFailed;
    // Runs before refreshSidebar(), which reads areModulatorsOpen() for the look of the button.
    setModulatorsOpen (head.modulatorsOpen);

    sidebar.setControlsVisible (true);
    sidebar.setShowMixPan (primaryKnobMode != PrimaryKnobMode::NoParameters && !collapsed);
    refreshSidebar();
    updateHeaderButtons();
    if (!unchanged)
    {
        resized();
        repaint();
    }
}

void RackSlotHost::refreshSidebar()
{
    // Only a control that changed repaints.
    auto show = [] (auto& button, auto& field, auto value)
    {
        if (field == value)
            return;
        field = value;
        button.repaint();
    };
    show (sidebar.collapseButton, sidebar.collapseButton.text, juce::String (collapsed ? ">" : "<"));
    show (sidebar.muteButton, sidebar.muteButton.toggledOn, kind == RackSlotKind::MidiEffect ? shownBypass : shownMute);
    show (sidebar.soloButton, sidebar.soloButton.toggledOn, shownSolo);
    show (sidebar.modulatorButton, sidebar.modulatorButton.toggledOn, areModulatorsOpen());
    sidebar.setHighlighted (stripHoldsModulator());
}

bool RackSlotHost::stripHoldsModulator() const
{
    return modulators != nullptr && modulators->hasAnyModulator();
}

// Finds the panel's sidebar by its component id, so a panel without one is passed over. It runs
// after the modulators are bound, because the button and the highlight show the strip's real
// state.
void RackSlotHost::showPanelSidebarToggles (bool soloed)
{
    if (panel == nullptr)
        return;
    if (auto* own = dynamic_cast<RackSidebarComponent*> (panel->findChildWithID ("slotSidebar")))
        showSlotToggles (*own, soloed, areModulatorsOpen(), stripHoldsModulator());
}

void RackSlotHost::updateHeaderButtons()
{
    // A panel brings its own controls, so the host's sidebar and buttons are hidden as long as
    // there is one.
    if (panel != nullptr)
    {
        sidebar.setVisible (false);
        openPluginButton.setVisible (false);
        mapOutputsButton.setVisible (false);
        return;
    }
    // A built-in MIDI effect without a panel has no plug-in window, hence the hostedMidiPlugin
    // test. A failed load hides the button as well, which leaves the space to the error text.
    openPluginButton.setVisible (!collapsed && !loadFailed && (kind != RackSlotKind::MidiEffect || hostedMidiPlugin));
    openPluginButton.setEnabled (!loadFailed);
    const bool mapVisible = !collapsed && !loadFailed && kind == RackSlotKind::Instrument && extraOutputCount >= 1;
    // The two buttons share one area, so a change here gives the plug-in button a new height.
    // Asking for layout on a change is enough, and resized() does not call back into this method.
    if (mapOutputsButton.isVisible() != mapVisible)
    {
        mapOutputsButton.setVisible (mapVisible);
        resized();
    }
    sidebar.setControlsVisible (true);
}

void RackSlotHost::updatePluginButtonText()
{
    openPluginButton.setButtonText (editorOpen ? "Hide plugin" : "Open plugin");
}

void RackSlotHost::setPrimaryKnobMode (PrimaryKnobMode mode)
{
    // Each refresh calls this, so it stops when nothing changed. Another slot reference runs it
    // again even in the same mode, because the knob ids contain the slot, as in "effect:2/volume".
    if (knobModeConfigured && mode == primaryKnobMode && knobModeSlot == getSlotRef())
        return;
    knobModeSlot = getSlotRef();
    primaryKnobMode = mode;
    knobModeConfigured = true;
    // A new range can push a knob's old value to its edge, and a callback from that must not leave
    // as an edit.
    FlagScope quiet (suppressKnobCallbacks);

    if (mode == PrimaryKnobMode::InstrumentGainPan)
    {
        sidebar.configureVolumeKnob (-24.0, 12.0, "Instrument Volume", "Instrument Volume (dB)", true,
                                     [this] (double value)
                                     {
                                         if (suppressKnobCallbacks || applyingViewModel)
                                             return;
                                         // Owner and value are all the intent needs, since the
                                         // instrument is found by its track. owner is read when
                                         // the knob moves, so the lambda also fits the next track
                                         // shown.
                                         sendIntent (SetInstrumentOutputGainIntent{owner, (float)value});
                                     });
        sidebar.configurePanKnob ("Instrument Pan", "Instrument Pan", true,
                                  [this] (double value)
                                  {
                                      if (suppressKnobCallbacks || applyingViewModel)
                                          return;
                                      sendIntent (SetInstrumentOutputPanIntent{owner, (float)value});
                                  });
        mapInstrumentGainPanKnobs();
    }
    else
    {
        configureEffectMixPanKnobs (sidebar);
        if (mode == PrimaryKnobMode::EffectMixPan)
        {
            // The knobs were already wired with the slot's prefix by configureEffectMixPanKnobs().
            // Leaving here keeps the call further down from wiring them again with an empty
            // prefix.
            updateHeaderButtons();
            resized();
            repaint();
            return;
        }
        // Without parameters the mappings just set are emptied again, so that the wiring below
        // finds no ids on these knobs.
        sidebar.setKnobMapping (0, {}, {});
        sidebar.setKnobMapping (1, {}, {});
    }
    // The instrument's ids stand alone, without a slot prefix; knobs without
    // an id (no parameters) are passed over.
    wireAutomationIntents (sidebar, {});
    updateHeaderButtons();
    resized();
    repaint();
}

void RackSlotHost::mapInstrumentGainPanKnobs()
{
    // Only a track's instrument has a volume and pan to map.
    if (owner.trackId > 0)
    {
        // Track id 7 gives "instrument/track/7/post-volume". The id is used instead of an index,
        // so the mapping does not depend on the track's position.
        const auto base = "instrument/track/" + juce::String (owner.trackId);
        sidebar.setKnobMapping (0, base + "/post-volume", "instrument-post-volume");
        sidebar.setKnobMapping (1, base + "/post-pan", "instrument-post-pan");
    }
    else
    {
        sidebar.setKnobMapping (0, {}, {});
        sidebar.setKnobMapping (1, {}, {});
    }
}

void RackSlotHost::configureEffectMixPanKnobs (RackSidebarComponent& target)
{
    target.configureMixKnob ("Effect Mix", "Effect Mix", true,
                             [this] (double value)
                             {
                                 // The cell's sidebar serves all three kinds and keeps these
                                 // handlers until the next configuration. The kind test stops a
                                 // mix or pan intent for a slot that is not an audio effect.
                                 if (suppressKnobCallbacks || applyingViewModel || kind != RackSlotKind::AudioEffect)
                                     return;
                                 auto i = makeSlotIntent<SetAudioEffectMixIntent> (getSlotRef());
                                 i.mix = (float)value;
                                 sendIntent (i);
                             });
    target.configurePanKnob ("Effect Pan", "Effect Pan", true,
                             [this] (double value)
                             {
                                 if (suppressKnobCallbacks || applyingViewModel || kind != RackSlotKind::AudioEffect)
                                     return;
                                 auto i = makeSlotIntent<SetAudioEffectPanIntent> (getSlotRef());
                                 i.pan = (float)value;
                                 sendIntent (i);
                             });
    mapEffectMixPanKnobs (target);
}

void RackSlotHost::mapEffectMixPanKnobs (RackSidebarComponent& target)
{
    // The mapping and the prefix differ in form: index 2 on a track gives "effect:2/volume" here,
    // while the prefix passed on below is "effect:2:". The method serves the cell's sidebar and
    // that of a panel alike.
    const auto mapping = (owner.isMaster() ? "master_effect:" : "effect:") + juce::String (slotIndex);
    target.setKnobMapping (0, mapping + "/volume", "slot_mix");
    target.setKnobMapping (1, mapping + "/pan", "slot_pan");
    // Menus, recording and the has-automation marks carry the slot's prefix.
    wireAutomationIntents (target, automationPrefix());
}

int RackSlotHost::getSlotWidth() const
{
    // An unfolded panel can have two strips beside it, the host's and its own, and both count. A
    // folded one has the fixed collapsed width and no strip.
    if (auto* slot = dynamic_cast<ModulatableSlotComponent*> (panel.get()))
        return slot->isCollapsed() ? ModulatableSlotComponent::getCollapsedWidth()
                                   : modStripWidth() + slot->modStripWidth() + slot->getPanelWidth();
    // Other panel types are taken at their present width, with 128 as a start value until they
    // have been given bounds.
    if (panel != nullptr)
        return panel->getWidth() < 1 ? 128 : panel->getWidth();
    return collapsed ? getCollapsedWidth() : modStripWidth() + getPanelWidth();
}

void RackSlotHost::resized()
{
    // Laid out from the full bounds before the area is divided and ahead of the early returns, so
    // the strip is placed for panel, cell and folded cell alike.
    if (modulators != nullptr)
        modulators->layoutSlots (getLocalBounds(), modStripX0());
    auto area = getLocalBounds();
    if (panel != nullptr)
    {
        if (!collapsed)
            area.removeFromLeft (modStripWidth());
        panel->setBounds (area);
        return;
    }
    sidebar.setShowMixPan (primaryKnobMode != PrimaryKnobMode::NoParameters && !collapsed);
    sidebar.layoutWithKnobs (*this);
    refreshSidebar();
    if (collapsed)
        return;
    area.removeFromLeft (modStripWidth());
    // A cell of 128 by 200 without a strip gives d = 112 and t = 22, so the buttons start at x =
    // 38 and y = 26 and measure 74 by 148, leaving 16 px on the right. At a width of 40 the result
    // would be -14 and becomes 0, which makes the buttons empty instead of inverted.
    const int w = area.getWidth(), h = area.getHeight();
    const int d = w >= 17 ? w - 16 : 0;
    const int t = juce::jmin (d, 22);
    juce::Rectangle<int> buttons (area.getX() + t + 16, area.getY() + 26, juce::jmax (0, d - t - 16),
                                  h >= 17 ? juce::jmax (0, h - 52) : 0);
    if (mapOutputsButton.isVisible())
    {
        // Of a height of 148, the lowest 22 go to this button and 6 to the gap, leaving 120 for
        // the plug-in button. The jmin calls keep a low cell from taking more than there is.
        mapOutputsButton.setBounds (buttons.removeFromBottom (juce::jmin (22, buttons.getHeight())));
        buttons.removeFromBottom (juce::jmin (6, buttons.getHeight()));
    }
    // The plug-in button takes what remains above "Map outputs...".
    openPluginButton.setBounds (buttons);
}

void RackSlotHost::paint (juce::Graphics& g)
{
    if (panel != nullptr)
    {
        // The modulator strip's area beside the panel.
        if (const int strip = collapsed ? 0 : modStripWidth(); strip > 0)
            Virodad::fillThemedPanel (g, getLocalBounds().withWidth (strip).toFloat(), 4.0f);
        return;
    }
    // The cell's drawing changes only with what the key holds; meters and
    // knobs are children of their own, so refreshes blit the kept image.
    const float scale = juce::jlimit (0.5f, 4.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    // A value that paintBody() draws from belongs in this key; one left out would leave the old
    // picture standing after it changed. Mute and chain bypass share a digit because they dim the
    // frame in the same way. The two generation counters bring in changes of theme and appearance.
    auto key = juce::String (getWidth()) + "x" + juce::String (getHeight()) + "@" + juce::String (scale) + "|" +
               shownName + "|" + juce::String::toHexString ((juce::int64)shownColour.getARGB()) + "|" +
               juce::String ((int)selected) + juce::String ((int)(shownMute || shownChainBypass)) +
               juce::String ((int)collapsed) + juce::String ((int)loadFailed) + "|" + loadErrorText + "|" +
               juce::String (sidebar.titleTop) + "," + juce::String (sidebar.titleBottom) + "," +
               juce::String (modStripWidth()) + "|" + juce::String ((juce::int64)ThemePalette::instance().generation) +
               "|" + juce::String ((juce::int64)Virodad::appearanceGeneration());
    if (!bodyCache.isValid() || key != bodyKey)
    {
        // The image is made in physical pixels, so it stays sharp: a cell 128 wide at scale 1.5
        // gets 192. At least one pixel each way keeps the image valid for a component without a
        // size. The transform lets paintBody() go on working in the component's own units.
        bodyCache = juce::Image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((float)getWidth() * scale)),
                                 juce::jmax (1, juce::roundToInt ((float)getHeight() * scale)), true);
        juce::Graphics ig (bodyCache);
        ig.addTransform (juce::AffineTransform::scale (scale));
        paintBody (ig);
        bodyKey = key;
        ++bodyRenderCount;
    }
    g.drawImage (bodyCache, getLocalBounds().toFloat());
}

void RackSlotHost::paintBody (juce::Graphics& g)
{
    // Half a pixel inwards, so that a 1 px outline, which is centred on this edge, is not cut off
    // by the component's bounds.
    auto b = getLocalBounds().toFloat().reduced (0.5f);
    b.setSize (juce::jmax (0.0f, b.getWidth()), juce::jmax (0.0f, b.getHeight()));
    if (collapsed)
        paintSlotFrame (g, b, shownColour, selected, shownMute || shownChainBypass, column,
                        juce::Colours::transparentBlack);
    else
        paintSlotFrameWithDivider (g, b, shownColour, selected, shownMute || shownChainBypass, column, 24,
                                   juce::Colours::transparentBlack);
    sidebar.paintTitle (g, getLocalBounds(), shownName, column, 24, 40);
    if (loadFailed)
    {
        if (!collapsed)
            paintLoadError (g);
        // Comes last, over the frame's own outline. It is drawn on a folded cell too, where the
        // error text is left out and this is the sign of the failure.
        g.setColour (juce::Colour (0xffff3333));
        g.drawRoundedRectangle (b, 4.0f, 2.0f);
    }
}

void RackSlotHost::paintLoadError (juce::Graphics& g)
{
    auto area = getLocalBounds();
    area.removeFromLeft (modStripWidth());
    // The box below starts 9 px after the title column and ends 9 px before the right edge: column
    // + 9 + (width - 10 - column) - 8 = width - 9. The test that follows gives up when no width or
    // height would remain.
    const int usable = juce::jmax (0, area.getWidth() - 10) - juce::jmin (column, area.getWidth());
    if (usable <= 8 || area.getHeight() - 18 <= 0)
        return;
    // The first line becomes a heading at most 20 px high; the rest is fitted into up to three
    // smaller lines below it. Without a line break the whole text is the heading.
    const auto firstBreak = loadErrorText.indexOfChar ('\n');
    const auto first = firstBreak < 0 ? loadErrorText : loadErrorText.substring (0, firstBreak);
    const auto rest = firstBreak < 0 ? juce::String() : loadErrorText.substring (firstBreak + 1);
    juce::Rectangle<int> box (area.getX() + column + 9, area.getY() + 9, usable - 8, area.getHeight() - 18);
    g.setColour (juce::Colour (0x33ff3333));
    g.fillRoundedRectangle (box.toFloat(), 4.0f);
    auto text = box;
    g.setColour (juce::Colour (0xffffbbbb));
    g.setFont (13.0f);
    g.drawFittedText (first, text.removeFromTop (juce::jmin (20, text.getHeight())), juce::Justification::centred, 1);
    if (rest.isNotEmpty())
    {
        g.setColour (juce::Colour (0xfff0d0d0));
        g.setFont (10.5f);
        g.drawFittedText (rest, text.reduced (2, 0), juce::Justification::centred, 3);
    }
}

// Returns true when a menu was opened or asked for, which tells mouseDown() to stop; false lets
// the press go on as a selection. The plug-in buttons call it too and ignore the result.
bool RackSlotHost::handleRightClick (juce::Point<int> p)
{
    const juce::Rectangle<int> anchor (p.x, p.y, 1, 1);
    // A MIDI or instrument panel has its own menu; a press beside it only selects.
    if (kind == RackSlotKind::AudioEffect || (kind == RackSlotKind::MidiEffect && panel == nullptr))
    {
        auto i = makeSlotIntent<ShowSlotContextMenuIntent> (getSlotRef());
        i.anchor = anchor;
        sendIntent (i);
        return true;
    }
    if (kind == RackSlotKind::Instrument && panel == nullptr)
    {
        showHostedInstrumentContextMenu (p);
        return true;
    }
    return false;
}

// The ids 1 and 2 are what applyHostedInstrumentMenuResult() tests, so the two methods have to
// change together.
juce::PopupMenu RackSlotHost::buildHostedInstrumentMenu()
{
    juce::PopupMenu menu;
    menu.addItem (1, "Replace instrument...");
    menu.addSeparator();
    menu.addItem (2, "Instrument outputs...");
    return menu;
}

void RackSlotHost::applyHostedInstrumentMenuResult (int result, juce::Rectangle<int> anchor)
{
    // A menu closed without a choice gives 0 in JUCE, which matches neither branch and sends
    // nothing.
    if (result == 1)
    {
        auto i = makeSlotIntent<ReplaceSlotIntent> (getSlotRef());
        i.anchor = anchor;
        sendIntent (i);
    }
    else if (result == 2)
    {
        auto i = makeSlotIntent<ShowInstrumentOutputsIntent> (getSlotRef());
        i.anchor = anchor;
        sendIntent (i);
    }
}

void RackSlotHost::showHostedInstrumentContextMenu (juce::Point<int> p)
{
    // The menu returns at once and answers later. If the host is deleted while it is open, the
    // weak reference becomes null and the choice is dropped.
    juce::WeakReference<RackSlotHost> self (this);
    const juce::Rectangle<int> anchor (p.x, p.y, 1, 1);
    buildHostedInstrumentMenu().showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (anchor),
                                               [self, anchor] (int result)
                                               {
                                                   if (self != nullptr)
                                                       self->applyHostedInstrumentMenuResult (result, anchor);
                                               });
}

juce::Component& RackSlotHost::getModulatorToggle() noexcept
{
    // An instrument pane has a sidebar of its own, and its button is the one on show while the
    // host's sidebar is hidden.
    if (auto* pane = getInstrumentPane())
        return pane->sidebar.modulatorButton;
    return sidebar.modulatorButton;
}

// A press is offered in a fixed order: to the modulator strip, to a folded cell that opens, to the
// context menu, and last to selection. Each taker returns, so opening a folded cell, for example,
// does not select it as well.
void RackSlotHost::mouseDown (const juce::MouseEvent& e)
{
    dragArmed = false;
    dragging = false;
    if (handleModulatorMouseDown (e, modStripX0()))
    {
        repaint();
        return;
    }
    if (e.mods.isLeftButtonDown() && collapsed && panel == nullptr)
    {
        // Goes through the same handler as the collapse button, so the fold, the layout and the
        // intent stay the same for both ways in.
        if (auto f = sidebar.onCollapseClicked)
            f();
        return;
    }
    if (e.mods.isPopupMenu() && handleRightClick (e.getScreenPosition()))
        return;
    // The host drags plain audio and MIDI cells. A panel reports its own drags through
    // wireSlotGestures(), and an instrument cannot be moved along the chain.
    if (panel == nullptr && (kind == RackSlotKind::AudioEffect || kind == RackSlotKind::MidiEffect))
    {
        dragArmed = true;
        mouseDownScreenPosition = e.getScreenPosition();
    }
    auto i = makeSlotIntent<SelectSlotIntent> (getSlotRef());
    i.toggle = e.mods.isCtrlDown();
    i.extend = e.mods.isShiftDown();
    sendIntent (i);
}

void RackSlotHost::mouseDrag (const juce::MouseEvent& e)
{
    if (!dragArmed || panel != nullptr)
        return;
    // Small movements still count as a click. The distance is cut to a whole number, so 6.9 px
    // becomes 6 and does not start a drag, while 7 px does. Once started, the drag goes on even if
    // the pointer returns to where it was pressed.
    if (!dragging && (int)e.getScreenPosition().getDistanceFrom (mouseDownScreenPosition) > 6)
    {
        dragging = true;
        setAlpha (0.7f);
    }
    if (dragging)
        updateDropIndicator (e.getScreenPosition().x);
}

void RackSlotHost::updateDropIndicator (int screenX)
{
    if (kind != RackSlotKind::AudioEffect && kind != RackSlotKind::MidiEffect)
        return;
    // The pointer's screen position is turned into the chain's coordinates first, since the
    // insertion index is looked up there. Just x is used, so y can be 0.
    if (auto* chain = dynamic_cast<RackChainComponent*> (getParentComponent()))
        chain->setDropIndicator (
            kind, chain->insertionIndexAt (chain->getLocalPoint (nullptr, juce::Point<int> (screenX, 0)).x, kind));
}

int RackSlotHost::dropIndexAt (int screenX) const
{
    if (auto* chain = dynamic_cast<RackChainComponent*> (getParentComponent()))
        return chain->insertionIndexAt (chain->getLocalPoint (nullptr, juce::Point<int> (screenX, 0)).x, kind);
    // Without a chain there are no slots to measure, so the index is estimated at 132 px per slot:
    // x = 300 gives 2, and a position left of the screen gives 0.
    return juce::jmax (0, screenX / 132);
}

void RackSlotHost::mouseUp (const juce::MouseEvent& e)
{
    auto* chain = dynamic_cast<RackChainComponent*> (getParentComponent());
    if (dragging)
    {
        setAlpha (1.0f);
        const int target = dropIndexAt (e.getScreenPosition().x);
        // Cleared before the intent is sent, so that a refresh it sets off does not meet a host
        // that is still dragging.
        dragArmed = dragging = false;
        if (chain != nullptr)
            chain->clearDropIndicator();
        // As with a dragged panel, the gaps on either side of the slot mean no move: for index 2
        // these are 2 and 3.
        if (target != slotIndex && target != slotIndex + 1 &&
            (kind == RackSlotKind::AudioEffect || kind == RackSlotKind::MidiEffect))
        {
            auto i = makeSlotIntent<MoveSlotIntent> (getSlotRef());
            i.toIndex = target;
            sendIntent (i);
        }
        return;
    }
    // Ends a press that did not become a drag. The opacity was not changed in that case, so there
    // is nothing to restore.
    dragArmed = dragging = false;
    if (chain != nullptr)
        chain->clearDropIndicator();
}
} // namespace Virodad::Rack

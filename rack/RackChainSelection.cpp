// The chain's slot selection, its three context menus and the drop target
// for devices dragged from the browser.

#include "rack/RackChainComponent.h"

#include "effects/framework/InternalEffectProcessor.h"
#include "theme/ThemePalette.h"
#include "widgets/InternalEffectComponent.h"

#include <algorithm>

namespace Virodad::Rack
{
namespace
{
// Compared with the clipboardKind callback's answer to enable Paste. Any other value, such as the
// 0 assumed when no callback is set, leaves it disabled.
constexpr int clipboardAudioSlots = 4, clipboardMidiSlots = 5;
// "Reset to defaults" in a MIDI-effect panel's own menu.
constexpr int panelMenuResetItem = 4;

bool holdsRef (const std::vector<RackSlotRef>& v, const RackSlotRef& r)
{
    return std::find (v.begin(), v.end(), r) != v.end();
}

// Returns before the user has chosen, so whatever the callback needs must be captured by value.
void showMenuAt (juce::PopupMenu& menu, juce::Rectangle<int> anchor, std::function<void (int)> done)
{
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (anchor), std::move (done));
}

// The sort must come first, because std::unique drops only neighbouring duplicates: 3, 1, 3
// becomes 1, 3.
void sortUnique (std::vector<int>& v)
{
    std::sort (v.begin(), v.end());
    v.erase (std::unique (v.begin(), v.end()), v.end());
}
} // namespace

// Lists the slots in view-model order. The instrument kind yields an empty list, as instruments
// never take part in the selection.
std::vector<RackSlotRef> RackChainComponent::slotReferencesOfKind (RackSlotKind kind) const
{
    std::vector<RackSlotRef> out;
    if (kind == RackSlotKind::MidiEffect)
        for (const auto& s : viewModel.midiSlots)
            out.push_back (s.ref());
    else if (kind == RackSlotKind::AudioEffect)
        for (const auto& s : viewModel.audioSlots)
            out.push_back (s.ref());
    return out;
}

// Keeps the rule that all selected slots share one kind and one owner, which lets other code judge
// the whole selection by its first entry. Clicking an instrument just clears the selection. Extend
// takes precedence over toggle, and every path ends in refreshSelection so that the hosts show the
// result.
void RackChainComponent::applySelection (const RackSlotRef& r, bool toggle, bool extend)
{
    if (r.slotKind == RackSlotKind::Instrument)
    {
        selection.clear();
        refreshSelection();
        return;
    }
    // A slot of another kind or owner starts a new selection, even when toggling or extending.
    // Testing the first entry is enough because the entries never mix.
    if (!selection.empty() && (selection.front().slotKind != r.slotKind || !(selection.front().owner == r.owner)))
        selection.clear();
    if (extend)
    {
        // The first selected entry anchors the range. With slot 1 selected, extending to 3 selects
        // 1, 2 and 3, and extending to 2 after that shrinks it to 1 and 2.
        const auto anchor = std::find_if (selection.begin(), selection.end(), [&r] (const RackSlotRef& s) {
            return s.owner == r.owner && s.slotKind == r.slotKind;
        });
        if (anchor != selection.end() && anchor->slotIndex >= 0)
        {
            const int lo = juce::jmin (anchor->slotIndex, r.slotIndex), hi = juce::jmax (anchor->slotIndex, r.slotIndex);
            std::vector<RackSlotRef> range;
            for (const auto& s : slotReferencesOfKind (r.slotKind))
                if (s.slotIndex >= lo && s.slotIndex <= hi)
                    range.push_back (s);
            // The range replaces the old selection, so entries outside it are dropped.
            selection = std::move (range);
            refreshSelection();
            return;
        }
    }
    // Also reached by an extend that found no anchor, for instance with nothing selected; it then
    // acts as a toggle or a plain click.
    if (toggle)
    {
        const auto found = std::find (selection.begin(), selection.end(), r);
        if (found != selection.end())
            selection.erase (found);
        else
            selection.push_back (r);
    }
    else
        selection = {r};
    refreshSelection();
}

// Brings the selection and the hosts back in step. Must run after any change to the selection or
// to the hosts, since the hosts' highlight is set here from the list.
void RackChainComponent::refreshSelection()
{
    // Drops entries that no longer match a host, such as those of removed slots, before the
    // highlights are set.
    selection.erase (std::remove_if (selection.begin(), selection.end(),
                                     [this] (const RackSlotRef& s) {
                                         return std::none_of (slotHosts.begin(), slotHosts.end(), [&s] (const auto& h) {
                                             return h->getSlotRef() == s;
                                         });
                                     }),
                     selection.end());
    for (auto& h : slotHosts)
    {
        const bool on = holdsRef (selection, h->getSlotRef());
        h->setSelected (on);
    }
}

void RackChainComponent::selectAllOfKind (RackSlotKind kind)
{
    // Replaces the selection outright; the instrument kind therefore empties it.
    selection = slotReferencesOfKind (kind);
    refreshSelection();
}

// Resolves which slots a menu on r acts on: the whole selection if r belongs to it, otherwise r
// alone. With 0 and 2 selected, a menu on 2 gives 0 and 2, but a menu on 1 gives just 1. The
// result is sorted, free of duplicates and within slotCount; it is empty when r itself is
// unselected and out of range.
std::vector<int> RackChainComponent::menuSlotIndices (const RackSlotRef& r) const
{
    const int count = slotCount (r.slotKind);
    std::vector<int> out;
    for (const auto& s : selection)
        if (s.slotKind == r.slotKind && s.owner == r.owner && s.slotIndex >= 0 && s.slotIndex < count)
            out.push_back (s.slotIndex);
    if (!holdsRef (selection, r))
    {
        out.clear();
        if (r.slotIndex >= 0 && r.slotIndex < count)
            out.push_back (r.slotIndex);
    }
    sortUnique (out);
    return out;
}

// The entry point for requests coming from slots. Context-menu requests are answered here and not
// passed on; everything else goes out through sendIntent.
void RackChainComponent::handleSlotIntent (const RackIntent& intent)
{
    if (const auto* select = std::get_if<SelectSlotIntent> (&intent))
    {
        // The selection is updated before the intent goes out, so a listener that reads
        // getSelection() sees the new state.
        applySelection (*select, select->toggle, select->extend);
        sendIntent (intent);
    }
    else if (const auto* menu = std::get_if<ShowSlotContextMenuIntent> (&intent))
        showSlotContextMenu (*menu);
    else
        sendIntent (intent);
}

// Both menu paths report through the same callback, so the result handling does not depend on how
// the menu was shown.
void RackChainComponent::launchMenu (juce::PopupMenu& menu, juce::Rectangle<int> anchor,
                                     std::function<void (int)> done)
{
    if (showMenu)
        showMenu (menu, anchor, std::move (done));
    else
        showMenuAt (menu, anchor, std::move (done));
}

// Sends MIDI-effect slots to their own menu and ignores instruments. The item ids chosen here must
// stay in step with applyAudioSlotMenuResult and applySharedSlotMenuResult.
void RackChainComponent::showSlotContextMenu (const ShowSlotContextMenuIntent& i)
{
    if (i.slotKind == RackSlotKind::MidiEffect)
    {
        showMidiEffectContextMenu (i);
        return;
    }
    if (i.slotKind != RackSlotKind::AudioEffect)
        return;
    // May change the selection as a side effect. An empty result means the slot index is out of
    // range, so this test has to come before the index is used on audioSlots below.
    const auto indices = selectForMenu (i);
    if (indices.empty())
        return;
    // Copied because the callback runs after this call has returned, when the intent may be gone.
    const RackSlotRef r = i;
    const int clip = clipboardKind ? clipboardKind() : 0;
    const auto& slot = viewModel.audioSlots[(size_t) i.slotIndex];

    juce::PopupMenu menu;
    menu.addItem (1, "Cut");
    menu.addItem (2, "Copy");
    menu.addItem (3, "Paste", clip == clipboardAudioSlots);
    menu.addItem (4, "Replace effect...");
    menu.addItem (5, "Delete");
    menu.addItem (6, "Select all", !viewModel.audioSlots.empty());
    // Offered outside the master only, when either the built-in processor accepts a sidechain or
    // the hosted plug-in is marked as having such an input. The processor may be null, hence the
    // check before the call.
    const bool sidechain = !viewModel.isMaster
                           && ((slot.processor != nullptr && slot.processor->acceptsSidechain()) || slot.hostedSidechainInput);
    if (sidechain)
    {
        menu.addSeparator();
        menu.addItem (8, "Sidechain source...");
    }
    // Only these three built-in effects get the window item.
    if (slot.isInternal
        && (slot.internalPluginId == "eqcurve" || slot.internalPluginId == "recorder"
            || slot.internalPluginId == "multiband"))
    {
        menu.addSeparator();
        menu.addItem (9, "Open in window");
    }
    // The component can be deleted while the menu is open; the weak reference then turns null and
    // the choice is dropped.
    juce::WeakReference<RackChainComponent> self (this);
    const auto anchor = i.anchor;
    // The slot and indices are the ones resolved at opening, so a selection change while the menu
    // is up does not alter what the choice acts on.
    launchMenu (menu, anchor, [self, r, anchor, indices] (int result) {
        if (self != nullptr && result != 0)
            self->applyAudioSlotMenuResult (result, r, anchor, indices);
    });
}

// Items 1 to 6 carry the same ids as in the audio menu, because both go through
// applySharedSlotMenuResult. Item 7 belongs to this menu alone; the rack menu uses 7 for something
// else.
void RackChainComponent::showMidiEffectContextMenu (const ShowSlotContextMenuIntent& i)
{
    if (i.slotKind != RackSlotKind::MidiEffect)
        return;
    // As in the audio menu, a non-empty result is what makes the later access to midiSlots valid.
    const auto indices = selectForMenu (i);
    if (indices.empty())
        return;
    const RackSlotRef r = i;
    const int clip = clipboardKind ? clipboardKind() : 0;

    juce::PopupMenu menu;
    menu.addItem (1, "Cut");
    menu.addItem (2, "Copy");
    menu.addItem (3, "Paste", clip == clipboardMidiSlots);
    menu.addItem (4, "Replace MIDI effect");
    // Reset works through the built-in panel class, so slots that are not built in do not get the
    // item.
    if (viewModel.midiSlots[(size_t) i.slotIndex].isInternal)
        menu.addItem (7, "Reset to defaults");
    menu.addItem (5, "Delete");
    menu.addItem (6, "Select all", !viewModel.midiSlots.empty());
    juce::WeakReference<RackChainComponent> self (this);
    const auto anchor = i.anchor;
    launchMenu (menu, anchor, [self, r, anchor, indices] (int result) {
        if (self != nullptr && result != 0)
            self->applyMidiSlotMenuResult (result, r, anchor, indices);
    });
}

std::vector<int> RackChainComponent::selectForMenu (const ShowSlotContextMenuIntent& i)
{
    if (i.slotIndex < 0 || i.slotIndex >= slotCount (i.slotKind))
        return {};
    const RackSlotRef r = i;
    // A menu on an unselected slot first makes it the whole selection, so the highlight matches
    // what the menu will act on. A slot already selected keeps the others selected with it.
    if (!holdsRef (selection, r))
        applySelection (r, false, false);
    return menuSlotIndices (r);
}

// Handles the items both slot menus have in common and returns whether the id was one of them, so
// that callers go on to their own ids only on false. Cut, Copy and Delete act on all indices,
// while Paste and Replace use just the clicked slot.
bool RackChainComponent::applySharedSlotMenuResult (int result, const RackSlotRef& r, juce::Rectangle<int> anchor,
                                                    const std::vector<int>& indices)
{
    const auto kind = r.slotKind;
    switch (result)
    {
        // Cut and Copy are the same intent, told apart by the flag: true for Cut.
        case 1: sendIntent (CopyEffectSlotsIntent{r.owner, indices, true, kind}); return true;
        case 2: sendIntent (CopyEffectSlotsIntent{r.owner, indices, false, kind}); return true;
        // Pastes directly after the clicked slot: a menu on slot 1 gives position 2.
        case 3: sendIntent (PasteEffectSlotsIntent{r.owner, r.slotIndex + 1, kind}); return true;
        case 4:
        {
            auto i = makeSlotIntent<ReplaceSlotIntent> (r);
            i.anchor = anchor;
            sendIntent (i);
            return true;
        }
        case 5: handleSlotIntent (DeleteEffectSlotsIntent{r.owner, indices, kind}); return true;
        case 6: selectAllOfKind (kind); return true;
        default: return false;
    }
}

void RackChainComponent::applyAudioSlotMenuResult (int result, const RackSlotRef& r, juce::Rectangle<int> anchor,
                                                   const std::vector<int>& indices)
{
    if (applySharedSlotMenuResult (result, r, anchor, indices))
        return;
    // Ids 8 and 9 exist only in the audio menu, and both act on the clicked slot rather than on
    // the selection.
    if (result == 8)
    {
        auto i = makeSlotIntent<ShowSidechainSourceMenuIntent> (r);
        i.anchor = anchor;
        handleSlotIntent (i);
    }
    else if (result == 9)
    {
        // The item offers opening only, so the toggle intent is marked with ensureOpen.
        auto i = makeSlotIntent<ToggleEditorIntent> (r);
        i.ensureOpen = true;
        handleSlotIntent (i);
    }
}

void RackChainComponent::applyMidiSlotMenuResult (int result, const RackSlotRef& r, juce::Rectangle<int> anchor,
                                                  const std::vector<int>& indices)
{
    // The shared ids are tried first; after that, anything but the reset item is ignored.
    if (applySharedSlotMenuResult (result, r, anchor, indices) || result != 7)
        return;
    // The panel's own reset (its default state, reported as an edit) serves every
    // built-in MIDI-effect panel; a host without one has nothing to reset.
    for (auto& h : slotHosts)
        if (h->getSlotRef() == r)
        {
            // The cast gives null for a missing panel or one of another class. Only the clicked
            // slot is reset, even when several are selected.
            if (auto* panel = dynamic_cast<InternalMidiEffectComponent*> (h->getPanel()))
                panel->applyContextMenuResult (panelMenuResetItem);
            return;
        }
}

// The menu for the rack itself, with no clicked slot to refer to. Cut, Copy and Delete follow the
// selection and are disabled when it is empty. Paste follows the kind on the clipboard instead, so
// MIDI effects can be pasted while audio effects are selected.
void RackChainComponent::showRackContextMenu (juce::Rectangle<int> anchor)
{
    // The first entry stands for the whole selection, which never mixes kinds.
    const auto c = selection.empty() ? RackSlotKind::AudioEffect : selection.front().slotKind;
    const int count = slotCount (c);
    std::vector<int> indices;
    for (const auto& s : selection)
        if (s.slotKind == c && s.owner == viewModel.owner && s.slotIndex >= 0 && s.slotIndex < count)
            indices.push_back (s.slotIndex);
    sortUnique (indices);
    const int k = clipboardKind ? clipboardKind() : 0;
    const auto pasteKind = k == clipboardMidiSlots ? RackSlotKind::MidiEffect : RackSlotKind::AudioEffect;
    // Audio effects may be pasted into any rack, MIDI effects not into the master's.
    const bool pasteEnabled = (k == clipboardMidiSlots && !viewModel.isMaster) || k == clipboardAudioSlots;
    const bool anySlots = !viewModel.midiSlots.empty() || !viewModel.audioSlots.empty();
    // Starting from anySlots keeps an empty rack from counting as collapsed. One expanded slot is
    // enough to make the item read "Collapse all". The instrument is not considered.
    bool allCollapsed = anySlots;
    for (const auto& s : viewModel.midiSlots)
        allCollapsed = allCollapsed && s.collapsed;
    for (const auto& s : viewModel.audioSlots)
        allCollapsed = allCollapsed && s.collapsed;

    juce::PopupMenu menu;
    menu.addItem (1, "Cut", !indices.empty());
    menu.addItem (2, "Copy", !indices.empty());
    menu.addItem (3, "Paste", pasteEnabled);
    menu.addItem (5, "Delete", !indices.empty());
    // Depends on audio slots alone, since that is the kind this item selects.
    menu.addItem (6, "Select all", !viewModel.audioSlots.empty());
    menu.addItem (7, allCollapsed ? "Expand all" : "Collapse all", anySlots);
    juce::WeakReference<RackChainComponent> self (this);
    // Copied so that the choice still goes to this owner if another view model is set while the
    // menu is open.
    const auto owner = viewModel.owner;
    launchMenu (menu, anchor, [self, owner, indices, c, pasteKind, allCollapsed] (int result) {
                            if (self != nullptr && result != 0)
                                self->applyRackMenuResult (result, owner, indices, c, pasteKind, allCollapsed);
                        });
}

void RackChainComponent::applyRackMenuResult (int result, const RackOwner& owner, const std::vector<int>& indices,
                                              RackSlotKind c, RackSlotKind pasteKind, bool allCollapsed)
{
    switch (result)
    {
        case 1: sendIntent (CopyEffectSlotsIntent{owner, indices, true, c}); break;
        case 2: sendIntent (CopyEffectSlotsIntent{owner, indices, false, c}); break;
        // No slot was clicked, so -1 is sent where the slot menus send a position.
        case 3: sendIntent (PasteEffectSlotsIntent{owner, -1, pasteKind}); break;
        case 5: handleSlotIntent (DeleteEffectSlotsIntent{owner, indices, c}); break;
        case 6: selectAllOfKind (RackSlotKind::AudioEffect); break;
        // Uses the state from when the menu opened, so the action matches the label shown:
        // "Collapse all" sends true and "Expand all" sends false.
        case 7: handleSlotIntent (ToggleAllCollapsedIntent{owner, !allCollapsed}); break;
        default: break;
    }
}

void RackChainComponent::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu() && viewModel.hasRack)
    {
        const auto p = e.getScreenPosition();
        // A one-pixel rectangle in screen coordinates, as the default menu takes its anchor as a
        // screen area.
        showRackContextMenu ({p.x, p.y, 1, 1});
    }
}

// Decides by the "type" property of the drag description. Audio effects fit any rack, while MIDI
// effects and instruments need an instrument track that is not the master. Called again during the
// drag and at the drop, so a view model that changes meanwhile is respected.
bool RackChainComponent::isInterestedInDragSource (const SourceDetails& d)
{
    if (!d.description.isObject() || !viewModel.hasRack)
        return false;
    const auto type = d.description.getProperty ("type", {}).toString();
    if (type == "effect")
        return true;
    return (type == "midi-effect" || type == "instrument") && !viewModel.isMaster && viewModel.isInstrumentTrack;
}

// Shows the indicator on entry, without waiting for the first move.
void RackChainComponent::itemDragEnter (const SourceDetails& d) { itemDragMove (d); }

void RackChainComponent::itemDragMove (const SourceDetails& d)
{
    if (!isInterestedInDragSource (d))
    {
        clearDropIndicator();
        return;
    }
    const auto type = d.description.getProperty ("type", {}).toString();
    const int x = d.localPosition.x;
    if (type == "midi-effect")
        setDropIndicator (RackSlotKind::MidiEffect, insertionIndexAt (x, RackSlotKind::MidiEffect));
    else if (type == "instrument")
        setDropIndicator (RackSlotKind::Instrument, 0);
    else
        setDropIndicator (RackSlotKind::AudioEffect, insertionIndexAt (x, RackSlotKind::AudioEffect));
}

void RackChainComponent::itemDragExit (const SourceDetails&) { clearDropIndicator(); }

// Turns the drop into one intent. The position is worked out again from the drop point instead of
// being taken from the indicator.
void RackChainComponent::itemDropped (const SourceDetails& d)
{
    if (isInterestedInDragSource (d) && d.description.isObject())
    {
        const auto& desc = d.description;
        const auto type = desc.getProperty ("type", {}).toString();
        const int x = d.localPosition.x;
        DropBrowserPluginIntent i;
        i.owner = viewModel.owner;
        if (type == "midi-effect")
        {
            i.slotKind = RackSlotKind::MidiEffect;
            i.insertIndex = insertionIndexAt (x, RackSlotKind::MidiEffect);
        }
        else if (type == "instrument")
        {
            i.slotKind = RackSlotKind::Instrument;
            i.insertIndex = 0;
        }
        else
        {
            i.slotKind = RackSlotKind::AudioEffect;
            i.insertIndex = insertionIndexAt (x, RackSlotKind::AudioEffect);
        }
        i.path = desc.getProperty ("path", {}).toString();
        i.name = desc.getProperty ("name", {}).toString();
        i.presetName = desc.getProperty ("presetName", {}).toString();
        const auto preset = desc.getProperty ("presetIndex", {});
        // A missing preset must be told apart from preset 0, and a void value would convert to 0,
        // so it becomes -1.
        i.presetIndex = preset.isVoid() ? -1 : (int) preset;
        i.uid = (int) desc.getProperty ("uid", 0);
        // Without a path there is nothing to load, so no intent is sent.
        if (i.path.isNotEmpty())
            sendIntent (i);
    }
    // Runs for refused drops too, because JUCE does not call itemDragExit after a drop.
    clearDropIndicator();
}

void RackChainComponent::paintOverChildren (juce::Graphics& g)
{
    // An index equal to the slot count is valid and means after the last slot. A larger one can be
    // left over when slots disappear during a drag. Instrument drops show no marker.
    if (!viewModel.hasRack || dropIndex < 0 || dropKind == RackSlotKind::Instrument || dropIndex > slotCount (dropKind))
        return;
    // Converts an index within one kind to a position in the whole chain. With two MIDI effects
    // and an instrument, audio index 1 becomes position 4.
    const int p = dropKind == RackSlotKind::MidiEffect
                      ? dropIndex
                      : dropIndex + (int) viewModel.midiSlots.size() + (viewModel.instrument ? 1 : 0);
    const float X = (float) slotStartX (p);
    // With 10 pixels of margin at top and bottom, a lower height would leave no marker to draw.
    if (getHeight() < 21)
        return;
    // The marker fills the height between the margins up to 320 pixels: 180 at height 200, and 320
    // from height 340 on.
    const float L = (float) juce::jmin (getHeight() - 20, 320), top = 10.0f;
    const auto accent = ThemePalette::instance().accent.primary;
    g.setColour (accent.withAlpha (0.22f));
    g.fillRoundedRectangle (X - 8.0f, top, 16.0f, L, 7.0f);
    const auto bar = accent.withAlpha (0.95f);
    g.setColour (bar);
    g.fillRoundedRectangle (X - 2.0f, top + 2.0f, 4.0f, L - 4.0f, 2.0f);
    juce::Path arrows;
    // Two arrowheads point inwards from the ends of the bar, centred on the same x.
    arrows.addTriangle (X - 7.0f, top + 2.0f, X + 7.0f, top + 2.0f, X, top + 10.0f);
    arrows.addTriangle (X - 7.0f, top + L - 2.0f, X + 7.0f, top + L - 2.0f, X, top + L - 10.0f);
    g.fillPath (arrows);
}
} // namespace Virodad::Rack

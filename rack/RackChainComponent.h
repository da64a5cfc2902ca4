#pragma once

#include "rack/RackInstrumentPanelController.h"

#include "rack/RackChainParts.h"
#include "rack/RackIntent.h"
#include "rack/RackSlotHost.h"
#include "rack/RackViewModel.h"

#include "widgets/GlyphButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace Virodad::Rack
{
// One rack drawn left to right in signal order: MIDI-effect slots, the
// instrument, audio-effect slots, with a meter after each slot and "+"
// buttons between them. Keeps its hosts while the structure of successive
// view models stays the same and rebuilds them otherwise; owns the slot
// selection, the slot and chain menus and the drop target for browser
// devices. Every request leaves as a rack intent. Message thread only.
class RackChainComponent : public juce::Component, public juce::DragAndDropTarget
{
public:
    using RackSlotHost = Virodad::Rack::RackSlotHost;

    RackChainComponent();
    ~RackChainComponent() override;

    std::function<void (const RackIntent&)> onIntent;
    std::function<bool (const RackOwner&, const juce::String&)> hasAutomationFor;
    std::function<bool (const RackOwner&)> isSelectedClipOnTrack;
    std::function<void (const juce::String& key, std::function<void (const juce::File&)> onReady)> ensureCloudSampleCached;
    // The audio that may feed an owner's instrument modulator input, and a
    // choice from it (an entry id) for the store.
    std::function<std::vector<Virodad::ModulatorSourceEntry> (const RackOwner&)> modulatorSourcesFor;
    std::function<void (const RackOwner&, int entryId)> chooseModulatorSource;
    // The owner's instrument panel controller, given to the instrument slot
    // (not owned; null: the slot's own, which answers with rack intents).
    RackInstrumentPanelController* instrumentPanelController = nullptr;
    // The owner's services for instrument slots (not owned; see RackSlotHost).
    const RackInstrumentPanelController::Dependencies* instrumentServices = nullptr;
    // The application clipboard's content kind: 4 audio-effect slots, 5 MIDI-effect slots.
    std::function<int()> clipboardKind;
    // An instrument slot's pane was wired for its slot (the owner binds it further).
    std::function<void (RackInstrumentPanel&, const InstrumentSlotViewModel&)> onInstrumentPanelBound;
    // Shows a menu and calls back with the chosen id (0 when dismissed);
    // asynchronous at the anchor by default, replaceable for tests.
    std::function<void (juce::PopupMenu&, juce::Rectangle<int>, std::function<void (int)>)> showMenu;

    void setViewModel (const RackViewModel& v);
    const RackViewModel& getViewModel() const noexcept { return viewModel; }
    int getContentWidth() const;
    RackSlotHost* findSlotHost (RackSlotKind kind, int slotIndex) const;
    // The instrument slot's own panel; null without an instrument slot or while it shows a hosted plug-in.
    RackInstrumentPanel* findInstrumentPanel() const;
    int getHostCount() const noexcept { return (int) slotHosts.size(); }
    RackSlotHost* getHost (int i) const { return slotHosts[(size_t) i].get(); }
    int insertionIndexAt (int x, RackSlotKind kind) const;
    int slotStartX (int position) const;
    void setDropIndicator (RackSlotKind kind, int index);
    void clearDropIndicator();
    int getDropIndex() const noexcept { return dropIndex; }
    RackSlotKind getDropKind() const noexcept { return dropKind; }
    int getRebuildCount() const noexcept { return rebuildCount; }

    // Selection and menus.
    void applySelection (const RackSlotRef& r, bool toggle, bool extend);
    void refreshSelection();
    void selectAllOfKind (RackSlotKind kind);
    const std::vector<RackSlotRef>& getSelection() const noexcept { return selection; }
    std::vector<int> menuSlotIndices (const RackSlotRef& r) const;
    void showSlotContextMenu (const ShowSlotContextMenuIntent& i);
    void showMidiEffectContextMenu (const ShowSlotContextMenuIntent& i);
    void showRackContextMenu (juce::Rectangle<int> anchor);
    // What the menus do with an item id, split out so it is testable without a menu.
    void applyAudioSlotMenuResult (int result, const RackSlotRef& r, juce::Rectangle<int> anchor,
                                   const std::vector<int>& indices);
    void applyMidiSlotMenuResult (int result, const RackSlotRef& r, juce::Rectangle<int> anchor,
                                  const std::vector<int>& indices);
    void applyRackMenuResult (int result, const RackOwner& owner, const std::vector<int>& indices, RackSlotKind kind,
                              RackSlotKind pasteKind, bool allCollapsed);
    void handleSlotIntent (const RackIntent& intent);

    InsertPlusButton* getFrontInsertButton (RackSlotKind kind) const;
    InsertPlusButton* getInsertButtonAfter (RackSlotKind kind, int index) const;
    PlusGlyphButton& getAppendButton (RackSlotKind kind) { return kind == RackSlotKind::MidiEffect ? appendMidiButton : appendAudioButton; }
    InlineAudioMeter* getInstrumentMeter() const noexcept { return instrumentMeter.get(); }
    InlineAudioMeter* getAudioMeter (int i) const { return i < (int) audioMeters.size() ? audioMeters[(size_t) i].get() : nullptr; }

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

private:
    void configureRackControls();
    void rebuildInsertControls();
    void addHost (RackSlotKind kind, const char* name);
    void addMidiSlot (const MidiEffectSlotViewModel& v);
    void addInstrumentSlot (const InstrumentSlotViewModel& v);
    void addAudioSlot (const AudioEffectSlotViewModel& v);
    void bindRackInstrumentPanel (RackInstrumentPanel& panel, const InstrumentSlotViewModel& v);
    std::vector<RackSlotHost*> audioHostsInOrder() const;
    // An instrument modulator's connection to a control of a later effect slot.
    RackModulatorPanelController::ResolvedTarget resolveLaterSlotTarget (const RackSlotStyle::ModulatorConnection& c,
                                                                         const RackModulatorPanelController& from) const;
    bool hasSameStructure (const RackViewModel& v) const;
    void rebuildSlots();
    void updateSlotsInPlace();
    void updateControlVisibility();
    void updateMeters();
    std::vector<RackSlotRef> slotReferencesOfKind (RackSlotKind kind) const;
    int slotCount (RackSlotKind kind) const;
    void sendIntent (const RackIntent& intent);
    bool applySharedSlotMenuResult (int result, const RackSlotRef& r, juce::Rectangle<int> anchor,
                                    const std::vector<int>& indices);
    void launchMenu (juce::PopupMenu& menu, juce::Rectangle<int> anchor, std::function<void (int)> done);
    // Selects the slot alone unless it is selected; the slots a menu acts on (none: no menu).
    std::vector<int> selectForMenu (const ShowSlotContextMenuIntent& i);

    bool needsRepaint = false;
    RackViewModel viewModel;
    std::vector<std::unique_ptr<RackSlotHost>> slotHosts;
    std::vector<std::unique_ptr<InsertPlusButton>> midiInsertButtons, audioInsertButtons;
    std::vector<std::unique_ptr<InlineMidiMeter>> midiMeters;
    std::vector<std::unique_ptr<InlineAudioMeter>> audioMeters;
    std::unique_ptr<InlineAudioMeter> instrumentMeter;
    std::unique_ptr<InsertPlusButton> frontMidiInsertButton, frontAudioInsertButton;
    PlusGlyphButton appendMidiButton, appendAudioButton;
    std::vector<RackSlotRef> selection;
    int dropIndex = -1;
    RackSlotKind dropKind = RackSlotKind::AudioEffect;
    int rebuildCount = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (RackChainComponent)
};
} // namespace Virodad::Rack

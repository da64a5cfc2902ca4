#pragma once

#include "rack/RackChainComponent.h"
#include "rack/RackIntent.h"
#include "rack/RackViewModel.h"

#include "theme/CustomLookAndFeel.h"
#include "widgets/FineDragSlider.h"
#include "widgets/FreezePill.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Virodad::Rack
{
// The "Rack" tab: the shown rack's chain in a horizontal viewport between
// the input end and the output end (gain fader, readout, routing menu), with
// the freeze pill over the chain. Keeps only the last view model; every
// change leaves as a rack intent. Message thread only.
class RackTabComponent : public juce::Component
{
public:
    class EndpointPanel : public juce::Component
    {
    public:
        explicit EndpointPanel (int kind);

        std::function<void (juce::Rectangle<int>)> onHeaderClick;
        std::function<void (juce::Point<int>)> onDoubleClick;
        const int kind;
        juce::String title, subtitle;
        juce::Colour accent{0xff4a75a8};
        bool clickable = false, besideFader = false, enabled = true, headerHovered = false;

        // Each repaints only when it changes something: the rack refreshes
        // its view model on every UI tick while it shows.
        void setContent (const juce::String& title, const juce::String& subtitle, juce::Colour accent, bool clickable,
                         bool besideFader);
        void setEnabledLook (bool enabled);
        int getRepaintRequests() const noexcept { return repaintRequests; }
        juce::Rectangle<int> headerStrip() const { return getLocalBounds().withHeight (juce::jmin (getHeight(), 28)); }

        void paint (juce::Graphics&) override;
        void mouseMove (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override;

    private:
        int repaintRequests = 0;
        void requestRepaint()
        {
            ++repaintRequests;
            repaint();
        }
    };

    class EndpointGainReadout : public juce::Component
    {
    public:
        EndpointGainReadout() { setInterceptsMouseClicks (false, false); }
        float valueDb = 0.0f;
        static juce::String valueText (float db);
        void paint (juce::Graphics&) override;
    };

    RackTabComponent();
    ~RackTabComponent() override;

    std::function<void (const RackIntent&)> onIntent;
    std::function<bool (const RackOwner&, const juce::String&)> hasAutomationFor;
    std::function<bool (const RackOwner&)> isSelectedClipOnTrack;
    // The application's cloud sample cache, asked by panels that take cloud samples.
    std::function<void (const juce::String& key, std::function<void (const juce::File&)> onReady)> ensureCloudSampleCached;
    // The audio that may feed an owner's instrument modulator input, and a
    // choice from it (an entry id) for the store.
    std::function<std::vector<Virodad::ModulatorSourceEntry> (const RackOwner&)> modulatorSourcesFor;
    std::function<void (const RackOwner&, int entryId)> chooseModulatorSource;
    // The shell's instrument panel controller (not owned), for slots made from now on.
    void setInstrumentPanelController (RackInstrumentPanelController* c) { chain.instrumentPanelController = c; }
    std::function<int()> clipboardKind;
    // The chain's instrument pane was wired for its slot.
    std::function<void (RackInstrumentPanel&, const InstrumentSlotViewModel&)> onInstrumentPanelBound;
    // What the shell answers for the instrument slot beside the slot's own
    // intents: the status line, the SFZ stars and their filter, preset
    // steps, the modulator source menu, a rack refresh. Filled before the
    // first view model; the slot's controller copies it when it is made.
    RackInstrumentPanelController::Dependencies instrumentServices;

    void setViewModel (RackViewModel v);
    const RackViewModel& getViewModel() const noexcept { return viewModel; }
    RackSlotHost* findSlotHost (RackSlotKind kind, int slotIndex) const { return chain.findSlotHost (kind, slotIndex); }
    // The instrument slot's panel (null while the slot shows a hosted plug-in or there is none).
    RackInstrumentPanel* findInstrumentPanel() const { return chain.findInstrumentPanel(); }
    void showOutputRoutingMenu (juce::Rectangle<int> anchor);
    // What a routing menu choice sends (the menu result without the menu).
    void applyRoutingChoice (int result);

    RackChainComponent& getChain() noexcept { return chain; }
    EndpointPanel& getInputPanel() noexcept { return inputPanel; }
    EndpointPanel& getOutputPanel() noexcept { return outputPanel; }
    Virodad::FineDragSlider& getOutputFader() noexcept { return outputFader; }
    EndpointGainReadout& getGainReadout() noexcept { return gainReadout; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    FreezePill& getFreezePill() noexcept { return freezePill; }

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

private:
    void sendIntent (const RackIntent& intent);
    bool isTrackRack() const { return viewModel.hasRack && !viewModel.owner.isMaster(); }
    std::vector<RackRoutingTargetViewModel> routingChoices() const;
    std::vector<RackRoutingTargetViewModel> currentTargets() const;
    void placeFreezePill();

    // The application's look for the tab's knobs and fader (the rack's
    // small knobs need its rotary drawing); first, so it outlives them.
    CustomLookAndFeel look;
    RackViewModel viewModel;
    EndpointPanel inputPanel{0}, outputPanel{1};
    EndpointGainReadout gainReadout;
    Virodad::FineDragSlider outputFader;
    juce::Viewport viewport;
    RackChainComponent chain;
    FreezePill freezePill;
    bool updatingFromModel = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (RackTabComponent)
};
} // namespace Virodad::Rack

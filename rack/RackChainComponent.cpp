/*
 * Shows a rack as one horizontal row: MIDI effects, instrument, audio effects, with meters and
 * insert buttons in the gaps. setViewModel is the way in; it compares the new model with the held
 * one and either feeds the existing hosts or rebuilds them. slotHosts keeps the model's order,
 * which in-place updates, layout, drop positions and modulation targets rely on. Clicks on the add
 * buttons do not change the model here; they leave through sendIntent with an owner, a kind and an
 * index.
 */
#include "rack/RackChainComponent.h"

#include "effects/framework/InternalEffectProcessor.h"
#include "effects/framework/ModulatableParameterTarget.h"
#include "engine/ModulationBinding.h"
#include "engine/VstModulationBridge.h"
#include "rack/RackInstrumentPanel.h"
#include "rack/RackModulatorPanelController.h"
#include "widgets/MidiMonitorMidiEffect.h"

#include "theme/ThemePalette.h"

namespace Virodad::Rack
{
namespace
{
// Layout and lookup tell hosts apart by the name addHost gave them, so renaming a host changes how
// it is placed and whether it is found.
bool isNamed (const juce::Component& c, const char* name)
{
    return c.getName() == name;
}
} // namespace

RackChainComponent::RackChainComponent()
{
    configureRackControls();
}

RackChainComponent::~RackChainComponent() = default;

void RackChainComponent::sendIntent (const RackIntent& intent)
{
    // Calls a copy, so a handler that replaces onIntent, or causes this component to be deleted,
    // does not destroy the function while it runs.
    if (auto callback = onIntent)
        callback (intent);
}

int RackChainComponent::slotCount (RackSlotKind kind) const
{
    // Kinds other than MidiEffect, the instrument included, give the audio count.
    return kind == RackSlotKind::MidiEffect ? (int)viewModel.midiSlots.size() : (int)viewModel.audioSlots.size();
}

void RackChainComponent::setViewModel (const RackViewModel& v)
{
    // Must run before the assignment below, because it compares v with the model still held.
    const bool same = hasSameStructure (v);
    needsRepaint = needsRepaint || v.hasRack != viewModel.hasRack;
    viewModel = v;
    // Comes before the slot work because resized() reads the buttons' visibility to decide how
    // much room they take.
    updateControlVisibility();
    if (same)
        updateSlotsInPlace();
    else
        rebuildSlots();
}

// Compares identity alone: owner, slot ids, plugin ids and paths, and the instrument's kind.
// Levels, colour and title are left out, so a change in those keeps the hosts and their panels
// alive.
bool RackChainComponent::hasSameStructure (const RackViewModel& v) const
{
    const auto& o = viewModel;
    // Without a rack on either side the structure matches only when no hosts remain; gaining or
    // losing a rack counts as a change.
    if (!o.hasRack || !v.hasRack)
        return o.hasRack == v.hasRack && slotHosts.empty();
    if (!(o.owner == v.owner) || o.midiSlots.size() != v.midiSlots.size() ||
        o.audioSlots.size() != v.audioSlots.size() || o.instrument.has_value() != v.instrument.has_value())
        return false;
    // The hosts must also match the held model, one per slot: 2 MIDI effects, an instrument and 3
    // audio effects need 6. The size checks before this let the loops below index both models.
    if (slotHosts.size() != o.midiSlots.size() + o.audioSlots.size() + (o.instrument ? 1u : 0u))
        return false;
    for (size_t i = 0; i < v.midiSlots.size(); ++i)
        if (o.midiSlots[i].slotId != v.midiSlots[i].slotId ||
            o.midiSlots[i].internalPluginId != v.midiSlots[i].internalPluginId)
            return false;
    if (v.instrument)
    {
        const auto &a = *o.instrument, &b = *v.instrument;
        if (a.slotId != b.slotId || a.instrumentKind != b.instrumentKind ||
            a.internalInstrumentId != b.internalInstrumentId || a.pluginPath != b.pluginPath)
            return false;
    }
    for (size_t i = 0; i < v.audioSlots.size(); ++i)
    {
        const auto &a = o.audioSlots[i], &b = v.audioSlots[i];
        if (a.slotId != b.slotId || a.isInternal != b.isInternal || a.internalPluginId != b.internalPluginId ||
            a.pluginPath != b.pluginPath)
            return false;
    }
    return true;
}

// Runs from the constructor and again in each rebuild after removeAllChildren(). The null checks
// keep the existing meter and front buttons, so pointers to them survive a rebuild; adding them
// again makes them children once more.
void RackChainComponent::configureRackControls()
{
    if (instrumentMeter == nullptr)
        instrumentMeter = std::make_unique<InlineAudioMeter>();
    if (frontMidiInsertButton == nullptr)
        frontMidiInsertButton = std::make_unique<InsertPlusButton>();
    if (frontAudioInsertButton == nullptr)
        frontAudioInsertButton = std::make_unique<InsertPlusButton>();
    addAndMakeVisible (*instrumentMeter);
    addAndMakeVisible (*frontMidiInsertButton);
    addAndMakeVisible (*frontAudioInsertButton);
    addAndMakeVisible (appendMidiButton);
    addAndMakeVisible (appendAudioButton);
    styleAppendButton (appendMidiButton);
    styleAppendButton (appendAudioButton);
    appendMidiButton.setTooltip ("Add a MIDI effect");
    appendAudioButton.setTooltip ("Add an audio effect");

    // Takes the index as a function evaluated at the click, so an append button uses the slot
    // count of that moment and not the count when it was wired. The returned handler holds copies
    // of kind and index, which outlive this call.
    const auto adder = [this] (RackSlotKind kind, std::function<int()> index)
    {
        return [this, kind, index]
        {
            if (viewModel.hasRack)
                sendIntent (AddSlotIntent{viewModel.owner, kind, index()});
        };
    };
    frontMidiInsertButton->onClick = adder (RackSlotKind::MidiEffect, [] { return 0; });
    frontAudioInsertButton->onClick = adder (RackSlotKind::AudioEffect, [] { return 0; });
    appendMidiButton.onClick = adder (RackSlotKind::MidiEffect, [this] { return (int)viewModel.midiSlots.size(); });
    appendAudioButton.onClick = adder (RackSlotKind::AudioEffect, [this] { return (int)viewModel.audioSlots.size(); });
}

void RackChainComponent::updateControlVisibility()
{
    const bool r = viewModel.hasRack, m = viewModel.isInstrumentTrack;
    appendMidiButton.setVisible (r && m);
    appendAudioButton.setVisible (r);
    // A front button inserts before the first slot, so it needs one to exist; with an empty
    // section the append button does the same job. MIDI controls also need an instrument track.
    frontMidiInsertButton->setVisible (r && m && !viewModel.midiSlots.empty());
    frontAudioInsertButton->setVisible (r && !viewModel.audioSlots.empty());
    instrumentMeter->setVisible (r);
}

// Makes one meter and one insert button per effect slot, with matching indices in the two vectors.
// Changing the number of slots changes the structure, so these are remade before a captured index
// could go stale.
void RackChainComponent::rebuildInsertControls()
{
    midiMeters.clear();
    audioMeters.clear();
    midiInsertButtons.clear();
    audioInsertButtons.clear();
    for (size_t i = 0; i < viewModel.midiSlots.size(); ++i)
    {
        addAndMakeVisible (*midiMeters.emplace_back (std::make_unique<InlineMidiMeter>()));
        // Added after its meter and so in front of it: resized() puts both in the same gap, and
        // the button has to receive the click.
        auto& b = *midiInsertButtons.emplace_back (std::make_unique<InsertPlusButton>());
        // The button after slot 0 inserts at index 1, the place directly behind it.
        b.onClick = [this, i] { sendIntent (AddSlotIntent{viewModel.owner, RackSlotKind::MidiEffect, (int)i + 1}); };
        addAndMakeVisible (b);
    }
    for (size_t i = 0; i < viewModel.audioSlots.size(); ++i)
    {
        addAndMakeVisible (*audioMeters.emplace_back (std::make_unique<InlineAudioMeter>()));
        auto& b = *audioInsertButtons.emplace_back (std::make_unique<InsertPlusButton>());
        b.onClick = [this, i] { sendIntent (AddSlotIntent{viewModel.owner, RackSlotKind::AudioEffect, (int)i + 1}); };
        addAndMakeVisible (b);
    }
}

// Wires the host's callbacks and appends it; the add functions then hand the view model to
// slotHosts.back(), so the host already has its callbacks when the first model arrives.
void RackChainComponent::addHost (RackSlotKind kind, const char* name)
{
    auto host = std::make_unique<RackSlotHost> (kind);
    host->setName (name);
    host->onIntent = [this] (const RackIntent& i) { handleSlotIntent (i); };
    host->getRackColour = [this] { return viewModel.colour; };
    host->getRackTitle = [this] { return viewModel.title; };
    // This hook and the next two are passed on only if set by now. One assigned later reaches
    // hosts made by a later rebuild.
    if (hasAutomationFor)
        host->hasAutomationFor = [this] (const RackOwner& o, const juce::String& id)
        { return hasAutomationFor (o, id); };
    if (isSelectedClipOnTrack)
        host->isSelectedClipOnTrack = [this] (const RackOwner& o) { return isSelectedClipOnTrack (o); };
    if (ensureCloudSampleCached)
        host->ensureCloudSampleCached =
            [this] (const juce::String& key, std::function<void (const juce::File&)> onReady)
        { ensureCloudSampleCached (key, std::move (onReady)); };
    // The two modulator source hooks are looked up at each call instead, so they may be set after
    // the host exists. Without one, the list is empty and a choice does nothing.
    host->modulatorSourcesFor = [this] (const RackOwner& o)
    { return modulatorSourcesFor ? modulatorSourcesFor (o) : std::vector<Virodad::ModulatorSourceEntry>{}; };
    host->chooseModulatorSource = [this] (const RackOwner& o, int id)
    {
        if (chooseModulatorSource)
            chooseModulatorSource (o, id);
    };
    host->instrumentServices = instrumentServices;
    host->setInstrumentPanelController (instrumentPanelController);
    addAndMakeVisible (*host);
    slotHosts.push_back (std::move (host));
}

void RackChainComponent::addMidiSlot (const MidiEffectSlotViewModel& v)
{
    addHost (RackSlotKind::MidiEffect, "midi");
    slotHosts.back()->setMidiSlot (v);
}

void RackChainComponent::addInstrumentSlot (const InstrumentSlotViewModel& v)
{
    addHost (RackSlotKind::Instrument, "instrument");
    // Set before the slot is handed over, so that a panel installed during that call is bound as
    // well.
    slotHosts.back()->onInstrumentPanelInstalled =
        [this] (RackInstrumentPanel& panel, const InstrumentSlotViewModel& slot)
    { bindRackInstrumentPanel (panel, slot); };
    slotHosts.back()->setInstrumentSlot (v);
}

void RackChainComponent::addAudioSlot (const AudioEffectSlotViewModel& v)
{
    addHost (RackSlotKind::AudioEffect, "audio");
    slotHosts.back()->setAudioSlot (v);
}

void RackChainComponent::bindRackInstrumentPanel (RackInstrumentPanel& panel, const InstrumentSlotViewModel& v)
{
    // The instrument's modulators may also drive the later effects and the sidebar's volume and pan.
    panel.getModulationTargets = [this, safe = juce::Component::SafePointer<RackInstrumentPanel> (&panel)]
    {
        // The order of this list is a contract with resolveLaterSlotTarget: root 0 is the
        // instrument's own content and root 1 is the first audio effect.
        std::vector<juce::Component*> roots;
        auto* p = safe.getComponent();
        // The safe pointer turns null once the panel is deleted, and the list is then empty.
        if (p == nullptr)
            return roots;
        if (auto* content = p->getContentPanel())
            roots.push_back (content);
        else
            roots.push_back (p);
        // A host without a panel stands in for itself, so the effects after it keep their root
        // numbers.
        for (auto* host : audioHostsInOrder())
            roots.push_back (host->getPanel() != nullptr ? host->getPanel() : host);
        // The sidebar comes last, so its knobs do not shift the audio effects' positions.
        p->sidebar.collectKnobs (roots);
        return roots;
    };
    if (auto* strip = panel.modulatorStrip)
        strip->targetResolver = [this] (const RackSlotStyle::ModulatorConnection& c, RackModulatorPanelController& from)
        { return resolveLaterSlotTarget (c, from); };

    // Runs after the panel's own hooks are set, so the listener sees a panel that is already
    // wired, and may replace them.
    if (auto bound = onInstrumentPanelBound)
        bound (panel, v);
}

// The result's index is also the index into viewModel.audioSlots, because rebuildSlots adds audio
// hosts in the model's order.
std::vector<RackSlotHost*> RackChainComponent::audioHostsInOrder() const
{
    std::vector<RackSlotHost*> hosts;
    for (const auto& host : slotHosts)
        if (host != nullptr && isNamed (*host, "audio"))
            hosts.push_back (host.get());
    return hosts;
}

// Finds the parameter a connection drives in an audio effect: first the effect's index, from the
// stored root or from the connected control, then the parameter by its id. An empty result means
// the connection belongs to no audio effect here or its parameter is not available.
RackModulatorPanelController::ResolvedTarget
RackChainComponent::resolveLaterSlotTarget (const RackSlotStyle::ModulatorConnection& c,
                                            const RackModulatorPanelController& from) const
{
    const auto hosts = audioHostsInOrder();
    // Root 0 is the instrument, so root 3 means audio effect 2. A root of 0 or less leaves n
    // negative unless the search below finds an effect.
    int n = c.scopeRootIndex - 1;
    if (c.scopeRootIndex <= 0)
    {
        // Without a stored root, the effect whose panel holds the connected control.
        juce::Component* target = nullptr;
        // The connection is recognised by its address, so c must refer to the element inside
        // from's own slots; an equal copy would not be found.
        const auto& slots = from.getSlots();
        for (int s = 0; s < (int)slots.size() && target == nullptr; ++s)
            for (int i = 0; i < (int)slots[(size_t)s].connections.size(); ++i)
                if (&slots[(size_t)s].connections[(size_t)i] == &c)
                    target = from.getConnectionTarget (s, i);
        if (target != nullptr)
            for (int h = 0; h < (int)hosts.size(); ++h)
            {
                // The same choice of panel or host as in getModulationTargets, so both name the
                // same root.
                auto* root = hosts[(size_t)h]->getPanel() != nullptr ? hosts[(size_t)h]->getPanel() : hosts[(size_t)h];
                if (root == target || root->isParentOf (target))
                {
                    n = h;
                    break;
                }
            }
    }
    // Also turns away roots past the effects: with 2 audio slots, root 3 gives n = 2 and an empty
    // result.
    if (n < 0 || n >= (int)viewModel.audioSlots.size())
        return {};
    const auto& slot = viewModel.audioSlots[(size_t)n];
    // An effect with its own processor is answered from that alone; the null bridge and index -1
    // mark a target with no hosted parameter behind it.
    if (slot.processor != nullptr)
    {
        const auto r = findModulatableTarget (slot.processor->getModulatableParameters(), c.paramId);
        return {r.value, r.minimum, r.maximum, nullptr, -1, r.ramp, r.scale};
    }
    // For a hosted plugin the bridge's list is searched by id, and entries without a target are
    // passed over. The bridge and the hosted index go along with the result.
    if (slot.engineAux != nullptr && slot.modulationBridge != nullptr)
        for (const auto& t : slot.modulationBridge->targets)
            if (t.id == c.paramId && t.target != nullptr)
                return {t.target, t.minimum, t.maximum, slot.modulationBridge, hostedParameterIndex (c.paramId),
                        t.ramp,   t.scale};
    return {};
}

// Throws away the hosts with their meters and buttons and builds the row again from the held
// model. The order matters: hosts first, then insert controls, then meter levels, and resized()
// last, when everything it places exists.
void RackChainComponent::rebuildSlots()
{
    ++rebuildCount;
    // Notes or bends held on a MIDI monitor end before its host goes.
    for (auto& host : slotHosts)
        if (auto* monitor = dynamic_cast<MidiMonitorMidiEffect*> (host->getPanel()))
            monitor->releaseHeldPreview();
    slotHosts.clear();
    midiInsertButtons.clear();
    audioInsertButtons.clear();
    midiMeters.clear();
    audioMeters.clear();
    // Takes off the lasting controls as well, which is why configureRackControls() follows at
    // once.
    removeAllChildren();
    configureRackControls();
    updateControlVisibility();
    if (viewModel.hasRack)
    {
        for (const auto& s : viewModel.midiSlots)
            addMidiSlot (s);
        if (viewModel.instrument)
            addInstrumentSlot (*viewModel.instrument);
        for (const auto& s : viewModel.audioSlots)
            addAudioSlot (s);
        rebuildInsertControls();
        updateMeters();
        refreshSelection();
        resized();
        needsRepaint = false;
    }
    repaint();
}

// Walks hosts and slots in step, MIDI, instrument, audio, and hands each slot to the host at its
// position. If the two run out of step, it gives up and rebuilds.
void RackChainComponent::updateSlotsInPlace()
{
    size_t i = 0;
    for (const auto& s : viewModel.midiSlots)
    {
        if (i >= slotHosts.size())
            return rebuildSlots();
        slotHosts[i++]->setMidiSlot (s);
    }
    if (viewModel.instrument)
    {
        if (i >= slotHosts.size())
            return rebuildSlots();
        slotHosts[i++]->setInstrumentSlot (*viewModel.instrument);
    }
    for (const auto& s : viewModel.audioSlots)
    {
        if (i >= slotHosts.size())
            return rebuildSlots();
        slotHosts[i++]->setAudioSlot (s);
    }
    if (i != slotHosts.size())
        return rebuildSlots();
    refreshSelection();
    // A host's width may differ after its update, so the row is laid out again even though no host
    // was added.
    resized();
    updateMeters();
    // paint() depends on the model through hasRack alone, so ordinary updates, such as new levels,
    // do not repaint the whole row.
    if (needsRepaint)
    {
        needsRepaint = false;
        repaint();
    }
}

void RackChainComponent::updateMeters()
{
    const auto c = ThemePalette::instance().accent.primary;
    instrumentMeter->setLevels (viewModel.instrumentLevels.peakLeft, viewModel.instrumentLevels.peakRight, c);
    // Stops at the shorter of slots and meters, so a call before the meters are rebuilt stays
    // within both.
    for (size_t i = 0; i < viewModel.midiSlots.size() && i < midiMeters.size(); ++i)
        midiMeters[i]->setActivity (viewModel.midiSlots[i].activity, c);
    for (size_t i = 0; i < viewModel.audioSlots.size() && i < audioMeters.size(); ++i)
        audioMeters[i]->setLevels (viewModel.audioSlots[i].levelLeft, viewModel.audioSlots[i].levelRight, c);
}

// Matches on the host's own slot reference and not on its place in slotHosts, so slotIndex counts
// within its kind. Returns null if nothing matches.
RackSlotHost* RackChainComponent::findSlotHost (RackSlotKind kind, int slotIndex) const
{
    for (const auto& h : slotHosts)
        if (h->getKind() == kind && h->getSlotRef().slotIndex == slotIndex)
            return h.get();
    return nullptr;
}

RackInstrumentPanel* RackChainComponent::findInstrumentPanel() const
{
    // Stops at the first instrument host; the result is null if that host has no panel or one of
    // another type.
    for (const auto& h : slotHosts)
        if (h != nullptr && isNamed (*h, "instrument"))
            return dynamic_cast<RackInstrumentPanel*> (h->getPanel());
    return nullptr;
}

InsertPlusButton* RackChainComponent::getFrontInsertButton (RackSlotKind kind) const
{
    return kind == RackSlotKind::MidiEffect ? frontMidiInsertButton.get() : frontAudioInsertButton.get();
}

InsertPlusButton* RackChainComponent::getInsertButtonAfter (RackSlotKind kind, int index) const
{
    const auto& v = kind == RackSlotKind::MidiEffect ? midiInsertButtons : audioInsertButtons;
    return index >= 0 && index < (int)v.size() ? v[(size_t)index].get() : nullptr;
}

// Places the row from left to right with a running cursor. slotStartX and getContentWidth repeat
// this arithmetic without reading bounds, so a width or gap changed here has to change there too.
void RackChainComponent::resized()
{
    const auto b = getLocalBounds();
    int cursor = b.getX() + 12;
    const int top = b.getY() + 10;
    // Height 300 gives hosts of 280 from y = 10 and meters of 240 from y = 30. Hosts stop growing
    // at 320.
    const int H = juce::jmin (juce::jmax (b.getHeight() - 20, 0), 320);
    const int meterTop = b.getY() + 30, meterHeight = juce::jmax (H - 40, 20);
    size_t m = 0, a = 0;
    const bool hasInstrument = viewModel.instrument.has_value();
    for (const auto& hp : slotHosts)
    {
        if (hp == nullptr)
            continue;
        auto& h = *hp;
        if (isNamed (h, "midi") && m == 0 && frontMidiInsertButton->isVisible())
        {
            frontMidiInsertButton->setBounds (cursor - 4, top + (H - 22) / 2, 22, 22);
            cursor += 18;
        }
        // The append button for MIDI sits just before the instrument: 44 pixels plus a gap of 4.
        if (isNamed (h, "instrument") && appendMidiButton.isVisible())
        {
            appendMidiButton.setBounds (cursor, top + (H - 60) / 2, 44, 60);
            cursor += 48;
        }
        // Without an instrument its meter moves in front of the first audio effect.
        if (isNamed (h, "audio") && a == 0 && !hasInstrument)
        {
            instrumentMeter->setBounds (cursor, meterTop, 14, meterHeight);
            instrumentMeter->setVisible (true);
            cursor += 18;
        }
        const int width = h.getSlotWidth();
        h.setBounds (cursor, top, width, H);
        const int right = cursor + width;
        if (isNamed (h, "midi"))
        {
            if (m < midiMeters.size())
            {
                midiMeters[m]->setBounds (right + 4, meterTop, 14, meterHeight);
                midiMeters[m]->setVisible (true);
            }
            if (m < midiInsertButtons.size())
            {
                midiInsertButtons[m]->setBounds (right, top + (H - 22) / 2, 22, 22);
                // Hidden after the last MIDI slot, where the append button already adds at the
                // same index.
                midiInsertButtons[m]->setVisible (m + 1 < viewModel.midiSlots.size());
            }
            // The gap of 22 is the 14 pixel meter with 4 on either side; the insert button covers
            // its full width.
            cursor = right + 22;
            ++m;
        }
        else if (isNamed (h, "instrument"))
        {
            instrumentMeter->setBounds (right + 4, meterTop, 14, meterHeight);
            instrumentMeter->setVisible (true);
            cursor = right + 22;
        }
        else if (isNamed (h, "audio"))
        {
            if (a < audioMeters.size())
            {
                audioMeters[a]->setBounds (right + 4, meterTop, 14, meterHeight);
                audioMeters[a]->setVisible (true);
            }
            if (a < audioInsertButtons.size())
            {
                audioInsertButtons[a]->setBounds (right, top + (H - 22) / 2, 22, 22);
                audioInsertButtons[a]->setVisible (a + 1 < viewModel.audioSlots.size());
            }
            cursor = right + 22;
            ++a;
        }
        else
            cursor = right + 4;
    }
    // With neither an instrument nor audio effects the loop has not placed this meter, so it goes
    // at the end of the row.
    if (!hasInstrument && viewModel.audioSlots.empty())
    {
        instrumentMeter->setBounds (cursor, meterTop, 14, meterHeight);
        instrumentMeter->setVisible (viewModel.hasRack);
        cursor += 18;
    }
    // Has to follow the loop: the button is centred on the instrument meter, whose position is
    // settled there or just above.
    if (frontAudioInsertButton->isVisible())
    {
        const int centre = instrumentMeter->getX() + instrumentMeter->getWidth() / 2;
        frontAudioInsertButton->setBounds (centre - 11, top + (H - 22) / 2, 22, 22);
    }
    if (appendAudioButton.isVisible())
        appendAudioButton.setBounds (cursor, top + (H - 60) / 2, 44, 60);
    for (size_t i = m; i < midiMeters.size(); ++i)
        midiMeters[i]->setVisible (false);
    for (size_t i = a; i < audioMeters.size(); ++i)
        audioMeters[i]->setVisible (false);
}

// Gives the left edge of the host at chain position p, counted across the sections, from the slot
// widths.
int RackChainComponent::slotStartX (int p) const
{
    // The margin of 12 grows by 18 for the front insert button, or by 48 for the append button
    // when an instrument track has no MIDI effects.
    int x = !viewModel.midiSlots.empty() ? 30 : viewModel.isInstrumentTrack ? 60 : 12;
    if (!viewModel.instrument)
        x += 18;
    const int lastMidi = (int)viewModel.midiSlots.size() - 1;
    for (int i = 0; i < p; ++i)
    {
        // A missing host counts as 128 wide plus a gap of 4, the width insertionIndexAt also
        // assumes.
        if (i >= (int)slotHosts.size() || slotHosts[(size_t)i] == nullptr)
        {
            x += 132;
            continue;
        }
        const auto& h = *slotHosts[(size_t)i];
        const int a = x + h.getSlotWidth() + 4;
        if (isNamed (h, "midi") && i == lastMidi && viewModel.isInstrumentTrack)
            x = a + 66;
        else if (isNamed (h, "midi") || isNamed (h, "instrument") || isNamed (h, "audio"))
            x = a + 18;
        else
            x = a;
    }
    return x;
}

int RackChainComponent::getContentWidth() const
{
    if (!viewModel.hasRack)
        return 24;
    // Sums the fixed parts: 12 left margin, 18 front MIDI button, 48 append MIDI, 18 instrument
    // meter, 44 append audio and 16 at the right. The meter is counted here, so an instrument host
    // adds 4 where others add 22.
    int w = 156;
    if (viewModel.midiSlots.empty())
        w -= 18;
    if (!viewModel.isInstrumentTrack)
        w -= 48;
    for (const auto& h : slotHosts)
        w += h == nullptr ? 132 : h->getSlotWidth() + (isNamed (*h, "instrument") ? 4 : 22);
    return w;
}

int RackChainComponent::insertionIndexAt (int x, RackSlotKind kind) const
{
    int count = 0, first = 0;
    if (kind == RackSlotKind::AudioEffect)
    {
        count = (int)viewModel.audioSlots.size();
        // Audio positions start behind the MIDI effects and the instrument: with 2 and 1 of them,
        // the first audio effect is at position 3.
        first = (int)viewModel.midiSlots.size() + (viewModel.instrument ? 1 : 0);
    }
    else
        count = (int)viewModel.midiSlots.size();
    for (int k = 0; k < count; ++k)
    {
        const int p = first + k;
        const int w =
            p < (int)slotHosts.size() && slotHosts[(size_t)p] != nullptr ? slotHosts[(size_t)p]->getSlotWidth() : 128;
        // The first slot whose middle lies right of x gives the index. For a slot from 722 to
        // 1022, x = 800 inserts before it and x = 900 after it; past the last middle the result is
        // count.
        if (x < slotStartX (p) + w / 2)
            return k;
    }
    return count;
}

void RackChainComponent::setDropIndicator (RackSlotKind kind, int index)
{
    dropKind = kind;
    dropIndex = index;
    repaint();
}

void RackChainComponent::clearDropIndicator()
{
    // A negative dropIndex means no indicator, so repeated clears cost no repaint.
    if (dropIndex >= 0)
    {
        dropIndex = -1;
        repaint();
    }
}

void RackChainComponent::paint (juce::Graphics& g)
{
    if (!viewModel.hasRack)
    {
        g.setColour (juce::Colours::white.withAlpha (0.45f));
        g.setFont (13.0f);
        g.drawText ("No rack selected", getLocalBounds(), juce::Justification::centred, true);
        return;
    }
    const float cy = (float)getHeight() * 0.5f;
    g.setColour (juce::Colour (0xff252525));
    // Chevrons stand 80 pixels apart and show where no child covers them. At width 300 they start
    // at 32, 112, 192 and 272.
    for (int e = 32; e < getWidth() - 24; e += 80)
    {
        juce::Path chevron;
        chevron.startNewSubPath ((float)e, cy - 10.0f);
        chevron.lineTo ((float)e + 12.0f, cy);
        chevron.lineTo ((float)e, cy + 10.0f);
        g.strokePath (chevron,
                      juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}
} // namespace Virodad::Rack

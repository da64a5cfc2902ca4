/*
 * Holds a rack slot's look, mix, pan and mapping place for an effect editor and passes the user's
 * actions to the owner's callbacks. Values the owner pushes in are stored and shown silently,
 * while edits leave through mixEditedByUser, panEditedByUser and publishStateToOwner, so an update
 * does not echo. One display refresh hook serves both the knobs and notifyStateChanged. The
 * processor and the bridge are reached through liveness checks.
 */
#include "widgets/InternalEffectComponent.h"

#include "widgets/MappedKnob.h"
#include "widgets/PresetBar.h"
#include "widgets/RackSidebarComponent.h"
#include "widgets/ThemedButtons.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"

// Runs the layout hook even for an unchanged flag, so a repeated call lays the panel out again.
void InternalEffectComponent::setLayoutFlag (bool large)
{
    largeLayout = large;
    layoutFlagChanged();
}

namespace
{
// Stores the value and tells whether it differed. Floats compare exactly: 0.5 over 0.5 is no
// change, 0.5001 over 0.5 is one.
template <typename T>
bool changeTo (T& field, T value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}
} // namespace

void InternalEffectComponent::setMuted (bool value)
{
    if (!changeTo (muted, value))
        return;
    updateMutedLook();
    repaint();
}

void InternalEffectComponent::setBypassed (bool value)
{
    if (!changeTo (bypassed, value))
        return;
    // isDrawnMuted joins both flags, so lifting the bypass of a slot that is also muted leaves it
    // dimmed.
    updateMutedLook();
    repaint();
}
void InternalEffectComponent::updateMutedLook()
{
    // Every button of the panel, the sidebar's included, reads as muted with the slot.
    Virodad::ThemedControls::applyMutedLookRecursively (*this, isDrawnMuted());
    // Comes after the recursive look, so an editor's override can still adjust single controls.
    updateEnabledStates();
}

void InternalEffectComponent::setSoloed (bool value) { if (changeTo (soloed, value)) repaint(); }
// The panel's own knob follows unless the user holds it.
void InternalEffectComponent::setMix (float value)
{
    if (!changeTo (mix, value))
        return;
    // A held knob keeps its position, but the new mix is stored all the same.
    if (auto* own = getSlotSidebar(); own != nullptr && !own->mixKnob.isMouseButtonDown())
        own->mixKnob.setValue (value, juce::dontSendNotification);
    repaint();
}

void InternalEffectComponent::setPan (float value)
{
    if (!changeTo (pan, value))
        return;
    if (auto* own = getSlotSidebar(); own != nullptr && !own->panKnob.isMouseButtonDown())
        own->panKnob.setValue (value, juce::dontSendNotification);
    repaint();
}
// Stores before reporting, so an owner that answers with setMix of the same value meets the
// unchanged test and the exchange ends there.
void InternalEffectComponent::mixEditedByUser (float value)
{
    mix = value;
    if (onMixChanged)
        onMixChanged (value);
}

void InternalEffectComponent::panEditedByUser (float value)
{
    pan = value;
    if (onPanChanged)
        onPanChanged (value);
}

void InternalEffectComponent::addStyledLabel (juce::Label& label, const juce::String& text)
{
    addAndMakeVisible (label);
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (juce::Font (10.0f, juce::Font::bold));
}

// The stored mix and pan stay as they are; only the knobs' markers are told.
void InternalEffectComponent::setMixPanModulation (float mixValue, float panValue)
{
    if (auto* own = getSlotSidebar())
    {
        own->mixKnob.showParameterDisplayValue (mixValue);
        own->panKnob.showParameterDisplayValue (panValue);
    }
}

void InternalEffectComponent::setAccentColour (juce::Colour value) { if (changeTo (accent, value)) repaint(); }
void InternalEffectComponent::setSelected (bool value) { if (changeTo (selected, value)) repaint(); }

// The reference is renewed before the hook, so an override of boundProcessorChanged can already
// use getLiveProcessor. The hook also runs when null or the same processor is bound.
void InternalEffectComponent::setBoundProcessor (InternalEffectProcessor* p)
{
    processorRef.reset (p);
    boundProcessorChanged();
}

void InternalEffectComponent::setModulationBridge (VstModulationBridge* b, AliveToken token)
{
    bridge = b;
    // Without a bridge the token is dropped too, so the panel does not keep the shared flag alive.
    bridgeToken = b != nullptr ? std::move (token) : AliveToken();
}

InternalEffectProcessor* InternalEffectComponent::getLiveProcessor() const noexcept
{
    return processorRef.get();
}

// The shared flag can outlive the bridge, so it is tested before the raw pointer is handed out. A
// missing token counts as a dead bridge. Ask again for each use instead of keeping the result.
VstModulationBridge* InternalEffectComponent::getLiveBridge() const noexcept
{
    return bridgeToken != nullptr && bridgeToken->load() ? bridge : nullptr;
}

int InternalEffectComponent::getFullWidth() const
{
    if (isCollapsed())
        return getCollapsedWidth();
    // The strip's width may depend on the current height, so set the height before asking.
    return getModulatorStripWidth (getHeight()) + getPanelWidth();
}

void InternalEffectComponent::publishStateToOwner()
{
    if (onStateChanged != nullptr)
        onStateChanged (getState());
}

void InternalEffectComponent::notifyStateChanged()
{
    runStateChangedHook();
    publishStateToOwner();
}

// An empty function switches the refresh off: hooks already placed on knobs stay, but look the
// function up when they run and then do nothing.
void InternalEffectComponent::setOnStateChanged (std::function<void()> refresh)
{
    visualizerRefresh = std::move (refresh);
    wireVisualizerRefreshToKnobs();
}

void InternalEffectComponent::wireVisualizerRefreshToKnobs()
{
    if (!visualizerRefresh)
        return;
    // A knob that has a hook of its own keeps it. The hook runs before the
    // editor stores the knob's value, so the display refreshes on the next
    // message, from the stored state.
    const juce::Component::SafePointer<InternalEffectComponent> self (this);
    // A std::function, so that the lambda can call itself by name. The walk may be repeated: a
    // knob hooked earlier now has a hook and is passed over.
    std::function<void (juce::Component&)> walk = [&] (juce::Component& c) {
        if (auto* knob = dynamic_cast<MappedKnob*> (&c); knob != nullptr && !knob->onValueChangedHook)
            knob->onValueChangedHook = [self] {
                // The panel may be deleted before the message arrives, hence the safe pointer,
                // tested inside the call.
                juce::MessageManager::callAsync ([self] {
                    if (self != nullptr)
                        self->runStateChangedHook();
                });
            };
        for (auto* child : c.getChildren())
            walk (*child);
    };
    walk (*this);
}

void InternalEffectComponent::childrenChanged()
{
    ModulatableSlotComponent::childrenChanged();
    // Hooks knobs that arrive after the refresh was set. JUCE reports direct children only, so a
    // knob added deeper down is found at the next walk.
    wireVisualizerRefreshToKnobs();
}

void InternalEffectComponent::setMappingContext (bool isMaster, juce::int64 trackId)
{
    // The first call counts as a change even if it passes the defaults, false and 0.
    const bool changed = !mappingContextSet || mappingIsMaster != isMaster || mappingTrackId != trackId;
    mappingIsMaster = isMaster;
    mappingTrackId = trackId;
    mappingContextSet = true;
    if (changed)
        updateSidebarMappingIds();
}

void InternalEffectComponent::setSlotIndex (int index)
{
    if (slotIndex == index && mappingContextSet)
        return;
    slotIndex = index;
    updateSidebarMappingIds();
}

// Slot 2 of track 7 gives "rack/track/7/effect/2/volume" and the same with "/pan"; on the master
// the prefix is "rack/master/effect/2". A negative slot, or track id 0 off the master, is no
// place.
void InternalEffectComponent::updateSidebarMappingIds()
{
    auto* own = getSlotSidebar();
    if (own == nullptr)
        return;
    juce::String prefix;
    if (slotIndex >= 0 && mappingIsMaster)
        prefix = "rack/master/effect/" + juce::String (slotIndex);
    else if (slotIndex >= 0 && mappingTrackId != 0)
        prefix = "rack/track/" + juce::String (mappingTrackId) + "/effect/" + juce::String (slotIndex);
    // Cleared and not left alone, or the knobs would stay mapped to the slot's former place.
    if (prefix.isEmpty())
    {
        own->setKnobMapping (0, {}, {});
        own->setKnobMapping (1, {}, {});
        return;
    }
    own->setKnobMapping (0, prefix + "/volume", "slot_mix");
    own->setKnobMapping (1, prefix + "/pan", "slot_pan");
}

void InternalEffectComponent::mouseDown (const juce::MouseEvent& e)
{
    // The modulator handler is asked first, for a child's press too. A press on a child ends here,
    // so turning a knob does not arm a slot drag.
    if (handleModulatorMouseDown (e, 0) || e.eventComponent != this)
    {
        dragArmed = false; // the strip's, or a child control's
        return;
    }
    dragArmed = true;
    if (e.mods.isPopupMenu())
    {
        // The owner gets a one-pixel anchor at the pointer, in screen coordinates.
        if (onContextMenuRequested)
            onContextMenuRequested ({e.getScreenX(), e.getScreenY(), 1, 1});
        return;
    }
    // Only the sidebar column (or a collapsed panel) selects; elsewhere the press only arms a drag.
    beginBackgroundPress (e, selected, isCollapsed() || e.x < 26);
}

void InternalEffectComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (!continueBackgroundDrag (e, false))
        return;
    // A null source makes getLocalPoint read the position as screen coordinates. The reference is
    // a raw pointer, so the owner must clear it before deleting that component.
    if (onDragOutside && dragOutsideReference != nullptr
        && !dragOutsideReference->getLocalBounds().contains (dragOutsideReference->getLocalPoint (nullptr, e.getScreenPosition())))
    {
        // Handed over whole: the move out of the chain is not a move along it.
        cancelBackgroundDrag();
        onDragOutside (e);
        return;
    }
    // Screen x keeps its meaning even if the owner moves the panel during the drag.
    if (onDragMoved)
        onDragMoved (e.getScreenX());
}

void InternalEffectComponent::mouseUp (const juce::MouseEvent& e) { endBackgroundPress (e, slotIndex); }

void InternalEffectComponent::paintChrome (juce::Graphics& g) const
{
    if (isCollapsed())
        paintBackground (g);
    else
        paintOverlay (g);
    // Drawn last, or the ground would cover it.
    paintTitle (g, getDisplayName());
}

void InternalEffectComponent::runStateChangedHook()
{
    if (visualizerRefresh)
        visualizerRefresh();
}

void InternalEffectComponent::resetToDefaults()
{
    const auto defaults = getDefaultState();
    if (defaults.isVoid())
        return;
    setState (defaults);
    // Reports to the owner only; the display refresh hook is not run from here.
    publishStateToOwner();
}

// The bar's callbacks hold the panel through a safe pointer, so they may be called after it is
// gone: the modulator state is then void and loaded slots are ignored.
void InternalEffectComponent::connectPresetBarToModulators (PresetBar& bar)
{
    const juce::Component::SafePointer<InternalEffectComponent> self (this);
    bar.getModulatorState = [self]
    {
        return self != nullptr ? self->getModulatorsAsVar() : juce::var();
    };
    bar.runPresetLoad = [self] (const std::function<void()>& load)
    {
        if (self != nullptr && self->runPresetLoadAsOneStep)
            self->runPresetLoadAsOneStep (load);
        else
            load();
    };
    bar.onLoadModulatorState = [self] (const juce::var& slots)
    {
        if (self == nullptr || self->keepModulatorsOnPresetLoad)
            return;
        // Called through a copy, which stays valid if the call replaces the callback or deletes
        // the panel.
        if (const auto owner = self->onPresetModulatorsLoaded)
        {
            owner (slots);
            return;
        }
        self->setModulatorsFromVar (slots);
        // The preset's state may still rebuild the panel's controls: bind after it.
        juce::MessageManager::callAsync ([self]
        {
            if (self != nullptr)
                self->rebindConnectionTargets ({ self.getComponent() });
        });
    };
}

void InternalEffectComponent::layoutSidebar() { refreshControlStates(); }

void InternalEffectComponent::layoutSidebarAndGetContentArea (juce::Rectangle<int>& area)
{
    refreshControlStates();
    // The area is already inset, so 4 less than the title row comes off: 18 for the default 22.
    // The limits keep a row under 4 from adding height and a 10 high area from losing more than
    // 10.
    area.removeFromTop (juce::jmin (area.getHeight(), juce::jmax (0, titleRowHeight - 4)));
}

void InternalEffectComponent::paintBackground (juce::Graphics& g) const
{
    Virodad::fillThemedPanel (g, getLocalBounds().toFloat(), 4.0f, 0.85f, isDrawnMuted() ? 0.2f : 1.0f);
}

void InternalEffectComponent::paintOverlay (juce::Graphics& g) const
{
    Virodad::fillThemedPanel (g, getLocalBounds().toFloat(), 4.0f, 1.0f, isDrawnMuted() ? 0.2f : 1.0f);
}

void InternalEffectComponent::paintTitle (juce::Graphics& g, const juce::String& name) const
{
    const auto title = numberedTitle (name);
    g.setColour (ThemePalette::instance().text.title);
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    const auto bounds = getLocalBounds();
    if (!isCollapsed())
    {
        g.drawText (title, bounds.withHeight (titleRowHeight).withTrimmedLeft (8), juce::Justification::centredLeft, true);
        return;
    }
    // The narrow strip reads its title upwards from the top, whole.
    const auto b = bounds.toFloat();
    // Restores the transform on return, so later painting is not turned.
    const juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, b.getCentreX(), b.getCentreY()));
    // Width and height are swapped about the same centre, and the quarter turn lays the result
    // over the strip: 30 by 200 becomes 200 by 30 starting at (-85, 85).
    const juce::Rectangle<float> turned (b.getCentreX() - b.getHeight() * 0.5f, b.getCentreY() - b.getWidth() * 0.5f,
                                         b.getHeight(), b.getWidth());
    // The right end turns to the top, so centredRight puts the title's end there.
    g.drawText (title, turned.reduced (8.0f, 0.0f), juce::Justification::centredRight, true);
}

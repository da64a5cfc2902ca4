/*
 * Hosts the editor of one effect type, built by a registry factory from the type id, under an
 * optional header with title, slot box, pin and close button. The owner pushes data in through
 * setProcessor, applySlotState and applyModulatorBinding, and hears back through callbacks. A 20
 * Hz timer carries live data the other way, from the processor to the spectrum and the mapped
 * knobs. The processor pointer is used only while its alive token reads true. For a type without
 * an editor, the state and binding calls return at once and the timer never starts.
 */
#include "widgets/EffectDetailView.h"

#include "Common/ModulatorSlot.h"

#include "effects/framework/InternalEffectProcessor.h"
#include "effects/framework/InternalEffectRegistry.h"
#include "engine/VstModulationBridge.h"
#include "theme/ThemePalette.h"
#include "widgets/MappedKnobSync.h"
#include "widgets/ThemedDialogStyles.h"

#include <array>

namespace Virodad
{
namespace
{
// Serves identity comparison in the binding key only; the pointer is not dereferenced, so null or
// a stale one is fine.
juce::String addressText (const void* pointer)
{
    return juce::String::toHexString ((juce::pointer_sized_int) pointer).toLowerCase();
}

// Clears the flag on every way out of the scope, early returns included. It writes false instead
// of the earlier value, so guards on the same flag must not nest.
struct ScopedFlag
{
    explicit ScopedFlag (bool& f) : flag (f) { flag = true; }
    ~ScopedFlag() { flag = false; }
    bool& flag;
};
} // namespace

EffectDetailView::EffectDetailView (const juce::String& effectTypeId, bool header)
    : UiClockedTimer (this), withHeader (header)
{
    // The registry has to be filled before the lookup. An unknown id or an entry without a factory
    // leaves `editor` null.
    registerAllInternalEffects();
    if (const auto* entry = InternalEffectRegistry::instance().findByTypeId (effectTypeId))
        if (entry->editorFactory != nullptr)
            editor = entry->editorFactory();

    const auto& palette = ThemePalette::instance();
    if (editor != nullptr)
    {
        addAndMakeVisible (*editor);
        editor->setLayoutFlag (true);
        editor->setLookAndFeel (nullptr);
        editor->onLayoutChanged = [this]
        {
            // Laid out before the owner is told, so the owner's callback meets the editor at its
            // new bounds.
            layoutEditor();
            if (onEditorLayoutChanged != nullptr)
                onEditorLayoutChanged();
        };
    }

    if (withHeader)
    {
        titleLabel.setFont (juce::Font (13.0f, juce::Font::bold));
        titleLabel.setJustificationType (juce::Justification::centredLeft);
        titleLabel.setColour (juce::Label::textColourId, palette.dialog.titleText);
        addAndMakeVisible (titleLabel);

        closeButton.setTooltip (juce::translate ("Close"));
        closeButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        closeButton.setColour (juce::TextButton::textColourOffId, palette.dialog.subduedText);
        closeButton.onClick = [this]
        {
            if (onCloseRequested != nullptr)
                onCloseRequested();
        };
        addAndMakeVisible (closeButton);

        ThemedDialog::styleComboBox (slotBox);
        slotBox.setTooltip (juce::translate ("Which effect slot the detail view is showing."));
        slotBox.onChange = [this]
        {
            const int index = slotBox.getSelectedItemIndex();
            // The index is -1 when nothing is selected; slotIds runs parallel to the box's items.
            if (index >= 0 && index < slotIds.size() && onSlotChosen != nullptr)
                onSlotChosen (slotIds[index]);
        };
        // Starts hidden; setSlotChoices shows it once there are at least two names.
        addChildComponent (slotBox);

        pinButton.setButtonText (juce::translate ("Pin"));
        pinButton.setClickingTogglesState (true);
        pinButton.setTooltip (juce::translate ("Keep showing this EQ when the track selection changes"));
        pinButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        pinButton.setColour (juce::TextButton::buttonOnColourId, palette.dialog.accentDark);
        pinButton.setColour (juce::TextButton::textColourOffId, palette.dialog.subduedText);
        pinButton.setColour (juce::TextButton::textColourOnId, palette.dialog.titleText);
        addAndMakeVisible (pinButton);
    }

    placeholderLabel.setFont (juce::Font (14.0f));
    placeholderLabel.setJustificationType (juce::Justification::centred);
    placeholderLabel.setColour (juce::Label::textColourId, palette.dialog.subduedText);
    addChildComponent (placeholderLabel);

    // Setting the size runs resized(), so the children have to be in place by now.
    setSize (juce::jmax (preferredWidth(), 980), 480);

    if (editor != nullptr)
        startTimerHz (20);
}

EffectDetailView::~EffectDetailView()
{
    // Stopped first, so no tick can meet an editor that is being taken down; the editor then
    // leaves the child list before it is deleted.
    stopTimer();
    if (editor != nullptr)
        editor->setLookAndFeel (nullptr);
    removeAllChildren();
    editor.reset();
}

void EffectDetailView::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::instance().app.pluginWindow.background);
}

int EffectDetailView::preferredHeight() const
{
    return withHeader ? headerHeight + minimumEditorHeight : minimumEditorHeight;
}

// 360 is the floor: a strip of 200 and a panel of 500 give 700, while a panel of 300 with no strip
// gives 360.
int EffectDetailView::preferredWidth() const
{
    if (editor == nullptr)
        return 360;
    const int width = editor->isCollapsed()
                          ? ModulatableSlotComponent::getCollapsedWidth()
                          : editor->getModulatorStripWidth (editor->getHeight()) + editor->getPanelWidth();
    return juce::jmax (360, width);
}

void EffectDetailView::resized()
{
    if (withHeader)
    {
        auto header = getLocalBounds().removeFromTop (juce::jmin (getHeight(), headerHeight));
        // Cuts a column off the right end and insets the control by 2 on each side, so the order
        // of calls is the order from right to left. With a width of 400, the 24, 44 and 220
        // columns leave 112, and the title gets 100 of it.
        auto place = [&header] (juce::Component& c, int columnWidth)
        {
            auto column = header.removeFromRight (juce::jmin (header.getWidth(), columnWidth));
            c.setBounds (column.getX() + 2, column.getY() + 2, juce::jmax (0, column.getWidth() - 4),
                         juce::jmax (0, column.getHeight() - 4));
        };
        place (closeButton, 24);
        place (pinButton, 44);
        if (slotBox.isVisible())
            place (slotBox, 220);
        titleLabel.setBounds (6, 0, juce::jmax (0, header.getWidth() - 12), header.getHeight());
    }

    auto below = getLocalBounds();
    if (withHeader)
        below.removeFromTop (headerHeight);
    placeholderLabel.setBounds (below);
    layoutEditor();
}

void EffectDetailView::layoutEditor()
{
    if (editor == nullptr || layingOut)
        return;
    // setBounds reports back through childBoundsChanged, and the editor may announce a layout
    // change; the flag ends that recursion.
    ScopedFlag guard (layingOut);
    auto area = getLocalBounds();
    if (withHeader)
        area.removeFromTop (headerHeight);
    // The editor is never squeezed below its full width or minimum height: in an area 600 wide, a
    // full width of 850 stays 850 and runs past the view's edge.
    editor->setBounds (area.getX(), area.getY(), juce::jmax (area.getWidth(), editor->getFullWidth()),
                       juce::jmax (area.getHeight(), minimumEditorHeight));
}

// Catches the editor resizing itself and puts it back to the bounds this view gives it.
void EffectDetailView::childBoundsChanged (juce::Component* child)
{
    if (child != nullptr && child == editor.get() && ! layingOut)
        layoutEditor();
}

// Pointer and token are stored as a pair. Clearing reloadAsked allows one new reload request for
// this binding.
void EffectDetailView::setProcessor (InternalEffectProcessor* p)
{
    processor = p;
    processorToken = p != nullptr ? p->aliveToken : nullptr;
    reloadAsked = false;
}

// Asks the token and not the processor, since the pointer may already dangle.
InternalEffectProcessor* EffectDetailView::liveProcessor() const
{
    return processorToken != nullptr && processorToken->load() ? processor : nullptr;
}

void EffectDetailView::applySlotState (const juce::var& state, juce::Colour colour, float mix, float pan, bool mute,
                                       bool solo, bool chainBypassed)
{
    if (editor == nullptr)
        return;
    ScopedFlag guard (applyingState);
    // Re-binding after every store change must not reset an edit in progress.
    if (!stateApplied || !(lastAppliedState == state))
    {
        lastAppliedState = state;
        stateApplied = true;
        editor->setState (state);
    }
    if (editor->isCollapsed())
        editor->setCollapsed (false);
    // Set on every call, even when the state was skipped as unchanged, because the comparison
    // above doesn't cover these values.
    editor->setMuted (mute);
    editor->setBypassed (chainBypassed);
    editor->setSoloed (solo);
    editor->setMix (mix);
    editor->setPan (pan);
    editor->setAccentColour (colour);
}

void EffectDetailView::applyModulatorBinding (ModulatorEngine* engine, InternalEffectProcessor* p,
                                              VstModulationBridge* bridge, const juce::var& modulatorSlots)
{
    if (editor == nullptr)
        return;
    ScopedFlag guard (applyingState);
    editor->setModulationHost (engine);
    editor->setBoundProcessor (p);
    editor->setModulationBridge (bridge, bridge != nullptr ? bridge->aliveToken : nullptr);

    // 15 decimal places let even tiny changes of a modulator value alter the key.
    const auto slotsText = modulatorSlots.isVoid() ? juce::String()
                                                   : juce::JSON::toString (modulatorSlots, true, 15);
    // The same slots on another engine, processor or bridge give another key and so reload the
    // modulators. A void array with all three null gives "|0|0|0".
    const auto key = slotsText + "|" + addressText (engine) + "|" + addressText (p) + "|" + addressText (bridge);
    if (key == lastBindingKey)
        return; // running modulators keep their phase
    lastBindingKey = key;
    boundModulatorSlots = modulatorSlots;
    editor->setModulatorsFromVar (modulatorSlots);
    // The editor has no strip here: a preset reads and restores the slot's
    // stored modulators, and a loaded array reaches the owner as a strip edit.
    editor->modulatorStateSource = [this] { return boundModulatorSlots; };
    editor->onPresetModulatorsLoaded = [this] (const juce::var& slots)
    {
        // Both arrays take the same round trip through the slot type, so a mere difference in how
        // they are written doesn't count as an edit.
        const auto normal = [] (const juce::var& a) { return juce::JSON::toString (RackSlotStyle::modulatorSlotsToVar (RackSlotStyle::modulatorSlotsFromVar (a)), true); };
        if (normal (slots) == normal (boundModulatorSlots))
            return; // no second undo step beside the sound's
        // Stored before the owner is told, so modulatorStateSource already returns the loaded
        // array during the callback. lastBindingKey stays as it was.
        boundModulatorSlots = RackSlotStyle::modulatorSlotsToVar (RackSlotStyle::modulatorSlotsFromVar (slots));
        if (editor != nullptr && onModulatorStateChanged)
            onModulatorStateChanged (editor->getModulatorsAsVar());
    };

    // The targets are rebound after the current call stack has unwound. The view may be gone by
    // then, which the weak reference turns into a null.
    juce::WeakReference<EffectDetailView> weak (this);
    juce::MessageManager::callAsync ([weak]
    {
        if (auto* view = weak.get())
            if (auto* e = view->editor.get())
                e->rebindConnectionTargets ({ e });
    });
}

void EffectDetailView::setTitle (const juce::String& title)
{
    titleLabel.setText (title, juce::dontSendNotification);
}

// Without a header this is false whatever the button's state.
bool EffectDetailView::isPinned() const
{
    return withHeader && pinButton.getToggleState();
}

// Only tests call it: the pin follows the user's clicks.
void EffectDetailView::setPinned (bool pinned)
{
    pinButton.setToggleState (pinned, juce::dontSendNotification);
}

void EffectDetailView::setSlotChoices (const juce::StringArray& names, const juce::StringArray& ids,
                                       int selectedIndex)
{
    if (! withHeader)
        return;
    // Rebuilt only for changed names. Clearing drops the selection, which the last step sets again
    // without a notification, so onSlotChosen stays quiet.
    if (names != slotNames)
    {
        slotNames = names;
        slotBox.clear (juce::dontSendNotification);
        // Item ids start at 1, as a combo box keeps 0 for "nothing selected".
        for (int i = 0; i < names.size(); ++i)
            slotBox.addItem (names[i], i + 1);
        const bool several = names.size() > 1;
        if (several != slotBox.isVisible())
        {
            // The box's visibility decides whether the header reserves its column, hence the new
            // layout.
            slotBox.setVisible (several);
            resized();
        }
    }
    // Replaced on every call, since the ids can change while the names stay the same.
    slotIds = ids;
    if (selectedIndex >= 0 && selectedIndex != slotBox.getSelectedItemIndex())
        slotBox.setSelectedItemIndex (selectedIndex, juce::dontSendNotification);
}

// The text follows every call that shows the placeholder; the rest runs only when the shown state
// flips.
void EffectDetailView::setPlaceholder (bool show, const juce::String& text)
{
    if (show)
        placeholderLabel.setText (text, juce::dontSendNotification);
    if (show == placeholderShown)
        return;
    placeholderShown = show;
    // Showing the placeholder unbinds the view: after hiding it, the owner has to call
    // setProcessor again, and the next applySlotState loads its state even if it equals the last
    // one.
    if (show)
    {
        processor = nullptr;
        processorToken.reset();
        stateApplied = false;
    }
    if (editor != nullptr)
        editor->setVisible (! show);
    placeholderLabel.setVisible (show);
    resized();
}

void EffectDetailView::timerCallback()
{
    // Runs ahead of the checks below, so a close or placeholder it brings about already ends this
    // tick.
    if (onTick != nullptr)
        onTick();
    if (closeRequested || placeholderShown || editor == nullptr)
        return;

    auto* live = liveProcessor();
    // No live processor but a token means the bound one has died; without a token none was bound,
    // and nothing is asked.
    if (live == nullptr && processorToken != nullptr && !reloadAsked)
    {
        // Set before the call, because the owner may call setProcessor from inside it, which
        // clears the flag for the new binding.
        reloadAsked = true;
        if (onReloadRequested != nullptr)
        {
            onReloadRequested();
            return; // the owner may have closed or re-bound the view
        }
    }
    if (editor->showsSpectrum())
    {
        // Stays all zero when no live spectrum exists; the editor is still updated on each tick,
        // with newFrame false.
        std::array<float, 96> frame {};
        bool newFrame = false;
        if (live != nullptr && live->hasSpectrum())
        {
            editor->setSpectrumSampleRate (live->getSampleRate());
            newFrame = live->copySpectrum (frame.data());
        }
        editor->updateSpectrum (frame.data(), newFrame);
    }
    // Passes null once the processor has died, so the editor is not handed a stale pointer.
    editor->takeLiveProcessor (live);
    syncMappedKnobsFromEffect (*editor, live);
}
} // namespace Virodad

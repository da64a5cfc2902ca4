#pragma once

#include "widgets/InternalEffectComponent.h"
#include "widgets/UiFrameClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace Virodad
{
// One built-in effect's editor shown large, bound by its owner to one effect
// slot. The view builds the editor from the effect registry and feeds it
// live displays 20 times a second; edits leave through the owner's callbacks.
// Message thread only.
class EffectDetailView : public juce::Component, public UiClockedTimer
{
public:
    EffectDetailView (const juce::String& effectTypeId, bool withHeader);
    ~EffectDetailView() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void childBoundsChanged (juce::Component* child) override;
    void timerCallback() override;

    int preferredHeight() const;
    int preferredWidth() const;

    void setProcessor (InternalEffectProcessor* processor);
    void applySlotState (const juce::var& state, juce::Colour colour, float mix, float pan, bool mute, bool solo,
                         bool chainBypassed);
    void applyModulatorBinding (ModulatorEngine* engine, InternalEffectProcessor* processor,
                                VstModulationBridge* bridge, const juce::var& modulatorSlots);
    bool isApplyingState() const noexcept { return applyingState; }

    void setTitle (const juce::String& title);
    bool isPinned() const;
    // Only tests call it: the pin is the user's toggle; kept to set up a pinned view.
    void setPinned (bool pinned);
    void setSlotChoices (const juce::StringArray& names, const juce::StringArray& ids, int selectedIndex);
    void setPlaceholder (bool show, const juce::String& text);

    InternalEffectComponent* getEditor() const noexcept { return editor.get(); }
    bool isPlaceholderShown() const noexcept { return placeholderShown; }

    int trackIndex = -1;   // -1: the master chain
    juce::String slotName; // how the owner finds the slot in that chain
    bool closeRequested = false;

    std::function<void (const juce::String&)> onSlotChosen;
    std::function<void()> onTick;
    std::function<void()> onCloseRequested;
    std::function<void()> onEditorLayoutChanged;
    // The slot's modulators changed from the view (a preset brought its own).
    std::function<void (const juce::var& modulatorSlots)> onModulatorStateChanged;
    // The bound processor went away (its slot was replaced or removed); the
    // owner binds the view again. Asked once per loss.
    std::function<void()> onReloadRequested;

    static constexpr int headerHeight = 24;
    static constexpr int minimumEditorHeight = 320;

private:
    void layoutEditor();
    InternalEffectProcessor* liveProcessor() const;

    bool withHeader;
    std::unique_ptr<InternalEffectComponent> editor;
    InternalEffectProcessor* processor = nullptr;
    std::shared_ptr<std::atomic<bool>> processorToken;

    juce::Label titleLabel;
    juce::TextButton closeButton { "X" };
    juce::TextButton pinButton;
    juce::ComboBox slotBox;
    juce::Label placeholderLabel;

    juce::StringArray slotNames, slotIds;
    juce::String lastBindingKey;
    juce::var boundModulatorSlots; // the bound slot's modulators, as its presets save them
    juce::var lastAppliedState; // the editor is handed a state only when it differs
    bool stateApplied = false;
    bool applyingState = false;
    bool layingOut = false;
    bool placeholderShown = false;
    bool reloadAsked = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (EffectDetailView)
    JUCE_DECLARE_NON_COPYABLE (EffectDetailView)
};
} // namespace Virodad

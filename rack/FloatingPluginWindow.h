#pragma once

#include "platform/NativeWindows.h"
#include "widgets/WindowControls.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The window that shows a device's editor outside the rack: floating on the
// desktop ("detached") or as a native child of the main window inside a
// container ("attached"). A plug-in editor's current program shows in the
// title, with preset buttons beside it; the corner resizes; the bounds it
// was left at are reported when it closes. Message thread only.
class FloatingPluginWindow : public juce::DocumentWindow,
                             private juce::ComponentListener,
                             private juce::AudioProcessorListener,
                             private juce::AsyncUpdater
{
public:
    static constexpr int titleBarHeight = 22;
    static constexpr int sizeRepairDelayMs = 150;
    static constexpr int sizeRepairTolerance = 32;

    FloatingPluginWindow (juce::Component& owner, const juce::String& name, juce::Component& content, int width,
                          int height);
    FloatingPluginWindow (juce::Component& owner, const juce::String& name,
                          std::unique_ptr<juce::AudioProcessorEditor> editor);
    FloatingPluginWindow (juce::Component& owner, const juce::String& name, std::unique_ptr<juce::Component> content);
    ~FloatingPluginWindow() override;

    std::function<void()> onBroughtToFront, onCloseRequested, onPreviousPreset, onNextPreset;
    std::function<void (juce::Rectangle<int>, bool attached)> onRememberBounds;

    static void setDetachedMode (bool detached);
    static bool isDetachedMode();

    void placeWindow (juce::Rectangle<int> bounds, bool attached, bool applySize);
    void centreOverOwner();
    void syncWithOwner();
    void applyNativeWindowBounds();

    bool isAttached() const noexcept { return containerWindow != 0; }
    Virodad::Platform::NativeWindowId getContainerWindow() const noexcept { return containerWindow; }
    juce::Point<int> getWindowPosition() const;
    void setWindowPosition (int x, int y);
    juce::Rectangle<int> getConstraintArea() const;
    const juce::String& getCurrentProgramName() const noexcept { return currentProgramName; }
    juce::Button& getPreviousPresetButton() noexcept { return previousPresetButton; }
    juce::Button& getNextPresetButton() noexcept { return nextPresetButton; }
    bool hasCornerResizer() const noexcept { return resizer != nullptr; }
    bool isHiddenWithOwner() const noexcept { return hiddenWithOwner; }
    // The delayed size repair, callable at once by tests.
    void repairAttachSize();
    // Where a title drag to this pointer movement puts the window.
    juce::Point<int> dragTarget (juce::Point<int> startPosition, juce::Point<int> movement) const;
    // What a point of the window stands for: the document window's answer,
    // but its top edge and top corners are caption (the window is never
    // resized from its top), and a detached window answers client for its
    // caption (it moves by its own title drag). The window manager does the
    // native hit test here; this answer decides where our title drag starts.
    // Only tests call it: JUCE 7.0.5 has no window-control query to answer.
    Virodad::WindowControlKind findControlAtPoint (juce::Point<float> position) const;

    bool suppressTitleDrag = false, keepPlacement = false, alwaysOnTopLocked = false;

    void resized() override;
    void paintOverChildren (juce::Graphics&) override;
    void closeButtonPressed() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    int getDesktopWindowStyleFlags() const override;

private:
    class CornerResizer;

    void commonSettings();
    void addCornerResizer();
    void addPresetButtons();
    void attachToDesktopAndShow (juce::Component& owner, const juce::String& name);
    void fitContainerToOwner();
    void updateProgramTitle();
    void rememberPlacement();
    juce::Point<int> clampToArea (juce::Point<int> p) const;
    // The answer before a detached window gives its caption away.
    Virodad::WindowControlKind attachedControlAt (juce::Point<float> position) const;
    float nativeScale() const;

    void componentMovedOrResized (juce::Component&, bool moved, bool resized) override;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override;
    void handleAsyncUpdate() override { updateProgramTitle(); }

    juce::Rectangle<int> lastPlacedBounds;
    bool hasLastPlacedBounds = false;
    juce::Component::SafePointer<juce::Component> owner;
    const bool detached;
    bool hiddenWithOwner = false;
    Virodad::Platform::NativeWindowId parentNativeWindow = 0;
    bool titleDragging = false;
    juce::Point<int> dragStartScreen, dragStartWindow;
    std::unique_ptr<CornerResizer> resizer;
    juce::TextButton previousPresetButton{"<"}, nextPresetButton{">"};
    juce::String baseTitle, currentProgramName;
    juce::AudioProcessor* listenedProcessor = nullptr;
    juce::Component* listenedContent = nullptr;
    juce::Point<int> initialContentSize;
    Virodad::Platform::NativeWindowId containerWindow = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (FloatingPluginWindow)
};

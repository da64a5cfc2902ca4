#pragma once

#include "rack/FloatingPluginWindow.h"

#include <functional>
#include <memory>

namespace Virodad
{
// A hosted plug-in's editor in a floating window of the shell: tells when it
// becomes the active window and every move or resize, and whether it shows
// the generic parameter editor. Message thread.
class PluginEditorWindow final : public ::FloatingPluginWindow
{
public:
    PluginEditorWindow (juce::Component& owner, const juce::String& title,
                        std::unique_ptr<juce::AudioProcessorEditor> editor, bool generic)
        : ::FloatingPluginWindow (owner, title, std::move (editor)), genericEditor (generic)
    {
    }

    ~PluginEditorWindow() override
    {
        onActivated = nullptr;
        onBoundsChanged = nullptr;
    }

    std::function<void()> onActivated;
    std::function<void (juce::Rectangle<int>, bool parented)> onBoundsChanged;

    bool showsGenericEditor() const noexcept { return genericEditor; }

    void activeWindowStatusChanged() override
    {
        ::FloatingPluginWindow::activeWindowStatusChanged();
        if (isActiveWindow() && onActivated)
            onActivated();
    }

    void moved() override
    {
        ::FloatingPluginWindow::moved();
        reportBounds();
    }

    void resized() override
    {
        ::FloatingPluginWindow::resized();
        reportBounds();
    }

private:
    void reportBounds()
    {
        if (onBoundsChanged)
            onBoundsChanged ({getWindowPosition().x, getWindowPosition().y, getWidth(), getHeight()}, isAttached());
    }

    const bool genericEditor;
};

// The one key listener of every floating editor window: piano keys go to the
// computer-keyboard piano, and every press or release polls its held keys.
class PluginWindowTypingKeys final : public juce::KeyListener
{
public:
    std::function<bool (const juce::KeyPress&, juce::Component* originating)> onKeyPressed;
    std::function<void()> onKeyStateChanged;

    bool keyPressed (const juce::KeyPress& key, juce::Component* originating) override
    {
        return onKeyPressed && onKeyPressed (key, originating);
    }

    bool keyStateChanged (bool, juce::Component*) override
    {
        if (onKeyStateChanged)
            onKeyStateChanged();
        return false;
    }
};
} // namespace Virodad

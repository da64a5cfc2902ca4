#pragma once

#include "rack/FloatingPluginWindow.h"

#include <functional>
#include <memory>

namespace Virodad
{
// A floating editor window that tells when it becomes the active window and
// every move or resize, with whether it is parented. Message thread.
class ReportingPluginWindow : public ::FloatingPluginWindow
{
public:
    using ::FloatingPluginWindow::FloatingPluginWindow;

    ~ReportingPluginWindow() override
    {
        onActivated = nullptr;
        onBoundsChanged = nullptr;
    }

    std::function<void()> onActivated;
    std::function<void (juce::Rectangle<int>, bool parented)> onBoundsChanged;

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
};

// A hosted plug-in's editor in a floating window of the shell, and whether it
// shows the generic parameter editor.
class PluginEditorWindow final : public ReportingPluginWindow
{
public:
    PluginEditorWindow (juce::Component& owner, const juce::String& title,
                        std::unique_ptr<juce::AudioProcessorEditor> editor, bool generic)
        : ReportingPluginWindow (owner, title, std::move (editor)), genericEditor (generic)
    {
    }

    bool showsGenericEditor() const noexcept { return genericEditor; }

private:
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

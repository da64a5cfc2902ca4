#pragma once

#include "dialogs/preferences/PreferenceRows.h"

// The Remote page's port, address and password rows and the assistant token
// row. Secrets go only to the bound Value and the change callback; the
// editors mask them. Message thread.
namespace Virodad::PreferenceRows
{
class WebServerPortPropertyComponent : public Row
{
public:
    WebServerPortPropertyComponent (int port, bool enabled, std::function<void (int)> onChange);
    void refresh() override;
    void commitEditorText();
    juce::TextEditor& getEditor() noexcept { return editor; }

private:
    int port;
    std::function<void (int)> onChange;
    juce::TextEditor editor;
};

// The control server always has a password: an entry shorter than the
// minimum is refused with a note under the field, and the stored one stays.
class WebServerPasswordPropertyComponent : public Row
{
public:
    static constexpr int minimumLength = 8;

    WebServerPasswordPropertyComponent (const juce::String& password, bool enabled,
                                        std::function<void (const juce::String&)> onChange);
    void refresh() override;
    void resized() override;
    void commitEditorText();
    juce::TextEditor& getEditor() noexcept { return editor; }
    const juce::Label& getNote() const noexcept { return note; }

private:
    juce::String stored;
    std::function<void (const juce::String&)> onChange;
    juce::TextEditor editor;
    juce::Label note;
};

class WebServerUrlPropertyComponent : public Row
{
public:
    WebServerUrlPropertyComponent (int port, bool enabled, bool networkAccess,
                                   juce::StringArray machineAddresses = currentMachineAddresses());
    void refresh() override;
    static juce::StringArray currentMachineAddresses();
    juce::String getText() const { return editor.getText(); }

    int port;
    bool networkAccess;

private:
    juce::StringArray addresses;
    juce::TextEditor editor;
};

class AssistantApiTokenPropertyComponent : public Row
{
public:
    AssistantApiTokenPropertyComponent (juce::Value& token, std::function<void (const juce::String&)> onChange);
    void refresh() override;
    juce::TextEditor& getEditor() noexcept { return editor; }

private:
    void report();
    juce::Value token;
    std::function<void (const juce::String&)> onChange;
    juce::TextEditor editor;
};
} // namespace Virodad::PreferenceRows

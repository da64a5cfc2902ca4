/*
 * Implements the editor rows for port, password, web addresses and assistant token. The port and
 * password rows keep the last accepted value beside the editor and commit on Return or loss of
 * focus, putting the old value back when an entry is refused. The address row is read-only text
 * made from its port, network flag and address list, while the token row writes through to a
 * shared Value as the user types. Each refresh sets the editor's text without a change notice, so
 * showing a value is not mistaken for typing.
 */
#include "dialogs/preferences/RemoteRows.h"

#include "remote/server/WebSocketControlServer.h"
#include "theme/ThemePalette.h"
#include "widgets/ThemedDialog.h"

namespace Virodad::PreferenceRows
{
namespace
{
constexpr juce::juce_wchar bullet = 0x2022;

void setUpEditor (juce::TextEditor& editor)
{
    editor.setFont (juce::Font (13.0f));
    ThemedDialog::styleTextEditor (editor, false);
}
} // namespace

WebServerPortPropertyComponent::WebServerPortPropertyComponent (int p, bool enabled, std::function<void (int)> cb)
    : Row (TRANS ("Listen Port")), port (p), onChange (std::move (cb))
{
    setUpEditor (editor);
    editor.setInputRestrictions (5, "0123456789");
    editor.onReturnKey = [this] { commitEditorText(); };
    editor.onFocusLost = [this] { commitEditorText(); };
    control = &editor;
    addAndMakeVisible (editor);
    setEnabled (enabled);
    refresh();
}

void WebServerPortPropertyComponent::refresh()
{
    editor.setText (juce::String (port), false);
}

// Accepts 1025 to 65535. An entry of 80, or an empty field, which reads as 0, brings the old port
// back. Return followed by loss of focus calls this twice; the second time the number equals port,
// so the callback runs once per change.
void WebServerPortPropertyComponent::commitEditorText()
{
    const int n = editor.getText().getIntValue();
    if (n >= 1025 && n <= 65535 && n != port)
    {
        port = n;
        if (onChange)
            onChange (n);
        return;
    }
    refresh();
}

WebServerPasswordPropertyComponent::WebServerPasswordPropertyComponent (const juce::String& password, bool enabled,
                                                                        std::function<void (const juce::String&)> cb)
    : Row (TRANS ("Password"), 44), stored (password), onChange (std::move (cb))
{
    setUpEditor (editor);
    editor.setPasswordCharacter (bullet);
    editor.setTextToShowWhenEmpty (TRANS ("(required - at least 8 characters)"), juce::Colour (0xff808080));
    editor.onReturnKey = [this] { commitEditorText(); };
    editor.onFocusLost = [this] { commitEditorText(); };
    addAndMakeVisible (editor);
    note.setFont (juce::Font (11.0f));
    note.setColour (juce::Label::textColourId, ThemePalette::instance().dialog.errorText);
    addAndMakeVisible (note);
    setEnabled (enabled);
    refresh();
}

// The top 21 pixels go to the editor and the rest of the area to the note, which is why the row
// asks for a height of 44.
void WebServerPasswordPropertyComponent::resized()
{
    auto area = valueArea (*this).reduced (2);
    editor.setBounds (area.removeFromTop (21));
    note.setBounds (area);
}

void WebServerPasswordPropertyComponent::refresh()
{
    editor.setText (stored, false);
}

void WebServerPasswordPropertyComponent::commitEditorText()
{
    const auto text = editor.getText();
    // An unchanged entry is not reported, and a note left from an earlier refusal is cleared. As a
    // refusal puts the stored text back, the next commit without typing ends up here.
    if (text == stored)
    {
        note.setText ({}, juce::dontSendNotification);
        return;
    }
    // Seven characters are refused and eight accepted. The callback does not run on a refusal.
    if (text.length() < minimumLength)
    {
        note.setText (TRANS ("Too short: the password stays as it was."), juce::dontSendNotification);
        refresh();
        return;
    }
    note.setText ({}, juce::dontSendNotification);
    stored = text;
    if (onChange)
        onChange (stored);
}

WebServerUrlPropertyComponent::WebServerUrlPropertyComponent (int p, bool enabled, bool network,
                                                              juce::StringArray machine)
    : Row (TRANS ("Web UI addresses"), 8 + 20 * juce::jlimit (1, 6, machine.size() + 1)), port (p),
      networkAccess (network), addresses (std::move (machine))
{
    editor.setReadOnly (true);
    editor.setMultiLine (true, false);
    editor.setCaretVisible (false);
    editor.setFont (juce::Font (13.0f));
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::textColourId, ThemePalette::instance().dialog.titleText);
    // From six addresses on, the text may need more than the six lines the height allows for, so
    // it can scroll.
    editor.setScrollbarsShown (addresses.size() + 1 > 6);
    control = &editor;
    addAndMakeVisible (editor);
    setEnabled (enabled);
    refresh();
}

// Asks JUCE for IPv4 addresses only and leaves out null ones.
juce::StringArray WebServerUrlPropertyComponent::currentMachineAddresses()
{
    juce::StringArray list;
    for (const auto& a : juce::IPAddress::getAllAddresses (false))
        if (!a.isNull())
            list.add (a.toString());
    return list;
}

// Uses the address list given at construction, so a later change of the machine's addresses shows
// only in a new row. Whoever changes port or networkAccess must call this to update the text.
void WebServerUrlPropertyComponent::refresh()
{
    juce::StringArray lines;
    for (const auto& a : controlWebUiAddresses (networkAccess, addresses))
        lines.add ("https://" + a + ":" + juce::String (port));
    editor.setText (lines.joinIntoString ("\n"), false);
}

AssistantApiTokenPropertyComponent::AssistantApiTokenPropertyComponent (juce::Value& t,
                                                                        std::function<void (const juce::String&)> cb)
    : Row (TRANS ("OPENAI API token")), onChange (std::move (cb))
{
    // Shares the source of the caller's Value, so what is typed here reaches the caller's Value as
    // well.
    token.referTo (t);
    setUpEditor (editor);
    editor.setMultiLine (false);
    editor.setReturnKeyStartsNewLine (false);
    editor.setPasswordCharacter (bullet);
    editor.onTextChange = [this] { report(); };
    editor.onFocusLost = [this] { report(); };
    control = &editor;
    addAndMakeVisible (editor);
    refresh();
}

// Runs on each text change and again on loss of focus, so the callback can get partly typed tokens
// and the same text twice.
void AssistantApiTokenPropertyComponent::report()
{
    token = editor.getText();
    if (onChange)
        onChange (editor.getText());
}

void AssistantApiTokenPropertyComponent::refresh()
{
    editor.setText (token.toString(), false);
}
} // namespace Virodad::PreferenceRows

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

// The window every themed dialog lives in: modal without blocking, on the
// desktop or embedded in a host component, closing only when its content
// allows, flashing its frame when the user clicks elsewhere. Desktop windows
// are counted, and a listener hears when the count leaves or reaches zero.
// Message thread only.
namespace Virodad::ThemedDialog
{
// A content that may refuse being closed by the title-bar button or Escape.
class CloseGuard
{
public:
    virtual ~CloseGuard() = default;
    virtual bool canClose() = 0;
};

class GuardableDialogWindow : public juce::DialogWindow
{
public:
    GuardableDialogWindow (const juce::String& title, bool embedded, float scale);
    ~GuardableDialogWindow() override;

    void paintOverChildren (juce::Graphics&) override;
    void inputAttemptWhenModal() override;
    void closeButtonPressed() override;
    bool escapeKeyPressed() override;
    // Return and Tab reach the window itself when no control of it has the
    // focus (the window behind took it, or nothing took it yet): they go to
    // the content's default control, as in the framework's alert windows.
    bool keyPressed (const juce::KeyPress&) override;
    // The window's own focus can arrive after its default control took the
    // keys (a late focus event on a busy machine): it hands them back.
    void focusGained (FocusChangeType) override;

    bool isEmbedded() const noexcept { return embedded; }
    bool isFlashing() const;

    // How long the frame shows after a click outside, and when it is repainted away.
    static constexpr int flashMs = 450;
    static constexpr int flashRepaintMs = 500;

private:
    bool contentAllowsClose();
    juce::Component* defaultControl();

    bool embedded;
    juce::uint32 flashUntilMs = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (GuardableDialogWindow)
};

// The content's window, owning the content; null when content is null.
juce::DocumentWindow* launchWindow (std::unique_ptr<juce::Component> content, const juce::String& title,
                                    bool resizable, juce::Component* parent, int titleBarHeight = 28,
                                    std::optional<juce::Point<int>> centreAt = std::nullopt);
// Added to host and centred in it; never counted, deaf to Escape.
juce::DocumentWindow* launchEmbedded (std::unique_ptr<juce::Component> content, const juce::String& title,
                                      juce::Component* host, int titleBarHeight = 28);

int openTopLevelDialogCount();
// Called at once with true when a desktop dialog is already open.
void setTopLevelDialogListener (std::function<void (bool)> listener);
} // namespace Virodad::ThemedDialog

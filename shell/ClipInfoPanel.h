#pragma once

#include "widgets/ChatMessageText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Virodad
{
// The shell's floating clip information panel: one clip's kind, title,
// details line, content id and length in beats, over the main window. It is
// dragged by its body and closed by its button; the shell places it, keeps
// it inside the window and remembers where the user left it. Message thread.
class ClipInfoPanel : public juce::Component
{
public:
    using Record = WhatsAppChat::Attachment;

    static constexpr int defaultWidth = 300, defaultHeight = 150;
    static constexpr int minimumWidth = 200, minimumHeight = 110;
    static constexpr int maximumWidth = 640, maximumHeight = 400;

    ClipInfoPanel();

    // Repaints only when the shown fields change.
    void setRecord (const Record& record);
    const Record& getRecord() const noexcept { return record; }
    // The line under the title: the kind's name.
    static juce::String kindText (int kind);

    std::function<void()> onMoved; // after the user dragged it
    juce::TextButton& getCloseButton() noexcept { return closeButton; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    Record record;
    juce::TextButton closeButton;
    juce::ComponentDragger dragger;
    bool dragging = false;
};
} // namespace Virodad

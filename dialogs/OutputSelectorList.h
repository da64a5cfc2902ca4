#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// A scrolling list of output targets, each row a tick box and a label; any
// number may be ticked. Message thread.
class OutputSelectorList : public juce::Component
{
public:
    struct Option
    {
        juce::int64 targetId = 0;
        juce::String label;
        bool selected = false;
    };

    static constexpr int rowHeight = 22;

    OutputSelectorList();

    void setOptions (std::vector<Option> options);
    const std::vector<Option>& getOptions() const noexcept { return options; }
    // Called after every click that toggles a row.
    std::function<void()> onChange;

    void updateContentSize();
    // Flips the row under y of the content; false when no row is there.
    bool toggleRowAt (int contentY);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    class ContentComp : public juce::Component
    {
    public:
        explicit ContentComp (OutputSelectorList& owner) : list (owner) {}
        void paint (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override;

    private:
        OutputSelectorList& list;
    };

    std::vector<Option> options;
    juce::Viewport viewport;
    ContentComp content{*this};
};

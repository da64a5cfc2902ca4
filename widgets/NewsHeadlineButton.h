#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The toolbar's news button: the newest headline, "Loading..." while one is
// fetched, "Latest News" when there is none. Message thread.
class NewsHeadlineButton : public juce::Button
{
public:
    NewsHeadlineButton();

    juce::String headline;
    bool loading = false;

    // Setting it also sets the tooltip "Open News".
    void setLoading (bool isLoading);
    juce::String displayedText() const;

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
};

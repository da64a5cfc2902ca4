#pragma once

#include "dialogs/MarkdownDocumentDialog.h"
#include "dialogs/NewsFeed.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// The news list: cards with a title, a date, an optional picture and a
// markdown body, fetched on the "NewsFetcher" thread when the dialog opens.
// Results reach the message thread through a weak reference. Message thread.
class NewsDialogContent : public juce::Component, private juce::Thread
{
public:
    class NewsItemCard : public juce::Component
    {
    public:
        explicit NewsItemCard (const Virodad::NewsItem& item);
        int pictureHeightFor (int width) const;
        int heightFor (int width);
        void paint (juce::Graphics&) override;
        void resized() override;

    private:
        juce::Label title, date;
        bool hasDate = false;
        juce::Image picture;
        juce::Rectangle<int> pictureArea;
        Virodad::MarkdownDocumentDialogContent::MarkdownView body;
    };

    explicit NewsDialogContent (const juce::String& releaseChannel, bool fetchNow = true);
    ~NewsDialogContent() override;

    void showError (const juce::String& text);
    void showItems (const std::vector<Virodad::NewsItem>& items);
    // Kept for tests: they read the error and empty texts.
    const juce::Label& messageLabel() const noexcept { return message; }
    int getNumCards() const noexcept { return (int) cards.size(); }

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    void run() override;
    void layoutCards();

    juce::String channel;
    juce::Label message;
    juce::Viewport viewport;
    juce::Component content;
    std::vector<std::unique_ptr<NewsItemCard>> cards;

    JUCE_DECLARE_WEAK_REFERENCEABLE (NewsDialogContent)
};

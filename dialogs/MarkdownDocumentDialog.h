#pragma once

#include "dialogs/MarkdownText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Virodad
{
// A help document in a dialog: title, subtitle, an optional action button and
// the scrolling document rendered by MarkdownView. Message thread.
class MarkdownDocumentDialogContent : public juce::Component
{
public:
    // The whole document as one laid-out text, kept per wrap width; web and
    // mail links open on a click.
    class MarkdownView : public juce::Component
    {
    public:
        MarkdownView();
        void setMarkdown (const juce::String& text);
        const juce::String& getMarkdown() const noexcept { return markdown; }
        void layoutForWidth (int wrapWidth);
        int getHeightForWidth (int width);
        juce::String getLinkAt (juce::Point<float> point) const;
        // The links of the whole text, positions counted per block.
        std::vector<MarkdownText::Link> getLinks() const;
        float getTextHeight() const noexcept { return textHeight; }
        int getLayoutCount() const noexcept { return layoutCount; }

        void paint (juce::Graphics&) override;
        void mouseMove (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

        static constexpr int margin = 14;
        // Hands a clicked link to the desktop (never through a shell); tests catch it.
        std::function<void (const juce::String&)> openLink;

    private:
        // A long text is laid out in blocks of lines cut at empty lines, each
        // its own layout stacked under the last: the attributed text's cost
        // grows with the square of its pieces, a block's stays small.
        struct Block
        {
            juce::String text;
            std::vector<MarkdownText::Link> links;
            juce::TextLayout layout;
            float top = 0.0f;
        };
        std::vector<Block> blocks;
        juce::String markdown;
        juce::Colour textColour{0xffd2d2d2};
        int laidOutWidth = -1;
        float textHeight = 0.0f;
        int layoutCount = 0;
    };

    MarkdownDocumentDialogContent (const juce::String& title, const juce::String& subtitle, const juce::String& markdown,
                                   const juce::String& actionText = {}, std::function<void()> onAction = {});

    MarkdownView& getView() noexcept { return view; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::Rectangle<int> getDocumentArea() const noexcept { return documentArea; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Label title, subtitle;
    juce::TextButton actionButton;
    juce::Viewport viewport;
    MarkdownView view;
    std::function<void()> onAction;
    juce::Rectangle<int> documentArea;
};
} // namespace Virodad

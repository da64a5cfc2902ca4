#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// One to five stars; a second click on the lit star clears the rating.
class StarRatingComponent : public juce::Component
{
public:
    StarRatingComponent() { setMouseCursor (juce::MouseCursor::PointingHandCursor); }

    int rating = 0;
    int hoverIndex = -1;
    std::function<void()> onChange;

    int starAt (float x) const;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
};

struct FeedbackItem
{
    juce::String name;
    int rating = 0;
    juce::String feedbackText;
};

// The feedback form: a rating, an optional e-mail address and a comment, sent
// to the API server from a thread of its own; the outcome shows in the
// status line. Message thread.
class FeedbackDialogContent : public juce::Component
{
public:
    struct SubmitResult
    {
        bool ok = false;
        int statusCode = 0;
        juce::String message;
    };

    FeedbackDialogContent();
    ~FeedbackDialogContent() override;

    static juce::String buildRequestJson (const juce::String& message, int rating, const std::vector<FeedbackItem>& items);
    static juce::String composeMessage (const juce::String& email, const juce::String& feedback);
    // Blocks: off the message thread. The server is the base URL's.
    static SubmitResult postFeedback (const juce::String& message, int rating, const std::vector<FeedbackItem>& items);

    void submitFeedback();
    void handleResponse (const SubmitResult& result);

    StarRatingComponent& stars() noexcept { return starRating; }
    juce::TextEditor& emailEditor() noexcept { return email; }
    juce::TextEditor& feedbackEditor() noexcept { return feedback; }
    juce::TextButton& sendButton() noexcept { return send; }
    const juce::Label& statusLabel() const noexcept { return status; }

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    void applySendRule();

    juce::Label ratingLabel, emailLabel, feedbackLabel, status;
    StarRatingComponent starRating;
    juce::TextEditor email, feedback;
    juce::TextButton send, cancel;
    bool sending = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (FeedbackDialogContent)
};

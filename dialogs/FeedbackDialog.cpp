/*
 * Collects a star rating, an optional address and a comment, and posts them to the server as JSON.
 * A click on the stars reaches applySendRule through onChange, and Send starts submitFeedback,
 * which locks the fields and hands copies of their text to a worker thread. That thread blocks in
 * postFeedback and passes the result back to the message thread, where handleResponse either shows
 * the thanks and closes the window or unlocks the form for another try. The sending flag holds
 * these steps together: while it is set, a change of rating can't enable Send again.
 */
#include "dialogs/FeedbackDialog.h"

#include "Common/ShortLivedThreads.h"
#include "Common/SafeJson.h"
#include "cloud/CloudBaseUrl.h"
#include "platform/HttpRequest.h"
#include "theme/ThemePalette.h"
#include "widgets/ThemedDialog.h"

#include <cmath>

namespace
{
// Looks up the nearest DialogWindow above the content and ends its modal state with result 0.
// Content that sits in no such window is left as it is.
void pressCloseButton (juce::Component& content)
{
    if (auto* window = content.findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (0);
}
} // namespace

// A star takes a square of the component's height plus a 4 px gap, and the gap counts to the star
// on its left. At height 28 the pitch is 32, so x = 70 gives 2.19 and index 2, the third star. The
// clamp sends points beyond either end to the first or last star.
int StarRatingComponent::starAt (float x) const
{
    const float s = (float) getHeight();
    return juce::jlimit (0, 4, (int) (x / (s + 4.0f)));
}

void StarRatingComponent::mouseMove (const juce::MouseEvent& e)
{
    hoverIndex = starAt (e.position.x);
    repaint();
}

void StarRatingComponent::mouseExit (const juce::MouseEvent&)
{
    // With -1 paint falls back to the chosen rating; 0 would mean the first star is hovered.
    hoverIndex = -1;
    repaint();
}

void StarRatingComponent::mouseDown (const juce::MouseEvent& e)
{
    // The index 0 to 4 becomes 1 to 5, because a rating of 0 stands for no rating.
    const int star = starAt (e.position.x) + 1;
    // With a rating of 3, a click on the third star gives 0 and a click on the fifth gives 5.
    // Clearing also goes through onChange, so the form disables Send again.
    rating = star == rating ? 0 : star;
    if (onChange)
        onChange();
    repaint();
}

void StarRatingComponent::paint (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    const float s = (float) getHeight();
    // The hover preview wins over the stored rating: hovering index 3 lights four stars even when
    // the rating is 1.
    const int lit = hoverIndex >= 0 ? hoverIndex + 1 : rating;
    for (int i = 0; i < 5; ++i)
    {
        // Must use the same pitch as starAt, or clicks would land on the wrong star. At height 28
        // the centres lie at x = 14, 46, 78, 110 and 142.
        const juce::Point<float> centre (s / 2.0f + (float) i * (s + 4.0f), s / 2.0f);
        const float outer = 0.45f * s, inner = 0.42f * outer;
        juce::Path star;
        for (int k = 0; k < 10; ++k)
        {
            const float r = k % 2 == 0 ? outer : inner;
            // Ten corners, 36 degrees apart, alternate between the outer and inner radius. The
            // first is at 90 degrees, the top tip, because y is subtracted below to turn the
            // upward angle into downward screen coordinates.
            const float a = juce::degreesToRadians (90.0f - 36.0f * (float) k);
            const juce::Point<float> p (centre.x + r * std::cos (a), centre.y - r * std::sin (a));
            if (k == 0)
                star.startNewSubPath (p);
            else
                star.lineTo (p);
        }
        star.closeSubPath();
        if (i < lit)
        {
            g.setColour (palette.accent.primary);
            g.fillPath (star);
        }
        else
        {
            g.setColour (palette.dialog.subduedText);
            g.strokePath (star, juce::PathStrokeType (1.2f));
        }
    }
}

FeedbackDialogContent::FeedbackDialogContent()
{
    const auto& palette = ThemePalette::instance();
    const auto label = [this, &palette] (juce::Label& l, const juce::String& text)
    {
        l.setText (text, juce::dontSendNotification);
        l.setFont (juce::Font (13.0f));
        l.setColour (juce::Label::textColourId, palette.dialog.titleText);
        addAndMakeVisible (l);
    };
    label (ratingLabel, TRANS ("How would you rate your experience?"));
    starRating.onChange = [this] { applySendRule(); };
    addAndMakeVisible (starRating);
    label (emailLabel, TRANS ("Email (optional: add if you like a reply or support)"));
    Virodad::ThemedDialog::styleTextEditor (email, false);
    email.setTextToShowWhenEmpty ("you@example.com", palette.dialog.subduedText);
    addAndMakeVisible (email);
    label (feedbackLabel, TRANS ("Your feedback"));
    feedback.setMultiLine (true, true);
    feedback.setReturnKeyStartsNewLine (true);
    feedback.setScrollbarsShown (true);
    feedback.setFont (juce::Font (13.0f));
    feedback.setColour (juce::TextEditor::backgroundColourId, palette.dialog.inputBg);
    feedback.setColour (juce::TextEditor::outlineColourId, palette.combo.outline);
    feedback.setColour (juce::TextEditor::focusedOutlineColourId, palette.accent.primary);
    feedback.setColour (juce::TextEditor::textColourId, palette.dialog.titleText);
    feedback.onTextChange = [this] { applySendRule(); };
    addAndMakeVisible (feedback);
    // Sending is the confirming action: it wears the accent, Cancel the neutral style.
    Virodad::ThemedDialog::setupPrimaryButton (*this, send, TRANS ("Send Feedback"), {}, [this] { submitFeedback(); });
    // Cancel stays enabled while a request runs; the reply then finds no form and is dropped.
    Virodad::ThemedDialog::setupSecondaryButton (*this, cancel, TRANS ("Cancel"), {}, [this] { pressCloseButton (*this); });
    addAndMakeVisible (send);
    addAndMakeVisible (cancel);
    // The rating starts at 0, so this matches what applySendRule would decide.
    send.setEnabled (false);
    status.setFont (juce::Font (13.0f));
    status.setColour (juce::Label::textColourId, palette.dialog.subduedText);
    status.setJustificationType (juce::Justification::centredLeft);
    // Added hidden; submitFeedback makes it visible on the first send.
    addChildComponent (status);
    setSize (480, 456);
}

FeedbackDialogContent::~FeedbackDialogContent() = default;

// A rating is the one thing the user must give; the address and the comment may stay empty.
void FeedbackDialogContent::applySendRule()
{
    send.setEnabled (starRating.rating > 0 && !sending);
}

// Joins both fields into the one text the request carries. A comment and an address give the
// comment, a blank line and an "Email: " line; an address alone gives just that line. If both are
// blank the result is empty, and buildRequestJson leaves the field out.
juce::String FeedbackDialogContent::composeMessage (const juce::String& emailText, const juce::String& feedbackText)
{
    const auto address = emailText.trim();
    const auto text = feedbackText.trim();
    if (address.isEmpty())
        return text;
    return text.isEmpty() ? "Email: " + address : text + "\n\nEmail: " + address;
}

// A rating of 0 and empty texts are omitted rather than sent as blanks, while "items" is present
// even when the list is empty.
juce::String FeedbackDialogContent::buildRequestJson (const juce::String& message, int rating,
                                                      const std::vector<FeedbackItem>& items)
{
    auto* app = juce::JUCEApplicationBase::getInstance();
    // Reference counted: the var made from it in the last line takes ownership, as the var around
    // each entry does in the loop.
    auto* object = new juce::DynamicObject();
    object->setProperty ("app_name", "Virodad");
    // There is no application instance when the code runs outside a JUCE application, hence the
    // fixed fallback.
    object->setProperty ("app_version", app != nullptr ? app->getApplicationVersion() : juce::String ("1.0.0"));
    if (rating > 0)
        object->setProperty ("rating", rating);
    if (message.isNotEmpty())
        object->setProperty ("feedback_text", message);
    object->setProperty ("os", Virodad::apiPlatformFamily());
    object->setProperty ("os_version", juce::SystemStats::getOperatingSystemName());
    juce::Array<juce::var> list;
    for (const auto& item : items)
    {
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("item_name", item.name);
        if (item.rating > 0)
            entry->setProperty ("item_rating", item.rating);
        if (item.feedbackText.isNotEmpty())
            entry->setProperty ("item_feedback_text", item.feedbackText);
        list.add (juce::var (entry));
    }
    object->setProperty ("items", list);
    return juce::JSON::toString (juce::var (object), true);
}

FeedbackDialogContent::SubmitResult FeedbackDialogContent::postFeedback (const juce::String& message, int rating,
                                                                         const std::vector<FeedbackItem>& items)
{
    const auto reply = Virodad::Platform::postJson (Virodad::getCloudBaseUrl() + "/v1/feedback",
                                                    buildRequestJson (message, rating, items), 8000);
    SubmitResult result;
    // Copied before the success test, so a failed reply still carries its code to the status line.
    result.statusCode = reply.statusCode;
    if (!reply.opened || (reply.statusCode != 200 && reply.statusCode != 201))
        return result;
    result.ok = true;
    juce::var body;
    // The status code alone decides success. A body that can't be parsed or has no "message" just
    // leads to the default thanks below.
    if (Virodad::parseJsonSafely (reply.body, body).wasOk() && body.isObject())
        result.message = body["message"].toString();
    if (result.message.isEmpty())
        result.message = "Thank you for your feedback!";
    return result;
}

void FeedbackDialogContent::submitFeedback()
{
    // Set before anything else can call applySendRule. The stars stay clickable meanwhile, but the
    // request uses the rating copied below.
    sending = true;
    send.setEnabled (false);
    email.setEnabled (false);
    feedback.setEnabled (false);
    status.setText (TRANS ("Sending..."), juce::dontSendNotification);
    status.setColour (juce::Label::textColourId, ThemePalette::instance().dialog.subduedText);
    status.setVisible (true);
    // The texts and the rating are read here, on the message thread, because the worker must not
    // touch components. The weak reference is resolved back on the message thread, and gives null
    // if the form was closed while the request ran.
    Virodad::ShortLivedThreads::launch ([safe = juce::WeakReference<FeedbackDialogContent> (this),
                           message = composeMessage (email.getText(), feedback.getText()), rating = starRating.rating]
                          {
                              const auto result = postFeedback (message, rating, {});
                              juce::MessageManager::callAsync ([safe, result]
                                                               {
                                                                   if (auto* form = safe.get())
                                                                       form->handleResponse (result);
                                                               });
                          });
}

void FeedbackDialogContent::handleResponse (const SubmitResult& result)
{
    status.setColour (juce::Label::textColourId, ThemePalette::instance().dialog.titleText);
    if (result.ok)
    {
        status.setText (result.message, juce::dontSendNotification);
        // The fields stay locked and sending stays true during these two seconds, so the same
        // feedback can't go out twice. The user may close the window sooner, hence the weak
        // reference.
        juce::Timer::callAfterDelay (2000, [safe = juce::WeakReference<FeedbackDialogContent> (this)]
                                     {
                                         if (auto* form = safe.get())
                                             pressCloseButton (*form);
                                     });
        return;
    }
    auto text = TRANS ("Failed to send feedback.");
    // Without a positive status code there was no HTTP answer to quote; a 500 adds " (HTTP 500)".
    if (result.statusCode > 0)
        text << " (HTTP " << result.statusCode << ")";
    status.setText (text, juce::dontSendNotification);
    // Has to be cleared before applySendRule, which reads it. The texts are kept for the next try.
    sending = false;
    email.setEnabled (true);
    feedback.setEnabled (true);
    applySendRule();
}

void FeedbackDialogContent::paint (juce::Graphics& g)
{
    Virodad::ThemedDialog::fillDialogBackground (g, *this, ThemePalette::instance().dialog.background);
}

void FeedbackDialogContent::resized()
{
    auto area = getLocalBounds().reduced (16);
    // Cuts a row and the gap below it off the top. Both are capped at the height left, so a small
    // window yields empty rows instead of overlapping ones.
    const auto take = [&area] (int h, int gap)
    {
        auto r = area.removeFromTop (juce::jmin (h, area.getHeight()));
        area.removeFromTop (juce::jmin (gap, area.getHeight()));
        return r;
    };
    ratingLabel.setBounds (take (20, 4));
    // Five stars of 28 and four gaps of 4, which is 156 px.
    starRating.setBounds (take (28, 12).withWidth (5 * 28 + 16));
    emailLabel.setBounds (take (20, 4));
    email.setBounds (take (22, 12));
    feedbackLabel.setBounds (take (20, 4));
    // The bottom rows are cut before the comment box, which gets the rest. At 480 x 456 the inner
    // height is 424; 146 goes to the top rows and 54 to the bottom ones, leaving 224.
    auto buttons = area.removeFromBottom (juce::jmin (22, area.getHeight()));
    area.removeFromBottom (juce::jmin (8, area.getHeight()));
    status.setBounds (area.removeFromBottom (juce::jmin (20, area.getHeight())));
    area.removeFromBottom (juce::jmin (4, area.getHeight()));
    feedback.setBounds (area);
    cancel.setBounds (buttons.removeFromRight (juce::jmin (90, buttons.getWidth())));
    buttons.removeFromRight (juce::jmin (8, buttons.getWidth()));
    send.setBounds (buttons.removeFromRight (juce::jmin (130, buttons.getWidth())));
}

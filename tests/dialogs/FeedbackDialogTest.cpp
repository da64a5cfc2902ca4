/*
 * Checks that the star rating unlocks Send, what message and JSON the form builds, and how server
 * replies turn into status text. The posting tests lead the client to a loopback server through an
 * environment variable, which has to be set before the post. That variable belongs to the whole
 * process, so each step removes it again before the next begins.
 */
#include "dialogs/FeedbackDialog.h"
#include "support/LoopbackHttpServer.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "widgets/ThemedDialogStyles.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// The fake API server for one request.
struct Server
{
    VirodadTest::LoopbackHttpServer http;
    Server (int status, const char* body) : http (status, body)
    {
        // The server member is already constructed here, so its address is known. The final 1
        // replaces any value already set.
        setenv ("TAVLUNE_CLOUD_BASE_URL", http.baseUrl().toRawUTF8(), 1);
    }
    // Runs before the server member is destroyed, so the variable does not outlast the server it
    // names.
    ~Server() { unsetenv ("TAVLUNE_CLOUD_BASE_URL"); }
};

TEST (FeedbackForm, TheRatingDecidesWhetherItCanBeSent)
{
    FeedbackDialogContent form;
    EXPECT_FALSE (form.sendButton().isEnabled());
    auto& stars = form.stars();
    // Stars are 28 wide with gaps of 4, so the third spans 64 to 92 and 2.5 * 32 = 80 falls inside
    // it.
    const auto third = juce::Point<float> (2.5f * (28.0f + 4.0f), 14.0f);
    stars.mouseDown (VirodadTest::mouseEventOn (stars, third));
    EXPECT_EQ (stars.rating, 3);
    EXPECT_TRUE (form.sendButton().isEnabled());
    // A second click on the same star takes the rating back to 0, which disables Send again.
    stars.mouseDown (VirodadTest::mouseEventOn (stars, third));
    EXPECT_EQ (stars.rating, 0);
    EXPECT_FALSE (form.sendButton().isEnabled());

    // Send, the confirming button, wears the accent style and Cancel the neutral one.
    juce::TextButton accent, neutral;
    // Reference buttons get their colours from the shared style functions, so the checks follow a
    // change of style.
    Virodad::ThemedDialog::stylePrimaryButton (accent);
    Virodad::ThemedDialog::styleSecondaryButton (neutral);
    EXPECT_EQ (form.sendButton().findColour (juce::TextButton::buttonColourId),
               accent.findColour (juce::TextButton::buttonColourId));
    EXPECT_EQ (form.sendButton().findColour (juce::TextButton::textColourOffId),
               accent.findColour (juce::TextButton::textColourOffId));
    juce::TextButton* cancel = nullptr;
    // The button is found by its caption; if none matches, the assertion below stops the test
    // before the pointer is used.
    for (auto* child : form.getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == "Cancel")
            cancel = b;
    ASSERT_NE (cancel, nullptr);
    EXPECT_EQ (cancel->findColour (juce::TextButton::buttonColourId), neutral.findColour (juce::TextButton::buttonColourId));

    // Both parts are trimmed. Without a message only the address line remains; with one, a blank
    // line separates the two.
    EXPECT_EQ (FeedbackDialogContent::composeMessage ("  a@b.c ", ""), "Email: a@b.c");
    EXPECT_EQ (FeedbackDialogContent::composeMessage ("a@b.c", " Nice "), "Nice\n\nEmail: a@b.c");
    // Empty feedback text leaves its property out, while an empty item list is still sent as an
    // empty array.
    const auto json = juce::JSON::parse (FeedbackDialogContent::buildRequestJson ({}, 4, {}));
    EXPECT_EQ ((int) json["rating"], 4);
    EXPECT_FALSE (json.hasProperty ("feedback_text"));
    ASSERT_TRUE (json["items"].isArray());
    EXPECT_EQ (json["items"].size(), 0);
}

TEST (FeedbackForm, RepliesShowTheirOutcome)
{
    {
        Server server (201, R"({"message":"Got it, thanks"})");
        const auto r = FeedbackDialogContent::postFeedback ("Nice", 5, {});
        EXPECT_TRUE (r.ok);
        EXPECT_EQ (r.message, "Got it, thanks");
        EXPECT_TRUE (server.http.receivedBody().contains ("feedback_text"));
    }
    {
        // A success status with an unreadable body still thanks the user, with the built-in text.
        Server server (200, "not json");
        EXPECT_EQ (FeedbackDialogContent::postFeedback ("x", 1, {}).message, "Thank you for your feedback!");
    }
    FeedbackDialogContent form;
    {
        Server server (500, "trouble");
        const auto r = FeedbackDialogContent::postFeedback ("x", 1, {});
        EXPECT_FALSE (r.ok);
        // Only the field is set, without onChange, so Send being enabled below is the work of
        // handleResponse.
        form.stars().rating = 2;
        form.handleResponse (r);
        EXPECT_EQ (form.statusLabel().getText(), "Failed to send feedback. (HTTP 500)");
        EXPECT_TRUE (form.sendButton().isEnabled());
    }
    // Nothing listens on this port, so there is no status to show and the text ends without the
    // HTTP part. setenv copies the value, so the temporary string may go.
    setenv ("TAVLUNE_CLOUD_BASE_URL", ("http://127.0.0.1:" + juce::String (VirodadTest::closedLoopbackPort())).toRawUTF8(), 1);
    const auto none = FeedbackDialogContent::postFeedback ("x", 1, {});
    unsetenv ("TAVLUNE_CLOUD_BASE_URL");
    form.handleResponse (none);
    EXPECT_EQ (form.statusLabel().getText(), "Failed to send feedback.");
}
} // namespace

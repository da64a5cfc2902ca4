// The lobby view drawn from its state: cards, people online and chat where a
// user looks for them, the search box filtering and asking for a catalog, and
// a refresh asked once each time the view is shown.

#include "widgets/LobbyPanel.h"

#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

using namespace Virodad;

namespace
{
juce::File goldenFolder()
{
    return juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/widgets/golden");
}

juce::Image paintOf (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

LobbyProjectCard card (const char* title, const char* owner, const char* genre, juce::uint32 colour, int bpm)
{
    LobbyProjectCard c;
    c.id = title;
    c.title = title;
    c.ownerLabel = owner;
    c.genreLabel = genre;
    c.colour = juce::Colour (colour);
    c.bpm = bpm;
    c.durationSeconds = 185;
    c.description = "A sketch that wants a bass line and a second verse.";
    c.upvotes = 12;
    c.favorites = 3;
    return c;
}

struct Fixture
{
    Fixture()
    {
        ThemePalette::resetToDefaultsForTesting();
        state.setSignedOut (false);
        state.setCatalog ({card ("Night Drive", "ana", "Synthwave", 0xff8e44ad, 100),
                           card ("Kitchen Beats", "bo", "Hip hop", 0xffd35400, 88),
                           card ("Glass Rooms", "cy", "Ambient", 0xff16a085, 70)});
        state.setOnlineUsers ({{"ana", "late-night synths", "Producing", juce::Colour (0xff4caf50), 1, {}, "u1"},
                               {"bo", "", "Idle", juce::Colour (0xffe0443c), 2, {}, "u2"}});
        state.setChatMessages ({{"ana", "#4caf50", "Anyone up for a remix?", 0, false, 11, false},
                                {"me", "#3d8bfd", "Me! Sending stems.", 0, true, 12, true}});
        view.setSize (1000, 620);
    }
    LobbyViewState state;
    LobbyPanel view{state};
};
} // namespace

TEST (LobbyPanel, ShowsCardsPeopleAndChatWhereTheyBelong)
{
    Fixture f;
    auto& view = f.view;
    const auto image = paintOf (view);

    // Each visible card's cover in its colour, at the state's pitch.
    const auto cards = view.getCardViewport().getBounds();
    for (int i = 0; i < 3; ++i)
    {
        const auto y = cards.getY() + 8 + i * LobbyViewState::cardPitch + 60;
        const auto pixel = image.getPixelAt (cards.getX() + 8 + 40, y);
        EXPECT_EQ (pixel.getHue() > 0.0f, true) << i;
        EXPECT_LT (std::abs (pixel.getHue() - f.state.getVisibleCards()[(size_t) i].colour.getHue()), 0.06f) << i;
    }
    // The people online beside the cards, the chat below them, none overlapping.
    EXPECT_FALSE (view.getOnlineArea().intersects (cards));
    EXPECT_FALSE (view.getChatArea().intersects (view.getOnlineArea()));
    EXPECT_GE (view.getOnlineArea().getHeight(), 24 + 2 * LobbyViewState::onlinePitch);
    const auto dot = image.getPixelAt (view.getOnlineArea().getX() + 8 + 17, view.getOnlineArea().getY() + 24 + 29);
    EXPECT_GT (dot.getGreen(), dot.getRed() + 60) << "ana's colour";
    ASSERT_EQ (view.getChatList().getMessages().size(), 2u);
    EXPECT_TRUE (view.getChatList().getMessages()[1].isOwn);
    EXPECT_TRUE (VirodadTest::matchesGolden (image, goldenFolder().getChildFile ("lobbyPanel.png")));

    // Signed out: nobody online, the catalog stays.
    f.state.setSignedOut (true);
    EXPECT_TRUE (view.getChatList().getMessages().empty());
    EXPECT_EQ (f.state.getStatusText(), juce::String::fromUTF8 ("Not signed in  \xc2\xb7  3 public projects"));
    EXPECT_TRUE (VirodadTest::matchesGolden (paintOf (view), goldenFolder().getChildFile ("lobbyViewSignedOut.png")));
}

TEST (LobbyPanel, SearchFiltersAtOnceAndAsksForTheCatalogOnReturn)
{
    Fixture f;
    juce::StringArray searches;
    f.view.onSearch = [&] (const juce::String& q) { searches.add (q); };
    auto& box = f.view.getSearchBox();
    box.setText ("AMBIENT", true); // the editor tells of its change on the next turn
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return f.state.getVisibleCards().size() == 1; }, 2000));
    EXPECT_EQ (f.state.getVisibleCards()[0].title, "Glass Rooms");
    EXPECT_EQ (f.view.getCardViewport().getViewedComponent()->getHeight(), f.state.cardListHeight());
    box.setText ("  ambient ", true);
    box.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return !searches.isEmpty(); }, 2000));
    EXPECT_EQ (searches.joinIntoString ("|"), "ambient") << "trimmed, once";
    box.setText ({}, true);
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return f.state.getVisibleCards().size() == 3; }, 2000));
}

TEST (LobbyPanel, AsksForARefreshOnceEachTimeItIsShown)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    Fixture f;
    int refreshes = 0;
    f.view.onShown = [&] { ++refreshes; };
    juce::Component window;
    window.setSize (1000, 620);
    window.addToDesktop (0);
    window.setVisible (true);
    window.addAndMakeVisible (f.view);
    VirodadTest::pumpMessages (50);
    EXPECT_EQ (refreshes, 1);
    f.view.setVisible (false);
    f.view.setVisible (true);
    EXPECT_EQ (refreshes, 2);
    window.removeFromDesktop();
}

// A card with preview audio carries a play button on its cover; the card
// whose preview plays shows a stop square and how far it has come.
TEST (LobbyPanel, PreviewButtonsAndProgressOnTheirCards)
{
    Fixture f;
    auto cards = f.state.getCards();
    cards[0].audioHash = juce::String::repeatedString ("a", 64);
    cards[1].audioHash = juce::String::repeatedString ("b", 64);
    f.state.setCatalog (cards);
    EXPECT_FALSE (f.view.getPreviewButtonArea (0).isEmpty());
    EXPECT_TRUE (f.view.getPreviewButtonArea (2).isEmpty()) << "no preview audio, no button";

    f.view.setVisible (true); // found by position only when visible
    juce::StringArray clicked;
    f.view.onPreviewClicked = [&] (const juce::String& id) { clicked.add (id); };
    const auto click = [&] (juce::Point<int> at)
    {
        auto* target = f.view.getComponentAt (at);
        const auto local = target->getLocalPoint (&f.view, at).toFloat();
        target->mouseUp (VirodadTest::mouseEventOn (*target, local));
    };
    click (f.view.getPreviewButtonArea (1).getCentre());
    click (f.view.getPreviewButtonArea (0).getTopLeft() - juce::Point<int> (0, 4)); // beside the button
    EXPECT_EQ (clicked, juce::StringArray ("Kitchen Beats"));

    f.state.setPreview ({"Kitchen Beats", false, true, 30.0, 120.0});
    const auto image = paintOf (f.view);
    const auto& accent = ThemePalette::instance().accent.primary;
    const auto button = f.view.getPreviewButtonArea (1);
    const auto barY = button.getCentreY() + 45; // the cover's bottom edge, 106 pixels high
    const auto coverLeft = button.getCentreX() - 53;
    const auto near = [&] (juce::Colour c) { return std::abs (c.getHue() - accent.getHue()) < 0.03f && c.getSaturation() > 0.3f; };
    EXPECT_TRUE (near (image.getPixelAt (coverLeft + 10, barY))) << "the first quarter played";
    EXPECT_FALSE (near (image.getPixelAt (coverLeft + 80, barY)));
    EXPECT_TRUE (VirodadTest::matchesGolden (image, goldenFolder().getChildFile ("lobbyPanelPreview.png")));
}

// A new catalog (another sort order or search) is shown from its first card,
// even when it holds as many cards as the one it replaces.
TEST (LobbyPanel, ANewCatalogScrollsTheCardListToTheTop)
{
    Fixture f;
    const auto many = [] (const char* prefix)
    {
        std::vector<LobbyProjectCard> cards;
        for (int i = 0; i < 12; ++i)
            cards.push_back (card ((juce::String (prefix) + juce::String (i)).toRawUTF8(), "ana", "Ambient", 0xff16a085, 90));
        return cards;
    };
    f.state.setCatalog (many ("Trending "));
    auto& viewport = f.view.getCardViewport();
    viewport.setViewPosition (0, 400);
    ASSERT_GT (viewport.getViewPositionY(), 0);
    f.state.setSearchText ({}); // other changes keep the position
    EXPECT_GT (viewport.getViewPositionY(), 0);
    f.state.setCatalog (many ("Newest "));
    EXPECT_EQ (viewport.getViewPositionY(), 0);
}

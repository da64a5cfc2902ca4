// Quantizing and simplifying a clip's automation lane say what they did in
// the status line for 2000 ms; deleting a point falls back to its position.

#include "PresenterHarness.h"

#include "store/AppState.h"

#include <gtest/gtest.h>

namespace
{
namespace Arr = Virodad::Arrangement;

// The presenter tested here is a second one, built beside the harness's own over the same store,
// so that its status callback can be swapped before it takes its dependencies. Intents go straight
// to it and not through the panel.
TEST (ClipAutomationStatus, QuantizeAndSimplifyHoldTheirMessageForTwoSeconds)
{
    ArrangementTest::Harness h;
    auto state = h.store.getState();
    VirodadStore::ContentState clip;
    clip.id = 4411;
    clip.type = VirodadStore::ContentState::Type::Notes;
    clip.trackIndex = 0;
    clip.lengthBeats = 8.0;
    // 2.1 is the one point off a one-beat grid. Moved to 2.0 it lies with the others on the line
    // value = 0.1 + 0.1 * beat, so the simplify that follows finds inner points it can remove.
    clip.clipAutomationData = juce::JSON::parse (
        R"([{"parameterId": "instrument:midi:modwheel", "enabled": true, "points": [
            {"beatPosition": 0.0, "value": 0.1}, {"beatPosition": 2.1, "value": 0.3},
            {"beatPosition": 4.0, "value": 0.5}, {"beatPosition": 6.0, "value": 0.7}]}])");
    state.contents[clip.id] = clip;
    state.tracks[0].contentIds.push_back (clip.id);
    h.store.replaceState (state, true);

    std::vector<std::pair<std::string, int>> shown;
    auto deps = h.makeDeps();
    // Captures shown by reference, so shown is declared before the presenter and outlives it.
    deps.showStatusMessage = [&shown] (const juce::String& text, int holdMs) { shown.emplace_back (text.toStdString(), holdMs); };
    Virodad::ArrangementPresenter presenter (std::move (deps));

    presenter.handleIntent (Arr::QuantizeClipAutomationIntent{0, clip.id, "instrument:midi:modwheel", 1.0});
    presenter.handleIntent (Arr::SimplifyClipAutomationIntent{0, clip.id, "instrument:midi:modwheel"});
    ASSERT_EQ (shown.size(), 2u);
    // rfind with position 0 tries just the start of the text, so this is a starts-with check that
    // leaves the rest of the wording free.
    EXPECT_EQ (shown[0].first.rfind ("Quantize", 0), 0u) << shown[0].first;
    EXPECT_EQ (shown[0].second, 2000);
    EXPECT_EQ (shown[1].first.rfind ("Simplify: removed ", 0), 0u) << shown[1].first;
    EXPECT_EQ (shown[1].second, 2000);
}

// A bend of 0.03 survives the first pass at 0.01; the widened passes take it,
// as the track lanes' simplify does.
TEST (ClipAutomationStatus, SimplifyWidensItsToleranceWhenTheFirstPassRemovesNothing)
{
    ArrangementTest::Harness h;
    auto state = h.store.getState();
    VirodadStore::ContentState clip;
    clip.id = 4412;
    clip.type = VirodadStore::ContentState::Type::Notes;
    clip.trackIndex = 0;
    clip.lengthBeats = 8.0;
    // The straight line from 0.1 to 0.5 passes beat 2 at 0.3; the middle point at 0.33 is 0.03
    // above it.
    clip.clipAutomationData = juce::JSON::parse (
        R"([{"parameterId": "instrument:midi:modwheel", "enabled": true, "points": [
            {"beatPosition": 0.0, "value": 0.1}, {"beatPosition": 2.0, "value": 0.33},
            {"beatPosition": 4.0, "value": 0.5}]}])");
    state.contents[clip.id] = clip;
    state.tracks[0].contentIds.push_back (clip.id);
    h.store.replaceState (state, true);

    std::vector<std::string> shown;
    auto deps = h.makeDeps();
    deps.showStatusMessage = [&shown] (const juce::String& text, int) { shown.push_back (text.toStdString()); };
    Virodad::ArrangementPresenter presenter (std::move (deps));

    presenter.handleIntent (Arr::SimplifyClipAutomationIntent{0, clip.id, "instrument:midi:modwheel"});
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0], "Simplify: removed 1 point");
    // Read back from the store, since the local clip keeps its three points. The two end points
    // stay.
    const auto lanes = h.store.getState().contents.at (clip.id).clipAutomationData;
    EXPECT_EQ (lanes[0]["points"].size(), 2);
}
// A stale index falls back to the position, and only points strictly closer
// than 0.001 beat go with it.
TEST (ClipAutomationStatus, DeletingByAStaleIndexTakesOnlyPointsCloserThanAThousandthOfABeat)
{
    struct Case
    {
        double otherBeat;
        bool goes;
    };
    // The middle case lies 5e-13 beyond the limit: a comparison in float, or with a tolerance of
    // its own, could not tell it from the limit itself.
    for (const auto& c : {Case{2.0009, true}, Case{2.0010000000005, false}, Case{2.002, false}})
    {
        ArrangementTest::Harness h;
        auto state = h.store.getState();
        VirodadStore::ContentState clip;
        clip.id = 4413;
        clip.type = VirodadStore::ContentState::Type::Notes;
        clip.trackIndex = 0;
        clip.lengthBeats = 8.0;
        auto* point = new juce::DynamicObject();
        // Set as a double with no JSON text in between, so the last digits of the case reach the
        // lane. The var made further down owns the raw object through its reference count.
        point->setProperty ("beatPosition", c.otherBeat);
        point->setProperty ("value", 0.4);
        auto* lane = new juce::DynamicObject();
        lane->setProperty ("parameterId", "instrument:midi:modwheel");
        lane->setProperty ("enabled", true);
        lane->setProperty ("points", juce::Array<juce::var> {juce::var (point)});
        clip.clipAutomationData = juce::Array<juce::var> {juce::var (lane)};
        state.contents[clip.id] = clip;
        state.tracks[0].contentIds.push_back (clip.id);
        h.store.replaceState (state, true);

        Virodad::ArrangementPresenter presenter (h.makeDeps());
        // Index 5 is outside a lane of one point, so beat 2.0 decides what is deleted.
        presenter.handleIntent (Arr::DeleteClipAutomationPointIntent{0, clip.id, "instrument:midi:modwheel", 2.0, 5});
        const auto lanes = h.store.getState().contents.at (clip.id).clipAutomationData;
        EXPECT_EQ (lanes[0]["points"].size(), c.goes ? 0 : 1) << c.otherBeat;
    }
}
} // namespace

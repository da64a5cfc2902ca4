#include "widgets/UiFrameClock.h"

#include <algorithm>
#include <vector>

namespace Virodad
{
std::atomic<int> animationDivider{1};

namespace
{
// Component::isShowing asks the window system whether the window is
// minimised, a round trip to the X server on every call; with dozens of
// owner-bound entries that was most of an idle window's cost. A window's
// answer is asked again after 200 ms, so a restored window's views resume
// within that. Message thread only.
struct PeerShown
{
    const juce::ComponentPeer* peer;
    bool minimised;
    double askedAtMs;
};
std::vector<PeerShown> knownPeers;
constexpr double peerAnswerLifeMs = 200.0;

bool isShowingNow (juce::Component& component, double now)
{
    juce::Component* top = &component;
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
    {
        if (!c->isVisible())
            return false;
        top = c;
    }
    auto* peer = top->getPeer();
    if (peer == nullptr)
        return false;
    for (auto& known : knownPeers)
        if (known.peer == peer)
        {
            if (now - known.askedAtMs >= peerAnswerLifeMs || now < known.askedAtMs)
            {
                known.minimised = peer->isMinimised();
                known.askedAtMs = now;
            }
            return !known.minimised;
        }
    const bool minimised = peer->isMinimised();
    knownPeers.push_back ({peer, minimised, now});
    return !minimised;
}

// Answers of windows no entry asked about lately (perhaps gone) are dropped.
void forgetOldPeers (double now)
{
    knownPeers.erase (std::remove_if (knownPeers.begin(), knownPeers.end(),
                                      [now] (const PeerShown& p) { return now - p.askedAtMs > 4 * peerAnswerLifeMs; }),
                      knownPeers.end());
}
} // namespace

bool isShowingCached (juce::Component& component)
{
    return isShowingNow (component, juce::Time::getMillisecondCounterHiRes());
}

void UiFrameClock::EntryHandle::reset()
{
    if (entry == nullptr)
        return;
    entry->removed = true;
    entry->active = false;
    entry.reset();
}

UiFrameClock::UiFrameClock()
{
    current = this;
    startTimer (1000 / 60);
}

UiFrameClock::~UiFrameClock()
{
    followDisplayOf (nullptr);
    stopTimer();
    if (current == this)
        current = nullptr;
}

UiFrameClock::EntryHandle UiFrameClock::addEntry (int intervalMs, juce::Component* owner, bool divided,
                                                  std::function<void()> callback, const char* name)
{
    auto entry = std::make_shared<Entry>();
    entry->intervalMs = juce::jmax (intervalMs, 1);
    entry->owner = owner;
    entry->ownerBound = owner != nullptr;
    entry->divided = divided;
    entry->callback = std::move (callback);
    entry->name = name != nullptr ? name : "";
    entries.push_back (entry);
    return EntryHandle (std::move (entry));
}

namespace
{
// While passes follow the display, the clock's timer only watches that they
// keep coming: a window that goes away tells its components nothing. The
// refreshes themselves push the watch back four times a second, so while
// they come it never falls due and wakes nothing of its own.
constexpr int displayWatchMs = 400;
constexpr double displayWatchPushMs = 250.0;
constexpr double displayGoneMs = 150.0;
// Off the display, a refresh looks at most this often whether the component
// is on a window again.
constexpr double driveCheckMs = 250.0;
} // namespace

void UiFrameClock::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounterHiRes();
    if (followingDisplay)
    {
        if (now - lastDisplayPassMs < displayGoneMs && now >= lastDisplayPassMs)
            return;
        followingDisplay = false;
        startTimerHz (60);
    }
    tick (now);
}

void UiFrameClock::followDisplayOf (juce::Component* component)
{
    if (component == followed)
        return;
    displayFrames.reset();
    if (followed != nullptr)
        followed->removeComponentListener (&displayWatch);
    followed = component;
    if (followed != nullptr)
    {
        followed->addComponentListener (&displayWatch);
        displayFrames = std::make_unique<juce::VBlankAttachment> (followed, [this] { onDisplayFrame(); });
    }
    updateDrive();
}

void UiFrameClock::updateDrive()
{
    bool follow = false;
    if (followed != nullptr && followed->getPeer() != nullptr)
    {
        // A display that names no rate gets the framework's 100 Hz frame timer.
        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (followed->getScreenBounds());
        const double hz = display != nullptr ? display->verticalFrequencyHz.value_or (0.0) : 0.0;
        follow = hz <= 0.0 || hz >= 50.0;
    }
    if (follow && !followingDisplay)
        lastDisplayPassMs = lastDriveCheckMs = juce::Time::getMillisecondCounterHiRes(); // the watch's grace
    followingDisplay = follow;
    const int interval = follow ? displayWatchMs : 1000 / 60;
    if (getTimerInterval() != interval)
        startTimer (interval);
}

void UiFrameClock::onDisplayFrame()
{
    const auto now = juce::Time::getMillisecondCounterHiRes();
    if (!followingDisplay)
    {
        // On the timer, a refresh may mean the component is on a window again
        // (or it is one the component has left, which the check tells).
        if (now - lastDriveCheckMs < driveCheckMs && now >= lastDriveCheckMs)
            return;
        lastDriveCheckMs = now;
        updateDrive();
        if (!followingDisplay)
            return;
    }
    else if (now - lastDriveCheckMs >= displayWatchPushMs || now < lastDriveCheckMs)
    {
        // Restarting from a refresh costs no wake-up: the framework's timer
        // thread is awake for this refresh anyway.
        lastDriveCheckMs = now;
        startTimer (displayWatchMs);
    }
    // About 60 passes a second on a 60 Hz display; every second refresh on
    // faster ones (50 a second on the framework's 100 Hz fallback).
    constexpr double minimumSpacingMs = 1000.0 / 60.0 - 4.0;
    if (now - lastDisplayPassMs < minimumSpacingMs && now >= lastDisplayPassMs)
        return;
    lastDisplayPassMs = now;
    tick (now);
}

void UiFrameClock::tick (double now)
{
    if (++passDepth == 1)
        forgetOldPeers (now);
    stopRequested = false;
    if (frameStartHook)
        frameStartHook();
    const bool busy = busyPredicate ? busyPredicate() : false;

    // Entries added by callbacks wait for the next pass; the list may grow
    // (and move) meanwhile, so each entry is fetched by position.
    const size_t n = entries.size();
    for (size_t i = 0; i < n; ++i)
    {
        if (stopRequested)
            break;
        // Most entries are not due: they are looked at without touching the
        // shared count, which every pass would otherwise pay for each entry.
        Entry* entry = entries[i].get();
        if (entry == nullptr || entry->removed || !entry->active || entry->running)
            continue;
        if (entry->nextDueMs < 0.0)
        {
            entry->nextDueMs = now + entry->intervalMs;
            continue;
        }
        if (entry->nextDueMs > now)
            continue;

        // Late runs are never caught up; slightly late ones keep their phase.
        entry->nextDueMs += entry->intervalMs;
        if (now >= entry->nextDueMs)
            entry->nextDueMs = now + entry->intervalMs;

        if (entry->ownerBound)
        {
            auto* owner = entry->owner.get();
            if (owner == nullptr || !isShowingNow (*owner, now))
                continue;
        }
        if (entry->divided)
        {
            ++entry->dividerCounter;
            if (entry->dividerCounter % juce::jmax (animationDivider.load (std::memory_order_relaxed), 1) != 0)
                continue;
        }
        if (busy && entry->ownerBound && entry->yieldCounter < 2)
        {
            ++entry->yieldCounter;
            ++inputYieldCount;
            continue;
        }

        entry->yieldCounter = 0;
        // A copy keeps the entry alive while its callback runs, even if the
        // callback drops the last handle.
        const auto keepAlive = entries[i];
        entry->running = true;
        entry->callback();
        entry->running = false;
        if (entry->removed)
            compactionNeeded = true;
    }

    if (--passDepth != 0)
        return; // only the outermost pass compacts
    if (compactionNeeded || entries.size() != n)
        compact();
}

void UiFrameClock::compact()
{
    compactionNeeded = false;
    entries.erase (std::remove_if (entries.begin(), entries.end(),
                                   [] (const std::shared_ptr<Entry>& e) { return e == nullptr || e->removed; }),
                   entries.end());
}

UiClockedTimer::UiClockedTimer (juce::Component* o, int m) : owner (o), mode (m) {}

UiClockedTimer::~UiClockedTimer()
{
    handle.reset();
    if (fallback != nullptr)
        fallback->stopTimer();
    running = false;
}

void UiClockedTimer::startTimer (int intervalMs)
{
    handle.reset();
    if (fallback != nullptr)
        fallback->stopTimer();
    running = true;
    interval = juce::jmax (intervalMs, 1);

    auto* clock = UiFrameClock::getCurrent();
    if (clock == nullptr)
    {
        if (fallback == nullptr)
            fallback = std::make_unique<FallbackTimer> (*this);
        fallback->startTimer (interval);
        return;
    }
    handle = clock->addEntry (
        interval, mode != free ? owner : nullptr, mode == ownerBoundDivided, [this] { timerCallback(); },
        "UiClockedTimer");
}

void UiClockedTimer::startTimerHz (int rate)
{
    if (rate > 0)
        startTimer (1000 / rate);
    else
        stopTimer();
}

void UiClockedTimer::stopTimer()
{
    handle.reset();
    if (fallback != nullptr)
        fallback->stopTimer();
    running = false;
}
} // namespace Virodad

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace Virodad
{
// Process-wide frame divider; only the shell writes it, from the GUI load.
// Divided clock entries run on every n-th due run; panels thin their own
// repaints with it. Values below 2 mean 1.
extern std::atomic<int> animationDivider;

// Component::isShowing without its window-system round trip on every call:
// the window's minimised state is asked at most every 200 ms (shared with the
// clock's owner-bound entries). Message thread only.
bool isShowingCached (juce::Component& component);

// The one framework timer (about 60 passes a second) that runs all periodic
// interface work. Each pass walks the registered entries in registration
// order and runs those that are due; owner-bound entries skip while their
// owner is hidden and may yield to pending input; divided ones are thinned.
// Message thread only; reentrant passes skip the entry that is running.
class UiFrameClock : private juce::Timer
{
public:
    struct Entry
    {
        std::function<void()> callback;
        juce::WeakReference<juce::Component> owner;
        const char* name = "";
        double nextDueMs = -1.0; // -1: not yet scheduled
        int intervalMs = 50;
        int dividerCounter = 0;
        int yieldCounter = 0;
        bool ownerBound = false;
        bool divided = false;
        bool active = true;
        bool removed = false;
        bool running = false;
    };

    // Shares ownership of its entry; dropping or resetting it unregisters
    // the entry (marked here, removed from the list by a later pass).
    class EntryHandle
    {
    public:
        EntryHandle() = default;
        explicit EntryHandle (std::shared_ptr<Entry> e) : entry (std::move (e)) {}
        ~EntryHandle() { reset(); }
        EntryHandle (EntryHandle&& other) noexcept : entry (std::move (other.entry)) {}
        EntryHandle& operator= (EntryHandle&& other) noexcept
        {
            entry = std::move (other.entry); // callers reset before assigning
            return *this;
        }
        EntryHandle (const EntryHandle&) = delete;
        EntryHandle& operator= (const EntryHandle&) = delete;

        void reset();
        bool isEmpty() const noexcept { return entry == nullptr; }

    private:
        std::shared_ptr<Entry> entry;
    };

    UiFrameClock();
    ~UiFrameClock() override;

    // The live clock, or null.
    static UiFrameClock* getCurrent() noexcept { return current; }

    EntryHandle addEntry (int intervalMs, juce::Component* owner, bool divided, std::function<void()> callback,
                          const char* name = nullptr);

    // Passes follow the refresh of the display that shows `component` while
    // it is on a window: the framework's frame timer wakes the message
    // thread for each refresh anyway, so the clock then needs no wake-ups of
    // its own (its timer only checks four times a second that refreshes
    // still come). Off a window, or on a display refreshing below 50 Hz, the
    // clock's own 60 Hz timer runs. Null follows nothing (the timer runs).
    void followDisplayOf (juce::Component* component);
    bool isFollowingDisplay() const noexcept { return followingDisplay; }

    void setFrameStartHook (std::function<void()> hook) { frameStartHook = std::move (hook); }
    void setBusyPredicate (std::function<bool()> predicate) { busyPredicate = std::move (predicate); }

    // The running pass stops before its next entry.
    void abortCurrentTick() noexcept { stopRequested = true; }

    // One pass at the given hi-res millisecond time.
    void tick (double nowMs);

    juce::uint32 getInputYieldCount() const noexcept { return inputYieldCount; }
    size_t getNumEntriesForTesting() const noexcept { return entries.size(); }

private:
    // Tells the clock when the followed component comes to or leaves a window.
    struct DisplayWatch : juce::ComponentListener
    {
        explicit DisplayWatch (UiFrameClock& c) : clock (c) {}
        void componentParentHierarchyChanged (juce::Component&) override { clock.updateDrive(); }
        void componentVisibilityChanged (juce::Component&) override { clock.updateDrive(); }
        void componentBeingDeleted (juce::Component&) override { clock.followDisplayOf (nullptr); }
        UiFrameClock& clock;
    };

    void timerCallback() override;
    void onDisplayFrame();
    void updateDrive();
    void compact();

    static inline UiFrameClock* current = nullptr;

    std::vector<std::shared_ptr<Entry>> entries;
    std::function<void()> frameStartHook;
    std::function<bool()> busyPredicate;
    juce::uint32 inputYieldCount = 0;
    int passDepth = 0;
    bool stopRequested = false;
    bool compactionNeeded = false;
    juce::Component* followed = nullptr;
    DisplayWatch displayWatch{*this};
    std::unique_ptr<juce::VBlankAttachment> displayFrames;
    bool followingDisplay = false;
    double lastDisplayPassMs = -1.0e9, lastDriveCheckMs = -1.0e9;
};

// A timer with the interface of juce::Timer that runs on the frame clock
// when one exists and on a private framework timer otherwise. A timer keeps
// the driver it got at its last start.
class UiClockedTimer
{
public:
    enum Mode
    {
        free = 0,       // runs whenever due
        ownerBound = 1, // skipped while the owner is hidden; may yield to input
        ownerBoundDivided = 2
    };

    explicit UiClockedTimer (juce::Component* owner = nullptr, int mode = free);
    virtual ~UiClockedTimer();

    void startTimer (int intervalMs);
    void startTimerHz (int rate);
    void stopTimer();
    bool isTimerRunning() const noexcept { return running; }
    int getTimerInterval() const noexcept { return interval; }

    virtual void timerCallback() = 0;

private:
    struct FallbackTimer : juce::Timer
    {
        explicit FallbackTimer (UiClockedTimer& o) : ownerTimer (o) {}
        void timerCallback() override { ownerTimer.timerCallback(); }
        UiClockedTimer& ownerTimer;
    };

    juce::Component* owner;
    int mode;
    UiFrameClock::EntryHandle handle;
    std::unique_ptr<FallbackTimer> fallback;
    int interval = 0;
    bool running = false;
};
} // namespace Virodad

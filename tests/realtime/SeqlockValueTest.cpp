#include "realtime/SeqlockValue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
struct Fields
{
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f, e = 0.0f;
};

// A reader racing the writer never sees fields of two different writes.
TEST (SeqlockValue, ReadersSeeWholeWritesOnly)
{
    Virodad::SeqlockValue<Fields> value;
    std::atomic<bool> stop{false};
    std::thread writer ([&] {
        for (int i = 1; !stop.load (std::memory_order_relaxed); ++i)
        {
            const float f = (float) (i % 100000);
            value.store ({f, f, f, f, f});
        }
    });
    // A reader can lose many races in a row to a writer this fast; it keeps
    // trying until some reads got through, so the check is never vacuous.
    int accepted = 0;
    for (int i = 0; i < 200000 || (accepted < 100 && i < 100000000); ++i)
    {
        Fields r{-1.0f, -1.0f, -1.0f, -1.0f, -1.0f};
        if (!value.tryLoad (r))
            continue;
        ++accepted;
        ASSERT_TRUE (r.a == r.b && r.b == r.c && r.c == r.d && r.d == r.e) << r.a << " " << r.e;
    }
    stop = true;
    writer.join();
    EXPECT_GT (accepted, 0);
}

TEST (SeqlockValue, KeepsTheLastWholeValueWithoutAWriter)
{
    Virodad::SeqlockValue<Fields> value;
    value.store ({1, 2, 3, 4, 5});
    Fields r;
    ASSERT_TRUE (value.tryLoad (r));
    EXPECT_EQ (r.e, 5.0f);
    EXPECT_EQ (value.getVersion(), 2u);
}
} // namespace

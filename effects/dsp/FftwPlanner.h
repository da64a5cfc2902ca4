#pragma once

#include <mutex>

// FFTW's planner and plan destruction share global state (execution does not):
// every plan in the program is made and destroyed under this one lock, off the
// audio thread.
std::mutex& fftwPlannerLock();

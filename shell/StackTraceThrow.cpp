// The throw hook that keeps the stack of every C++ exception where it was thrown. It lives apart
// from the rest of the stack code: the run-time's own declaration of the throw entry point (in
// <cxxabi.h>) must not be seen here.

#include "shell/StackTrace.h"

#include <array>
#include <cstdlib>
#include <dlfcn.h>
#include <execinfo.h>
#include <mutex>

namespace {

constexpr int MaxFrames = 48;
constexpr int RingSize = 32;

// The stacks of the last exceptions thrown. An exception is found by its address and type; a
// bounded ring keeps the memory fixed without hooking the freeing of exceptions.
struct TThrowRecord {
    const void *object = nullptr;
    const std::type_info *type = nullptr;
    int count = 0;
    std::array<void *, MaxFrames> frames{};
};

std::mutex gRingLock;
std::array<TThrowRecord, RingSize> gRing;
int gRingNext = 0;

using TCxaThrow = void (*)(void *, void *, void (*)(void *));

TCxaThrow RealThrow() {
    static TCxaThrow real = reinterpret_cast<TCxaThrow>(dlsym(RTLD_NEXT, "__cxa_throw"));
    return real;
}

const bool gResolved = (RealThrow(), true);

} // namespace

// Every throw passes here first: its stack is kept with the exception's address, then the
// run-time's own throw goes on.
extern "C" void __cxa_throw(void *object, void *type, void (*destructor)(void *)) {
    {
        std::lock_guard<std::mutex> lock(gRingLock);
        TThrowRecord &record = gRing[size_t(gRingNext)];
        gRingNext = (gRingNext + 1) % RingSize;
        record.object = object;
        record.type = static_cast<const std::type_info *>(type);
        void *frames[MaxFrames + 1];
        const int n = backtrace(frames, MaxFrames + 1);
        record.count = n > 1 ? n - 1 : 0; // not this function
        for (int i = 0; i < record.count; ++i)
            record.frames[size_t(i)] = frames[i + 1];
    }
    if (TCxaThrow real = RealThrow())
        real(object, type, destructor);
    std::abort(); // the run-time's throw does not return
}

bool StackTrace::FramesOfThrow(const void *object, const std::type_info &type, std::vector<void *> &frames) {
    std::lock_guard<std::mutex> lock(gRingLock);
    for (int k = 1; k <= RingSize; ++k) {
        const TThrowRecord &record = gRing[size_t((gRingNext - k + RingSize) % RingSize)];
        if (record.object == object && record.type && *record.type == type) {
            frames.assign(record.frames.begin(), record.frames.begin() + record.count);
            return true;
        }
    }
    return false;
}

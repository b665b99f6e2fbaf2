// Report and import scripts come with the files users exchange. Any text compiles or gives a
// compile error with its message; what compiles runs until it ends, fails with a run error, or is
// stopped (after 2000 statements, or by a watchdog after 20 ms for loops without statements):
// never a crash, never more memory than the run's bound.

#include "platform/Exception.h"
#include "platform/pascal/PascalScript.h"
#include "tests/fuzz/FuzzInput.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

// One thread for the whole session stops the script running past its time.
class TWatchdog {
public:
    TWatchdog() {
        std::thread([this] {
            for (;;) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                std::lock_guard<std::mutex> lock(FLock);
                if (FScript && std::chrono::steady_clock::now() > FDeadline)
                    FScript->Terminate();
            }
        }).detach();
    }
    void Watch(TPascalScript *AScript) {
        std::lock_guard<std::mutex> lock(FLock);
        FScript = AScript;
        FDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
    }

private:
    std::mutex FLock;
    TPascalScript *FScript = nullptr;
    std::chrono::steady_clock::time_point FDeadline;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 4096)
        return 0;
    static TWatchdog watchdog;
    const QString source = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    // Scripts may read and write files by name: not with the fuzzer's names.
    if (source.contains(QStringLiteral("tofile"), Qt::CaseInsensitive) ||
        source.contains(QStringLiteral("fromfile"), Qt::CaseInsensitive))
        return 0;
    TPascalScript s;
    s.Lines() = source.split(QLatin1Char('\n'));
    if (!s.Compile()) {
        FUZZ_CHECK(!s.ErrorMsg().isEmpty(), "a compile failure without a message");
        return 0;
    }
    int statements = 0;
    s.SetLineHook([&](const TPsFrame &, const TPsPos &) {
        if (++statements > 2000)
            s.Terminate();
    });
    watchdog.Watch(&s);
    try {
        s.Execute();
    } catch (const Exception &) {
        // a run error of the script
    }
    watchdog.Watch(nullptr);
    return 0;
}

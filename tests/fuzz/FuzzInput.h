#pragma once
// Shared pieces of the fuzz targets: a cursor that carves typed values out of the fuzzer's bytes,
// and the check that stops the run with a message when a property of the code under test fails.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Every report of undefined behaviour stops the run (scripts/test adds the suppressions file).
extern "C" const char *__ubsan_default_options() {
    return "halt_on_error=1:print_stacktrace=1";
}

// Stops the run so that libFuzzer keeps the input that broke the property.
#define FUZZ_CHECK(cond, ...)                                                                                \
    do {                                                                                                     \
        if (!(cond)) {                                                                                       \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);              \
            std::fprintf(stderr, "  " __VA_ARGS__);                                                          \
            std::fprintf(stderr, "\n");                                                                      \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

// Takes values from the front of the input; once it is used up every value is 0 or empty.
class TFuzzInput {
public:
    TFuzzInput(const uint8_t *data, size_t size) : FData(data), FSize(size) {}

    bool Empty() const { return FPos >= FSize; }

    uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }

    template <typename T> T Raw() {
        T v{};
        const size_t n = std::min(sizeof(T), FSize - std::min(FPos, FSize));
        std::memcpy(&v, FData + FPos, n);
        FPos += n;
        return v;
    }

    // A piece of at most `max` bytes, its length taken from the input first.
    QByteArray Bytes(size_t max) {
        const size_t want = std::min<size_t>(Byte(), max);
        const size_t n = std::min(want, FSize - std::min(FPos, FSize));
        QByteArray out(reinterpret_cast<const char *>(FData + FPos), qsizetype(n));
        FPos += n;
        return out;
    }
    QString Text(size_t max) { return QString::fromUtf8(Bytes(max)); }

    // Everything not taken yet.
    QByteArray Rest() {
        const size_t from = std::min(FPos, FSize);
        FPos = FSize;
        return QByteArray(reinterpret_cast<const char *>(FData + from), qsizetype(FSize - from));
    }

private:
    const uint8_t *FData;
    size_t FSize;
    size_t FPos = 0;
};

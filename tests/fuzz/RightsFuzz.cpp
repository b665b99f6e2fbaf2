// The readers of a user group's rights document: JSON text, the jsonb form (a version byte, then
// the text) and the older BSON form. Any bytes either fail with the layer's error at creation or
// give a well-formed token walk: depths never below 0, every start matched by its end at the same
// depth, and Skip landing on that end, as the rights reading relies on.

#include "platform/Exception.h"
#include "platform/JsonStream.h"
#include "tests/fuzz/FuzzInput.h"

#include <memory>
#include <vector>

namespace {

void Walk(TJsonTokenReader &r, uint8_t skips) {
    std::vector<TJsonToken> open;
    int starts = 0;
    uint64_t folded = 0; // wraps: it only keeps the reads from being optimised away
    while (r.Read()) {
        const TJsonToken t = r.TokenType();
        FUZZ_CHECK(r.Depth() >= 0, "negative depth");
        folded += uint64_t(r.AsInt64()) + uint64_t(r.AsBoolean()) + uint64_t(r.Value().size());
        (void)r.AsDouble();
        if (t == TJsonToken::StartObject || t == TJsonToken::StartArray) {
            // The first byte of the input says which values are passed over whole, as the rights
            // reading passes over unknown members.
            if ((skips >> (starts++ % 8)) & 1) {
                const int depth = r.Depth();
                r.Skip();
                const TJsonToken end =
                    t == TJsonToken::StartObject ? TJsonToken::EndObject : TJsonToken::EndArray;
                FUZZ_CHECK(r.TokenType() == end && r.Depth() == depth, "Skip did not land on the end");
                continue;
            }
            FUZZ_CHECK(int(open.size()) == r.Depth(), "start at depth %d with %d open", r.Depth(),
                       int(open.size()));
            open.push_back(t);
        } else if (t == TJsonToken::EndObject || t == TJsonToken::EndArray) {
            FUZZ_CHECK(!open.empty(), "an end without start");
            const TJsonToken start = open.back();
            open.pop_back();
            FUZZ_CHECK((start == TJsonToken::StartObject) == (t == TJsonToken::EndObject), "mismatched end");
            FUZZ_CHECK(int(open.size()) == r.Depth(), "end at depth %d with %d open", r.Depth(),
                       int(open.size()));
        }
    }
    FUZZ_CHECK(open.empty(), "%d values never closed", int(open.size()));
    FUZZ_CHECK(r.TokenType() == TJsonToken::None && !r.Read(), "reading on after the end");
    (void)folded;
}

template <typename Reader, typename Input> void Try(const Input &input, uint8_t skips) {
    std::unique_ptr<Reader> reader;
    try {
        reader = std::make_unique<Reader>(input);
    } catch (const Exception &) {
        return; // not a document of that form
    }
    Walk(*reader, skips);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    TFuzzInput in(data, size);
    const uint8_t skips = in.Byte();
    const QByteArray doc = in.Rest();
    Try<TJsonStringReader>(QString::fromUtf8(doc), skips);
    if (!doc.isEmpty() && doc.at(0) == 1) // jsonb: the version byte, then the text
        Try<TJsonStringReader>(QString::fromUtf8(doc.mid(1)), skips);
    Try<TBsonReader>(doc, skips);
    return 0;
}

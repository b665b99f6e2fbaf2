// The JSON parameter builder of the list functions, fed names and values as screens and filters
// pass them (text typed by users included). Whatever is added, the text it gives is one compact
// JSON object, ASCII only, whose members are the names added, in the order of their last addition;
// a value that cannot be converted fails with the layer's error and adds nothing.

#include "data/KvPgJsonParams.h"
#include "platform/Exception.h"
#include "platform/JsonFull.h"
#include "tests/fuzz/FuzzInput.h"

#include <string>
#include <vector>

namespace {

void Added(std::vector<std::string> &order, const QString &name) {
    const std::string key = Json::ToStd(name);
    std::erase(order, key);
    order.push_back(key);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    TFuzzInput in(data, size);
    TKvPgJsonParams params;
    std::vector<std::string> order;
    while (!in.Empty()) {
        const uint8_t op = in.Byte();
        const QString name = in.Text(12);
        try {
            switch (op % 12) {
            case 0:
                params.Add(name, in.Text(40), (op & 0x80) != 0);
                break;
            case 1:
                params.Add(name, in.Raw<int32_t>());
                break;
            case 2:
                params.Add(name, static_cast<long long>(in.Raw<int64_t>()));
                break;
            case 3:
                params.Add(name, in.Raw<double>());
                break;
            case 4:
                params.Add(name, (op & 0x80) != 0);
                break;
            case 5:
                params.Add(name, in.Raw<TGUID>());
                break;
            case 6:
                params.Add(name, TDateTime(in.Raw<double>()), (op & 0x80) != 0);
                break;
            case 7:
                params.AddNull(name);
                break;
            case 8: // text typed by a user, converted to the kind the filter asks for
                params.Add(name, TKvJsonType(in.Byte() % 8), QVariant(in.Text(40)));
                break;
            case 9:
                params.Add(name, TKvJsonType(in.Byte() % 8), in.Raw<double>());
                break;
            case 10:
                params.Add(name, TKvJsonType(in.Byte() % 8), QVariant(in.Raw<double>()));
                break;
            case 11:
                params.Clear();
                order.clear();
                continue;
            }
        } catch (const Exception &) {
            continue; // not convertible: nothing added
        }
        Added(order, name);
    }

    const QString text = params.ToJson();
    for (const QChar c : text)
        FUZZ_CHECK(c.unicode() >= 32 && c.unicode() < 128, "character %d not escaped", int(c.unicode()));
    TJsonValue parsed;
    try {
        parsed = Json::Parse(text);
    } catch (const Exception &) {
        FUZZ_CHECK(false, "not JSON: %s", qPrintable(text));
    }
    FUZZ_CHECK(parsed.is_object() && parsed.size() == order.size(), "%d members for %d names: %s",
               int(parsed.size()), int(order.size()), qPrintable(text));
    size_t i = 0;
    for (auto it = parsed.begin(); it != parsed.end(); ++it, ++i)
        FUZZ_CHECK(it.key() == order[i], "member %d is [%s], expected [%s]", int(i), it.key().c_str(),
                   order[i].c_str());
    return 0;
}

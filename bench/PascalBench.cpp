// The Pascal interpreter on a loop of 1,000,000 iterations: integer arithmetic, a routine call
// per iteration and a string append every 1,000. Prints the best of 3 runs in milliseconds;
// bench/pascal-vs-python times the same loop in python3 in the same run (target: <= 3 x).

#include "platform/pascal/PascalScript.h"

#include <QtCore/QElapsedTimer>
#include <cstdio>

namespace {

const char *Source = R"(var i, total: Integer; s: String;
function Step(x: Integer): Integer;
begin
  Result := (x * 3 + 7) mod 1000;
end;
begin
  total := 0;
  s := '';
  for i := 1 to 1000000 do
  begin
    total := total + Step(i);
    if i mod 1000 = 0 then
      s := s + 'x';
  end;
end.)";

} // namespace

int main() {
    TPascalScript script;
    script.Lines() = QString::fromLatin1(Source).split(QLatin1Char('\n'));
    if (!script.Compile()) {
        std::fprintf(stderr, "%s\n", qPrintable(script.ErrorReport()));
        return 1;
    }
    qint64 best = -1;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        script.Execute();
        const qint64 ms = t.elapsed();
        if (best < 0 || ms < best)
            best = ms;
    }
    const qint64 total = script.Variable(QStringLiteral("total")).ToInt();
    const qsizetype len = script.Variable(QStringLiteral("s")).ToStr().size();
    std::printf("pascal_ms=%lld total=%lld len=%lld\n", (long long)best, (long long)total, (long long)len);
    return 0;
}

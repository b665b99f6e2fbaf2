// The Pascal interpreter on four workloads, each run once per call of this program:
// - loop: 1,000,000 iterations of integer arithmetic and a routine call, a text append every 1,000;
// - texte: a text grown by 1,000,000 appends of one character (s := s + ...), as export and
//   report scripts build their lines;
// - insertion: a text grown by 1,000,000 calls of Insert of one character near its end (the host
//   routine changes the variable's text in place);
// - recursion: Fib(27) by plain recursion (about 630,000 calls).
// Prints one line per workload (only the one named by the argument, if any), "NAME_us=TIME RESULT";
// bench/pascal-vs-python runs this program and the same work in python3 in alternating order and compares
// both (target: <= 3 x each).

#include "platform/pascal/PascalScript.h"

#include <QtCore/QElapsedTimer>
#include <cstdio>
#include <cstring>

namespace {

struct TWorkload {
    const char *Name;
    const char *Source;
    const char *Result; // an expression of the program's variables, printed after the time
};

const TWorkload Workloads[] = {
    {"loop", R"(var i, total: Integer; s, r: String;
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
  r := 'total=' + IntToStr(total) + ' len=' + IntToStr(Length(s));
end.)",
     "r"},
    {"texte", R"(var i: Integer; s, r: String;
begin
  s := '';
  for i := 1 to 1000000 do
    s := s + Chr(97 + i mod 26);
  r := 'len=' + IntToStr(Length(s)) + ' fin=' + Copy(s, Length(s) - 4, 5);
end.)",
     "r"},
    {"insertion", R"(var i: Integer; s, r: String;
begin
  s := '';
  for i := 1 to 1000000 do
    Insert(Chr(97 + i mod 26), s, Length(s) + 1 - i mod 3);
  r := 'len=' + IntToStr(Length(s)) + ' debut=' + Copy(s, 1, 5) + ' fin=' + Copy(s, Length(s) - 4, 5);
end.)",
     "r"},
    {"recursion", R"(var r: String;
function Fib(n: Integer): Integer;
begin
  if n < 2 then
    Result := n
  else
    Result := Fib(n - 1) + Fib(n - 2);
end;
begin
  r := 'fib=' + IntToStr(Fib(27));
end.)",
     "r"},
};

} // namespace

int main(int argc, char **argv) {
    for (const TWorkload &w : Workloads) {
        if (argc > 1 && std::strcmp(argv[1], w.Name) != 0)
            continue;
        TPascalScript script;
        script.Lines() = QString::fromLatin1(w.Source).split(QLatin1Char('\n'));
        if (!script.Compile()) {
            std::fprintf(stderr, "%s: %s\n", w.Name, qPrintable(script.ErrorReport()));
            return 1;
        }
        QElapsedTimer t;
        t.start();
        script.Execute();
        const qint64 us = t.nsecsElapsed() / 1000;
        std::printf("%s_us=%lld %s\n", w.Name, (long long)us,
                    qPrintable(script.Variable(QString::fromLatin1(w.Result)).ToStr()));
    }
    return 0;
}

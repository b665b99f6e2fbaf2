// The language: programs run to the final values of their variables, the Variant and Null
// rules, and the French compile and run errors with their places.

#include "platform/pascal/PascalScript.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Test sources and expected values hold accented French text, so they are decoded as UTF-8. A
// Latin-1 decoding would turn each accented letter into two characters and shift the columns
// behind it.
QString Lines(const char *ASource) {
    return QString::fromUtf8(ASource);
}

// Compiles and runs; the failure text tells what went wrong.
::testing::AssertionResult Runs(TPascalScript &s, const QString &ASource) {
    // The whole source is replaced, one list entry for each line, so the line numbers in the error
    // positions count from 1 at the start of the string. The interpreter belongs to the caller,
    // who can still read its variables, its error and its memory count after the call.
    s.Lines() = ASource.split(QLatin1Char('\n'));
    // A program that does not compile is never executed. The report already joins place and
    // message, so it is enough as failure text.
    if (!s.Compile())
        return ::testing::AssertionFailure() << s.ErrorReport().toStdString();
    // A run error is turned into a failed result instead of leaving the function, so tests that
    // expect a failure can use EXPECT_FALSE and then look at ErrorMsg and ErrorPos. The position
    // is read from the interpreter after the throw, since what() is not relied on to give it.
    try {
        s.Execute();
    } catch (const std::exception &e) {
        return ::testing::AssertionFailure() << s.ErrorPos().toStdString() << " " << e.what();
    }
    return ::testing::AssertionSuccess();
}

// One row of a table: a program, and the one variable whose final text proves that it ran as it
// should. The rows hold only pointers to string literals, so copying them is cheap and they stay
// valid for the whole run.
struct TProgramCase {
    const char *Name;
    const char *Source;
    // Has to be a global of the script, as it is looked up after the run, when the locals of the
    // routines are gone.
    const char *Variable;
    // Compared as text, whatever the type of the variable. Programs often pack several results
    // into one value: in the dynamic array row, b[0] := 100 is seen through a, so the sum is
    // 100+1+4+9+16+0 = 130. The result is 130 * 1000, plus length 6 * 10, plus b[0] div 100 = 1,
    // giving 130061.
    const char *Expected;
};

const TProgramCase Programs[] = {
    {"for, while, repeat, break, continue",
     "var i, n: Integer;\nbegin\n  for i := 1 to 10 do begin if i mod 2 = 0 then continue; n := n + i; end;\n"
     "  i := 0; while True do begin i := i + 1; if i > 4 then break; end; n := n * 100 + i;\n"
     "  repeat n := n + 1 until n mod 7 = 0;\n  for i := 3 downto 1 do n := n * 10 + i;\nend.",
     "n", "2506321"},
    {"case with ranges, lists and strings",
     "var r: String; i: Integer; s: String;\nbegin\n  for i := 0 to 12 do\n    case i of\n      0: r := r + "
     "'z';\n"
     "      1..3, 5: r := r + 'a';\n      10..11: r := r + 'b';\n    else r := r + '.';\n    end;\n"
     "  s := 'deux';\n  case s of 'un': r := r + '1'; 'deux': r := r + '2'; end;\nend.",
     "r", "zaaa.a....bb.2"},
    {"nested routines reach the locals of their parent",
     "var r: Integer;\nfunction Outer(a: Integer): Integer;\nvar k: Integer;\n  procedure Add(n: Integer);\n"
     "  begin k := k + n * a; end;\nbegin\n  k := 1; Add(2); Add(3); Result := k;\nend;\nbegin r := "
     "Outer(10); end.",
     "r", "51"},
    {"var and out parameters",
     "var a, b: Integer; t: String;\nprocedure Swap(var x, y: Integer);\nvar t: Integer;\nbegin t := x; x := "
     "y; y := t; "
     "end;\nprocedure Fill(out s: String);\nbegin s := 'rempli'; end;\nbegin a := 1; b := 2; Swap(a, b); "
     "Fill(t);\n"
     "  t := t + IntToStr(a) + IntToStr(b);\nend.",
     "t", "rempli21"},
    {"recursion, forward routines, Exit and the function's name",
     "var r: Integer;\nfunction Odd2(n: Integer): Boolean; forward;\nfunction Even2(n: Integer): "
     "Boolean;\nbegin\n"
     "  if n = 0 then begin Result := True; Exit; end;\n  Result := Odd2(n - 1);\nend;\n"
     "function Odd2(n: Integer): Boolean;\nbegin if n = 0 then Exit(False); Odd2 := Even2(n - 1); end;\n"
     "function Fact(n: Integer): Integer;\nbegin if n <= 1 then Result := 1 else Result := n * Fact(n - 1); "
     "end;\n"
     "begin r := Fact(10); if Even2(10) and not Even2(7) then r := r + 1; end.",
     "r", "3628801"},
    {"dynamic arrays: SetLength, Length, Low, High, shared references",
     "var a, b: array of Integer; i, s: Integer;\nbegin\n  SetLength(a, 5);\n  for i := Low(a) to High(a) do "
     "a[i] := i * i;\n"
     "  b := a; b[0] := 100;\n  SetLength(a, 6);\n  for i := 0 to High(a) do s := s + a[i];\n"
     "  s := s * 1000 + Length(a) * 10 + b[0] div 100;\nend.",
     "s", "130061"},
    {"static arrays keep their bounds and copy on assignment",
     "var a, b: array[1..3] of String; m: array[0..1, 0..1] of Integer; r: String;\nbegin\n"
     "  a[1] := 'x'; a[3] := 'z'; b := a; b[1] := 'y';\n  m[1, 0] := 7;\n"
     "  r := a[1] + b[1] + a[3] + IntToStr(Low(a)) + IntToStr(High(a)) + IntToStr(m[1][0]);\nend.",
     "r", "xyz137"},
    {"strings are indexed from 1 and changed in place",
     "var s, r: String; i: Integer;\nbegin\n  s := 'abcd';\n  s[2] := 'X';\n  for i := Length(s) downto 1 do "
     "r := r + s[i];\n"
     "  r := r + Copy(s, 2, 2) + IntToStr(Pos('cd', s));\nend.",
     "r", "dcXaXc3"},
    {"sets and in",
     "var r: String; c: String; i: Integer;\nbegin\n  c := 'k';\n  if c in ['a'..'z'] then r := 'min';\n"
     "  for i := 0 to 6 do if i in [1, 3..5] then r := r + IntToStr(i);\n  if not (9 in [1..8]) then r := r "
     "+ '!';\nend.",
     "r", "min1345!"},
    {"records: fields, with, copies",
     "type TPoint = record X, Y: Integer; Nom: String; end;\nvar p, q: TPoint; r: String;\n"
     "procedure Move(var a: TPoint); begin a.X := a.X + 1; end;\n"
     "function Norme(a: TPoint): Integer;\nvar t: TPoint;\nbegin\n  t := a;\n  with t do begin X := X * X; Y "
     ":= Y * Y; Result := X + Y; end;\n"
     "  with a do Result := Result * 100 + X;\nend;\nbegin\n"
     "  with p do begin X := 3; Y := 4; Nom := 'p'; end;\n  q := p; q.X := 10; Move(p);\n"
     "  r := IntToStr(p.X) + IntToStr(p.Y) + p.Nom + IntToStr(q.X) + ',' + IntToStr(Norme(p)) + "
     "IntToStr(p.X);\nend.",
     "r", "44p10,32044"},
    {"constants, div mod shl shr xor, conversions on assignment",
     "const Base = 10; Deux = Base div 5;\nvar i: Integer; d: Double; r: String;\nbegin\n"
     "  i := 2.5; r := IntToStr(i);\n  i := 3.5; r := r + IntToStr(i);\n  i := (1 shl 4) + (256 shr 2) + (6 "
     "xor 3) + 17 mod Deux;\n"
     "  d := 7 / 2;\n  r := r + IntToStr(i) + FloatToStr(d) + IntToStr(-7 div 2);\nend.",
     "r", "24863.5-3"},
    {"try finally runs on the way out",
     "var r: String;\nprocedure P;\nbegin\n  try r := r + 'a'; Exit; finally r := r + 'f'; end;\n  r := r + "
     "'x';\nend;\n"
     "begin P; try try raise Exception.Create('e'); finally r := r + 'g'; end; except r := r + 'h'; end; "
     "end.",
     "r", "afgh"},
    {"except picks the handler of the error's class",
     "var r: String; i: Integer;\nbegin\n  i := 0;\n  try r := IntToStr(10 div i); except\n"
     "    on E: EConvertError do r := 'conv';\n    on E: EDivByZero do r := 'div:' + E.Message;\n  end;\n"
     "  try raise EConvertError.Create('x'); except on E: Exception do r := r + ',' + E.ClassName; end;\n"
     "  try try raise Exception.CreateFmt('n=%d', [5]); except raise; end; except on E: Exception do r := r "
     "+ ',' + E.Message; end;\n"
     "end.",
     "r", "div:Division par zéro,EConvertError,n=5"},
    {"default parameters and string functions",
     "var r: String;\nfunction F(a: Integer; b: Integer = 5): Integer; begin Result := a * b; end;\nbegin\n"
     "  r := IntToStr(F(2)) + IntToStr(F(2, 3)) + UpperCase('é') + Trim('  x ') + StringReplace('a-b-c', "
     "'-', '+', [rfReplaceAll])\n"
     "    + Format('%s=%5.2f|%-3d|%x', ['v', 3.14159, 7, 255]) + FormatFloat('#,0.00', 1234.5) + "
     "QuotedStr('l''a');\nend.",
     "r", "106Éxa+b+cv= 3.14|7  |FF1 234.50'l''a'"},
    {"TStringList: sorted, CommaText, Values, default property",
     "var l: TStringList; r: String;\nbegin\n  l := TStringList.Create;\n  try\n    l.Sorted := True;\n"
     "    l.Add('poire'); l.Add('abricot'); l.Add('Pomme'); l.Add('poire');\n    r := l.CommaText + '|' + "
     "l[1] + '|' + IntToStr(l.Count);\n"
     "    l.Sorted := False; l.Clear; l.Values['cle'] := 'v a'; l.Add('b=2');\n    r := r + '|' + "
     "l.Values['B'] + l.CommaText + IntToStr(l.IndexOf('B=2'));\n"
     "  finally l.Free; end;\nend.",
     "r", "abricot,poire,Pomme|poire|3|2\"cle=v a\",b=21"},
    {"objects: nil, Assigned, is, as",
     "var o: TObject; l: TStringList; r: String;\nbegin\n  if not Assigned(o) then r := 'nil';\n  o := "
     "TStringList.Create;\n"
     "  if o is TStrings then r := r + ',strings';\n  l := o as TStringList; l.Add('x');\n  r := r + ',' + "
     "IntToStr(l.Count) + ',' + o.ClassName;\n"
     "  o.Free;\n  if not Assigned(l) then r := r + ',libre';\nend.",
     "r", "nil,strings,1,TStringList,libre"},
    {"a var parameter into an array stays valid when the array is resized",
     "var a: array of Integer; r: String;\nprocedure Grow(var x: Integer);\nbegin\n  SetLength(a, 100000);\n "
     " x := 7;\nend;\n"
     "begin\n  SetLength(a, 1);\n  Grow(a[0]);\n  r := IntToStr(Length(a));\nend.",
     "r", "100000"},
    {"Inc, Dec, dates and Variants",
     "var i: Integer; v: Variant; d: TDateTime; r: String;\nbegin\n  Inc(i); Inc(i, 10); Dec(i, 2);\n"
     "  d := EncodeDate(2024, 2, 28) + 1;\n  v := 'abc';\n  r := IntToStr(i) + FormatDateTime('dd/mm/yyyy "
     "dddd mmmm', d) + VarToStr(v) + IntToStr(Length(v));\nend.",
     "r", "929/02/2024 jeudi févrierabc3"},
};

// Texts built by appending to a variable are appended in place; every other holder of the text
// keeps its own value.
const TProgramCase Appends[] = {
    {"a copy keeps its text",
     "var s, t, r: String;\nbegin\n  s := 'ab'; t := s;\n  s := s + 'x'; s := s + 'y' + 'z';\n"
     "  r := t + '|' + s;\nend.",
     "r", "ab|abxyz"},
    {"a record field, and the copy of the record",
     "type TR = record N: String; K: Integer; end;\nvar a, b: TR; r: String;\nbegin\n  a.N := 'p'; b := a;\n"
     "  a.N := a.N + 'q'; b.N := b.N + 'z' + 'z';\n  r := a.N + '|' + b.N;\nend.",
     "r", "pq|pzz"},
    {"array elements: a static copy is apart, a dynamic array is shared, the element's source apart",
     "var a, c: array[1..2] of String; d, e: array of String; s, r: String; i: Integer;\nbegin\n"
     "  a[1] := 'u'; c := a; a[1] := a[1] + 'v';\n  s := 'k'; SetLength(d, 2); d[0] := s; e := d;\n"
     "  i := 0; d[i] := d[i] + 'l'; d[1] := d[0]; d[1] := d[1] + 'm';\n"
     "  r := a[1] + c[1] + '|' + s + e[0] + e[1];\nend.",
     "r", "uvu|kklklm"},
    {"var parameters, also twice the same variable",
     "var s, t, r: String;\nprocedure Add(var x: String; y: String);\nbegin x := x + y; end;\n"
     "procedure Twice(var x, y: String);\nbegin x := x + y; x := x + y; end;\n"
     "begin\n  s := 'a'; t := s; Add(s, 'b'); Add(s, 'c');\n  r := t + '|' + s; Twice(t, t);\n  r := r + '|' "
     "+ t;\nend.",
     "r", "a|abc|aaaa"},
    {"a function result, and the global it started from",
     "var g, r: String;\nfunction Build(n: Integer): String;\nvar i: Integer;\n"
     "begin\n  Result := '';\n  for i := 1 to n do Result := Result + IntToStr(i) + ',';\nend;\n"
     "function Keep: String;\nbegin Result := g; Result := Result + '!'; end;\n"
     "begin\n  g := 'g'; r := Build(3) + Keep + g;\nend.",
     "r", "1,2,3,g!g"},
    {"an operand that changes the target: the text read first is the one appended to",
     "var s, r: String;\nfunction Bump: String;\nbegin s := 'autre'; Result := '+'; end;\n"
     "begin\n  s := 'x'; s := s + Bump + '.';\n  r := s;\nend.",
     "r", "x+."},
    {"an operand that is not a text follows the operators' rules",
     "var v: Variant; r: String;\nbegin\n  v := '4'; v := v + '2' + 1;\n  r := VarToStr(v);\n"
     "  v := 'a'; v := v + Null + 'b';\n  if VarIsNull(v) then r := r + ',null';\nend.",
     "r", "43,null"},
    {"a text grown in a loop",
     "var s, r: String; i: Integer;\nbegin\n  for i := 1 to 3000 do s := s + 'ab' + IntToStr(i mod 10);\n"
     "  r := IntToStr(Length(s)) + Copy(s, 1, 6) + Copy(s, Length(s) - 2, 3);\nend.",
     "r", "9000ab1ab2ab0"},
};

// Insert changes the variable's own text when nothing else holds it; every other holder keeps
// its value, and a text passed beside it is read before the change.
const TProgramCase Inserts[] = {
    {"a copy keeps its text, the index is clamped",
     "var s, t, r: String;\nbegin\n  s := 'ac'; t := s;\n  Insert('b', s, 2); Insert('<', s, -5); "
     "Insert('>', s, "
     "99);\n  r := t + '|' + s;\nend.",
     "r", "ac|<abc>"},
    {"the variable inserted into itself",
     "var s, r: String;\nbegin\n  s := 'xy';\n  Insert(s, s, 2); Insert(s + '.', s, 1);\n  r := s;\nend.",
     "r", "xxyy.xxyy"},
    {"a record field, and the copy of the record",
     "type TR = record N: String; K: Integer; end;\nvar a, b: TR; r: String;\nbegin\n  a.N := 'pq'; b := "
     "a;\n  Insert('-', a.N, 2); Insert(a.N, b.N, 1);\n  r := a.N + '|' + b.N;\nend.",
     "r", "p-q|p-qpq"},
    {"array elements: a static copy is apart, a dynamic array is shared",
     "var a, c: array[1..2] of String; d, e: array of String; s, r: String; i: Integer;\nbegin\n"
     "  a[1] := 'u'; c := a; Insert('v', a[1], 1);\n  s := 'k'; SetLength(d, 2); d[0] := s; e := d;\n"
     "  i := 0; Insert('l', d[i], 2); d[1] := d[0]; Insert('m', d[1], 1);\n"
     "  r := a[1] + c[1] + '|' + s + e[0] + e[1];\nend.",
     "r", "vuu|kklmkl"},
    {"var parameters, also twice the same variable, and a function result",
     "var s, t, r: String;\nprocedure Ins(var x: String; y: String);\nbegin Insert(y, x, 1); end;\n"
     "procedure Twice(var x, y: String);\nbegin Insert(y, x, 2); Insert(x, y, 1); end;\n"
     "function Build(n: Integer): String;\nvar i: Integer;\nbegin for i := 1 to n do Insert(IntToStr(i), "
     "Result, 1); end;\n"
     "begin\n  s := 'a'; t := s; Ins(s, 'b'); Ins(s, 'c');\n  r := t + '|' + s; Twice(t, t);\n  r := r + "
     "'|' + t + '|' + Build(4);\nend.",
     "r", "a|cba|aaaa|4321"},
    {"a text grown in a loop at both ends and in the middle",
     "var s, r: String; i: Integer;\nbegin\n  for i := 1 to 3000 do begin Insert('a', s, 1); Insert('z', s, "
     "Length(s) + 1);\n"
     "    Insert(IntToStr(i mod 10), s, Length(s) div 2 + 1); end;\n"
     "  r := IntToStr(Length(s)) + Copy(s, 1, 3) + Copy(s, 4500 - 1, 3) + Copy(s, Length(s) - 2, 3);\nend.",
     "r", "9000aaa809zzz"},
};

// The fixture holds no state. Each row gets its own interpreter in the test body, so a program
// cannot see the variables of another.
class PascalPrograms : public ::testing::TestWithParam<TProgramCase> {};

// Runs has to be checked with ASSERT, because after a failed compile or run the final value means
// nothing and a second failure would hide the first.
TEST_P(PascalPrograms, EndWithTheirValues) {
    const TProgramCase &c = GetParam();
    TPascalScript s;
    ASSERT_TRUE(Runs(s, Lines(c.Source))) << c.Name;
    // VarToStr lets integers and strings share one table. It also turns Null into an empty text,
    // so a row that is about Null should test it inside the script with VarIsNull, as the appends
    // table does.
    EXPECT_EQ(s.Variable(QString::fromUtf8(c.Variable)).VarToStr(), QString::fromUtf8(c.Expected)) << c.Name;
}

// The prefix keeps the test names of the three tables apart and has to be unique for the fixture.
// Within a table GoogleTest names the rows by index, which is why the checks print the row's Name.
INSTANTIATE_TEST_SUITE_P(Table, PascalPrograms, ::testing::ValuesIn(Programs));
// Order of evaluation matters here: in s := s + Bump + '.', the 'x' of s is read before Bump
// stores 'autre' in it, so the result is 'x+.' and replaces 'autre'. Operands are taken from left
// to right by type: '4' + '2' joins to '42', and adding the number 1 then gives 43.
INSTANTIATE_TEST_SUITE_P(Appends, PascalPrograms, ::testing::ValuesIn(Appends));
// Insert may be given its own target. With s = 'xy', Insert(s, s, 2) puts the old 'xy' after the x
// and gives 'xxyy'. Twice(t, t) has both parameters on one variable: 'a' becomes 'aa', and the
// second Insert sees that change and makes 'aaaa'. An index below 1 inserts at the start, and one
// past the end appends.
INSTANTIATE_TEST_SUITE_P(Inserts, PascalPrograms, ::testing::ValuesIn(Inserts));

TEST(PascalVariants, NullAndConversionRules) {
    TPascalScript s;
    // An empty program is compiled and run first, so the expressions below are evaluated with no
    // script variable in play.
    ASSERT_TRUE(Runs(s, QStringLiteral("begin end.")));
    // Comparing with Null gives a Boolean: Null equals itself and sorts below 1. Arithmetic with
    // Null gives Null again, while Unassigned counts as 0 in an addition. With a text and a number
    // the number decides: '1' + 2 is 3 and '10' > 9 holds, though as texts '10' would sort before
    // '9'. Two texts are joined or compared as texts, with case taken into account.
    const struct {
        const char *Expression;
        const char *Expected;
    } cases[] = {
        {"Null = Null", "True"},
        {"Null = 0", "False"},
        {"Null <> ''", "True"},
        {"Null < 1", "True"},
        {"VarIsNull(Null + 1)", "True"},
        {"VarIsNull(Unassigned)", "False"},
        {"VarIsEmpty(Unassigned)", "True"},
        {"VarToStr(Null) + 'x'", "x"},
        {"Unassigned + 1", "1"},
        {"'1' + 2", "3"},
        {"'1' + '2'", "12"},
        {"'10' > 9", "True"},
        {"'b' > 'a'", "True"},
        {"'a' = 'A'", "False"},
        {"True and (1 < 2)", "True"},
        {"5 / 2", "2.5"},
        {"VarType('x') = varString", "True"},
    };
    // One interpreter serves all the expressions, so evaluating one must not change the outcome of
    // the next.
    for (const auto &c : cases)
        EXPECT_EQ(s.Evaluate(QString::fromUtf8(c.Expression)).VarToStr(), QString::fromUtf8(c.Expected))
            << c.Expression;

    // The messages are compared whole, quotation marks and accents included. The variant message
    // names the source type and the type asked for: adding a number to a text asks for Double,
    // while IntToStr asks for Integer.
    const struct {
        const char *Expression;
        const char *Message;
    } errors[] = {
        {"IntToStr(Null)", "Impossible de convertir un variant de type (Null) en type (Integer)"},
        {"'abc' + 1", "Impossible de convertir un variant de type (String) en type (Double)"},
        {"StrToInt('12a')", "« 12a » n'est pas une valeur entière correcte"},
        {"1 div 0", "Division par zéro"},
    };
    for (const auto &e : errors) {
        try {
            s.Evaluate(QString::fromUtf8(e.Expression));
            // Reached only when Evaluate returned normally. ADD_FAILURE does not leave the
            // function as FAIL would, so the remaining expressions are still tried.
            ADD_FAILURE() << e.Expression << " did not raise";
        } catch (const Exception &ex) {
            EXPECT_EQ(ex.Message(), QString::fromUtf8(e.Message)) << e.Expression;
        }
    }
}

// Null is refused by a variable declared as String but kept by a Variant. This differs from
// VarToStr(Null), which asks for the conversion explicitly and gets an empty text.
TEST(PascalVariants, NullIntoATypedVariableIsRefused) {
    TPascalScript s;
    EXPECT_FALSE(Runs(s, QStringLiteral("var s: String;\nbegin\n  s := Null;\nend.")));
    // Positions are line:column, both counted from 1. The column is that of the statement, after
    // its two spaces, not that of the Null on its right-hand side.
    EXPECT_EQ(s.ErrorPos(), QStringLiteral("3:3"));
    EXPECT_EQ(s.ErrorMsg(),
              QStringLiteral("Impossible de convertir un variant de type (Null) en type (String)"));
    TPascalScript v;
    ASSERT_TRUE(Runs(v, QStringLiteral("var x: Variant;\nbegin\n  x := Null;\nend.")));
    // IsNull is asked directly, because VarToStr would give the same empty text for Null and for
    // an empty string.
    EXPECT_TRUE(v.Variable(QStringLiteral("x")).IsNull());
}

TEST(PascalErrors, CompileErrorsTellTheirPlace) {
    const struct {
        const char *Source;
        const char *Pos;
        const char *Message;
    } cases[] = {
        {"begin\n  x := 1;\nend.", "2:3", "Identificateur non déclaré : x"},
        {"var i: Integer;\nbegin\n  i := 1\n  i := 2;\nend.", "4:3", "« ; » attendu"},
        {"begin\n  ShowMessage('a';\nend.", "2:18", "« ) » attendu"},
        {"begin\n  ShowMessage('a);\nend.", "2:15", "Chaîne non terminée"},
        {"begin\n  ShowMessage(IntToStr(1, 2));\nend.", "2:15", "Nombre de paramètres incorrect : IntToStr"},
        {"var t: TInconnu;\nbegin end.", "1:8", "Type inconnu : TInconnu"},
        {"begin\n  break;\nend.", "2:3", "BREAK ou CONTINUE hors d'une boucle"},
        {"var i: Integer;\nvar i: String;\nbegin end.", "2:5", "Identificateur redéclaré : i"},
        {"begin\n  if 1 = 1 then\n", "3:1", "Fin de fichier inattendue"},
        {"{ pas fini\nbegin end.", "1:1", "Commentaire non terminé"},
        {"procedure P; forward;\nbegin end.", "1:11", "Déclaration forward non résolue : P"},
        {"procedure P(var x: Integer); begin end;\nbegin\n  P(1 + 2);\nend.", "3:5", "Variable attendue"},
    };
    for (const auto &c : cases) {
        TPascalScript s;
        // The split keeps empty parts, so a source that ends with a line break has an empty last
        // line. The unfinished if needs this: its end of file is reported at 3:1. Runs is not
        // used, as no row here should reach Execute.
        s.Lines() = QString::fromUtf8(c.Source).split(QLatin1Char('\n'));
        EXPECT_FALSE(s.Compile()) << c.Source;
        EXPECT_EQ(s.ErrorPos(), QString::fromLatin1(c.Pos)) << c.Source;
        EXPECT_EQ(s.ErrorMsg(), QString::fromUtf8(c.Message)) << c.Source;
        // A failed compile must not leave the interpreter marked as ready to run.
        EXPECT_FALSE(s.IsCompiled());
    }
    TPascalScript s;
    s.Lines() = QStringList{QStringLiteral("begin"), QStringLiteral("  x := 1;"), QStringLiteral("end.")};
    ASSERT_FALSE(s.Compile());
    // ErrorReport joins ErrorPos and ErrorMsg in one sentence. The wording is fixed here as a
    // whole, since the loop above checks only the two parts.
    EXPECT_EQ(s.ErrorReport(), QStringLiteral("Erreur de script à 2:3 : Identificateur non déclaré : x"));
}

TEST(PascalErrors, RunErrorsArePlacedOnTheFailingStatement) {
    TPascalScript s;
    s.Lines() =
        Lines(
            "var a, b: Integer;\nfunction Divise(x: Integer): Integer;\nbegin\n  Result := 100 div x;\nend;\n"
            "begin\n  a := 5;\n  b := Divise(a - 5);\n  a := 6;\nend.")
            .split(QLatin1Char('\n'));
    ASSERT_TRUE(s.Compile());
    try {
        s.Execute();
        FAIL() << "no error";
    } catch (const EPascalError &e) {
        // The exception carries the bare message. The place is kept by the interpreter and read
        // separately below.
        EXPECT_EQ(e.Message(), QStringLiteral("Division par zéro"));
    }
    EXPECT_EQ(s.ErrorPos(), QStringLiteral("4:3"));
    // The globals stay readable after a failed run. A value of 6 would mean that execution went on
    // past the failing call.
    EXPECT_EQ(s.Variable(QStringLiteral("a")).ToInt(), 5) << "the run stopped there";

    // a runaway recursion stops instead of overflowing the program's stack
    TPascalScript deep;
    EXPECT_FALSE(
        Runs(deep, QStringLiteral("function F(n: Integer): Integer;\nbegin\n  Result := F(n + 1);\nend;\n"
                                  "begin\n  F(0);\nend.")));
    EXPECT_EQ(deep.ErrorMsg(), QStringLiteral("Dépassement de la pile d'appels"));
    EXPECT_EQ(deep.ErrorPos(), QStringLiteral("3:3"));
    // and the script can still run again afterwards
    EXPECT_TRUE(Runs(deep, QStringLiteral("var x: Integer;\nbegin x := 1; end.")));
}

// A script doubling a text 40 times would ask for terabytes: it stops at the bound of one value
// with the interpreter's error on the line that passed it; up to the bound it runs.
TEST(PascalErrors, TextsAndArraysAreBoundedByTheRunsMemory) {
    TPascalScript s;
    EXPECT_FALSE(Runs(s, QStringLiteral("var s: String; i: Integer;\nbegin\n  s := 'xy';\n"
                                        "  for i := 1 to 40 do\n    s := s + s;\nend.")));
    EXPECT_EQ(s.ErrorMsg(), QStringLiteral("Mémoire insuffisante"));
    EXPECT_EQ(s.ErrorPos(), QStringLiteral("5:5"));
    // A QString character takes two bytes, hence the division by 2. An array element is counted at
    // the size of a TPsValue, even when the script declares the array as Integer. The cast keeps
    // the division signed, since sizeof is unsigned.
    const int64_t chars = PsMaxValueBytes / 2, items = PsMaxValueBytes / int64_t(sizeof(TPsValue));
    // The sizes are computed from PsMaxValueBytes, so the rows follow when that bound changes. For
    // SetLength on a text both sides of the edge are tried: exactly the bound runs, one character
    // more is refused. StringOfChar has to refuse the same size when it makes the text itself.
    const struct {
        QString source;
        bool runs;
    } cases[] = {
        {QStringLiteral("var s: String;\nbegin\n  SetLength(s, %1);\nend.").arg(chars), true},
        {QStringLiteral("var s: String;\nbegin\n  SetLength(s, %1);\nend.").arg(chars + 1), false},
        {QStringLiteral("var a: array of Integer;\nbegin\n  SetLength(a, %1);\nend.").arg(items + 1), false},
        {QStringLiteral("var s: String;\nbegin\n  s := StringOfChar('a', %1);\nend.").arg(chars + 1), false},
    };
    for (const auto &c : cases) {
        TPascalScript run;
        // The AssertionResult is converted to bool so that it can be compared with the expected
        // outcome, which goes either way in this table.
        EXPECT_EQ(bool(Runs(run, c.source)), c.runs) << c.source.toStdString();
        // After a successful run there is no error to compare, so the message is read for refused
        // sizes only.
        if (!c.runs) {
            EXPECT_EQ(run.ErrorMsg(), QStringLiteral("Mémoire insuffisante")) << c.source.toStdString();
        }
    }
}

// The texts and arrays a script holds together are bounded too, each under the bound of one:
// made by the script or by the host's routines, grown in place or copied. What goes away is given
// back, so a loop that makes and drops its values runs on.
TEST(PascalErrors, TheValuesOfAScriptAreBoundedTogether) {
    const char *head = "type TA = array[1..100] of Integer;\nvar d: array of String; m: array of array of "
                       "Integer; l: array of TA; a: TA; s: String; i: Integer;\nbegin\n  SetLength(d, 100); "
                       "SetLength(m, 100); SetLength(l, 10);\n";
    // Each refused row asks for more than the 1,048,576 bytes allowed: 100 texts of 10,000
    // characters need 2,000,000 bytes, and 60,000 appends of 10 characters need 1,200,000. The
    // last row makes 200,000 bytes of text in each of 1,000 passes, far beyond the limit in total,
    // and runs only because the replaced values are subtracted from the count.
    const struct {
        const char *Name;
        const char *Line5;
        bool Runs;
    } cases[] = {
        {"many texts of the script", "  for i := 0 to 99 do d[i] := StringOfChar('x', 10000);", false},
        {"many texts of the host",
         "  s := StringOfChar('x', 10000); for i := 0 to 99 do d[i] := Copy(s, 2, 9999);", false},
        {"many arrays", "  for i := 0 to 99 do SetLength(m[i], 1000);", false},
        {"many copies of a static array",
         "  for i := 1 to 1000 do begin SetLength(l, i); l[i - 1] := a; end;", false},
        {"a text appended to in place", "  for i := 1 to 60000 do s := s + 'abcdefghij';", false},
        {"a text inserted into in place", "  for i := 1 to 60000 do Insert('abcdefghij', s, Length(s) + 1);",
         false},
        {"values made and dropped",
         "  for i := 0 to 999 do begin s := StringOfChar('x', 100000); SetLength(m[1], "
         "10000); SetLength(m[1], 0); l[1] := a; end;",
         true},
    };
    for (const auto &c : cases) {
        TPascalScript s;
        // The limit has to be set before the run. A low value of 1 MiB keeps the rows short and
        // lets them fail quickly.
        s.MaxMemory = 1 << 20;
        const bool runs =
            Runs(s, QString::fromLatin1(head) + QString::fromLatin1(c.Line5) + QStringLiteral("\nend."));
        EXPECT_EQ(runs, c.Runs) << c.Name;
        if (!c.Runs) {
            EXPECT_EQ(s.ErrorMsg(), QStringLiteral("Mémoire insuffisante")) << c.Name;
            // Only the line is checked, because the column depends on which statement of the row
            // passes the limit.
            EXPECT_TRUE(s.ErrorPos().startsWith(QStringLiteral("5:")))
                << c.Name << " " << s.ErrorPos().toStdString();
        }
        // The variables keep their values after the run, even a failed one, so the count must not
        // have dropped to zero. This also shows that the zero further down comes from the new
        // compile.
        EXPECT_GT(s.MemoryUsed(), 0) << c.Name;
        // The limit is not an exact ceiling: the count may end up to 200,000 bytes above it.
        EXPECT_LE(s.MemoryUsed(), s.MaxMemory + 200000) << c.Name;
        s.Lines() = QStringList{QStringLiteral("begin end.")};
        // Compiling the next program is enough to release the old values. It is not executed
        // before the count is read.
        ASSERT_TRUE(s.Compile());
        EXPECT_EQ(s.MemoryUsed(), 0) << c.Name << ": the values of the first program are given back";
    }
}

// A stop asked from another thread ends a loop whose body holds no statement of its own.
TEST(PascalErrors, AStopReachesALoopWithoutStatements) {
    // The three loops have a missing body, an empty repeat and an empty block. The stop therefore
    // has to be noticed by the loop itself, since no statement inside it would look for it. The
    // for loop would end by itself only after two billion passes.
    for (const char *loop :
         {"while True do ;", "repeat until False;", "for i := 0 to 2000000000 do begin end;"}) {
        TPascalScript s;
        // Written by the line hook during the run and read by the stopping thread, so it has to be
        // atomic.
        std::atomic<bool> looping{false};
        s.SetLineHook([&](const TPsFrame &, const TPsPos &p) { looping = looping || p.Line == 4; });
        s.Lines() = (QStringLiteral("var i: Integer;\nbegin\n  i := 0;\n  ") + QString::fromLatin1(loop) +
                     QStringLiteral("\nend."))
                        .split(QLatin1Char('\n'));
        // Checked before the thread starts: an ASSERT returns from the test, and a std::thread
        // that is destroyed without being joined ends the whole process.
        ASSERT_TRUE(s.Compile()) << s.ErrorReport().toStdString();
        std::thread stopper([&] {
            // Waiting for the flag makes sure the stop arrives when the run has reached the loop.
            // A Terminate sent earlier would test something else.
            while (!looping)
                std::this_thread::yield();
            s.Terminate();
        });
        // A stop ends Execute by a normal return, not by an exception, and nothing here catches
        // one.
        s.Execute();
        // The thread uses the interpreter and the flag by reference, so it has to finish before
        // they go out of scope at the end of this pass.
        stopper.join();
        EXPECT_TRUE(s.Terminated()) << loop;
    }
}

// The begin and end of the program are not statements, and neither is the blank line between them.
// Running such a program is allowed and calls the line hook not even once, so a user of the hook
// cannot count on being called for every run.
TEST(PascalErrors, AnEmptyProgramCompilesWithNoStatement) {
    TPascalScript s;
    int hooks = 0;
    s.SetLineHook([&](const TPsFrame &, const TPsPos &) { ++hooks; });
    s.Lines() = QStringList{QStringLiteral("begin"), QString(), QStringLiteral("end.")};
    ASSERT_TRUE(s.Compile()) << s.ErrorReport().toStdString();
    EXPECT_EQ(s.StatementCount(), 0);
    EXPECT_TRUE(s.ExecutableLines().isEmpty());
    s.Execute();
    EXPECT_EQ(hooks, 0);
}

} // namespace

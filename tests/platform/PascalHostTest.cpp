// What hosts do with a script: their functions, classes and variables, their errors inside and
// outside the script's except blocks, registrations taken back by their owner, include folders,
// the dialogs through the prompts service, and the debugging interface (line hook, frames,
// evaluation in a paused frame, executable lines, description, compiled form).

#include "platform/FileErrors.h"
#include "platform/pascal/PascalLibrary.h"
#include "platform/pascal/PascalScript.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Replaces the whole program text but leaves compiling to the caller. Each '\n' starts a new entry
// of Lines, so the line numbers the tests expect in errors, hooks and ExecutableLines are counted
// from 1 over these pieces.
void SetSource(TPascalScript &s, const char *ASource) {
    s.Lines() = QString::fromUtf8(ASource).split(QLatin1Char('\n'));
}

// A host object: a counter with a name and indexed cells.
struct TCompteur {
    int64_t Valeur = 0;
    QString Nom;
    // Three cells, so the index a script gives has to stay within 0 to 2; the class handler below
    // uses it as it comes.
    QList<int64_t> Cases{0, 0, 0};
};

// One program goes through each kind of registration, and the calls list records in what order the
// script came back to the host. Shorter programs then check what is refused, at compile time, at
// run time and at registration.
TEST(PascalHost, FunctionsClassesAndVariablesOfTheHost) {
    TPascalScript s;
    QStringList calls;
    s.AddFunction(
        QStringLiteral("function Double(AValue: Integer): Integer"),
        [&](TPsCall &c) {
            // Names reach the handler in upper case however they were declared or written in the
            // script: this one is logged as DOUBLE. That is why the class handler below compares
            // with upper case literals.
            calls << c.Name;
            return TPsValue(c.Int(0) * 2);
        },
        QStringLiteral("Velmor7"), QStringLiteral("Le double"));
    s.AddFunction(QStringLiteral("procedure Remplir(var AText: String; ACount: Integer)"), [&](TPsCall &c) {
        calls << c.Name;
        // Writing to Args[0] is how a var parameter goes back to the script's variable; the value
        // returned by a procedure carries nothing. With 'xy66' and 2 the variable becomes
        // 'xy66**'.
        c.Args[0] = TPsValue(c.Str(0) + QString(qsizetype(c.Int(1)), QLatin1Char('*')));
        return TPsValue();
    });
    // A single handler serves the constructor, the methods and the properties of the class. K
    // tells the kind of call, Name tells the member, and Instance is the pointer that the
    // constructor branch wrapped in its value.
    TPsClass &cls =
        s.AddClass(QStringLiteral("TCompteur"), QStringLiteral("TPersistent"), [&](TPsCall &c) -> TPsValue {
            calls << c.Name;
            if (c.K == TPsCall::Constructor) {
                auto *o = new TCompteur;
                o->Nom = c.Str(0);
                // The deleter travels with the pointer because the value holds it only as void*.
                // The cast back to TCompteur is needed for its destructor to run and release the
                // name and the cells.
                return TPsValue::Object(c.Class, o, [](void *p) { delete static_cast<TCompteur *>(p); });
            }
            auto *o = static_cast<TCompteur *>(c.Instance);
            if (c.Name == QLatin1String("AJOUTER"))
                o->Valeur += c.Int(0);
            else if (c.Name == QLatin1String("VALEUR"))
                return TPsValue(o->Valeur);
            else if (c.Name == QLatin1String("NOM")) {
                // Reading and writing share this branch: a write brings its new value in c.Value,
                // not in the arguments, and then falls through to the same return as a read.
                if (c.K == TPsCall::SetProperty)
                    o->Nom = c.Value.ToStr();
                return TPsValue(o->Nom);
            } else if (c.Name == QLatin1String("CASES")) {
                // For an indexed property the index is argument 0, both for a read and for a
                // write, while the value written still comes in c.Value.
                const int64_t i = c.Int(0);
                if (c.K == TPsCall::SetProperty)
                    o->Cases[qsizetype(i)] = c.Value.ToInt();
                return TPsValue(o->Cases[qsizetype(i)]);
            }
            return TPsValue();
        });
    // The flag after Valeur makes it read-only, which the programs further down rely on. The last
    // flag of Cases makes it the default property, so that c[1] in the script means c.Cases[1].
    cls.AddConstructor(QStringLiteral("constructor Create(ANom: String)"))
        .AddMethod(QStringLiteral("procedure Ajouter(N: Integer)"))
        .AddProperty(QStringLiteral("Valeur"), QStringLiteral("Integer"), true)
        .AddProperty(QStringLiteral("Nom"), QStringLiteral("String"))
        .AddIndexProperty(QStringLiteral("Cases"), QStringLiteral("Integer"), QStringLiteral("Integer"),
                          false, true);
    s.AddVariable(QStringLiteral("FICHIERCSV"), QStringLiteral("String"), TPsValue(QStringLiteral("a.csv")));
    s.AddConst(QStringLiteral("LIMITE"), QStringLiteral("Integer"), TPsValue(int64_t(3)));

    // Double(3) adds 6 to Valeur, Nom becomes 'xy', cell 1 gets 5 and cell 2 gets 5 + 1 = 6. So r
    // is 'xy' + '6' + '6' before Remplir adds two stars.
    SetSource(s, "var c: TCompteur; r: String; total: Integer;\nbegin\n  c := TCompteur.Create('x');\n  with "
                 "c do begin\n"
                 "    Ajouter(Double(LIMITE));\n    Nom := Nom + 'y';\n  end;\n  c[1] := 5;\n  c.Cases[2] := "
                 "c[1] + 1;\n"
                 "  r := c.Nom + IntToStr(c.Valeur) + IntToStr(c[2]);\n  Remplir(r, 2);\n  if c is "
                 "TPersistent then total := 1;\n"
                 "  FICHIERCSV := FICHIERCSV + '.bak';\n  c.Free;\nend.");
    ASSERT_TRUE(s.Compile()) << s.ErrorReport().toStdString();
    s.Execute();
    EXPECT_EQ(s.Variable(QStringLiteral("r")).ToStr(), QStringLiteral("xy66**"));
    EXPECT_EQ(s.Variable(QStringLiteral("FICHIERCSV")).ToStr(), QStringLiteral("a.csv.bak"));
    EXPECT_EQ(s.Variable(QStringLiteral("TOTAL")).ToInt(), 1) << "names ignore case";
    EXPECT_TRUE(s.Find(QStringLiteral("fichiercsv")));
    EXPECT_TRUE(s.Find(QStringLiteral("r")));
    EXPECT_FALSE(s.Find(QStringLiteral("LIMITE"))) << "a constant is not a variable";
    EXPECT_FALSE(s.Find(QStringLiteral("inconnue")));
    // The value given is a text while total is declared Integer, so the type read back shows that
    // the conversion happens on the way in.
    s.SetVariable(QStringLiteral("total"), TPsValue(QStringLiteral("41")));
    EXPECT_EQ(s.Variable(QStringLiteral("total")).Type(), TPsType::Integer)
        << "converted to the declared type";
    EXPECT_THROW(s.SetVariable(QStringLiteral("inconnue"), TPsValue(1)), Exception);
    // An argument is evaluated before the call that takes it, hence DOUBLE before AJOUTER. Nom :=
    // Nom + 'y' gives a read then a write, and the three CASES in a row are the write of c[1], its
    // read and the write of Cases[2]. The 'is' test and Free leave no entry.
    EXPECT_EQ(calls, (QStringList{"CREATE", "DOUBLE", "AJOUTER", "NOM", "NOM", "CASES", "CASES", "CASES",
                                  "NOM", "VALEUR", "CASES", "REMPLIR"}));

    // a read-only property refuses a value: when compiling if the class is known, else when running
    SetSource(s, "var c: TCompteur;\nbegin\n  c := TCompteur.Create('x');\n  c.Valeur := 2;\nend.");
    // With c declared as TCompteur the compiler knows the property, so the program is refused
    // before anything runs.
    EXPECT_FALSE(s.Compile());
    EXPECT_EQ(s.ErrorReport(),
              QStringLiteral("Erreur de script à 4:5 : Propriété en lecture seule : Valeur"));
    SetSource(s, "var c: Variant;\nbegin\n  c := TCompteur.Create('x');\n  c.Valeur := 2;\nend.");
    ASSERT_TRUE(s.Compile());
    EXPECT_THROW(s.Execute(), EPascalError);
    EXPECT_EQ(s.ErrorMsg(), QStringLiteral("Propriété en lecture seule : Valeur"));
    // A run-time error is placed at the start of the statement, column 3, whereas the compiler's
    // error above points at the member name, column 5.
    EXPECT_EQ(s.ErrorPos(), QStringLiteral("4:3"));

    EXPECT_THROW(s.AddFunction(QStringLiteral("function Double(X: Integer): Integer"), {}), Exception)
        << "a name is registered once";
    // The heading must begin with a word of the language; 'fonction' is not one, so the
    // registration itself throws instead of leaving the error for Compile.
    EXPECT_THROW(s.AddFunction(QStringLiteral("fonction X"), {}), Exception);
}

// A var text reaches the host as the variable's own text (one holder: the host changes it in
// place) only when nothing else can see the variable during the call; a failed call gives the
// text back.
TEST(PascalHost, AVarTextIsLentToTheHostWhenNothingElseHoldsIt) {
    // Voir notes what it receives before changing it, and Refs tells whether it got the variable's
    // own text or a copy. The script then calls it with the same kind of text in different places:
    // global, local, record field, array element and host variable.
    TPascalScript s;
    QStringList seen;
    s.AddFunction(QStringLiteral("procedure Voir(var S: String; R: Variant)"), [&](TPsCall &c) {
        const TPsValue &r = c.Args[1];
        // Builds entries such as 'ab:seul' or 'no:copie:no'. The third part appears only when the
        // second argument is a record, which the host sees as an array of its fields; it shows the
        // field as it was when the record was passed.
        seen << QStringLiteral("%1:%2%3")
                    .arg(c.Args[0].AsString(),
                         c.Args[0].H->Refs == 1 ? QStringLiteral("seul") : QStringLiteral("copie"))
                    .arg(r.IsArray() ? QLatin1Char(':') + r.Array()->Items[0].AsString() : QString());
        // Each call adds one '!', so the number of marks in a text tells how many calls have
        // changed it. This must come after the entry is noted, or Refs and the text would describe
        // the changed value.
        c.Args[0].MutableString() += QLatin1Char('!');
        return TPsValue();
    });
    // Throws without touching its argument, so the script can check in its except block that s
    // came back whole.
    s.AddFunction(QStringLiteral("procedure Echouer(var S: String)"),
                  [](TPsCall &) -> TPsValue { throw EPascalError(QStringLiteral("refusé")); });
    s.AddVariable(QStringLiteral("HOTE"), QStringLiteral("String"), TPsValue(QStringLiteral("h")));
    // s gains a mark at each of its first three calls, while t keeps the 'ab!' it was given after
    // the first. Echouer then fails and s is still 'ab!!!'; by the last call s no longer shares
    // its text with t, so it is lent alone again and ends as 'ab!!!!'.
    SetSource(
        s, "type TR = record N: String; end;\nvar s, t, r: String; rec: TR; d: array of String; i: Integer;\n"
           "procedure Local;\nvar l: String;\nbegin l := Copy('lo', 1, 2); Voir(l, 0); r := r + l; end;\n"
           "begin\n  s := Copy('ab', 1, 2); Voir(s, 0);\n  t := s; Voir(s, 0);\n  Voir(s, s);\n"
           "  rec.N := Copy('no', 1, 2); Voir(rec.N, rec);\n  SetLength(d, 2); d[1] := Copy('de', 1, 2); i "
           ":= 1; Voir(d[i], 0);\n"
           "  Voir(HOTE, 0); Local;\n  try Echouer(s); except r := r + '|' + s; end;\n  Voir(s, 0);\n"
           "  r := r + '|' + t + '|' + s + '|' + rec.N + '|' + d[1] + '|' + HOTE;\nend.");
    ASSERT_TRUE(s.Compile()) << s.ErrorReport().toStdString();
    s.Execute();
    EXPECT_EQ(seen, (QStringList{"ab:seul", "ab!:copie", "ab!!:copie", "no:copie:no", "de:seul", "h:copie",
                                 "lo:seul", "ab!!!:seul"}))
        << "lent alone; kept while a copy, a value beside it, its record passed by value or the host "
           "holds it";
    // The texts in order are r from Local with s as the except block saw it, then t, s, rec.N,
    // d[1] and HOTE. t with a single mark proves that changing s through the host did not reach
    // the variable it had been copied to.
    EXPECT_EQ(s.Variable(QStringLiteral("r")).ToStr(), QStringLiteral("lo!|ab!!!|ab!|ab!!!!|no!|de!|h!"));
}

// A member of an object that a host function answers (a list the host keeps, handed to the
// script without ownership) is read on that object, the function being called once.
TEST(PascalHost, AMemberOfAnAnsweredObjectCallsTheFunctionOnce) {
    TPascalScript s;
    TPsStrings list;
    list.Lines = {QStringLiteral("a"), QStringLiteral("b")};
    int calls = 0;
    s.AddFunction(QStringLiteral("function Liste: TStringList"), [&](TPsCall &c) {
        ++calls;
        // The last argument keeps ownership with the host. The list is a local variable of the
        // test, so the script must not free it.
        return PsStringsValue(*c.Script, &list, false);
    });
    SetSource(
        s,
        "var r: String;\nbegin\n  r := Liste.CommaText + IntToStr(Liste.Count);\n  Liste.Text := 'c';\nend.");
    ASSERT_TRUE(s.Compile()) << s.ErrorReport().toStdString();
    s.Execute();
    EXPECT_EQ(s.Variable(QStringLiteral("r")).ToStr(), QStringLiteral("a,b2"));
    // One call for CommaText, one for Count and one for the assignment to Text. A getter that
    // evaluated its object twice would raise this number.
    EXPECT_EQ(calls, 3);
    // The assignment in the script changed the host's own list, so the value handed over refers to
    // it and is not a copy.
    EXPECT_EQ(list.Lines, QStringList{QStringLiteral("c")});
}

// The same host exception is first caught by the script, then left to go through Execute; an
// exception raised by the script itself comes last.
TEST(PascalHost, HostErrorsReachExceptAndTheCallerOfExecute) {
    TPascalScript s;
    s.AddFunction(QStringLiteral("procedure Ouvrir(AName: String)"), [](TPsCall &c) -> TPsValue {
        throw EFOpenError(QStringLiteral("Impossible d'ouvrir « %1 »").arg(c.Str(0)));
    });
    // The handler names the C++ class of the host's exception, and ClassName gives that same name
    // inside the script. 'non' would show that the statement after the failing call had run.
    SetSource(s, "var r: String;\nbegin\n  try\n    Ouvrir('a.txt');\n    r := 'non';\n  except\n"
                 "    on E: EFOpenError do r := E.ClassName + ': ' + E.Message;\n  end;\nend.");
    ASSERT_TRUE(s.Compile()) << s.ErrorReport().toStdString();
    s.Execute();
    EXPECT_EQ(s.Variable(QStringLiteral("r")).ToStr(),
              QStringLiteral("EFOpenError: Impossible d'ouvrir « a.txt »"));

    SetSource(s, "var r: String;\nbegin\n  r := 'avant';\n  Ouvrir('b.txt');\n  r := 'après';\nend.");
    ASSERT_TRUE(s.Compile());
    EXPECT_THROW(s.Execute(), EFOpenError) << "the host's own class reaches the caller";
    EXPECT_EQ(s.ErrorMsg(), QStringLiteral("Impossible d'ouvrir « b.txt »"));
    EXPECT_EQ(s.ErrorPos(), QStringLiteral("4:3"));
    // The globals can still be read after a failed run and hold what was assigned before the
    // error: 'avant' is there, 'après' was never reached.
    EXPECT_EQ(s.Variable(QStringLiteral("r")).ToStr(), QStringLiteral("avant"));

    // an error the script raises and does not catch keeps its message for the caller
    SetSource(s, "begin\n  raise Exception.Create('Arrêt voulu');\nend.");
    ASSERT_TRUE(s.Compile());
    // The exception is caught by hand because EXPECT_THROW checks only the type, and here the
    // message and the class name matter. FAIL makes a run that ends normally an error.
    try {
        s.Execute();
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Arrêt voulu"));
        EXPECT_EQ(e.ClassName(), QStringLiteral("Exception"));
    }
}

// The program loops forever inside a try, so only Terminate can end it. The variable caught would
// become 1 if the except block ran, and 2 if the program went on after it.
TEST(PascalHost, TerminateStopsTheRunAndNoExceptCatchesIt) {
    TPascalScript s;
    SetSource(s, "var n, caught: Integer;\nbegin\n  try\n    while True do\n      n := n + 1;\n  except\n    "
                 "caught := 1;\n"
                 "  end;\n  caught := 2;\nend.");
    ASSERT_TRUE(s.Compile());
    // The hook runs before the statement it announces. Once it sees n at 3 it asks for the stop,
    // and the next addition is not made, which is why n is exactly 3 afterwards.
    s.SetLineHook([&](const TPsFrame &, const TPsPos &) {
        if (s.Variable(QStringLiteral("n")).ToInt() >= 3)
            s.Terminate();
    });
    // A terminated run returns normally: an exception from here would fail the test.
    s.Execute();
    EXPECT_TRUE(s.Terminated());
    EXPECT_EQ(s.Variable(QStringLiteral("n")).ToInt(), 3);
    EXPECT_EQ(s.Variable(QStringLiteral("caught")).ToInt(), 0);

    // the next run starts afresh
    s.SetLineHook({});
    SetSource(s, "var n: Integer;\nbegin n := 7; end.");
    ASSERT_TRUE(s.Compile());
    s.Execute();
    EXPECT_FALSE(s.Terminated());
    EXPECT_EQ(s.Variable(QStringLiteral("n")).ToInt(), 7);
}

// A debugger's rule for where a step command stops, given each statement the hook sees.
enum class TStep { Into, Over, Return };

// The stepping rule lives in this test's hook; the script engine supplies only the statements,
// their positions and the frame identities. Q calls P and the main block calls both, so each
// command meets calls of different depth.
TEST(PascalDebug, StepIntoOverAndReturnFollowTheFrames) {
    const char *source = "var a, b: Integer;\n" // 1
                         "procedure P;\n"       // 2
                         "begin\n"              // 3
                         "  a := a + 1;\n"      // 4
                         "  a := a + 2;\n"      // 5
                         "end;\n"               // 6
                         "procedure Q;\n"       // 7
                         "begin\n"              // 8
                         "  P;\n"               // 9
                         "  b := a;\n"          // 10
                         "end;\n"               // 11
                         "begin\n"              // 12
                         "  Q;\n"               // 13
                         "  P;\n"               // 14
                         "  b := b + 1;\n"      // 15
                         "end.";                // 16
    // Runs the program, stopping at the first statement, then giving the commands in turn; answers
    // the lines of the stops.
    auto run = [&](const std::vector<TStep> &commands) {
        TPascalScript s;
        SetSource(s, source);
        // EXPECT is needed here because the lambda returns a value, and the ASSERT macros work
        // only in functions that return void.
        EXPECT_TRUE(s.Compile());
        std::vector<int> stops;
        // The identity of the frame of the last stop is kept instead of the frame itself, since
        // that routine may have returned by the time the hook compares.
        TPsFrameId last;
        // Counts the commands already given, so the one in force is commands[next - 1].
        size_t next = 0;
        bool first = true;
        s.SetLineHook([&](const TPsFrame &f, const TPsPos &p) {
            const TPsFrameId id = TPascalScript::FrameId(f);
            bool stop = first;
            if (!first && next > 0) {
                switch (commands[next - 1]) {
                case TStep::Into:
                    stop = true;
                    break;
                case TStep::Over:
                    stop = id.Same(last) || id.Encloses(last);
                    break;
                case TStep::Return:
                    stop = id.Encloses(last);
                    break;
                }
            }
            if (!stop)
                return;
            first = false;
            stops.push_back(p.Line);
            last = id;
            if (next < commands.size())
                ++next;
            else
                s.Terminate();
        });
        s.Execute();
        return stops;
    };
    EXPECT_EQ(run({TStep::Into, TStep::Into, TStep::Into, TStep::Into}), (std::vector<int>{13, 9, 4, 5, 10}));
    EXPECT_EQ(run({TStep::Over, TStep::Over, TStep::Over}), (std::vector<int>{13, 14, 15}));
    EXPECT_EQ(run({TStep::Into, TStep::Over, TStep::Over, TStep::Over}),
              (std::vector<int>{13, 9, 10, 14, 15}));
    EXPECT_EQ(run({TStep::Into, TStep::Into, TStep::Return, TStep::Return}),
              (std::vector<int>{13, 9, 4, 10, 14}));
}

TEST(PascalDebug, EvaluatesInAPausedFrame) {
    TPascalScript s;
    SetSource(s,
              "var g: Integer;\nfunction Calc(x: Integer): Integer;\nvar y: Integer;\n"
              "  function Inner(k: Integer): Integer;\n  begin\n    Result := k + y;\n  end;\n"
              "begin\n  y := x * 2;\n  Result := Inner(1);\nend;\nbegin\n  g := 5;\n  g := Calc(g);\nend.");
    ASSERT_TRUE(s.Compile());
    QStringList seen;
    s.SetLineHook([&](const TPsFrame &f, const TPsPos &p) {
        if (p.Line == 6) {
            // The expression reaches the frame's own parameter, the variable of the enclosing
            // routine and a global: 1 + 10 * 100 + 5 = 1006.
            seen << s.Evaluate(QStringLiteral("k + y * 100 + g"), &f).ToStr();
            seen << TPascalScript::FrameName(f) + QLatin1Char('<') +
                        TPascalScript::FrameName(*TPascalScript::FrameCaller(f));
        }
        if (p.Line == 10) {
            seen << s.Evaluate(QStringLiteral("Inner(x) + Length('abc')"), &f).ToStr();
            try {
                // k belongs to Inner and is unknown in Calc, although Inner is nested there and
                // can be called. The error goes to the hook, which catches it, and the paused
                // program carries on.
                s.Evaluate(QStringLiteral("k"), &f);
            } catch (const Exception &e) {
                seen << e.Message();
            }
        }
    });
    s.Execute();
    EXPECT_EQ(seen, (QStringList{"18", "Identificateur non déclaré : k", "1006", "Inner<Calc"}));
    EXPECT_EQ(s.Variable(QStringLiteral("g")).ToInt(), 11);
    EXPECT_EQ(s.Evaluate(QStringLiteral("g * 2")).ToInt(), 22) << "after the run, on the globals";
}

// An expression evaluated again is not compiled again, yet it follows the program and the host:
// a new compilation or a symbol added in between gives the meaning of the moment.
TEST(PascalDebug, EvaluatesAnExpressionAgainWithTheSymbolsOfTheMoment) {
    // The same text 'g + g' is evaluated on purpose under different conditions, so that a result
    // or a meaning kept from an earlier time would show.
    TPascalScript s;
    SetSource(s, "var g: Integer;\nbegin\n  g := 2;\nend.");
    ASSERT_TRUE(s.Compile());
    s.Execute();
    EXPECT_EQ(s.Evaluate(QStringLiteral("g + g")).ToInt(), 4);
    s.SetVariable(QStringLiteral("g"), TPsValue(int64_t(3)));
    EXPECT_EQ(s.Evaluate(QStringLiteral("g + g")).ToInt(), 6) << "the value of now, not of the first time";
    // g is now a String, so the same expression has to mean joining texts; the compiled form from
    // the Integer program would be wrong here.
    SetSource(s, "var g: String;\nbegin\n  g := 'ab';\nend.");
    ASSERT_TRUE(s.Compile());
    s.Execute();
    EXPECT_EQ(s.Evaluate(QStringLiteral("g + g")).ToStr(), QStringLiteral("abab"));
    // Asked twice because the second attempt must fail by compiling again. The same text then has
    // to work once Triple is registered below.
    for (int i = 0; i < 2; ++i)
        EXPECT_THROW(s.Evaluate(QStringLiteral("Triple(2)")), Exception)
            << "a failed compilation is not kept";
    s.AddFunction(QStringLiteral("function Triple(X: Integer): Integer"),
                  [](TPsCall &c) { return TPsValue(int64_t(c.Int(0) * 3)); });
    ASSERT_TRUE(s.Compile());
    EXPECT_EQ(s.Evaluate(QStringLiteral("Triple(2)")).ToInt(), 6);
}

TEST(PascalDebug, ExecutableLinesDescriptionAndCompiledForm) {
    TPascalScript s;
    s.AddFunction(
        QStringLiteral("procedure Initvalue()"), [](TPsCall &) { return TPsValue(); },
        QStringLiteral("Velmor7"), QStringLiteral("Procedure d'initialisation"));
    SetSource(s, "const Taux = 19;\ntype TLigne = record Qte: Integer; end;\nvar total: Double;\n"
                 "procedure P;\nbegin\n  total := 1;\n\n  if total > 0 then\n    total := 2;\nend;\n"
                 "begin\n  // rien\n  P;\n  begin\n    Initvalue();\n  end;\nend.");
    ASSERT_TRUE(s.Compile()) << s.ErrorReport().toStdString();
    EXPECT_EQ(s.ExecutableLines(), (QSet<int>{6, 8, 9, 13, 15}));

    // The description is checked by fragments because it also lists built-in items, such as
    // TStringList and mrYes, beside those of the host and of the program.
    const QString xml = s.DescriptionXml();
    EXPECT_TRUE(xml.contains(QStringLiteral("<Category text=\"Velmor7\">"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral(
        "<Function text=\"procedure Initvalue()\" description=\"Procedure d'initialisation\"/>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<Class text=\"TStringList\" ancestor=\"TStrings\">")));
    EXPECT_TRUE(
        xml.contains(QStringLiteral("<Member text=\"property Strings[Index: Integer]: String; default\"/>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<Type text=\"TLigne\"/>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<Variable text=\"total: Double\"/>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<Constant text=\"Taux = 19\"/>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<Constant text=\"mrYes = 6\"/>")));
    const qsizetype functions = xml.indexOf(QStringLiteral("<Functions>")),
                    classes = xml.indexOf(QStringLiteral("<Classes>"));
    const qsizetype types = xml.indexOf(QStringLiteral("<Types>")),
                    vars = xml.indexOf(QStringLiteral("<Variables>"));
    // indexOf answers -1 for a missing section. Checking that the first is not negative is enough,
    // since the strict order that follows would fail for an absent one.
    EXPECT_TRUE(functions >= 0 && functions < classes && classes < types && types < vars &&
                vars < xml.indexOf(QStringLiteral("<Constants>")));

    const QByteArray code = s.CompiledCode();
    EXPECT_TRUE(code.startsWith("VPSC"));
    ASSERT_TRUE(s.Compile());
    EXPECT_EQ(s.CompiledCode(), code) << "the same source gives the same compiled form";
    SetSource(s, "begin end.");
    ASSERT_TRUE(s.Compile());
    EXPECT_NE(s.CompiledCode(), code);
}

TEST(PascalHost, RegistrationsOfAnOwnerGoAtItsNextCompile) {
    TPascalScript s;
    // Only the addresses of these two variables matter: they serve as keys for the owners, and
    // their values are never read.
    int owner = 0, other = 0;
    // The owner set here applies to the registrations that follow, until the next SetAddedBy, so
    // the function and the variable below both belong to it.
    s.SetAddedBy(&owner);
    s.AddFunction(QStringLiteral("function Reponse: Integer"),
                  [](TPsCall &) { return TPsValue(int64_t(42)); });
    s.AddVariable(QStringLiteral("CONTEXTE"), QStringLiteral("String"), TPsValue(QStringLiteral("c")));
    s.SetAddedBy(&other);
    s.AddFunction(QStringLiteral("function Autre: Integer"), [](TPsCall &) { return TPsValue(int64_t(1)); });
    s.SetAddedBy(nullptr);
    SetSource(s, "var r: Integer;\nbegin\n  r := Reponse + Autre + Length(CONTEXTE);\nend.");
    ASSERT_TRUE(s.Compile()) << s.ErrorReport().toStdString();
    s.Execute();
    // 42 from Reponse, 1 from Autre and 1 for the length of 'c'.
    EXPECT_EQ(s.Variable(QStringLiteral("r")).ToInt(), 44);

    s.RemoveItems(&owner);
    EXPECT_FALSE(s.Compile());
    EXPECT_EQ(s.ErrorMsg(), QStringLiteral("Identificateur non déclaré : Reponse"));
    SetSource(s, "var r: Integer;\nbegin\n  r := Autre;\nend.");
    EXPECT_TRUE(s.Compile()) << "the other owner's function stays";
    EXPECT_FALSE(s.Find(QStringLiteral("CONTEXTE")));
    // the owner registers again for its next compile
    s.SetAddedBy(&owner);
    // Registering a name twice throws, so the absence of an exception shows that the old Reponse
    // has really left the table.
    EXPECT_NO_THROW(
        s.AddFunction(QStringLiteral("function Reponse: Integer"), [](TPsCall &) { return TPsValue(); }));
}

TEST(PascalHost, IncludeFoldersServeIncludesAndUses) {
    // The files are written to the second folder only, so finding them shows that the search goes
    // on past the first.
    QTemporaryDir a, b;
    // The file is closed when f goes out of scope, so its text is on disk before the script is
    // compiled. A failed ASSERT leaves only this lambda; the test itself goes on.
    auto write = [](const QString &path, const char *text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write(b.filePath(QStringLiteral("outils.pas")),
          "function Triple(x: Integer): Integer;\nbegin\n  Result := x * 3;\nend;\n");
    write(b.filePath(QStringLiteral("unite.pas")),
          "var compteur: Integer;\nprocedure Compter;\nbegin\n  compteur := compteur + 1;\nend;\nbegin\n  "
          "compteur := 100;\nend.\n");
    TPascalScript s;
    s.IncludePath() = QStringList{a.path(), b.path()};
    SetSource(s, "uses 'unite.pas';\n{$I outils.pas}\nvar r: Integer;\nbegin\n  Compter;\n  r := "
                 "Triple(compteur);\nend.");
    ASSERT_TRUE(s.Compile()) << s.ErrorReport().toStdString();
    s.Execute();
    // The unit's block sets compteur to 100, Compter makes it 101 and Triple gives 303. Without
    // that block the result would be 3.
    EXPECT_EQ(s.Variable(QStringLiteral("r")).ToInt(), 303) << "the unit's block ran before the program";
    EXPECT_EQ(s.ExecutableLines(), (QSet<int>{5, 6})) << "lines of the script's own text only";

    SetSource(s, "{$I absent.pas}\nbegin end.");
    EXPECT_FALSE(s.Compile());
    EXPECT_EQ(s.ErrorReport(),
              QStringLiteral("Erreur de script à 1:1 : Fichier d'inclusion introuvable : absent.pas"));

    write(b.filePath(QStringLiteral("faux.pas")), "function F: Integer;\nbegin\n  Result := ;\nend;\n");
    SetSource(s, "{$I faux.pas}\nbegin end.");
    EXPECT_FALSE(s.Compile());
    EXPECT_EQ(s.ErrorPos(), QStringLiteral("3:13"));
    EXPECT_EQ(s.ErrorFile(), b.filePath(QStringLiteral("faux.pas")));
}

TEST(PascalHost, DialogsGoThroughThePromptsService) {
    // Answers are used in the order the script asks: the message, the question, then the two
    // inputs. The object is never passed to the script, so it has to exist before Execute and stay
    // alive during it.
    TScriptedPrompts prompts(
        {TPromptResult::OK, TPromptResult::Yes, TPromptResult::OK, TPromptResult::Cancel});
    // One text is enough for two inputs, because the second is cancelled and leaves its variable
    // alone.
    prompts.AddText(QStringLiteral("tapé"));
    TPascalScript s;
    SetSource(s, "var r: Integer; t, u: String; ok1, ok2: Boolean;\nbegin\n  ShowMessage('Bonjour');\n"
                 "  r := MessageDlg('Continuer ?', mtConfirmation, [mbYes, mbNo], 0);\n  t := 'défaut';\n"
                 "  ok1 := InputQuery('Titre', 'Nom :', t);\n  u := 'garde';\n  ok2 := InputQuery('Titre', "
                 "'Autre :', u);\nend.");
    ASSERT_TRUE(s.Compile()) << s.ErrorReport().toStdString();
    s.Execute();
    // An ASSERT, since the lines below index the list and must not run when it is shorter.
    ASSERT_EQ(prompts.Asked().size(), 4);
    EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("Bonjour"));
    EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Information);
    EXPECT_EQ(prompts.Asked()[1].Kind, TPromptKind::Confirmation);
    EXPECT_EQ(prompts.Asked()[1].Buttons, pbYes | pbNo);
    EXPECT_EQ(prompts.Asked()[2].Caption, QStringLiteral("Titre"));
    EXPECT_EQ(s.Variable(QStringLiteral("r")).ToInt(), 6) << "mrYes";
    EXPECT_EQ(s.Variable(QStringLiteral("t")).ToStr(), QStringLiteral("tapé"));
    EXPECT_TRUE(s.Variable(QStringLiteral("ok1")).ToBool());
    EXPECT_EQ(s.Variable(QStringLiteral("u")).ToStr(), QStringLiteral("garde")) << "cancelled";
    EXPECT_FALSE(s.Variable(QStringLiteral("ok2")).ToBool());
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
}

TEST(PascalHost, StringListsAndIniFilesOnDisk) {
    QTemporaryDir dir;
    TPascalScript s;
    // The trailing slash is part of the value because the script builds its paths by plain
    // concatenation.
    s.AddVariable(QStringLiteral("DOSSIER"), QStringLiteral("String"),
                  TPsValue(dir.path() + QLatin1Char('/')));
    // l[1] is 'deux' after the round trip through the file and becomes the value of Base.
    // ReadSection then fills l with the two key names, so r starts as '2' + 'deux' + '15'. The
    // sections and keys are read back in another case than they were written.
    SetSource(s, "var l: TStringList; ini: TIniFile; r: String;\nbegin\n  l := TStringList.Create;\n"
                 "  l.Text := 'un' + #13#10 + 'deux';\n  l.SaveToFile(DOSSIER + 'l.txt');\n  l.Clear;\n  "
                 "l.LoadFromFile(DOSSIER + 'l.txt');\n"
                 "  ini := TIniFile.Create(DOSSIER + 'r.ini');\n  ini.WriteString('Compta', 'Base', l[1]);\n"
                 "  ini.WriteInteger('Compta', 'Jours', 15);\n  l.Clear;\n  ini.ReadSection('compta', l);\n"
                 "  r := IntToStr(l.Count) + ini.ReadString('COMPTA', 'base', '?') + "
                 "IntToStr(ini.ReadInteger('Compta', 'Jours', 0));\n"
                 "  ini.Free; l.Free;\n  try\n    l := TStringList.Create;\n    l.LoadFromFile(DOSSIER + "
                 "'absent.txt');\n"
                 "  except\n    on E: EFOpenError do r := r + ' absent';\n  end;\nend.");
    ASSERT_TRUE(s.Compile()) << s.ErrorReport().toStdString();
    s.Execute();
    EXPECT_EQ(s.Variable(QStringLiteral("r")).ToStr(), QStringLiteral("2deux15 absent"));
    QFile f(dir.filePath(QStringLiteral("l.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is opened without text mode so that the line ends appear as stored: CR LF, with one
    // after the last line too.
    EXPECT_EQ(f.readAll(), QByteArray("un\r\ndeux\r\n"));
}

} // namespace

// The Pascal script engine against the dossier: statement handles (numbering, reuse, bad
// handles), rows read and read past, values by column type, the data-layer classes in scripts
// (nested transactions), files read in a code page, and sheets (errors, names, sort, rows,
// separator and quote). Every error of an added function is shown first, through the prompts.
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "kit/KvScriptPascal.h"
#include "platform/Exception.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ScriptPascal : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function. Without
        // this test the code below would go on and use a database that may not be there.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Temporary tables exist only in the session that creates them, so scripts can read this
        // one only through the same connection. The first row holds a value of each type and the
        // second is entirely NULL.
        db->ExecuteDirect(QStringLiteral(
            "CREATE TEMP TABLE valeurs (b boolean, g bigint, i integer, s smallint, r real, d double "
            "precision,"
            " m money, n numeric(12,2), dt date, ts timestamp, tz timestamptz, u uuid, t text, j jsonb);"
            "INSERT INTO valeurs VALUES (true, 9000000000, 42, 7, 1.5, 2.25, 12.5, 1234.56, '2025-03-01',"
            " '2025-03-01 14:30:05', '2025-03-01 14:30:05+00', 'A0B1C2D3-0000-7000-8000-00000000000F', 'é',"
            " '{\"a\": 1}'), (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
            "NULL);"));
    }

    // Compiles and runs; AOut receives the variable "r".
    QString Run(const QString &ASource) {
        // Three kinds of answer share one string: "COMPILE: " for a script that does not compile,
        // "ERREUR: " for an exception that leaves the script, and otherwise the final value of r.
        // The tests therefore compare whole outcomes in one line.
        QString err;
        const QStringList lines = ASource.split(QLatin1Char('\n'));
        // A compile failure also fails the test, so a test that expects one has to call
        // PrepareScript itself, as the last one does. The text is split on line feeds because the
        // engine takes the source as a list of lines.
        if (!moteur.PrepareScript(err, &lines)) {
            ADD_FAILURE() << err.toStdString();
            return QStringLiteral("COMPILE: ") + err;
        }
        try {
            moteur.fsScript().Execute();
        } catch (const Exception &e) {
            return QStringLiteral("ERREUR: ") + e.Message();
        }
        return moteur.fsScript().Variable(QStringLiteral("r")).VarToStr();
    }

    // Declared before the engine, so the recorded prompts are in place before it is built and are
    // destroyed after it.
    TScriptedPrompts prompts;
    TKvScriptPascal moteur;
};

TEST_F(ScriptPascal, HandlesAreNumberedFreedAndReused) {
    // Freeing a while b is in use leaves a hole that is not filled: c gets 2, not 0. Freeing c,
    // the highest number, lets d take 2 again, hence "0122".
    EXPECT_EQ(Run(QStringLiteral("var r: String; a, b, c, d: Integer;\nbegin\n"
                                 "  a := SQLPrepareRead('select 1');\n  b := SQLPrepareRead('select 2');\n"
                                 "  SqlFree(a);\n  c := SQLPrepareRead('select 3');\n  SqlFree(c);\n"
                                 "  d := SQLPrepareRead('select 4');\n"
                                 "  r := IntToStr(a) + IntToStr(b) + IntToStr(c) + IntToStr(d);\nend.")),
              QStringLiteral("0122"));
    EXPECT_EQ(moteur.HandleSlots(), 3) << "slot 0 stays empty; statements live on after the run";
    // bad handles: freed, -1, never given; each shown, then raised into the script
    EXPECT_EQ(Run(QStringLiteral(
                  "var r: String;\nbegin\n  r := '';\n"
                  "  try SqlSetParam(0, 'x', 1); except on E: Exception do r := r + E.Message + '|'; end;\n"
                  "  try FieldByName(-1, 'x'); except on E: Exception do r := r + E.Message + '|'; end;\n"
                  "  try SqlEof(99); except on E: Exception do r := r + E.Message; end;\nend.")),
              QStringLiteral("Handle incorrect|Handle incorrect|Handle incorrect"));
    // One box per bad call: each error was shown to the user and then raised, and the script's
    // except caught it without removing the box.
    ASSERT_EQ(prompts.Asked().size(), 3);
    EXPECT_EQ(prompts.Asked().at(0).Kind, TPromptKind::Error);
    // The engine's statements survive from one Run to the next, so the numbers carry on. Slots 0
    // to 2 are taken or left empty by the first script and the refused statement consumes none, so
    // the next handle is 3.
    EXPECT_EQ(prompts.Asked().at(0).Text, QStringLiteral("Handle incorrect"));
    // a statement the server refuses gives no handle
    EXPECT_TRUE(
        Run(QStringLiteral("var r: String; h: Integer;\nbegin\n"
                           "  try h := SQLPrepareRead('select * from absente'); except r := 'refus'; end;\n"
                           "  r := r + IntToStr(SQLPrepareRead('select 5'));\nend."))
            .startsWith(QStringLiteral("refus3")));
}

// SqlExecute answers whether there is a current row, while SqlNext answers whether the end has
// been reached. An empty result therefore gives False, then True for both SqlEof and SqlNext, and
// a single row gives True followed by True.
TEST_F(ScriptPascal, RowsZeroOneAndPastTheEnd) {
    EXPECT_EQ(Run(QStringLiteral("var r: String; h: Integer;\nbegin\n"
                                 "  h := SQLPrepareRead('select 1 as x where false');\n"
                                 "  r := BoolToStr(SqlExecute(h), True) + BoolToStr(SqlEof(h), True) + "
                                 "BoolToStr(SqlNext(h), True);\nend.")),
              QStringLiteral("FalseTrueTrue"));
    // The parameter 21 is doubled to 42 and column x is found under the name 'X', so names ignore
    // case. After SqlNext there is no row left and the last FieldByName raises instead of
    // returning Null.
    const QString une = Run(QStringLiteral(
        "var r: String; h: Integer;\nbegin\n  h := SQLPrepareRead('select :v::integer * 2 as x');\n"
        "  SqlSetParam(h, 'v', 21);\n  r := BoolToStr(SqlExecute(h), True) + VarToStr(FieldByName(h, 'X'));\n"
        "  r := r + BoolToStr(SqlNext(h), True);\n  FieldByName(h, 'x');\nend."));
    EXPECT_TRUE(une.startsWith(QStringLiteral("ERREUR: Ligne d'enregistrement invalide ou hors limites")))
        << une.toStdString();
    // Variables keep what they were given before the exception, so r can still be read after a run
    // that failed.
    EXPECT_EQ(moteur.fsScript().Variable(QStringLiteral("r")).ToStr(), QStringLiteral("True42True"));
    // SqlClose: no current row, the statement stays prepared and runs again
    EXPECT_EQ(
        Run(QStringLiteral("var r: String; h: Integer;\nbegin\n  h := SQLPrepareRead('select 3 as x');\n"
                           "  SqlExecute(h);\n  SqlClose(h);\n  r := BoolToStr(SqlEof(h), True);\n"
                           "  SqlExecute(h);\n  r := r + VarToStr(FieldByIndex(h, 0));\nend.")),
        QStringLiteral("True3"));
}

TEST_F(ScriptPascal, ValuesByColumnType) {
    // "nulls last" puts the filled row first. Adding two fields checks that they arrive as
    // numbers: 42 + 7 is 49 and 1.5 + 2.25 is 3.75. The uuid comes back in lower case although it
    // was inserted in capitals. The table has 14 columns, indexes 0 to 13, so index 14 is past the
    // last one and reads as Null without an error.
    EXPECT_EQ(Run(QStringLiteral(
                  "var r: String; h: Integer;\nbegin\n  h := SQLPrepareRead('select * from valeurs order by "
                  "b nulls last');\n"
                  "  SqlExecute(h);\n"
                  "  r := VarToStr(FieldByName(h, 'b')) + '|' + VarToStr(FieldByName(h, 'g')) + '|' +\n"
                  "    VarToStr(FieldByName(h, 'i') + FieldByName(h, 's')) + '|' + FloatToStr(FieldByName(h, "
                  "'r') + FieldByName(h, 'd')) + '|' +\n"
                  "    FloatToStr(FieldByName(h, 'm')) + '|' + FloatToStr(FieldByName(h, 'n')) + '|' +\n"
                  "    FormatDateTime('dd/mm/yyyy', FieldByName(h, 'dt')) + '|' + FormatDateTime('dd/mm/yyyy "
                  "hh:nn:ss', FieldByName(h, 'ts')) + '|' +\n"
                  "    FieldByName(h, 'u') + '|' + FieldByName(h, 't') + '|' + FieldByName(h, 'j') + '|' +\n"
                  "    BoolToStr(VarIsNull(FieldByIndex(h, 14)), True);\n"
                  "  SqlNext(h);\n"
                  "  r := r + '|' + BoolToStr(VarIsNull(FieldByName(h, 'u')), True) + "
                  "BoolToStr(VarIsNull(FieldByIndex(h, 0)), True);\nend.")),
              QStringLiteral("True|9000000000|49|3.75|12.5|1234.56|01/03/2025|01/03/2025 14:30:05|"
                             "a0b1c2d3-0000-7000-8000-00000000000f|é|{\"a\": 1}|True|TrueTrue"));
}

TEST_F(ScriptPascal, DataLayerClassesNestTransactions) {
    // Created outside any transaction, so the Rollback further down removes the row but not the
    // table.
    db->ExecuteDirect(QStringLiteral("CREATE TEMP TABLE trace (n integer)"));
    // The callback binds the script's Db variable to the fixture's own connection. Each script
    // that uses Db calls Initvalue() first, since declaring the variable gives it no object.
    moteur.SetOnInitValue([this](TPascalScript &s) {
        s.SetVariable(QStringLiteral("Db"),
                      TPsValue::Object(s.FindClass(QStringLiteral("TKvPgDataBase")), db.get()));
    });
    // The count runs on the same connection as the script, so it sees rows that are not committed
    // yet. That is why it answers 1 while the outer transaction is still open.
    const auto compte = [this] {
        auto q = TKvPgSql::CreateRead(db.get(), QStringLiteral("select count(*) from trace"));
        q->Execute();
        return q->AsInt64(0);
    };
    // a second connection sees only what is committed
    TKvPgDataBase autre;
    autre.SetHost(db->Host());
    autre.SetPort(db->Port());
    autre.SetDatabaseName(db->DatabaseName());
    autre.SetUserName(db->UserName());
    // Two BeginTransaction calls raise the level to 2 and the Commit brings it down to 1. The
    // transaction is left open on purpose for the next script.
    EXPECT_EQ(Run(QStringLiteral("var r: String; Db: TKvPgDataBase;\nbegin\n  Initvalue();\n"
                                 "  Db.BeginTransaction;\n  Db.BeginTransaction;\n"
                                 "  Db.ExecuteDirect('insert into trace values (1)');\n  Db.Commit;\n"
                                 "  r := IntToStr(Db.TransactionLevel);\nend.")),
              QStringLiteral("1"));
    EXPECT_EQ(db->TransactionLevel(), 1) << "nothing committed at the inner Commit";
    EXPECT_EQ(compte(), 1);
    // This script starts at level 1 and goes to 2. Rollback returns straight to 0, not to 1, and
    // takes the row inserted by the previous script with it.
    EXPECT_EQ(Run(QStringLiteral(
                  "var r: String; Db: TKvPgDataBase;\nbegin\n  Initvalue();\n"
                  "  Db.BeginTransaction;\n  Db.Rollback;\n  r := IntToStr(Db.TransactionLevel);\nend.")),
              QStringLiteral("0"));
    EXPECT_EQ(compte(), 0) << "Rollback at any depth rolls everything back";
    // The level is back to 0 here, so the failed insert leaves no aborted PostgreSQL transaction
    // behind.
    EXPECT_EQ(Run(QStringLiteral("var r: String; Db: TKvPgDataBase;\nbegin\n  Initvalue();\n"
                                 "  try Db.ExecuteDirect('insert into absente values (1)');\n"
                                 "  except r := 'attrapée'; end;\nend.")),
              QStringLiteral("attrapée"))
        << "a data-layer error reaches the script's except";
    EXPECT_TRUE(prompts.Asked().isEmpty()) << "class members raise without a box of their own";
}

TEST_F(ScriptPascal, FilesInACodePage) {
    QTemporaryDir dir;
    const QString f = dir.filePath(QStringLiteral("arabe.txt"));
    {
        QFile o(f);
        ASSERT_TRUE(o.open(QIODevice::WriteOnly));
        // Written as raw bytes, so the result depends on the code page given to LoadFromFile and
        // not on the encoding of this source. The first four bytes must come back as the four
        // letters in attendu.
        o.write("\xc7\xe1\xca\xd1\r\nligne 2\r\n"); // "الترجمة"-like text in CP1256
    }
    const QString lit = QStringLiteral(
        "var r: String; l: TStringList;\nbegin\n  l := TStringList.Create;\n  LoadFromFile(l, '%1', '%2');\n"
        "  r := IntToStr(l.Count) + ':' + l[0];\n  SaveToFile(l, '%1.out');\n  l.Free;\nend.");
    const QString attendu = QStringLiteral("2:") + QString::fromUtf8("\u0627\u0644\u062a\u0631");
    // The code page may be given with the "cp" prefix in either case or as a bare number. Each
    // pass overwrites the same output file, which is read once after the loop.
    for (const char *cp : {"cp1256", "CP1256", "1256"})
        EXPECT_EQ(Run(lit.arg(f, QLatin1String(cp))), attendu) << cp;
    QFile out(f + QStringLiteral(".out"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // SaveToFile without a code page writes UTF-8 with a byte order mark and ends each line with
    // CR LF, whatever code page the text was loaded from.
    EXPECT_EQ(out.readAll(), QByteArray("\xEF\xBB\xBF") +
                                 QString::fromUtf8("\u0627\u0644\u062a\u0631").toUtf8() + "\r\nligne 2\r\n");
    EXPECT_EQ(Run(lit.arg(f, QStringLiteral("utf8"))),
              QStringLiteral("ERREUR: le parametre 3 de loadfromfile n'est pas un codepage"));
    // last() must not be called on an empty list, so the test stops here if no box was shown.
    ASSERT_FALSE(prompts.Asked().isEmpty());
    EXPECT_EQ(prompts.Asked().last().Text,
              QStringLiteral("le parametre 3 de loadfromfile n'est pas un codepage"));
}

TEST_F(ScriptPascal, Sheets) {
    QTemporaryDir dir;
    const QString x = dir.filePath(QStringLiteral("c.xlsx"));
    {
        TWorkbook wb;
        TWbSheet &s = wb.AddSheet(QStringLiteral("Clients"));
        // Row 0 is the header and counts as a row: Count is 4 for three clients. The two "Ali"
        // rows differ only by town, so the second sort column decides their order.
        const QList<QStringList> rows{{"Nom", "Ville"}, {"Zed", "Oran"}, {"Ali", "Alger"}, {"Ali", "Blida"}};
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                s.SetCell(r, c, rows[r][c]);
        TWbSheet &deux = wb.AddSheet(QStringLiteral("Deux"));
        deux.SetCell(0, 0, QStringLiteral("Nom"));
        deux.SetCell(1, 0, QStringLiteral("b"));
        wb.SaveToFile(x);
    }
    EXPECT_EQ(Run(QStringLiteral(
                      "var r: String; s: TKvSheet;\nbegin\n  s := TKvSheet.Create('%1', 'absente');\nend.")
                      .arg(x)),
              QStringLiteral("ERREUR: la feuille absente n'existe pas dans le fichier"));
    EXPECT_EQ(prompts.Asked().last().Text, QStringLiteral("la feuille absente n'existe pas dans le fichier"));
    // False sorts downwards under a fixed header, so row 3 is "Ali,Alger". a and b are equal
    // because ligne hands out one shared list that is refilled at each access: a, read from row 1,
    // shows row 3 once b is assigned. A script must copy a row it wants to keep. With 'Deux',
    // which has a single row under its header, sorting on an unknown column raises nothing, unlike
    // 'Pays' before it.
    EXPECT_EQ(Run(QStringLiteral(
                      "var r: String; s: TKvSheet; a, b: TStringList;\nbegin\n"
                      "  s := TKvSheet.Create('%1', 'clients');\n  s.Sort('Nom, \"Ville\"', False);\n"
                      "  a := s.ligne[1];\n  b := s.ligne[3];\n"
                      "  r := IntToStr(s.Count) + ':' + a.CommaText + ':' + BoolToStr(a = b, True);\n"
                      "  try s.ligne[4]; except on E: Exception do r := r + ':' + E.Message; end;\n"
                      "  try s.Sort('Pays', True); except on E: Exception do r := r + ':' + E.Message; end;\n"
                      "  s.LoadFromFile('%1', 'Deux');\n  s.Sort('inconnue', True);\n"
                      "  r := r + ':' + IntToStr(s.Count);\n  s.Free;\nend.")
                      .arg(x)),
              QStringLiteral("4:Ali,Alger:True:Index hors limites index = 4 , count = 4:"
                             "le nom de la colonne Pays n'existe pas:2"));
    // separator and quote: an empty text is the default, a longer one gives its first character
    const QString csv = dir.filePath(QStringLiteral("c.csv"));
    // The empty separator reads back as ";" and '|;' is cut to "|", while the empty quote reads
    // back as a double quote. The sheet is then saved and loaded with "|", and row 2, unsorted, is
    // "Ali,Alger". The empty sheet name opens the first sheet of the workbook.
    EXPECT_EQ(Run(QStringLiteral(
                      "var r: String; s: TKvSheet;\nbegin\n  s := TKvSheet.Create('%1', '');\n"
                      "  s.ListSeparateur := '';\n  r := s.ListSeparateur;\n  s.ListSeparateur := '|;';\n"
                      "  s.Quote := '';\n  r := r + s.Quote;\n  s.SaveToFile('%2');\n"
                      "  s.LoadFromFile('%2', '');\n  r := r + s.ligne[2].CommaText;\n  s.Free;\nend.")
                      .arg(x, csv)),
              QStringLiteral(";\"Ali,Alger"));
    QFile in(csv);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), QByteArray("\xEF\xBB\xBFNom|Ville\r\nZed|Oran\r\nAli|Alger\r\nAli|Blida\r\n"));
    // This setting belongs to the class, not to a workbook, so it would outlast the test. Clearing
    // it keeps the separator used here from reaching later tests.
    TWorkbook::SetCsvSeparator(QChar());
}

TEST_F(ScriptPascal, CompileErrorsAnswerFalseWithTheirText) {
    QString err;
    // The fault is in the second element of the list and the message says 2: script lines are
    // numbered from 1.
    const QStringList lines{QStringLiteral("begin"), QStringLiteral("  x := ;"), QStringLiteral("end.")};
    EXPECT_FALSE(moteur.PrepareScript(err, &lines));
    EXPECT_TRUE(err.startsWith(QStringLiteral("Erreur de script à 2:"))) << err.toStdString();
}

} // namespace

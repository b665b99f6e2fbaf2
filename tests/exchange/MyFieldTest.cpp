/*
 * Checks how a single import field turns a raw text into the value sent to the database. A field
 * is tied to a column through TPgTableInfo, whose type decides which blanks and marks SetValue
 * removes. A REFERENCE= instruction then replaces the cleaned text by a value looked up in another
 * table, and an AFFECTER= instruction computes the value with a statement fed by the other fields.
 * Each way ends in null or in an error, depending on whether the column accepts null. The tests
 * need the tables and the host object that the fixture provides.
 */
#include "exchange/Kv7FieldList.h"

#include "tests/exchange/ReceptionFixture.h"

namespace {

using Fields = ReceptionTables;

// Builds the instruction lines given to Lire, one instruction per entry; read as UTF-8, so accents
// are kept.
QStringList Lines(std::initializer_list<const char *> lines) {
    QStringList out;
    for (const char *l : lines)
        out << QString::fromUtf8(l);
    return out;
}

TEST_F(Fields, AffecterValues) {
    TPgTableInfo articles(QStringLiteral("ARTICLES"), db.get());
    // Each value is split into a field name and a statement. The name loses outer blanks and
    // double quotes, the statement starts at its SQL keyword whatever the case, and the = between
    // them may be missing.
    const struct {
        const char *value;
        const char *name;
        const char *sql;
    } cases[] = {
        {"PRIX=SELECT prix FROM tarifs WHERE code = :CODE", "PRIX",
         "SELECT prix FROM tarifs WHERE code = :CODE"},
        {"  prix=select prix from tarifs  ", "prix", "select prix from tarifs"}, // lower case
        {"QTE SELECT 1", "QTE", "SELECT 1"},                                     // no keyword sign
        // UPDATE is looked for before SELECT, wherever each stands
        {"CODE=with x as (select 1) update t set a = 1 returning a", "CODE",
         "update t set a = 1 returning a"},
        {"\"PRIX\"=INSERT INTO t VALUES (1)", "PRIX", "INSERT INTO t VALUES (1)"},
    };
    for (const auto &c : cases) {
        // Every field starts with the name X, so the name checked afterwards can only come from
        // the value.
        TMyField f(hote.get(), &articles, QStringLiteral("X"), false, false, nullptr);
        f.SetAffectSQl(QString::fromUtf8(c.value));
        EXPECT_EQ(f.NameField(), QString::fromUtf8(c.name)) << c.value;
        EXPECT_EQ(f.AffectSql()->SQL().Text(), QString::fromUtf8(c.sql)) << c.value;
    }
    TMyField f(hote.get(), &articles, QStringLiteral("X"), false, false, nullptr);
    try {
        // No SQL keyword follows the name, so the value is refused and the message quotes the part
        // after the sign.
        f.SetAffectSQl(QStringLiteral("QTE=2"));
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("AFFECTER=2 SQL Error"));
    }

    // The computed field takes the kind of the column it names.
    TMyField computed(hote.get(), &articles, QStringLiteral("QTE=SELECT 1"));
    // This constructor takes the whole "name=statement" text: the field comes out computed, typed
    // after the column QTE and with its statement already prepared.
    EXPECT_TRUE(computed.Affect());
    EXPECT_FALSE(computed.Annule());
    EXPECT_EQ(computed.DataType(), TF_INTEGER);
    EXPECT_TRUE(computed.AffectSql()->IsPrepared());
}

TEST_F(Fields, ValuesCleanedByKind) {
    TPgTableInfo articles(QStringLiteral("ARTICLES"), db.get());
    TPgTableInfo genres(QStringLiteral("GENRES"), db.get());
    const QString nbsp(QChar(0xA0));
    // Numbers and dates lose every blank, the no-break one included; text keeps its blanks unless
    // noSpace is set. The three characters |\n become a real line break in text columns alone, so
    // numbers, JSON, UUID and unknown columns keep them. NULL is recognised after the blanks are
    // gone, which is why "NU LL" in QTE gives null.
    const struct {
        TPgTableInfo *table;
        const char *column;
        bool noSpace;
        QString value;
        QString expected;
    } cases[] = {
        {&articles, "QTE", false, QStringLiteral("1 234"), QStringLiteral("1234")},
        {&articles, "PRIX", false, QStringLiteral("1") + nbsp + QStringLiteral("234,50"),
         QStringLiteral("1234,50")},
        {&articles, "DATEART", false, QStringLiteral(" 01/02/2024 "), QStringLiteral("01/02/2024")},
        {&articles, "LIBELLE", false, QStringLiteral(" a b "), QStringLiteral(" a b ")},
        {&articles, "LIBELLE", true, QStringLiteral(" a b") + nbsp, QStringLiteral("ab")},
        {&articles, "LIBELLE", false, QStringLiteral("a|\\nb"), QStringLiteral("a\r\nb")},
        {&articles, "CODE", false, QStringLiteral("a|\\nb"), QStringLiteral("a\r\nb")},
        {&articles, "QTE", false, QStringLiteral("1|\\n2"), QStringLiteral("1|\\n2")},
        {&genres, "C_JSONB", false, QStringLiteral("{\"a\": \"x|\\ny\"}"),
         QStringLiteral("{\"a\": \"x|\\ny\"}")},
        {&genres, "C_UUID", false, QStringLiteral(" x|\\n "), QStringLiteral(" x|\\n ")},
        {&articles, "ABSENT", false, QStringLiteral("a b|\\n"), QStringLiteral("a b|\\n")},
        {&articles, "CODE", false, QStringLiteral("NULL"), QString()},
        {&articles, "LIBELLE", false, QStringLiteral("null"), QStringLiteral("null")}, // exactly NULL only
        {&articles, "QTE", false, QStringLiteral("NU LL"), QString()},                 // blanks go first
        // a date-time keeps the one blank before its time
        {&genres, "C_TSTZ", false, QStringLiteral(" 01/02/ 2024  10: 30 "),
         QStringLiteral("01/02/2024 10:30")},
        {&genres, "C_TSTZ", true, QStringLiteral("01/02/2024") + nbsp + QStringLiteral("10:30"),
         QStringLiteral("01/02/2024 10:30")},
        {&genres, "C_TIME", false, QStringLiteral(" 10 :30"), QStringLiteral("10:30")},
        {&genres, "C_TIME", false, QStringLiteral("1 0:30"), QStringLiteral("10:30")},
        {&genres, "C_DATE", false, QStringLiteral("0 1/02/2024"), QStringLiteral("01/02/2024")},
    };
    for (const auto &c : cases) {
        TMyField f(hote.get(), c.table, QString::fromLatin1(c.column), false, c.noSpace, nullptr);
        f.SetValue(c.value);
        EXPECT_EQ(f.Value(), c.expected) << c.column << " " << c.value.toStdString();
    }
    // The cleaned date-time reaches a statement as that date and time, not as no date at all.
    TMyField when(hote.get(), &genres, QStringLiteral("C_TSTZ"), false, false, nullptr);
    // Day first: the statement below must read 1 February, not 2 January.
    when.SetValue(QStringLiteral("01/02/2024 10:30:00"));
    auto q = TKvPgSql::CreateRead(
        db.get(), QStringLiteral("SELECT to_char(CAST(:D AS timestamp), 'YYYY-MM-DD HH24:MI')"));
    q->Params().FindParam(QStringLiteral("D"))->SetValue(QVariant(when.Value()));
    q->Execute();
    EXPECT_EQ(q->AsString(0, 0), QStringLiteral("2024-02-01 10:30"));

    TMyField category(hote.get(), &articles, QStringLiteral("QTE"), false, false, nullptr);
    // This flag switches the cleaning off: as a plain QTE value, " 1 2 " would have become 12.
    category.SetIsCodecat(true);
    category.SetValue(QStringLiteral(" 1 2 "));
    EXPECT_EQ(category.Value(), QStringLiteral(" 1 2 "));

    // The quotes are taken off before the column is looked up. The field is then marked cancelled
    // and has no column type of its own.
    TMyField generated(hote.get(), &articles, QStringLiteral("\"TTC\""), false, false, nullptr);
    EXPECT_EQ(generated.NameField(), QStringLiteral("TTC"));
    EXPECT_TRUE(generated.Annule());
    EXPECT_EQ(generated.DataType(), TF_VARIANT);
    // The lower-case name still finds the column CODE, with its type and its not-null rule.
    TMyField code(hote.get(), &articles, QStringLiteral("code"), false, false, nullptr);
    EXPECT_TRUE(code.NotNul());
    EXPECT_EQ(code.DataType(), TF_STRING);
    TMyField cancelled(hote.get(), &articles, QStringLiteral("CODE"), true, false, nullptr);
    EXPECT_TRUE(cancelled.Annule());
    // The column CODE is not null, yet a cancelled field does not carry that rule.
    EXPECT_FALSE(cancelled.NotNul());
}

TEST_F(Fields, ReferenceLookups) {
    // The ids are read from the tables instead of being written into the test, so the expectations
    // hold whatever numbers the server gave.
    const QString a1 = Cell(QStringLiteral("SELECT id FROM rcp.articles WHERE code = 'A1'"));
    const QString a2 = Cell(QStringLiteral("SELECT id FROM rcp.articles WHERE code = 'A2'"));
    // An empty id would equal the empty value of a failed lookup, and the comparisons below would
    // then prove nothing.
    ASSERT_FALSE(a1.isEmpty());

    // The newest REFERENCE= line naming a field is the one it uses.
    auto lignes = hote->Lire(
        Lines({"TABLE=LIGNES", "REFERENCE=ARTICLE_ID,LIBELLE,ARTICLES", "REFERENCE=ARTICLE_ID,CODE,ARTICLES",
               "REFERENCE=CODEART ID ARTICLES CODE", "CHAMPS=ARTICLE_ID;CODEART;QUANTITE"}));
    TMyField *article = lignes->Items(QStringLiteral("LIGNES"), QStringLiteral("article_id"));
    // The parts are the field, the column searched and the table, separated by commas or blanks;
    // id is returned unless a fourth part names another column. The older line on LIBELLE has left
    // no trace.
    EXPECT_EQ(article->ReferenceSql()->SQL().Text(),
              QStringLiteral("SELECT id FROM articles WHERE (code = :LOC)"));
    article->SetValue(QStringLiteral("A1"));
    EXPECT_EQ(article->Value(), a1);
    article->SetValue(QStringLiteral("ZZ")); // not found, nullable: null
    EXPECT_EQ(article->Value(), QString());
    // A false result must leave the output alone, hence the marker text. Here null in any of these
    // two spellings means no lookup, whereas SetValue turns only the exact NULL into a null.
    QString found = QStringLiteral("untouched");
    for (const char *notLookedUp : {"null", "NULL", ""}) {
        EXPECT_FALSE(article->LookupReference(QString::fromLatin1(notLookedUp), found)) << notLookedUp;
        EXPECT_EQ(found, QStringLiteral("untouched"));
    }
    // A field that is no column is left out and still looks its code up, with the returned column.
    TMyField *codeArt = lignes->Items(QStringLiteral("LIGNES"), QStringLiteral("CODEART"));
    EXPECT_TRUE(codeArt->Annule());
    EXPECT_TRUE(codeArt->ReferenceSql()->IsPrepared());
    // The fourth part of its REFERENCE line, CODE, reverses the lookup: the id goes in and the
    // article's code comes out.
    codeArt->SetValue(a2);
    EXPECT_EQ(codeArt->Value(), QStringLiteral("A2"));
    // A field without a REFERENCE line has a null pointer, not an empty statement, so it must be
    // tested before use.
    EXPECT_EQ(lignes->Items(QStringLiteral("LIGNES"), QStringLiteral("QUANTITE"))->ReferenceSql(), nullptr);

    auto lots = hote->Lire(Lines({"TABLE=LOTS", "REFERENCE=ARTICLE_ID CODE ARTICLES", "NOSPACE=ARTICLE_ID",
                                  "CHAMPS=ARTICLE_ID;NUMLOT"}));
    TMyField *notNull = lots->Items(QStringLiteral("LOTS"), QStringLiteral("ARTICLE_ID"));
    // NOSPACE applies before the lookup: " A 2 " is searched as A2.
    notNull->SetValue(QStringLiteral(" A 2 "));
    EXPECT_EQ(notNull->Value(), a2);
    try {
        // This column refuses null, so a code not found raises an error where ARTICLE_ID of LIGNES
        // became null. The message shows the code as searched, ZZ without its blank.
        notNull->SetValue(QStringLiteral("Z Z"));
        ADD_FAILURE() << "no error";
    } catch (const ExceptionLog &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("REFERENCE=ARTICLE_ID:CODE,ARTICLES\r\nCODE=ZZ non trouvé"));
    }
}

TEST_F(Fields, ComputedValues) {
    auto f = hote->Lire(Lines({"TABLE=ARTICLES", "CHAMPS=CODE;LIBELLE;QTE;PRIX",
                               "AFFECTER=CODE=SELECT code FROM codes WHERE libelle = :LIBELLE",
                               "AFFECTER=DATEART=SELECT current_date WHERE :CODE = 'jamais'",
                               "AFFECTER=PRIX=SELECT 1 FROM articles WHERE code = :NADA",
                               "AFFECTER=LIBELLE=SELECT code FROM articles WHERE qte = :QTE"}));
    // Ties the AFFECTER lines to the fields; without it the ExecAffect calls below would have
    // nothing to rely on. DATEART is named only in such a line, not in CHAMPS, and is still found
    // as a field.
    ASSERT_TRUE(f->fFields.FillAffecter(hote.get(), nullptr));
    auto field = [&](const char *name) {
        return f->Items(QStringLiteral("ARTICLES"), QString::fromLatin1(name));
    };
    // The whole field list is passed along, because the parameters of a statement are named after
    // other fields and take their current values.
    auto exec = [&](const char *name) { field(name)->ExecAffect(0, *f); };

    // The value set here becomes :LIBELLE in the statement of CODE, so each call depends on what
    // the fields hold at that moment.
    field("LIBELLE")->SetValue(QStringLiteral("premier"));
    exec("CODE");
    EXPECT_EQ(field("CODE")->Value(), QStringLiteral("C1"));

    exec("DATEART"); // no row in a nullable column: null, no error
    EXPECT_EQ(field("DATEART")->Value(), QString());

    field("LIBELLE")->SetValue(QStringLiteral("rien"));
    try {
        // No code has the label rien, and CODE must not be null, so the empty result is an error.
        // The message lists the parameters with their values, to show what was searched.
        exec("CODE");
        ADD_FAILURE() << "no error";
    } catch (const ExceptionLog &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("AFFECTER=CODE:SELECT code FROM codes WHERE libelle = :LIBELLE Retourne "
                                 "un Résultat Vide\r\nLe Champ CODE ne doit pas être null.\r\n"
                                 "LIBELLE=rien\r\n"));
    }
    try {
        // NADA is the name of no field, so the parameter cannot be filled; the error names it
        // instead of running with a null.
        exec("PRIX");
        ADD_FAILURE() << "no error";
    } catch (const ExceptionLog &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("AFFECTER=PRIX:SELECT 1 FROM articles WHERE code = :NADA Le "
                                              "paramètre :NADA n'existe pas"));
    }

    // An empty value reaches the statement as null, not as the number 0 (A1's quantity).
    field("QTE")->SetValue(QString());
    exec("LIBELLE");
    EXPECT_EQ(field("LIBELLE")->Value(), QString());
    // With a number the same statement finds A2, so the empty result before came from the null and
    // not from the statement.
    field("QTE")->SetValue(QStringLiteral("5"));
    exec("LIBELLE");
    EXPECT_EQ(field("LIBELLE")->Value(), QStringLiteral("A2"));
}

} // namespace

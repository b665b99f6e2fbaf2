/*
 * Checks how TPgTableInfo describes a PostgreSQL table: the kind of each field, its constraints,
 * its unique indexes and the default names of its category. Each test builds the object from a
 * bare table name and a connection, then questions it. What an object reports depends on the
 * schema and the search path, so a test that changes either one builds a new object afterwards. A
 * name that cannot be resolved gives empty or default answers rather than an error.
 */
#include "exchange/Kv7TableInfo.h"

#include "tests/exchange/ReceptionFixture.h"

namespace {

using TableInfo = ReceptionTables;

TEST_F(TableInfo, KindsNullabilityAndGeneratedColumns) {
    TPgTableInfo t(QStringLiteral("GENRES"), db.get());
    const struct {
        const char *column;
        TMyFieldType kind;
    } cases[] = {
        {"c_interval", TF_INTEGER}, // its data type holds INT
        {"c_real", TF_VARIANT},     {"c_double", TF_DOUBLE},  {"c_tstz", TF_DATE},  {"c_varchar", TF_STRING},
        {"c_text", TF_STRING},      {"c_jsonb", TF_VARIANT},  {"c_uuid", TF_UUID},  {"c_bytea", TF_BLOB},
        {"c_int", TF_INTEGER},      {"c_bigint", TF_INTEGER}, {"c_num", TF_DOUBLE}, {"c_date", TF_DATE},
        {"c_time", TF_DATE},        {"c_bool", TF_BOOLEAN},
    };
    // The names are asked in upper case although the field list holds them in lower case, so the
    // lookups have to ignore case.
    for (const auto &c : cases) {
        const QString column = QString::fromLatin1(c.column);
        EXPECT_TRUE(t.ExistField(column.toUpper())) << c.column;
        EXPECT_EQ(t.TypeChps(column.toUpper()), c.kind) << c.column;
    }
    // The fifteen columns of the table above, plus c_gen and c_ident, which are tested below.
    EXPECT_EQ(int(t.FieldList().size()), 17);
    EXPECT_EQ(t.FieldList().front().FieldName, QStringLiteral("c_interval"));

    EXPECT_TRUE(t.NotNull(QStringLiteral("C_INT")));
    EXPECT_FALSE(t.NotNull(QStringLiteral("c_text")));
    EXPECT_TRUE(t.IsGenerated(QStringLiteral("c_gen")));
    EXPECT_FALSE(t.IsGenerated(QStringLiteral("c_ident"))); // an identity is not generated

    // TF_VARIANT is also the kind of real columns such as c_jsonb, so only ExistField tells an
    // unknown field from a known one.
    for (const char *absent : {"absent", ""}) {
        EXPECT_FALSE(t.ExistField(QString::fromLatin1(absent)));
        EXPECT_EQ(t.TypeChps(QString::fromLatin1(absent)), TF_VARIANT);
        EXPECT_FALSE(t.NotNull(QString::fromLatin1(absent)));
        EXPECT_FALSE(t.IsGenerated(QString::fromLatin1(absent)));
    }
}

TEST_F(TableInfo, UniqueIndexesKeepTheirPlainColumns) {
    for (const char *name : {"ARTICLES", "articles", "Articles"}) {
        TPgTableInfo t(QString::fromLatin1(name), db.get());
        QStringList seen;
        for (const TPgIndexInfo &i : t.Indexs()) {
            EXPECT_TRUE(i.Funique);
            // Each index becomes "columns|condition", for example "code|(code = :code)". The lists
            // are compared in order, so the order of Indexs() is checked too.
            seen << i.FieldNames.join(u',') + u'|' + i.Fwhere;
        }
        // The expression-only index is not kept; the mixed one keeps qte; the primary key counts.
        EXPECT_EQ(seen, (QStringList{QStringLiteral("code|(code = :code)"),
                                     QStringLiteral("qte|(qte = :qte)"), QStringLiteral("id|(id = :id)")}))
            << name;
    }
    // With several columns, each one gives its own bracketed test on a parameter of the same name,
    // joined by AND.
    EXPECT_EQ(IndexWhere({QStringLiteral("a"), QStringLiteral("b")}),
              QStringLiteral("(a = :a) AND (b = :b)"));
}

TEST_F(TableInfo, OnlyTheTableTheSearchPathDesignates) {
    TPgTableInfo t(QStringLiteral("ARTICLES"), db.get());
    EXPECT_TRUE(t.ExistField(QStringLiteral("libelle")));
    EXPECT_FALSE(t.ExistField(QStringLiteral("autre_col")));
    EXPECT_EQ(t.TypeChps(QStringLiteral("id")), TF_UUID); // not the other schema's integer id

    // SET lasts for the session, so the next object built on this connection resolves the same
    // bare name in rcp_autre first.
    db->ExecuteDirect(QStringLiteral("SET search_path = rcp_autre, public"));
    TPgTableInfo other(QStringLiteral("ARTICLES"), db.get());
    EXPECT_TRUE(other.ExistField(QStringLiteral("autre_col")));
    EXPECT_FALSE(other.ExistField(QStringLiteral("libelle")));
    ASSERT_EQ(other.Indexs().size(), 1u);
    EXPECT_EQ(other.Indexs()[0].Fwhere, QStringLiteral("(autre_col = :autre_col)"));
}

TEST_F(TableInfo, MissingTableOrConnectionGivesNothing) {
    TPgTableInfo missing(QStringLiteral("NEXISTEPAS"), db.get());
    EXPECT_TRUE(missing.FieldList().empty());
    EXPECT_TRUE(missing.Indexs().empty());
    EXPECT_FALSE(missing.ExistField(QStringLiteral("id")));

    // A null connection and one that was not opened are both accepted by the constructor and leave
    // the object empty.
    TPgTableInfo noConnection(QStringLiteral("ARTICLES"), nullptr);
    EXPECT_TRUE(noConnection.FieldList().empty());
    auto closed = Connect(false);
    TPgTableInfo notConnected(QStringLiteral("ARTICLES"), closed.get());
    EXPECT_TRUE(notConnected.FieldList().empty());
}

TEST_F(TableInfo, DefaultCategoryNames) {
    const struct {
        const char *table;
        const char *codeCat;
    } cases[] = {
        {"ARTICLES", "catarticles_id"}, // cat + the table + _id
        {"LIGNES", "id"},               // none of the candidates: id
        {"NEXISTEPAS", "id"},
    };
    // The category table's name is built from the text alone: NEXISTEPAS gives CATNEXISTEPAS
    // although there is no such table.
    for (const auto &c : cases) {
        TPgTableInfo t(QString::fromLatin1(c.table), db.get());
        QString tableCat, categorie, codeCat;
        t.FindTableCategorie(tableCat, categorie, codeCat);
        EXPECT_EQ(tableCat, QStringLiteral("CAT") + QString::fromLatin1(c.table));
        EXPECT_EQ(categorie, QStringLiteral("CATEGORIE"));
        EXPECT_EQ(codeCat, QString::fromLatin1(c.codeCat)) << c.table;
    }
    // ARTICLES keeps its catarticles_id column, so both candidates exist and the result shows
    // which one wins.
    ExecAdmin(QStringLiteral("ALTER TABLE rcp.articles ADD COLUMN codecat_id uuid"));
    TPgTableInfo t(QStringLiteral("ARTICLES"), db.get());
    QString tableCat, categorie, codeCat;
    t.FindTableCategorie(tableCat, categorie, codeCat);
    EXPECT_EQ(codeCat, QStringLiteral("codecat_id")); // comes first
}

} // namespace

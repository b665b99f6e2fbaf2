// The catalogue of parameter types and the rules that propose a new parameter's type, caption
// and value from its name.
#include "reports/TypesParam.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "platform/FormatSettings.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QDate>
#include <gtest/gtest.h>

namespace {

// The codes run from 1 to 88 without a gap, so each entry's idx is its position plus one. Adding,
// removing or moving a type or a rule means updating the two counts here as well.
TEST(TypesParam, CatalogueHoldsEveryCodeOnceInOrder) {
    const std::vector<TCategorieParam> &c = CategoriesParam();
    ASSERT_EQ(c.size(), 88u);
    for (size_t i = 0; i < c.size(); ++i)
        EXPECT_EQ(c[i].idx, int(i) + 1);
    ASSERT_EQ(ReglesParam().size(), 64u);
    // Code 0 has no entry and gives an empty caption. 89, one past the last code, gives a null
    // pointer, so a caller must test the result before using it.
    EXPECT_EQ(TitreCategorieParam(44), QStringLiteral("Catégorie documents ventes"));
    EXPECT_EQ(TitreCategorieParam(0), QString());
    EXPECT_EQ(TrouverCategorieParam(89), nullptr);
    EXPECT_EQ(TrouverCategorieParam(16)->Sql,
              QStringLiteral(
                  "SELECT ca.id::text AS CODE, ca.CATEGORIE AS NOM FROM CATARTICLE ca JOIN TYPEOPERART ty "
                  "ON ty.typex = ca.typex AND ty.typeoper = 201 ORDER BY 2"));
    EXPECT_EQ(TrouverCategorieParam(25)->Sql,
              QStringLiteral("SELECT DISTINCT ON (typex) typex::text AS CODE, categorie "
                             "AS NOM FROM TYPEOPERCLI ORDER BY typex, typeoper"));
    EXPECT_EQ(TrouverCategorieParam(29)->TitreParam, QStringLiteral("TitreTypeCliCession"));
}

TEST(TypesParam, ProposalsTakeAnExactRuleThenTheHistoryThenAPrefixRule) {
    // Proposed dates are written in the program-wide short date format, so it is set first for the
    // expected texts to match.
    FormatSettings().ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    THistoriqueParams h;
    // Lignes and Types run in parallel: line i is NAME=caption and Types[i] is its type, so
    // CATARTICLE2 was last given type 30 and the caption Famille.
    h.Lignes = {QStringLiteral("DATEDEB=Depuis le"), QStringLiteral("CATARTICLE2=Famille"),
                QStringLiteral("TAUX="), QStringLiteral("REGION=Wilaya")};
    h.Types = {1, 30, 1, 2};
    const QString annee = QString::number(QDate::currentDate().year());
    // DATEDEB stays type 3 although the history says 1, because an exact rule comes first.
    // CATARTICLE2 has only a prefix rule, so it is 14 without the history and 30 with it. TAUX has
    // an empty caption in the history and takes its type's own.
    struct Cas {
        const char *nom;
        bool avecHistorique;
        bool attendu;
        int type;
        const char *titre;
        QString valeur;
    } cas[] = {
        {"DATEDEB", true, true, 3, "Période du :", QStringLiteral("01/01/") + annee},
        {"datefin", false, true, 3, "Au:", QStringLiteral("31/12/") + annee},
        {"TYPEART", false, true, 4, "Choisir le type des articles", QStringLiteral("1")},
        {"CATARTICLE2", false, true, 14, "Choisir la catégorie des articles", QString()},
        {"CATARTICLE2", true, true, 30, "Famille", QString()},
        {"taux", true, true, 1, "Type Numerique", QStringLiteral("0")},
        {"REGION", true, true, 2, "Wilaya", QString()},
        {"BLAV2", false, true, 44, "Bon d'avoir livraison", QString()},
        {"FACHAT", false, true, 45, "Facture d'achat", QString()},
        {"MAGDEST", false, true, 54, "Choisir un magasin déstinataire", QString()},
        {"MAGDEST2", false, true, 54, "Choisir un magasin", QString()},
        {"ZZZ", true, false, 0, "", QString()},
    };
    for (const Cas &c : cas) {
        // The outputs start with values no case expects, which shows that a refused name still
        // resets them: ZZZ must leave type 0 and two empty texts.
        QString titre = QStringLiteral("?"), valeur = QStringLiteral("?");
        int type = -1;
        EXPECT_EQ(
            ProposerParam(QString::fromLatin1(c.nom), c.avecHistorique ? &h : nullptr, titre, valeur, type),
            c.attendu)
            << c.nom;
        EXPECT_EQ(type, c.type) << c.nom;
        EXPECT_EQ(titre, QString::fromUtf8(c.titre)) << c.nom;
        EXPECT_EQ(valeur, c.valeur) << c.nom;
    }
}

TEST(TypesParam, DefaultDatesByName) {
    FormatSettings().ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    // A day in mid-year keeps the three possible answers apart: 1 January, 31 December and the day
    // itself.
    const TDateTime aujourdhui = DateTime::EncodeDate(2025, 6, 17);
    struct Cas {
        const char *nom;
        const char *attendu;
    } cas[] = {{"DATEDEB", "01/01/2025"},     {"PEDATEDEB", "01/01/2025"}, {"DATEFIN", "31/12/2025"},
               {"DTFN", "31/12/2025"},        {"DTDB", "17/06/2025"},      {"CLOTURE", "17/06/2025"},
               {"ECHEANCEFIN", "31/12/2025"}, {"PERIODE", "01/01/2025"},   {"JOUR", "17/06/2025"},
               {"AUDATE", "01/01/2025"}};
    for (const Cas &c : cas)
        EXPECT_EQ(DateParDefautParam(QString::fromLatin1(c.nom), aujourdhui), QString::fromLatin1(c.attendu))
            << c.nom;
    // The format is read at each call, so the same date now comes out year first.
    FormatSettings().ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    EXPECT_EQ(DateParDefautParam(QStringLiteral("DATEFIN"), aujourdhui), QStringLiteral("2025-12-31"));
    // The setting is shared by the whole process, so it is put back for the tests that follow.
    FormatSettings().ShortDateFormat = QStringLiteral("dd/mm/yyyy");
}

class TypesParamDossier : public PgDossierTest {};

TEST_F(TypesParamDossier, EveryChoiceQueryRunsOnTheDossier) {
    for (const TCategorieParam &c : CategoriesParam()) {
        // Types without a query offer no list to choose from.
        if (c.Sql.isEmpty())
            continue;
        // Caught inside the loop, so one broken query is reported with its type and the others
        // still run.
        try {
            auto q = TKvPgSql::CreateRead(c.Sql, true);
            q->Execute();
            // Only the columns are checked, so a query that returns no row passes. PostgreSQL
            // folds an unquoted alias such as CODE to lower case, so the lookup has to ignore
            // case.
            EXPECT_GE(q->IndexName(QStringLiteral("CODE")), 0) << c.idx;
            EXPECT_GE(q->IndexName(QStringLiteral("NOM")), 0) << c.idx;
        } catch (const std::exception &e) {
            ADD_FAILURE() << "type " << c.idx << ": " << e.what();
        }
    }
}

} // namespace

/*
 * Fills a dossier with one small production run and signs in as its user, so that tests can rely
 * on fixed ids and amounts. SetUp runs the Schema script over the administration connection,
 * points the data directory to a temporary one, then installs session callbacks that read the
 * fixture's periode. Tests check the tables through the query helpers and hand their windows to
 * fenetres. TearDown deletes those windows while the session still exists, and only then clears
 * it. The id constants repeat literals written inside Schema, so both must change together.
 */
#pragma once
// A dossier with one production run, for the production screens: exercise 2026 (current), the
// session's user; production (kind 9), composition (kinds 11) and charge (kind 15) document
// categories; production category "Blocs" (numbers "PR-###", all three document categories)
// and "Sans compos" (no composition category: its compositions come from the link settings of
// its production documents' category, which name the category "Compos B"); finished article A1,
// semi-finished A2 and raw material M; run R1 links production documents P1 (A1 x10 worth 100,
// A2 x15 worth 300) and P2 (A1 x5 worth 50, dated the 31st at 23:59:59.5) and charge document C1
// (40), and composition K1; P3 is attached to no run. Compositions K1, K2 (category "Compos"),
// K3 (category "Compos B"). Every question is scripted.

#include "data/KvGroupRights.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/InfoParams.h"
#include "platform/Guid.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

namespace production_essai {

// Turns one of the constants below into the id type that the program's calls expect.
inline TGUID G(const char *s) {
    return TextToGuid(QString::fromLatin1(s));
}

// The constants carry braces while Schema writes the same ids without them. Being inline, they can
// be included in several test sources without duplicate definitions.
inline const char *const Periode = "{00000000-0000-7000-8000-000000002026}";
inline const char *const Utilisateur = "{00000000-0000-7000-800f-000000000002}";
// The last digits of the document categories follow the kind, 9, 11 and 15, except for CatComposB:
// it ends in 12 but is a second category of kind 11.
inline const char *const CatProd = "{00000000-0000-7000-8003-000000000009}";
inline const char *const CatCompos = "{00000000-0000-7000-8003-000000000011}";
inline const char *const CatComposB = "{00000000-0000-7000-8003-000000000012}";
inline const char *const CatCharge = "{00000000-0000-7000-8003-000000000015}";
inline const char *const Blocs = "{00000000-0000-7000-8008-000000000001}";
// Its catfactcomp_id is null. Its compositions are reached from CatProd through a catlienfacture
// row of kind 9, whose doclienfacture row names CatComposB.
inline const char *const SansCompos = "{00000000-0000-7000-8008-000000000002}";
// The group 8005 is reserved for articles: Schema deletes by that prefix, so an article added with
// another prefix would survive into the next run.
inline const char *const A1 = "{00000000-0000-7000-8005-000000000001}";
inline const char *const A2 = "{00000000-0000-7000-8005-000000000002}";
inline const char *const M = "{00000000-0000-7000-8005-000000000003}";
inline const char *const R1 = "{00000000-0000-7000-8009-000000000001}";
// Its two product lines, 100 and 300, add up to the document's 400. Their global charges, 10 and
// 30, add up to the 40 of C1 and follow the same one to three ratio.
inline const char *const P1 = "{00000000-0000-7000-8007-000000000001}";
// Dated half a second after 23:59:59, so a period ending at that second on the 31st would miss it,
// while one ending before the 1st of April includes it.
inline const char *const P2 = "{00000000-0000-7000-8007-000000000002}";
inline const char *const P3 = "{00000000-0000-7000-8007-000000000003}";
inline const char *const C1 = "{00000000-0000-7000-8007-000000000015}";
inline const char *const K1 = "{00000000-0000-7000-8007-000000000021}";
// Shares the category of K1 but is not linked to the run, so it can tell the compositions of the
// category from those of the run.
inline const char *const K2 = "{00000000-0000-7000-8007-000000000022}";
inline const char *const K3 = "{00000000-0000-7000-8007-000000000023}";

// One script of adjacent literals, each statement closed by its own semicolon. Lines are deleted
// before their documents and articles, which they refer to. The document categories are not
// emptied, so their insert skips the ids already present. The -9 line of P1 is a material, 8 of M
// worth 400, and must not be counted among the products made.
inline const char *const Schema =
    "TRUNCATE production, lien_production_fact, lien_prod_compos, compta_piece_production, comptajournaux, "
    "catproduction, catlienfacture, doclienfacture, compteur_code CASCADE;"
    "DELETE FROM listfacture; DELETE FROM facture; DELETE FROM saveparamfenetres;"
    "DELETE FROM article WHERE id::text LIKE '00000000-0000-7000-8005-%';"
    "DELETE FROM periodeclotures;"
    "INSERT INTO periodeclotures (id, nom, datedeb, datefin, actif, cloture) VALUES"
    " ('00000000-0000-7000-8000-000000002026', 'Exercice 2026', '2026-01-01', '2026-12-31 23:59:59', true, "
    "false);"
    "DELETE FROM utilisateurs WHERE upper(username) = upper(current_user::text)"
    " OR id = '00000000-0000-7000-800f-000000000002';"
    "INSERT INTO utilisateurs (id, username, nom, actif) VALUES"
    " ('00000000-0000-7000-800f-000000000002', current_user, 'Moi', true);"
    "INSERT INTO catfacture (id, categorie, typex) VALUES"
    " ('00000000-0000-7000-8003-000000000009', 'Production', 9),"
    " ('00000000-0000-7000-8003-000000000011', 'Compos', 11),"
    " ('00000000-0000-7000-8003-000000000012', 'Compos B', 11),"
    " ('00000000-0000-7000-8003-000000000015', 'Charges prod', 15)"
    " ON CONFLICT (id) DO NOTHING;"
    "INSERT INTO catproduction (id, categorie, fmtcode, catfactprod_id, catfactcomp_id, catfactchar_id) "
    "VALUES"
    " ('00000000-0000-7000-8008-000000000001', 'Blocs', 'PR-###', '00000000-0000-7000-8003-000000000009',"
    "  '00000000-0000-7000-8003-000000000011', '00000000-0000-7000-8003-000000000015'),"
    " ('00000000-0000-7000-8008-000000000002', 'Sans compos', 'SC-###', "
    "'00000000-0000-7000-8003-000000000009',"
    "  null, '00000000-0000-7000-8003-000000000015');"
    "INSERT INTO catlienfacture (id, typex, categorie, catfact_id) VALUES"
    " ('00000000-0000-7000-800b-000000000001', 9, 'Compos B vers prod', "
    "'00000000-0000-7000-8003-000000000009');"
    "INSERT INTO doclienfacture (typex, codecat_id, catfact_id) VALUES"
    " (9, '00000000-0000-7000-800b-000000000001', '00000000-0000-7000-8003-000000000012');"
    "INSERT INTO article (id, codearticle, designation, typex) VALUES"
    " ('00000000-0000-7000-8005-000000000001', 'A1', 'Bloc fini', 1),"
    " ('00000000-0000-7000-8005-000000000002', 'A2', 'Mortier semi-fini', 3),"
    " ('00000000-0000-7000-8005-000000000003', 'M', 'Ciment', 2);"
    "INSERT INTO facture (id, typex, codecat_id, codeperiode_id, numfact, datefact, designation, montantht) "
    "VALUES"
    " ('00000000-0000-7000-8007-000000000001', 9, '00000000-0000-7000-8003-000000000009',"
    "  '00000000-0000-7000-8000-000000002026', 'P-1', '2026-03-01 10:00', 'Production un', 400),"
    " ('00000000-0000-7000-8007-000000000002', 9, '00000000-0000-7000-8003-000000000009',"
    "  '00000000-0000-7000-8000-000000002026', 'P-2', '2026-03-31 23:59:59.5', 'Production deux', 50),"
    " ('00000000-0000-7000-8007-000000000003', 9, '00000000-0000-7000-8003-000000000009',"
    "  '00000000-0000-7000-8000-000000002026', 'P-3', '2026-04-02 08:00', 'Production libre', 20),"
    " ('00000000-0000-7000-8007-000000000015', 15, '00000000-0000-7000-8003-000000000015',"
    "  '00000000-0000-7000-8000-000000002026', 'C-1', '2026-03-02', 'Main-d''oeuvre', 40),"
    " ('00000000-0000-7000-8007-000000000021', 11, '00000000-0000-7000-8003-000000000011',"
    "  '00000000-0000-7000-8000-000000002026', 'K-1', '2026-01-02', 'Compo bloc', 0),"
    " ('00000000-0000-7000-8007-000000000022', 11, '00000000-0000-7000-8003-000000000011',"
    "  '00000000-0000-7000-8000-000000002026', 'K-2', '2026-01-03', 'Compo mortier', 0),"
    " ('00000000-0000-7000-8007-000000000023', 11, '00000000-0000-7000-8003-000000000012',"
    "  '00000000-0000-7000-8000-000000002026', 'K-3', '2026-01-04', 'Compo B', 0);"
    "INSERT INTO listfacture (id, typex, codefact_id, codeart_id, quantite, montantht, chargeglobale) VALUES"
    " ('00000000-0000-7000-800c-000000000001', 9, '00000000-0000-7000-8007-000000000001',"
    "  '00000000-0000-7000-8005-000000000001', 10, 100, 10),"
    " ('00000000-0000-7000-800c-000000000002', 9, '00000000-0000-7000-8007-000000000001',"
    "  '00000000-0000-7000-8005-000000000002', 15, 300, 30),"
    " ('00000000-0000-7000-800c-000000000003', -9, '00000000-0000-7000-8007-000000000001',"
    "  '00000000-0000-7000-8005-000000000003', 8, 400, 0),"
    " ('00000000-0000-7000-800c-000000000004', 9, '00000000-0000-7000-8007-000000000002',"
    "  '00000000-0000-7000-8005-000000000001', 5, 50, 0),"
    " ('00000000-0000-7000-800c-000000000005', 9, '00000000-0000-7000-8007-000000000003',"
    "  '00000000-0000-7000-8005-000000000002', 2, 20, 0);"
    "INSERT INTO production (id, codecat_id, codeperiode_id, designation, numprod, dateprod, modecalcul) "
    "VALUES"
    " ('00000000-0000-7000-8009-000000000001', '00000000-0000-7000-8008-000000000001',"
    "  '00000000-0000-7000-8000-000000002026', 'Run un', 'PR-001', '2026-03-01 08:00', 0);"
    "INSERT INTO lien_production_fact (codeprod_id, codefact_id) VALUES"
    " ('00000000-0000-7000-8009-000000000001', '00000000-0000-7000-8007-000000000001'),"
    " ('00000000-0000-7000-8009-000000000001', '00000000-0000-7000-8007-000000000002'),"
    " ('00000000-0000-7000-8009-000000000001', '00000000-0000-7000-8007-000000000015');"
    "INSERT INTO lien_prod_compos (id, codeprod_id, codecompos_id) VALUES"
    " ('00000000-0000-7000-800d-000000000001', '00000000-0000-7000-8009-000000000001',"
    "  '00000000-0000-7000-8007-000000000021');";

// Holds what must outlive the windows of a test: the scripted answers, the current period read by
// the session callbacks, and the temporary data directory.
class ProductionFixture : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // Without this return, a skipped or failed base SetUp would still go on to the database
        // statements.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Emptied and filled by the administration connection, for the dossier's user that the tests
        // log in as.
        ExecAdmin(QString::fromUtf8(Schema).replace(QStringLiteral("current_user"),
                                                    QLatin1Char('\'') + VelmorTest::TestUserRole() +
                                                        QLatin1Char('\'')));
        // Saved before it is overwritten, for TearDown to put back.
        FDonneesAvant = qgetenv("XDG_DATA_HOME");
        // Data files that the platform places under this variable then land in the temporary
        // directory and not in the home of whoever runs the tests.
        qputenv("XDG_DATA_HOME", FDonnees.path().toUtf8());
        periode = G(Periode);
        // The same id as the utilisateurs row inserted by Schema, so the session's user exists in
        // the dossier.
        InfoUserDossier()->SetIDUser(G(Utilisateur));
        InfoUserDossier()->ExerciceDatePeriode().FCodePeriode = periode;
        SessionRights::SetNoSession();
        TInfoParamsSession s;
        // Reads periode at each call, so a test that changes the member changes the session's
        // exercise at once. As it captures the fixture, it must be cleared before the fixture is
        // destroyed.
        s.CodePeriode = [this] { return periode; };
        // Every exercise counts as open, whatever the cloture column holds.
        s.ExerciceCloture = [](const TGUID &) { return false; };
        SetInfoParamsSession(s);
    }
    void TearDown() override {
        // The guarded pointers turn null when a window has already been deleted, and deleting null
        // does nothing, so tests may close their windows themselves.
        for (QPointer<QWidget> &w : fenetres)
            delete w.data();
        QCoreApplication::processEvents();
        ClearInfoParamsSession();
        LibererInfoUserDossier();
        // A null array means the variable was not set at all, so it is removed again instead of
        // being left empty.
        if (FDonneesAvant.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", FDonneesAvant);
        PgDossierTest::TearDown();
    }

    // Goes through the test's own connection, unlike Schema, so the rights of the test role apply.
    void Exec(const QString &sql) { db->ExecuteDirect(sql); }
    // The first column of the first row as text ("" for none or NULL).
    QString Texte(const QString &sql) {
        auto q = TKvPgSql::CreateRead(sql, true);
        q->Execute();
        return q->Eof() || q->AsIsNull(0) ? QString() : q->AsString(0);
    }
    // Gives 0 for no row, for NULL and for text that is not a whole number: "12.50" also gives 0,
    // so decimal amounts should be read with Texte.
    int Nombre(const QString &sql) { return Texte(sql).toInt(); }
    // The first column of every row, as text.
    QStringList Colonne(const QString &sql) {
        QStringList r;
        // NULL becomes "" and keeps its place, so the list has one entry for each row. The order
        // is the query's own, which therefore needs an ORDER BY when the test compares whole
        // lists.
        auto q = TKvPgSql::CreateRead(sql, true);
        for (q->Execute(); !q->Eof(); q->Next())
            r << (q->AsIsNull(0) ? QString() : q->AsString(0));
        return r;
    }

    // Created with the fixture and removed from disk when it is destroyed, after TearDown has
    // deleted the windows.
    QTemporaryDir FDonnees;
    QByteArray FDonneesAvant;
    TGUID periode;
    TScriptedPrompts prompts;
    // A test adds each window it opens here; one left out would not be deleted by TearDown.
    QList<QPointer<QWidget>> fenetres;
};

} // namespace production_essai

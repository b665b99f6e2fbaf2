// The renderer on the real engine and the dossier's catalogue: cards on the delivered sources are
// computed by the workers and drawn on the main thread; a source the server refuses shows its
// short message with the server's text as hint.

#include "dashboards/render/TdbRendu.h"

#include "data/KvPgDataBase.h"
#include "data/KvSession.h"
#include "platform/FormatFloat.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridPivot.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"
#include "tests/support/PgDossierTest.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtWidgets/QWidget>

namespace {

// Fixture that points the user's dossier at the database PgDossierTest has prepared. The tests
// then build TTdbRendu without a services argument, so catalogue and calculations go through the
// real engine and not through a fake.
class TdbRenduPgTest : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or a fatal failure in the base only returns from the base's SetUp, so it has to
        // be tested again here, or the lines below would go on without a database.
        if (IsSkipped() || HasFatalFailure())
            return;
        VelmorTest::ServerParams serveur;
        QString why;
        ASSERT_TRUE(VelmorTest::Server(serveur, why)) << why.toStdString();
        TInfoUserDossier *s = InfoUserDossier();
        // Host, port and base in one string: host h, port 5432 and base d give "h:5432/d".
        s->SetDossierDbPath(QStringLiteral("%1:%2/%3").arg(serveur.host).arg(serveur.port).arg(DbName()));
        s->SetUsername(VelmorTest::TestUserRole()); // its own connections log in as the dossier's user
        s->SetMotpasse(VelmorTest::TestRolePassword());
        ViderCacheSources();
    }
    void TearDown() override {
        // Runs even when SetUp returned early. The engine goes first, while the dossier's settings
        // and the base still exist; the base class comes last because the steps above it still
        // rely on what it set up.
        LibererMoteurTdb();
        ViderCacheSources();
        LibererInfoUserDossier();
        PgDossierTest::TearDown();
    }
    // Runs the main thread's queue until no element waits (at most 15 s).
    static bool AttendreRenduPg(const TTdbRendu &ARendu) {
        QElapsedTimer t;
        t.start();
        // An element waits for two independent things, its figures and its trend, so both handles
        // must be empty before the drawing can be checked.
        auto attend = [&] {
            for (const auto &e : ARendu.Elements())
                if (e->Calcul || e->CalculTendance)
                    return true;
            return false;
        };
        while (attend()) {
            if (t.elapsed() > 15000)
                return false;
            // Outcomes reach the elements through this thread's event queue; without this call no
            // handle would ever clear and the loop would run to its limit. The 20 ms bound lets
            // the elapsed time be tested again even when events keep coming.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
};

TEST_F(TdbRenduPgTest, CardsOfTheDeliveredSourcesAreComputedByTheEngine) {
    // The function exists but raises as soon as it is called, so the element can be created and
    // only its calculation fails. The message repeats the period received: tpAnnee arrives as
    // "annee", hence "période annee refusée" below.
    ExecAdmin(QStringLiteral(R"(
        CREATE OR REPLACE FUNCTION public.tdb_essai_refus(p jsonb) RETURNS TABLE (ca numeric)
        LANGUAGE plpgsql STABLE AS $$ BEGIN RAISE EXCEPTION 'période % refusée', p ->> 'periode'; END $$;
        INSERT INTO tdb_source (code, fonction, titre, colonnes)
        VALUES ('refus', 'tdb_essai_refus', 'Refus', '[{"nom":"ca","role":"mesure","format":"montant"}]');
    )"));
    QWidget fenetre;
    auto *layout = new TLayoutControl(&fenetre);
    TLayoutGroup *rangee = layout->Root()->AddLigne(QStringLiteral("Rangee0"));
    // Declared after the window, so it is destroyed before the window frees the layout.
    TTdbRendu rendu(nullptr, layout);
    TTdbElement ventes;
    ventes.Source = QStringLiteral("ventes");
    ventes.Mesure = QStringLiteral("ca");
    ventes.Objectif = true;
    ventes.Tendance = true;
    // Copied before the change, so this card keeps the trend and the source of the first one but
    // shows another measure and asks for no objective.
    TTdbElement documents = ventes;
    documents.Mesure = QStringLiteral("nb_documents");
    documents.Objectif = false;
    TTdbElement refus;
    refus.Source = QStringLiteral("refus");
    TTdbElement absente;
    absente.Source = QStringLiteral("absente");
    TTdbElementAffiche *a = rendu.CreerElement(rangee, ventes, tcN1);
    TTdbElementAffiche *b = rendu.CreerElement(rangee, documents, tcN1);
    TTdbElementAffiche *r = rendu.CreerElement(rangee, refus, tcN1);
    // No row of the catalogue has this code, so no element comes back.
    EXPECT_FALSE(rendu.CreerElement(rangee, absente, tcN1));
    ASSERT_TRUE(a && b && r);
    EXPECT_EQ(a->Groupe->Caption(), QStringLiteral("Chiffre d'affaires"));
    ASSERT_TRUE(a->Tendance);

    TTdbParametres p;
    p.Periode = tpAnnee;
    rendu.CalculerTout(p);
    // Read before any event is processed: the waiting text is set by CalculerTout itself, not by
    // an outcome.
    EXPECT_EQ(a->LblEtat->Caption(), QStringLiteral("Calcul en cours…"));
    ASSERT_TRUE(AttendreRenduPg(rendu));

    // an empty dossier: nothing sold this year nor the last, no objective entered
    for (TTdbElementAffiche *e : {a, b}) {
        EXPECT_FALSE(e->LblEtat->Visible()) << e->LblEtat->Caption().toStdString();
        ASSERT_TRUE(rendu.ResultatElement(e));
        EXPECT_TRUE(e->LblValeur->Visible());
        EXPECT_FALSE(e->LblValeur->Caption().isEmpty());
    }
    // With no objective entered the line stays and says so, while the gauge has nothing to measure
    // and is hidden.
    EXPECT_EQ(a->LblObjectif->Caption(), QStringLiteral("Aucun objectif saisi pour cette période"));
    EXPECT_FALSE(a->ItmJauge->Visible());
    // A card that asks for no objective has no such label at all, which differs from a hidden one.
    EXPECT_EQ(b->LblObjectif, nullptr);

    EXPECT_TRUE(r->LblEtat->Caption().startsWith(QStringLiteral("Calcul impossible : période annee refusée")))
        << r->LblEtat->Caption().toStdString();
    EXPECT_TRUE(r->LblEtat->Hint().contains(QStringLiteral("période annee refusée")));
    // PostgreSQL adds a CONTEXT part to an error raised in a PL/pgSQL function; the hint keeps the
    // server's text without it.
    EXPECT_FALSE(r->LblEtat->Hint().contains(QStringLiteral("CONTEXT"), Qt::CaseInsensitive));
    EXPECT_FALSE(r->LblValeur->Visible());
}

// A source of the dossier answering by client and month: its numeric and text columns, as the
// engine reads them, fill a table with its footer sum and a cross table with its totals.
TEST_F(TdbRenduPgTest, TablesAndCrossTablesShowWhatTheServerAnswers) {
    // The rows come in an order that is sorted neither by client nor by month, and one has no
    // month, so the checks can tell arrival order from key order. The amounts add up to 1500.25 +
    // 100 + 20 + 7 = 1627.25.
    ExecAdmin(QStringLiteral(R"(
        CREATE OR REPLACE FUNCTION public.tdb_essai_croise(p jsonb)
        RETURNS TABLE (cle text, libelle text, cle2 text, libelle2 text, ca numeric)
        LANGUAGE sql STABLE AS $$
            SELECT * FROM (VALUES ('c2', 'Bêta', '2026-02', 'Février', 1500.25::numeric),
                                  ('c1', 'Alpha', '2026-01', 'Janvier', 100),
                                  ('c2', 'Bêta', '2026-01', 'Janvier', 20),
                                  ('c1', 'Alpha', NULL, NULL, 7)) v $$;
        INSERT INTO tdb_source (code, fonction, titre, colonnes, parametres)
        VALUES ('croise', 'tdb_essai_croise', 'Croisé',
                '[{"nom":"cle","role":"cle"},{"nom":"libelle"},{"nom":"cle2","role":"cle"},{"nom":"libelle2","role":"cle"},
                  {"nom":"ca","titre":"CA","role":"mesure","format":"montant"}]',
                '{"axes":["client","mois"],"croise":true}');
    )"));
    QWidget fenetre;
    auto *layout = new TLayoutControl(&fenetre);
    TLayoutGroup *rangee = layout->Root()->AddLigne(QStringLiteral("Rangee0"));
    TTdbRendu rendu(nullptr, layout);
    TTdbElement tableau;
    tableau.TypeElement = teTableau;
    tableau.Source = QStringLiteral("croise");
    tableau.Axe = QStringLiteral("client");
    // Same source and first axis as the table; the second axis is what spreads the months over
    // columns.
    TTdbElement croise = tableau;
    croise.TypeElement = teCroise;
    croise.Axe2 = QStringLiteral("mois");
    TTdbElementAffiche *t = rendu.CreerElement(rangee, tableau, tcAucune);
    TTdbElementAffiche *c = rendu.CreerElement(rangee, croise, tcAucune);
    ASSERT_TRUE(t && c);
    rendu.CalculerTout(TTdbParametres());
    ASSERT_TRUE(AttendreRenduPg(rendu));
    ASSERT_FALSE(t->LblEtat->Visible()) << t->LblEtat->Caption().toStdString();
    ASSERT_FALSE(c->LblEtat->Visible()) << c->LblEtat->Caption().toStdString();

    ASSERT_EQ(t->Grille->DataController()->RecordCount(), 4);
    // The first grid column is the label and the second the amount, although the source lists its
    // keys too.
    EXPECT_EQ(t->Grille->CellText(0, t->Grille->Columns(0)), QStringLiteral("Bêta"));
    // The cell is rounded for display only; the footer below still sums the unrounded values.
    EXPECT_EQ(t->Grille->CellText(0, t->Grille->Columns(1)), FormatFloat(QStringLiteral("#,##0"), 1500.25));
    const TGridSummaryItem *somme =
        t->Grille->DataController()->SummaryItem(t->Grille->Columns(1), TGridSummaryPosition::Footer);
    ASSERT_TRUE(somme);
    EXPECT_DOUBLE_EQ(t->Grille->DataController()->FooterSummaryValue(*somme).toDouble(), 1627.25);

    TGridPivotGrid *p = c->Croise;
    ASSERT_EQ(p->RowKeys().size(), 2u);
    // Rows keep c2 before c1, as the server sent them.
    EXPECT_EQ(p->RowText(0), QStringLiteral("Bêta"));
    // Columns do not follow arrival, which was February, January, Null. They follow the month key,
    // not the label, since "Février" would sort before "Janvier".
    ASSERT_EQ(p->ColumnKeys().size(), 3u); // the Null month, January, February
    EXPECT_EQ(p->ColumnText(1), QStringLiteral("Janvier"));
    EXPECT_EQ(p->ColumnText(2), QStringLiteral("Février"));
    EXPECT_EQ(p->CellValue(0, 2), QVariant(1500.25));
    // Alpha's total includes the amount without a month: 100 + 7.
    EXPECT_EQ(p->RowTotal(1), QVariant(107.0));
    EXPECT_EQ(p->GrandTotal(), QVariant(1627.25));
}

} // namespace

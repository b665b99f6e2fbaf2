// The allocation of a production run's overheads against a real dossier, offscreen: what it
// shows, the spread, the refusal of validated pieces with the adjusting piece and its journal,
// the report of the adjustment, and the rows' double clicks.

#include "stock/RepartitionFrais.h"

#include "framework/Formes.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridDataController.h"
#include "tests/stock/ProductionFixture.h"

#include <QtCore/QDate>

using namespace production_essai;

namespace {

// Runs the real frame but replaces its two opening hooks with lists, so a double click leaves a
// key to compare instead of opening an editor.
class TFrRepartitionEssai : public TFrKvCalcChargeProductions {
public:
    using TFrKvCalcChargeProductions::TFrKvCalcChargeProductions;
    // Counts first, then runs the inherited refresh, so the grids still load. Tests compare with a
    // count taken just before the click, which keeps refreshes made earlier out of the result.
    void Actualiser(const TGUID &AId) override {
        ++Actualisations;
        TFrKvCalcChargeProductions::Actualiser(AId);
    }
    int Actualisations = 0;
    QList<TGUID> Documents, Articles;

protected:
    void OuvrirDocument(const TGUID &ACode) override { Documents << ACode; }
    void OuvrirFicheStock(const TGUID &ACodeArt) override { Articles << ACodeArt; }
};

// Makes the production form build the recording frame; the static_cast in Ouvrir is valid only
// because of this override.
class TFoRepartitionEssai : public TFoKvCalcChargeProduction {
public:
    using TFoKvCalcChargeProduction::TFoKvCalcChargeProduction;
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TFrRepartitionEssai>();
    }
};

// Compared character for character with the prompt, including the space before the carriage
// return.
const QString Confirmer = QStringLiteral("Recalcul des charges globales \rConfirmer s.v.p ...");

} // namespace

class RepartitionFrais : public ProductionFixture {
protected:
    // Opens the form on one run and returns its frame. The window is also added to the fixture's
    // fenetres, so a test may open several in turn, as the loop over refusals does.
    TFrRepartitionEssai *Ouvrir(const char *AProd = R1) {
        TBasekvSqlGridInfoParams p;
        p.SetId(G(AProd));
        auto *w = TFoBase::Create<TFoRepartitionEssai>(nullptr, &p, false,
                                                       InfoParamsClassOf<TBasekvSqlGridInfoParams>());
        fenetres << w;
        return static_cast<TFrRepartitionEssai *>(w->GetFrame());
    }
    // Reads the charge of each line of kind 9, whatever its run, in id order. The values are
    // compared as text, so the number of decimals counts too; the line outside the run shows up as
    // the final 0.
    QStringList Charges() {
        return Colonne(QStringLiteral("SELECT chargeglobale::text FROM listfacture WHERE typex = 9 "
                                      "ORDER BY id"));
    }
    // Records a validated piece of 30 against the run. With charges of 40, this gives the
    // difference of 10.00 expected in the adjustment message. Since it is validated, queries on
    // NOT valide see only generated drafts.
    void Valider() {
        Exec(QStringLiteral(
            "INSERT INTO compta_piece_production (codeprod_id, numero, montant, valide) VALUES "
            "('00000000-0000-7000-8009-000000000001', 'VAL-1', 30, true)"));
    }
};

TEST_F(RepartitionFrais, ShowsTheRecordItsArticlesAndItsCharges) {
    TFrRepartitionEssai *f = Ouvrir();
    EXPECT_EQ(f->DesProduction()->Text(), QStringLiteral("Run un"));
    EXPECT_EQ(f->NumProd()->Text(), QStringLiteral("PR-001"));
    TKv7PgSqlGridView *v = f->view();
    // Stops the test here if the count differs, because the loop below reads rows 0 and 1.
    ASSERT_EQ(v->DataController()->RecordCount(), 2);
    // Keyed by article code, so the test does not depend on the order of the grid's rows.
    QMap<QString, double> qut;
    for (int r = 0; r < 2; ++r)
        qut[v->GetValueByColName(QStringLiteral("CODEARTICLE"), r).toString()] =
            v->GetValueByColName(QStringLiteral("QUTPROD"), r).toDouble();
    EXPECT_EQ(qut.value(QStringLiteral("A1")), 15.0) << "P-1 and P-2 together";
    EXPECT_EQ(qut.value(QStringLiteral("A2")), 15.0);
    ASSERT_EQ(f->ViewCharge()->DataController()->RecordCount(), 1);
    EXPECT_EQ(f->ViewCharge()->GetValueByColName(QStringLiteral("NUMFACT"), 0).toString(),
              QStringLiteral("C-1"));

    // The same handler serves both grids and chooses by the view it receives: a charge opens its
    // document, an article its stock sheet.
    f->viewCellDblClick(f->ViewCharge(), 0);
    EXPECT_EQ(f->Documents, QList<TGUID>{G(C1)});
    f->viewCellDblClick(v, 0);
    ASSERT_EQ(f->Articles.size(), 1);
    EXPECT_TRUE(f->Articles[0] == G(A1) || f->Articles[0] == G(A2));
}

TEST_F(RepartitionFrais, RecalculSpreadsTheChargesByValueThenByQuantity) {
    TFrRepartitionEssai *f = Ouvrir();
    // Answers are queued before the click, which consumes them in order as it asks.
    prompts.Add(TPromptResult::No);
    f->btRecalculerClick();
    EXPECT_EQ(Charges(), (QStringList{"10", "30", "0", "0"})) << "declined: nothing changes";

    prompts.Add(TPromptResult::Yes);
    const int avant = f->Actualisations;
    // By value the total is 450: 40 x 100/450 = 8.89, 40 x 300/450 = 26.67 and 40 x 50/450 = 4.44,
    // which add up to 40 again.
    f->btRecalculerClick();
    // 40 over values 100, 300 and 50 (P-3 belongs to no run).
    EXPECT_EQ(Charges(), (QStringList{"8.89", "26.67", "4.44", "0"}));
    EXPECT_EQ(f->Actualisations, avant + 1);

    // Mode 1 spreads by quantity. The second run starts from the shares just written and must
    // still total 40, so shares are replaced, not added to.
    Exec(QStringLiteral("UPDATE production SET modecalcul = 1"));
    prompts.Add(TPromptResult::Yes);
    f->btRecalculerClick();
    // 40 over quantities 10, 15 and 5; the last share takes the rounding.
    EXPECT_EQ(Charges(), (QStringList{"13.33", "20", "6.67", "0"}));
    EXPECT_EQ(prompts.Asked()[0].Text, Confirmer);
}

TEST_F(RepartitionFrais, ValidatedPiecesOfferTheAdjustmentOnTheStocksJournal) {
    Valider();
    // ST2 comes before ST1 both in id and in insertion, so only sorting by code picks ST1. AA-OD
    // would sort first of all, but its kind is 5.
    Exec(QStringLiteral("INSERT INTO comptajournaux (id, codejournal, typex) VALUES"
                        " ('00000000-0000-7000-800e-000000000001', 'AA-OD', 5),"
                        " ('00000000-0000-7000-800e-000000000002', 'ST2', 10),"
                        " ('00000000-0000-7000-800e-000000000003', 'ST1', 10)"));
    TFrRepartitionEssai *f = Ouvrir();
    // The first Yes confirms the recalculation, the second accepts the adjustment; the third
    // prompt only reports the result.
    prompts.Add(TPromptResult::Yes);
    prompts.Add(TPromptResult::Yes);
    const int avant = f->Actualisations;
    f->btRecalculerClick();
    ASSERT_EQ(prompts.Asked().size(), 3);
    const QString question = prompts.Asked()[1].Text;
    EXPECT_TRUE(question.contains(QStringLiteral("pieces comptables validees (VAL-1)")))
        << question.toStdString();
    EXPECT_TRUE(
        question.endsWith(QStringLiteral("\r\rVoulez-vous mettre à jour la répartition des charges et "
                                         "générer automatiquement une pièce comptable brouillon "
                                         "d'ajustement (355 / 724) pour l'écart ?")));
    EXPECT_EQ(prompts.Asked()[2].Text, QStringLiteral("Répartition mise à jour. Pièce brouillon d'ajustement "
                                                      "AJP-00002 créée pour un écart de 10.00."));
    EXPECT_EQ(f->Actualisations, avant + 1);
    EXPECT_EQ(Texte(QStringLiteral("SELECT journal_id::text || ' ' || datepiece::text || ' ' || "
                                   "codeperiode_id::text FROM compta_piece_production WHERE NOT valide")),
              QStringLiteral("00000000-0000-7000-800e-000000000003 %1 00000000-0000-7000-8000-000000002026")
                  .arg(QDate::currentDate().toString(Qt::ISODate)))
        << "lowest code of kind 10, today, the session's period";
}

TEST_F(RepartitionFrais, WithoutAJournalOrWhenDeclinedNothingMoves) {
    struct Cas {
        const char *nom;
        QList<TPromptResult> reponses;
        const char *dernier; // the last text shown
    };
    const Cas cas[] = {
        {"declined", {TPromptResult::Yes, TPromptResult::No}, nullptr},
        {"no journal",
         {TPromptResult::Yes, TPromptResult::Yes},
         "Aucun journal d'opérations diverses ou de stocks/inventaire disponible pour créer la pièce "
         "d'ajustement."},
    };
    // Done once for both cases, since neither may change the data. No journal is added here, which
    // is what the second case needs.
    Valider();
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        TFrRepartitionEssai *f = Ouvrir();
        for (TPromptResult r : c.reponses)
            prompts.Add(r);
        // The prompt log keeps growing from one case to the next, so only the difference is
        // checked: confirmation and offer make 2, the missing journal message makes 3.
        const int questions = int(prompts.Asked().size());
        const int avant = f->Actualisations;
        f->btRecalculerClick();
        EXPECT_EQ(f->Actualisations, avant);
        EXPECT_EQ(Charges(), (QStringList{"10", "30", "0", "0"}));
        EXPECT_EQ(Nombre(QStringLiteral("SELECT count(*) FROM compta_piece_production WHERE NOT valide")), 0);
        if (c.dernier) {
            EXPECT_EQ(prompts.Asked().last().Text, QString::fromUtf8(c.dernier));
        }
        EXPECT_EQ(int(prompts.Asked().size()) - questions, c.dernier ? 3 : 2);
    }
}

TEST_F(RepartitionFrais, AdjustmentReportReadsNumberAndDifference) {
    struct Cas {
        const char *reponse;
        const char *texte; // empty: nothing shown
    };
    // A missing or null number leaves a blank, hence the double space, and a missing or null
    // difference reads 0.00. When piece is not an object, or the reply is not a JSON object, the
    // text is empty.
    const Cas cas[] = {
        {R"({"piece":{"numero":"AJ-7"},"ecart_total":"12.50"})",
         "Répartition mise à jour. Pièce brouillon d'ajustement AJ-7 créée pour un écart de 12.50."},
        {R"({"piece":{}})",
         "Répartition mise à jour. Pièce brouillon d'ajustement  créée pour un écart de 0.00."},
        {R"({"piece":{"numero":null},"ecart_total":null})",
         "Répartition mise à jour. Pièce brouillon d'ajustement  créée pour un écart de 0.00."},
        {R"({"piece":"AJ-7"})", ""},
        {R"([1, 2])", ""},
        {"", ""},
        {"pas du json", ""},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.reponse);
        EXPECT_EQ(TFrKvCalcChargeProductions::TexteAjustement(QString::fromUtf8(c.reponse)),
                  QString::fromUtf8(c.texte));
    }
}

TEST_F(RepartitionFrais, OtherErrorsOfTheSpreadReachTheHandler) {
    // Function definitions are transactional in PostgreSQL, so the failing replacement below lasts
    // only until the ROLLBACK.
    Exec(QStringLiteral("BEGIN"));
    ExecAdmin(QStringLiteral("CREATE OR REPLACE FUNCTION public.recalculchargeprod(p_prod uuid) RETURNS void "
                             "LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'panne du calcul'; END $$"));
    TFrRepartitionEssai *f = Ouvrir();
    prompts.Add(TPromptResult::Yes);
    // EXPECT rather than ASSERT: a failure here must not leave the test before the ROLLBACK.
    EXPECT_THROW(f->btRecalculerClick(), EKvPostgreSQLError);
    EXPECT_EQ(prompts.Asked().size(), 1) << "no adjustment offered";
    Exec(QStringLiteral("ROLLBACK"));
}

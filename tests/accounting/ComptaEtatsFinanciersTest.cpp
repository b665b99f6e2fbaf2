// The statements window, headless on a real dossier: the view by its code and the option choice
// refilled only when the view changes, the dates shown and sent per view, the parameters of each
// view and option, the summary lines, bold rows by level, the piece opened from the export only,
// the VAT settlement, and the export file written, cancelled, empty or unwritable.

#include "accounting/ComptaEtatsFinanciers.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/Formes.h"
#include "kit/Kv7NumberFormats.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/DateTime.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "tests/accounting/ComptaEtatsFixture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

using DateTime::EncodeDate;

namespace {

// Follows the column index, so the expected strings check the order as well as the choice of the
// columns.
QStringList EtatsColonnesVisibles(TFrComptaEtatsFinanciers *f) {
    QStringList r;
    TKv7PgSqlGridView *v = f->view();
    for (int i = 0; i < v->ColumnCount(); ++i)
        if (v->Columns(i)->Visible())
            r << v->Columns(i)->Caption();
    return r;
}

// Lists the choices in their order, the index being what the tests select by.
QStringList EtatsItems(TKvComboBox *c) {
    QStringList r;
    for (int i = 0; i < c->ItemCount(); ++i)
        r << c->ItemText(i);
    return r;
}

// Everything is compared as text, so a level or an account reads the same whatever type the column
// holds.
QString EtatsValeur(TFrComptaEtatsFinanciers *f, const char *AColonne, int ALigne) {
    return f->view()->GetValueByColName(QLatin1String(AColonne), ALigne).toString();
}

// Fixture that opens the statements window by view code and cleans up after each test.
class ComptaEtatsFinanciers : public ComptaEtatsDossierTest {
protected:
    // The windows are destroyed before the user's information and the base fixture they were
    // opened with. deleteLater only posts an event, so the deferred deletions are delivered here,
    // no event loop being there to do it.
    void TearDown() override {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (dynamic_cast<TFoComptaEtatsFinanciers *>(w))
                w->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LibererInfoUserDossier();
        ComptaEtatsDossierTest::TearDown();
    }
    // The period is passed empty: the window has to find the exercise by itself, and the tests
    // expect the dates of 2026. The frame returned belongs to its window and dies with it.
    TFrComptaEtatsFinanciers *Ouvrir(const QString &ACode) {
        auto *w = dynamic_cast<TFoComptaEtatsFinanciers *>(Formes().execute(
            FormeClasseOf<TFoComptaEtatsFinanciers>(), RemplirParametresCompta(TGUID::Empty(), ACode)));
        return w ? w->Etats() : nullptr;
    }
    // An item that does not exist counts as hidden, so a wrong name shows up only where the item
    // is expected to be visible.
    static bool Visible(TFrComptaEtatsFinanciers *f, const char *AItem) {
        TLayoutItem *i = f->LayoutBase()->FindItem(QLatin1String(AItem));
        return i && i->Visible();
    }
};

// Opens a new window for each code and checks what the view changes around the grid: title, dates,
// option and buttons.
TEST_F(ComptaEtatsFinanciers, ViewByCodeAndItsControls) {
    TScriptedPrompts prompts;
    struct TCas {
        const char *Code;
        // Matched whatever its case, as BILAN_actif and Export_FEC show; an empty or unknown code
        // falls back to the first view.
        int Vue;
        const char *Titre;
        // Whether the start date is shown. Views drawn up at a single date have none.
        bool Debut;
        const char *Fin;
        // Dates as sent with the query. A view without a start date sends no debut at all, which
        // differs from an empty one.
        const char *Dates;
        const char *Boutons; // O: OD TVA, E: exports and piece
    };
    const TCas cas[] = {
        {"", 0, "Bilan Actif (SCF Algérie) — écritures validées", false, "Arrêté au", "fin=2026-12-31", ""},
        {"BILAN_actif", 0, "Bilan Actif (SCF Algérie) — écritures validées", false, "Arrêté au",
         "fin=2026-12-31", ""},
        {"inconnu", 0, "Bilan Actif (SCF Algérie) — écritures validées", false, "Arrêté au", "fin=2026-12-31",
         ""},
        {"bilan_passif", 1, "Bilan Passif (SCF Algérie) — écritures validées", false, "Arrêté au",
         "fin=2026-12-31", ""},
        {"TCR", 2, "Tableau des Comptes de Résultat (TCR par nature — SCF)", true, "Au (inclus)",
         "debut=2026-01-01 fin=2026-12-31", ""},
        {"balance_agee", 3, "Balance âgée des tiers — écritures validées non lettrées", false,
         "Date de référence", "fin=2026-12-31", ""},
        {"tva_g50", 4, "Synthèse TVA & Préparation déclaration mensuelle G50", true, "Au (inclus)",
         "debut=2026-01-01 fin=2026-12-31", "O"},
        {"etat_104", 5, "Annexe fiscale — État 104 (Clients / Fournisseurs)", true, "Au (inclus)",
         "debut=2026-01-01 fin=2026-12-31", ""},
        {"Export_FEC", 6, "Export comptable légal — FEC (18 colonnes) et CSV cabinet", true, "Au (inclus)",
         "debut=2026-01-01 fin=2026-12-31", "E"},
    };
    for (const TCas &c : cas) {
        SCOPED_TRACE(c.Code);
        TFrComptaEtatsFinanciers *f = Ouvrir(QLatin1String(c.Code));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->cbVue()->ItemIndex(), c.Vue);
        EXPECT_EQ(f->lbTitre()->text(), QString::fromUtf8(c.Titre));
        EXPECT_EQ(Visible(f, "itmDateDeb"), c.Debut);
        EXPECT_EQ(f->LayoutBase()->FindItem(QStringLiteral("ItmDateFin"))->Caption(),
                  QString::fromUtf8(c.Fin));
        EXPECT_EQ(f->DernieresDates().join(u' '), QLatin1String(c.Dates));
        // Only the aged balance (3) and the État 104 (5) offer a choice.
        EXPECT_EQ(Visible(f, "itmOption"), c.Vue == 3 || c.Vue == 5);
        // isVisibleTo asks whether the button would show if the frame did, so the result does not
        // depend on the window being on screen.
        EXPECT_EQ(f->btOdTva()->isVisibleTo(f), QByteArray(c.Boutons) == "O");
        for (QPushButton *b : {f->btExporterFec(), f->btExporterCsv(), f->btPiece()})
            EXPECT_EQ(b->isVisibleTo(f), QByteArray(c.Boutons) == "E");
        EXPECT_EQ(f->window()->windowTitle(),
                  QStringLiteral("Comptabilité — états financiers SCF, TVA / G50 et export"));
        // The validation button of the base form is hidden, this window having nothing to
        // validate.
        EXPECT_FALSE(dynamic_cast<TFoBase *>(f->window())->ItmValider()->Visible());
        // Deleting the window takes the frame with it, so f must not be used past this line.
        delete f->window();
    }
    EXPECT_TRUE(prompts.Asked().isEmpty());

    // A cleared start date is sent as NULL.
    TFrComptaEtatsFinanciers *f = Ouvrir(QStringLiteral("tcr"));
    // Zero clears the editor. The parameter is still sent, with no value, and the statement keeps
    // its 26 rows instead of coming back empty.
    f->Datedeb()->SetDate(0);
    f->Charger();
    EXPECT_EQ(f->DernieresDates().join(u' '), QStringLiteral("debut= fin=2026-12-31"));
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 26);
}

// Goes from one view with options to the other and back, to tell a plain refresh, which keeps the
// choice, from a change of view, which resets it.
TEST_F(ComptaEtatsFinanciers, OptionsRefilledOnlyWhenTheViewChanges) {
    TFrComptaEtatsFinanciers *f = Ouvrir(QStringLiteral("balance_agee"));
    EXPECT_EQ(EtatsItems(f->cbOption()),
              (QStringList{QStringLiteral("Clients (411)"), QStringLiteral("Fournisseurs (401)"),
                           QStringLiteral("Tous les tiers (classe 4)")}));
    EXPECT_EQ(f->LayoutBase()->FindItem(QStringLiteral("itmOption"))->Caption(),
              QStringLiteral("Catégorie de tiers"));
    // The aged balance of each category: the option sends its prefix.
    struct TCas {
        int Option;
        // Distinct accounts expected, in the order in which the grid first shows them.
        const char *Comptes;
    };
    // The last choice takes the whole of class 4, so the VAT accounts 4456 and 4457 come along
    // with the third parties.
    const TCas cas[] = {{0, "411"}, {1, "401"}, {2, "401 411 4456 4457"}};
    for (const TCas &c : cas) {
        // Selecting the option is enough to reload the rows; the test does not call Charger.
        f->cbOption()->SetItemIndex(c.Option);
        QStringList comptes;
        for (int i = 0; i < f->view()->DataController()->RecordCount(); ++i)
            comptes << EtatsValeur(f, "col_code", i);
        // An account may come back on several rows; only its first appearance is kept, which
        // leaves the order intact.
        comptes.removeDuplicates();
        EXPECT_EQ(comptes.join(u' '), QLatin1String(c.Comptes)) << c.Option;
    }
    // Refreshing the same view keeps the user's option; another view and back gives the first.
    f->Charger();
    EXPECT_EQ(f->cbOption()->ItemIndex(), 2);
    f->cbVue()->SetItemIndex(TFrComptaEtatsFinanciers::VueEtat104);
    EXPECT_EQ(EtatsItems(f->cbOption()),
              (QStringList{QStringLiteral("Clients (ventes)"), QStringLiteral("Fournisseurs (achats)")}));
    EXPECT_EQ(f->LayoutBase()->FindItem(QStringLiteral("itmOption"))->Caption(),
              QStringLiteral("Annexe État 104"));
    // Leaves this view on its second choice, so that the 0 expected after the return can come
    // neither from here nor from the 2 chosen earlier in the aged balance.
    f->cbOption()->SetItemIndex(1);
    EXPECT_EQ(f->cbOption()->ItemIndex(), 1);
    f->cbVue()->SetItemIndex(TFrComptaEtatsFinanciers::VueBalanceAgee);
    EXPECT_EQ(f->cbOption()->ItemIndex(), 0);
    // Remembers which view the choices were loaded for.
    EXPECT_EQ(f->VueOptionChargee(), TFrComptaEtatsFinanciers::VueBalanceAgee);
}

// Walks one window through the views, then removes data to reach the other wordings of the summary
// line.
TEST_F(ComptaEtatsFinanciers, ColumnsAndSummaryLinePerView) {
    // Expected amounts go through the application's own formatter, so the test does not depend on
    // its separators.
    const auto A = [](const char *t) { return FormaterTexteMontant(QLatin1String(t), 2); };
    TFrComptaEtatsFinanciers *f = Ouvrir(QStringLiteral("bilan_actif"));
    EXPECT_EQ(
        EtatsColonnesVisibles(f).join(u'|'),
        QStringLiteral(
            "Section|Comptes SCF|Rubrique Actif|Brut N|Amort. & Dépréc. N|Net N|Net N-1|Variation N / N-1"));
    // Assets and liabilities are both 2680.00, hence a gap of 0.00. The comparison names the
    // previous exercise, which is deleted further down.
    EXPECT_EQ(f->lbEtat()->text(), QStringLiteral("Total Actif Net : ") + A("2680.00") +
                                       QStringLiteral(" — Total Passif Net : ") + A("2680.00") +
                                       QStringLiteral(" — Résultat net : ") + A("800.00") +
                                       QStringLiteral(" — Écart : ") + A("0.00") +
                                       QStringLiteral(" (comparatif N-1 : Exercice 2025)"));
    // The liabilities have no gross or depreciation columns, so the columns must follow the view
    // within the same window.
    f->cbVue()->SetItemIndex(TFrComptaEtatsFinanciers::VueBilanPassif);
    EXPECT_EQ(EtatsColonnesVisibles(f).join(u'|'),
              QStringLiteral("Section|Comptes SCF|Rubrique Passif|Net N|Net N-1|Variation N / N-1"));
    f->cbVue()->SetItemIndex(TFrComptaEtatsFinanciers::VueTvaG50);
    EXPECT_EQ(EtatsColonnesVisibles(f).join(u'|'),
              QStringLiteral("Catégorie|Comptes SCF|Rubrique fiscale G50|Montant (DA)"));
    // Of the 285.00 collected, 190.00 is payable, so 95.00 has been deducted. With tax to pay, the
    // credit carried forward is zero.
    EXPECT_EQ(f->lbEtat()->text(),
              QStringLiteral("CA HT : ") + A("1500.00") + QStringLiteral(" — TVA collectée : ") +
                  A("285.00") + QStringLiteral(" — TVA à payer : ") + A("190.00") +
                  QStringLiteral(" — Crédit à reporter : ") + A("0.00") +
                  QStringLiteral(" — Total estimé G50 : ") + A("190.00") + QStringLiteral("."));
    f->cbVue()->SetItemIndex(TFrComptaEtatsFinanciers::VueExportFec);
    EXPECT_EQ(EtatsColonnesVisibles(f).join(u'|'),
              QStringLiteral(
                  "Journal|Compte|Libellé écriture|Date (AAAAMMJJ)|N° Écriture|Auxiliaire|Réf. pièce|Débit|"
                  "Crédit|Lettrage|Date valid."));
    // Debit and credit must be equal, the export holding whole balanced pieces.
    EXPECT_EQ(f->lbEtat()->text(), QStringLiteral("17 écriture(s) validée(s) prêtes à l'export — Débit : ") +
                                       A("6770.00") + QStringLiteral(" — Crédit : ") + A("6770.00") +
                                       QStringLiteral(" — NIF entreprise : 000216009999999"));
    // The rows carry the id of their entry although no visible column shows it.
    EXPECT_EQ(f->view()->GetGuidByColName(QStringLiteral("id"), 2), G(EVente1Client));
    f->cbVue()->SetItemIndex(TFrComptaEtatsFinanciers::VueEtat104);
    EXPECT_EQ(f->lbEtat()->text(), QStringLiteral("Aucune donnée validée sur la période sélectionnée."));

    // Without a previous exercise nor the company's NIF.
    db->ExecuteDirect(
        QStringLiteral("DELETE FROM comptaecritures WHERE piece_id IN (SELECT id FROM comptapieces WHERE "
                       "periode_id = '%1'); DELETE FROM comptapieces WHERE periode_id = '%1'; DELETE FROM "
                       "periodeclotures WHERE id = '%1'; UPDATE entreprise SET nif = ''")
            .arg(QLatin1String(PClos)));
    // The window is still the same: changing the view asks the server again, so the deletion shows
    // without reopening.
    f->cbVue()->SetItemIndex(TFrComptaEtatsFinanciers::VueBilanPassif);
    EXPECT_TRUE(f->lbEtat()->text().endsWith(QStringLiteral(" (aucun exercice N-1)")));
    f->cbVue()->SetItemIndex(TFrComptaEtatsFinanciers::VueTcr);
    EXPECT_EQ(f->lbEtat()->text(), QStringLiteral("Chiffre d'affaires : ") + A("1500.00") +
                                       QStringLiteral(" — Valeur ajoutée : ") + A("1000.00") +
                                       QStringLiteral(" — EBE : ") + A("1000.00") +
                                       QStringLiteral(" — Résultat net : ") + A("800.00"));
    f->cbVue()->SetItemIndex(TFrComptaEtatsFinanciers::VueExportFec);
    EXPECT_TRUE(f->lbEtat()->text().endsWith(QStringLiteral(" — NIF entreprise non renseigné")));
    f->cbVue()->SetItemIndex(TFrComptaEtatsFinanciers::VueBalanceAgee);
    // At 31 March the whole 595.00 falls in the first age band, and the four bands add up to the
    // total. The category is back to the clients, the view having just changed.
    f->DateFin()->SetDate(EncodeDate(2026, 3, 31));
    f->Charger();
    EXPECT_EQ(f->lbEtat()->text(), QStringLiteral("Solde ouvert total : ") + A("595.00") +
                                       QStringLiteral(" (0-30 j : ") + A("595.00") +
                                       QStringLiteral(" — 31-60 j : ") + A("0.00") +
                                       QStringLiteral(" — 61-90 j : ") + A("0.00") +
                                       QStringLiteral(" — +90 j : ") + A("0.00") + QStringLiteral(")"));
}

// Checks the rule on bare values first, then on the drawing of real rows.
TEST_F(ComptaEtatsFinanciers, BoldByLevel) {
    struct TCas {
        QVariant Niveau;
        bool Gras;
    };
    // Bold goes to the numeric levels other than 1, whether they come as number or text. Empty,
    // null and unreadable levels stay plain: they must not be taken for 0, which is bold.
    const TCas cas[] = {{QVariant(0), true},
                        {QVariant(QStringLiteral("2")), true},
                        {QVariant(7), true},
                        {QVariant(QStringLiteral("1")), false},
                        {QVariant(QString()), false},
                        {QVariant(), false},
                        {QVariant(QStringLiteral("x")), false}};
    for (const TCas &c : cas)
        EXPECT_EQ(TFrComptaEtatsFinanciers::NiveauEnGras(c.Niveau), c.Gras)
            << c.Niveau.toString().toStdString();
    // The rows of the statement carry their level: the assets' total is bold, a rubric not.
    TFrComptaEtatsFinanciers *f = Ouvrir(QStringLiteral("bilan_actif"));
    const int n = f->view()->DataController()->RecordCount();
    // The rows read below are the first and the last, n - 1, which would be -1 on an empty
    // statement.
    ASSERT_GT(n, 0);
    EXPECT_EQ(EtatsValeur(f, "niveau", 0), QStringLiteral("1"));
    EXPECT_EQ(EtatsValeur(f, "niveau", n - 1), QStringLiteral("0"));
    // The cell is made up by hand and given to the drawing handler, which only has to set the
    // font; nothing is painted.
    TGridCellDrawInfo cellule;
    cellule.RecordIndex = n - 1;
    // Columns are found by their object name, which begins with the name of the view.
    cellule.Column = f->view()->FindColumn(f->view()->objectName() + QStringLiteral("col_libelle"));
    f->viewCustomDrawCellEtats(cellule);
    EXPECT_TRUE(cellule.Font.bold());
    // Starts again from a blank cell, otherwise the bold font set for the total would still be
    // there and hide a missing reset.
    cellule = TGridCellDrawInfo();
    cellule.RecordIndex = 0;
    f->viewCustomDrawCellEtats(cellule);
    EXPECT_FALSE(cellule.Font.bold());
}

// The button and the double click must lead to the same piece from the export, and to none from
// another view.
TEST_F(ComptaEtatsFinanciers, PieceOpensFromTheExportOnly) {
    TScriptedPrompts prompts;
    // Pairs of piece and period, in the order of the openings.
    QList<std::pair<TGUID, TGUID>> ouvertes;
    TFrComptaEtatsFinanciers *f = Ouvrir(QStringLiteral("export_fec"));
    f->OuvreurPiece = [&](QWidget *, const TGUID &APiece, const TGUID &APeriode) {
        ouvertes.append({APiece, APeriode});
    };
    // The third row, index 2, is the client's entry of the first sale, so its piece is the one
    // expected.
    f->view()->SetFocusedRecordIndex(2);
    f->btPiece()->click();
    EXPECT_TRUE(f->OuvrirEnregistrement(Qt::LeftButton));
    // The same pair twice: once for the button, once for the double click.
    EXPECT_EQ(ouvertes, (QList<std::pair<TGUID, TGUID>>{{G(PVente1), G(POuvert)}, {G(PVente1), G(POuvert)}}));
    f->cbVue()->SetItemIndex(TFrComptaEtatsFinanciers::VueBilanActif);
    f->view()->SetFocusedRecordIndex(0);
    // On a statement the double click is left unhandled and says nothing, whereas asking for the
    // piece directly explains why none opens. The single prompt counted below is that one.
    EXPECT_FALSE(f->OuvrirEnregistrement(Qt::LeftButton));
    f->OuvrirPiece();
    EXPECT_EQ(ouvertes.size(), 2);
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(
        prompts.Asked().first().Text,
        QStringLiteral("Sélectionnez une écriture de la vue Export FEC pour ouvrir sa pièce comptable."));
}

// Follows the settlement through its outcomes: accepted, declined, refused by the server and
// forbidden to the user.
TEST_F(ComptaEtatsFinanciers, VatSettlementDraft) {
    TFrComptaEtatsFinanciers *f = Ouvrir(QStringLiteral("tva_g50"));
    QList<TGUID> ouvertes;
    // Notes the piece instead of opening its window.
    f->OuvreurPiece = [&](QWidget *, const TGUID &APiece, const TGUID &) { ouvertes << APiece; };
    ASSERT_TRUE(f->btOdTva()->isEnabled());
    // The start stays at 1 January, so only that month is settled: 190.00 collected less 95.00
    // deductible leaves 95.00 to pay and no credit.
    f->DateFin()->SetDate(EncodeDate(2026, 1, 31));
    {
        // Asked, drafted, told and opened; the summary is refreshed.
        TScriptedPrompts prompts({TPromptResult::Yes, TPromptResult::Yes});
        f->btOdTva()->click();
        ASSERT_EQ(prompts.Asked().size(), 2);
        EXPECT_TRUE(prompts.Asked().at(0).Text.startsWith(
            QStringLiteral("Générer le brouillon d'opération diverse de liquidation de TVA (G50) sur la "
                           "période affichée ?\n")));
        // The number is given when the draft is created, so it is read back from the database to
        // build the expected message.
        const QString numero =
            Valeur(QStringLiteral("SELECT numero FROM comptapieces WHERE statut = 'brouillon' AND "
                                  "libelle LIKE 'Liquidation TVA%'"));
        EXPECT_EQ(prompts.Asked().at(1).Kind, TPromptKind::Information);
        EXPECT_EQ(
            prompts.Asked().at(1).Text,
            QStringLiteral("OD de liquidation TVA créée en brouillon : ") + numero +
                QStringLiteral("\nTVA collectée : ") + FormaterTexteMontant(QStringLiteral("190.00"), 2) +
                QStringLiteral("\nTVA déductible : ") + FormaterTexteMontant(QStringLiteral("95.00"), 2) +
                QStringLiteral("\nTVA nette à payer (4455) : ") +
                FormaterTexteMontant(QStringLiteral("95.00"), 2) +
                QStringLiteral("\nCrédit à reporter (44567) : ") +
                FormaterTexteMontant(QStringLiteral("0.00"), 2) +
                QStringLiteral("\n\nVoulez-vous ouvrir la pièce comptable pour la vérifier et la valider ?"));
        ASSERT_EQ(ouvertes.size(), 1);
        // The piece opened must be the one that was just drafted, found again by its number.
        EXPECT_EQ(ouvertes.first(),
                  TextToGuid(
                      Valeur(QStringLiteral("SELECT id FROM comptapieces WHERE numero = '%1'").arg(numero))));
    }
    {
        // No: nothing is drafted.
        TScriptedPrompts prompts({TPromptResult::No});
        // The dates are still those of January; the count stays at the one draft made above.
        f->btOdTva()->click();
        EXPECT_EQ(
            Valeur(QStringLiteral("SELECT count(*) FROM comptapieces WHERE libelle LIKE 'Liquidation TVA%'")),
            QStringLiteral("1"));
    }
    {
        // The server's refusal in an error box.
        f->DateFin()->SetDate(EncodeDate(2026, 12, 31));
        f->Datedeb()->SetDate(EncodeDate(2026, 12, 1));
        // Yes to the question, then OK to close the error box.
        TScriptedPrompts prompts({TPromptResult::Yes, TPromptResult::OK});
        f->btOdTva()->click();
        ASSERT_EQ(prompts.Asked().size(), 2);
        EXPECT_EQ(prompts.Asked().at(1).Kind, TPromptKind::Error);
        EXPECT_EQ(prompts.Asked().at(1).Text,
                  QStringLiteral("Aucun solde de TVA à liquider sur la période."));
    }
    delete f->window();
    // A group that may not generate sees the button disabled.
    Acces(QStringLiteral("{\"comptabilite.generer\": false}"));
    f = Ouvrir(QStringLiteral("tva_g50"));
    EXPECT_FALSE(f->btOdTva()->isEnabled());
    TScriptedPrompts prompts({TPromptResult::OK});
    // Called directly, past the disabled button: the handler must check the right itself and not
    // rely on the button's state.
    f->GenererOdTvaClick();
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked().first().Text, QStringLiteral("Génération comptable non autorisée."));
}

// The blocks share one window and one folder, and run in order: the third counts the files left by
// the first two.
TEST_F(ComptaEtatsFinanciers, ExportFileWrittenOrNot) {
    // The folder and the files written in it disappear with this object.
    QTemporaryDir dossier;
    TFrComptaEtatsFinanciers *f = Ouvrir(QStringLiteral("export_fec"));
    // Fixes the day, on which the proposed file names depend when there is no closing date.
    f->Aujourdhui = [] { return QDate(2026, 5, 4); };
    {
        // The FEC: proposed name, the file written, the success message.
        TScriptedPrompts prompts({TPromptResult::OK, TPromptResult::OK});
        // Path chosen in the dialog, deliberately without extension: the file has to come out as
        // sortie.txt.
        prompts.AddText(dossier.filePath(QStringLiteral("sortie")));
        f->btExporterFec()->click();
        ASSERT_EQ(prompts.Asked().size(), 2);
        EXPECT_EQ(prompts.Asked().at(0).Kind, TPromptKind::SaveFile);
        EXPECT_EQ(prompts.Asked().at(0).Caption,
                  QStringLiteral("Exporter le Fichier des Écritures Comptables (FEC — 18 colonnes)"));
        QFile fichier(dossier.filePath(QStringLiteral("sortie.txt")));
        ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
        const QByteArray octets = fichier.readAll();
        EXPECT_TRUE(octets.startsWith("JournalCode\tJournalLib\t"));
        // One header line and 17 entries, each ended by CR LF.
        EXPECT_EQ(octets.count("\r\n"), 18);
        // Fields are separated by tabs here, so the semicolon and the quotes of the label are
        // written as they are.
        EXPECT_TRUE(octets.contains("\tVente; \"comptant\"\t1190.00\t0.00\tAA\t20260210\t"));
        EXPECT_EQ(prompts.Asked().at(1).Text,
                  QStringLiteral("Export réussi : 17 écriture(s) enregistrée(s) dans :\n") +
                      QDir::toNativeSeparators(dossier.filePath(QStringLiteral("sortie.txt"))) +
                      QStringLiteral("\nTotal Débit : ") +
                      FormaterTexteMontant(QStringLiteral("6770.00"), 2) +
                      QStringLiteral(" — Total Crédit : ") +
                      FormaterTexteMontant(QStringLiteral("6770.00"), 2) + QStringLiteral("."));
    }
    {
        // The CSV: BOM, quotes, decimal commas.
        TScriptedPrompts prompts({TPromptResult::OK, TPromptResult::OK});
        prompts.AddText(dossier.filePath(QStringLiteral("cabinet.csv")));
        f->btExporterCsv()->click();
        QFile fichier(dossier.filePath(QStringLiteral("cabinet.csv")));
        ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
        const QByteArray octets = fichier.readAll();
        // The byte order mark comes straight before the first heading. The J ends the hexadecimal
        // escape, not being a hexadecimal digit.
        EXPECT_TRUE(octets.startsWith("\xEF\xBB\xBFJournalCode;JournalLib;"));
        // The label holds the separator, so it is quoted and its own quotes are doubled: the same
        // text as in the FEC, in another dress. The amounts take a comma.
        EXPECT_TRUE(octets.contains(";\"Vente; \"\"comptant\"\"\";1190,00;0,00;AA;20260210;"));
        EXPECT_TRUE(octets.endsWith("\r\n"));
    }
    {
        // Cancelling the dialog writes nothing and says nothing more; the proposed names, the
        // company's without NIF, without closing date today's.
        db->ExecuteDirect(
            QStringLiteral(
                "UPDATE entreprise SET nif = ''; UPDATE periodeclotures SET datefin = NULL WHERE id = '%1'")
                .arg(QLatin1String(POuvert)));
        QStringList proposes;
        // A file dialog carries its proposed name in Input. Any other message would add its text
        // to the list and break the comparison, which is how an unwanted one is noticed.
        Prompts::SetHandler([&](const TPromptRequest &r) {
            proposes << (r.Input ? *r.Input : r.Text);
            return TPromptResult::Cancel;
        });
        f->ExporterFecClick();
        f->ExporterCsvClick();
        // The handler refers to a local list, so it is removed before the list goes out of scope.
        Prompts::SetHandler({});
        // 20260504 is the fixed day, used in place of the missing closing date.
        EXPECT_EQ(proposes, (QStringList{QStringLiteral("VELMOR7FEC20260504.txt"),
                                         QStringLiteral("ecritures_comptables_20260504.csv")}));
        // The two files are those of the earlier blocks; cancelling added none.
        EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files).size(), 2);
    }
    {
        // An unwritable path: the error, no success message.
        TScriptedPrompts prompts({TPromptResult::OK, TPromptResult::OK});
        // The folder absent does not exist, so the file cannot be created there.
        prompts.AddText(dossier.filePath(QStringLiteral("absent/sortie.txt")));
        f->ExporterFecClick();
        // The dialog and the error, with no success message after them.
        ASSERT_EQ(prompts.Asked().size(), 2);
        EXPECT_EQ(prompts.Asked().at(1).Kind, TPromptKind::Error);
        EXPECT_TRUE(
            prompts.Asked().at(1).Text.startsWith(QStringLiteral("Impossible d'écrire le fichier « ")));
    }
    {
        // Nothing to export: no dialog, no file.
        f->Datedeb()->SetDate(EncodeDate(2026, 11, 1));
        f->DateFin()->SetDate(EncodeDate(2026, 11, 30));
        TScriptedPrompts prompts({TPromptResult::OK});
        f->ExporterFecClick();
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked().first().Text,
                  QStringLiteral("Aucune écriture validée à exporter sur cette période."));
    }
}

} // namespace

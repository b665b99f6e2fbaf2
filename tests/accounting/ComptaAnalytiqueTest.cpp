// The analytic workspace, headless on a real dossier: the view a code opens, the controls and
// columns of each view, what refreshes when the section changes, a dossier without an active
// axis, the parameters and status line of each view, and the three actions (allocation, annual
// budget, work in progress) with their messages; the ledger loads in the background and can be
// cancelled; a failed refresh leaves the list as it was.

#include "accounting/ComptaAnalytique.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/Formes.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/DateTime.h"
#include "platform/FormatSettings.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "tests/accounting/ComptaAnalytSuiviFixture.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

using DateTime::EncodeDate;

namespace {

// Sets the regional decimal separator for the life of the object.
class TSeparateurAnalyt {
public:
    // The separator is a setting shared by the whole process, so the former value is kept before
    // it is changed.
    explicit TSeparateurAnalyt(QChar ASep) : FAvant(FormatSettings().DecimalSeparator) {
        FormatSettings().DecimalSeparator = ASep;
    }
    // Restoring in the destructor also covers a test that leaves early on a failed ASSERT;
    // otherwise the comma would leak into the tests that follow.
    ~TSeparateurAnalyt() { FormatSettings().DecimalSeparator = FAvant; }

private:
    QChar FAvant;
};

// Amounts typed by a user are read leniently: a point works under a comma setting, blanks around
// are dropped, and what is not a number gives 0. The sign is kept, so that a negative amount
// reaches the server and is refused there.
TEST(ComptaAnalytLireMontant, PointReadAsTheRegionalSeparatorAndTextAsZero) {
    struct TCas {
        char Sep;
        const char *Texte;
        double Valeur;
    };
    const TCas cas[] = {
        {'.', "1500.5", 1500.5}, {',', "1500.5", 1500.5}, {',', "1500,5", 1500.5},
        {',', " 12 ", 12},       {'.', "abc", 0},         {',', "", 0},
        {'.', "-40", -40},
    };
    for (const TCas &c : cas) {
        // Declared inside the loop, so the separator goes back to its former value before the next
        // case sets its own.
        TSeparateurAnalyt sep{QLatin1Char(c.Sep)};
        EXPECT_DOUBLE_EQ(ComptaAnalytLireMontant(QLatin1String(c.Texte)), c.Valeur)
            << c.Sep << " " << c.Texte;
    }
}

// The code comes as free text from whoever opens the window. Case and surrounding blanks are
// ignored, and anything unknown falls back to view 0 instead of failing.
TEST(ComptaAnalytVues, CodesAnyCaseUnknownGivesTheBalance) {
    struct TCas {
        const char *Code;
        int Vue;
    };
    const TCas cas[] = {{"balance", 0},
                        {"GRAND_LIVRE", 1},
                        {"Non_Ventilees", 2},
                        {"cout_revient", 3},
                        {"rapprochement_prod", 4},
                        {"budget", 5},
                        {"", 0},
                        {"bilan", 0},
                        {" budget ", 5}};
    for (const TCas &c : cas)
        EXPECT_EQ(TFrComptaAnalytique::VueDuCode(QLatin1String(c.Code)), c.Vue) << c.Code;
}

// The dossier behind each window test: one axis with two sections, a charge of 1000 fully
// allocated to ATE and a sale of 400 left unallocated. Most of the expected counts and status
// lines come from these two pieces.
class ComptaAnalytique : public ComptaAnalytSuiviTest {
protected:
    void SetUp() override {
        ComptaAnalytSuiviTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns to this method without ending it.
        // Without this test the lines below would go on with a fixture that is not ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        FAxe = Axe("CENTRES");
        FAtelier = Section(FAxe, "ATE");
        FCommercial = Section(FAxe, "COM");
        // 611, 701 and 723 are made analytic, 331 is not. The first two serve the pieces below,
        // the last two the work-in-progress draft.
        for (const char *c : {"611", "701", "331", "723"})
            Compte(c, c[0] == '6' || c[0] == '7');
        Compte("512", false);
        // As in the SQL tests, the ids follow the order of the lines: FCharge[0] is the 611 entry
        // and FVente[1] the 701 entry.
        FCharge = Piece("2026-02-10", {{"611", 1000, 0}, {"512", 0, 1000}});
        FVente = Piece("2026-03-05", {{"512", 400, 0}, {"701", 0, 400}});
        // The sale is left out, which makes it the single row of the control list and the 400.00
        // not allocated in the balance.
        Ventiler(FCharge[0], FAxe, QStringLiteral("[%1]").arg(LigneVentilation(FAtelier, "1000")));
    }
    void TearDown() override {
        // Windows that a test left open, for instance after a failed ASSERT, are found among the
        // top-level widgets and marked for deletion.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (dynamic_cast<TFoComptaAnalytique *>(w))
                w->deleteLater();
        // deleteLater acts when the event loop runs, and no loop runs here. Sending the deferred
        // deletions by hand destroys the windows before the base fixture is taken down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ComptaAnalytSuiviTest::TearDown();
    }
    // Opens the window the way the application does, through the form registry with the view's
    // code as a parameter. It returns null when the form is not the expected one, so callers check
    // the result before using it.
    TFrComptaAnalytique *Ouvrir(const QString &AVue) {
        auto *w = dynamic_cast<TFoComptaAnalytique *>(Formes().execute(
            FormeClasseOf<TFoComptaAnalytique>(), RemplirParametresCompta(TGUID::Empty(), AVue)));
        if (!w)
            return nullptr;
        TFrComptaAnalytique *f = w->Analytique();
        // Opening a piece is replaced by a note "piece@period" in FOuvertes: the tests can check
        // what would be opened without another window appearing.
        f->OuvreurPiece = [this](QWidget *, const TGUID &APiece, const TGUID &APeriode) {
            FOuvertes << Norme(GuidToText(APiece) + QLatin1Char('@') + GuidToText(APeriode));
        };
        // The ledger loads in the background, so the first load is waited for here and the tests
        // start from a filled list.
        f->AttendreChargement();
        return f;
    }
    // Counts the records held by the grid's controller, which are those of the last answer shown.
    static int Lignes(TFrComptaAnalytique *f) { return f->view()->DataController()->RecordCount(); }
    static QString Cellule(TFrComptaAnalytique *f, const char *AChamp, int ALigne = 0) {
        return f->view()->GetValueByColName(QLatin1String(AChamp), ALigne).toString();
    }
    // The actions work on the focused record, so a test has to set it before it calls them.
    static void Focaliser(TFrComptaAnalytique *f, int ALigne) {
        f->view()->DataController()->SetFocusedRecordIndex(ALigne);
    }
    // The statement's parameters after the last refresh: "name=value" ("name=null").
    static QString Parametres(TFrComptaAnalytique *f) {
        // Reads what was really bound to the statement. A null parameter shows as "null" and an
        // empty text as nothing after the equals sign, because the views use both and they must
        // not be confused.
        QStringList r;
        TKvPgParams &p = f->view()->Params();
        for (int i = 0; i < p.Count(); ++i)
            r << p[i]->Name() + QLatin1Char('=') +
                     (p[i]->IsNull() ? QStringLiteral("null") : p[i]->AsString());
        return Norme(r.join(QLatin1Char(' ')));
    }
    // GUIDs written the system's way (lower case, no braces), whatever form they came in.
    static QString Norme(QString ATexte) {
        // Lower-casing applies to the whole text, so both sides of a comparison have to go through
        // this function.
        return ATexte.toLower().remove(QLatin1Char('{')).remove(QLatin1Char('}'));
    }
    // The view chosen, its load (in the background for the ledger) waited for.
    static void ChoisirVue(TFrComptaAnalytique *f, int AVue) {
        // Changing the index is what triggers the load, as a user's choice would; the wait does
        // nothing harmful for the views that are read at once.
        f->cbVue()->SetItemIndex(AVue);
        f->AttendreChargement();
    }
    void SansSection(TFrComptaAnalytique *f) {
        // Item 0 is "(Toutes les sections)", that is, no section chosen.
        f->cbSection()->SetItemIndex(0);
        f->AttendreChargement();
    }
    void ChoisirSection(TFrComptaAnalytique *f, const QString &ASection) {
        // The position in Sections() is used directly as the index in the combo, so the two lists
        // must keep the same order and the same first entry.
        f->cbSection()->SetItemIndex(int(f->Sections().indexOf(TextToGuid(ASection))));
        f->AttendreChargement();
    }

    // Ids as text: the axis, its two sections, and the entries of the two pieces.
    QString FAxe, FAtelier, FCommercial;
    QStringList FCharge, FVente;
    // The pieces the window asked to open, in order, filled by the callback set in Ouvrir.
    QStringList FOuvertes;
};

// Each code is opened in a window of its own, and the visible controls and column captions are
// compared as joined text, so an extra item fails as surely as a missing one.
TEST_F(ComptaAnalytique, EachViewShowsItsControlsAndColumns) {
    // Set before the first window opens, so that a message shown during opening is caught too; the
    // last line of the test expects none.
    TScriptedPrompts prompts;
    struct TCas {
        const char *Code;
        const char *Controles;
        const char *Colonnes;
        bool Option;
    };
    // A null column list skips the comparison of the columns: the unknown code is there to show
    // that the balance's controls appear. The ledger is the one view that opens with its option
    // checked.
    const TCas cas[] = {
        {"balance", "itmAxe itmOption",
         "Code section|Section analytique|Nature|Débit|Crédit|Charges (cl. 6)|Produits (cl. 7)|Résultat|"
         "Reçu (dévers.)|Cédé (dévers.)",
         false},
        {"GRAND_LIVRE", "itmAxe itmSection itmOption itmPiece",
         "Section|Compte et libellé|Origine|Date comptable|Pièce|Débit|Crédit|Solde cumulé|%|Document", true},
        {"non_ventilees", "itmAxe itmSection itmPiece itmVentiler",
         "Compte|Libellé écriture|Compte libellé|Date comptable|Pièce|Débit|Crédit|Ventilé D|Ventilé C",
         false},
        {"cout_revient", "itmAxe itmEncours",
         "N° Production|Désignation|Qté produite|Date prod.|Matières|Charges prod.|MOD / Paie (63)|"
         "Indirects dév.|Coût complet|Coût unitaire|Autres analyt.",
         false},
        {"rapprochement_prod", "itmEncours",
         "N° Production|Désignation|Catégorie|Date prod.|Matières prod.|Conso. 60x|Écart mat.|Entrée stock|"
         "Stock 35x compta|Écart stock|Écart charges",
         false},
        {"budget", "itmAxe itmSection itmBudget",
         "Code section|Section|Nature|Budget charges|Réalisé charges|Écart charges|Conso. %|Budget produits|"
         "Réalisé produits|Résultat réalisé",
         false},
        {"inconnue", "itmAxe itmOption", nullptr, false},
    };
    // The expected texts name the controls in this order, because the visible ones are collected
    // by walking through this list.
    const QStringList controles{QStringLiteral("itmAxe"),      QStringLiteral("itmSection"),
                                QStringLiteral("itmOption"),   QStringLiteral("itmPiece"),
                                QStringLiteral("itmVentiler"), QStringLiteral("itmBudget"),
                                QStringLiteral("itmEncours")};
    for (const TCas &c : cas) {
        SCOPED_TRACE(c.Code);
        TFrComptaAnalytique *f = Ouvrir(QLatin1String(c.Code));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->window()->windowTitle(), QStringLiteral("Comptabilité — analytique et production"));
        QStringList vus;
        // Hidden controls are skipped instead of looked up as missing: the same layout items exist
        // in each view and the view decides which ones show.
        for (const QString &i : controles)
            if (f->Item(i)->Visible())
                vus << i;
        EXPECT_EQ(vus.join(u' '), QLatin1String(c.Controles));
        QStringList colonnes;
        // The grid keeps one set of columns for all the views, so the hidden ones must be filtered
        // out before the captions are compared.
        for (int i = 0; i < f->view()->ColumnCount(); ++i)
            if (f->view()->Columns(i)->Visible())
                colonnes << f->view()->Columns(i)->Caption();
        if (c.Colonnes) {
            EXPECT_EQ(colonnes.join(u'|'), QString::fromUtf8(c.Colonnes));
        }
        // The option box is set by the opening view and kept when the view changes.
        EXPECT_EQ(f->chOption()->isChecked(), c.Option);
        // Moves to the next view and wraps round from the last to the first. The option must keep
        // its value, although opening that next view directly could have set another one.
        ChoisirVue(f, (f->Vue() + 1) % TFrComptaAnalytique::NombreVues);
        EXPECT_EQ(f->chOption()->isChecked(), c.Option);
        // Deleted at once, so the next code is tested on a new window and not on the state this
        // one leaves.
        delete f->window();
    }
    // The ledger's "Document" shows text; the balance's measure in that column is an amount.
    TFrComptaAnalytique *f = Ouvrir(QStringLiteral("grand_livre"));
    // The column's name is built from the name of the grid, hence the prefix. The same column
    // object is followed through both views: its caption and alignment change, not the object.
    TGridColumn *m5 = f->view()->FindColumn(f->view()->objectName() + QStringLiteral("COL_M5"));
    EXPECT_EQ(m5->Caption(), QStringLiteral("Document"));
    EXPECT_EQ(m5->Alignment(), TGridAlign::Left);
    ChoisirVue(f, TFrComptaAnalytique::VueBalance);
    EXPECT_EQ(m5->Alignment(), TGridAlign::Right);
    EXPECT_TRUE(prompts.Asked().isEmpty());
}

// One window goes through the views in turn, so the test also shows that dates, section and option
// left by one view reach the next with the right parameters.
TEST_F(ComptaAnalytique, ParametersStatusAndSectionChangeByView) {
    TScriptedPrompts prompts;
    TFrComptaAnalytique *f = Ouvrir(QStringLiteral("balance"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Axes().size(), 1);
    EXPECT_EQ(f->cbAxe()->ItemText(0), QStringLiteral("CENTRES — Axe CENTRES"));
    EXPECT_EQ(f->cbSection()->ItemText(0), QStringLiteral("(Toutes les sections)"));
    // The entry for all the sections, then ATE and COM.
    EXPECT_EQ(f->cbSection()->ItemCount(), 3);
    const QString periode = QLatin1String(POuvert);
    // Dates that are not set go as empty text, not as null.
    EXPECT_EQ(
        Parametres(f),
        Norme(QStringLiteral("periode=%1 axe=%2 debut= fin= avec_deversement=false").arg(periode, FAxe)));
    // The allocated charge gives 1 000.00 and a result of -1 000.00. The sale has no allocation,
    // so it adds nothing to the products and appears as the 400.00 not allocated.
    EXPECT_EQ(
        f->lbEtat()->text(),
        QStringLiteral("Charges : 1 000.00 DA | Produits : 0.00 DA | Résultat : -1 000.00 DA | Non ventilé "
                       "(écart compta générale) : 400.00 DA"));
    EXPECT_EQ(Cellule(f, "col_m1"), QStringLiteral("1000.00"));

    // A start date goes as text; the ledger sends the section and its option.
    f->Datedeb()->SetDate(EncodeDate(2026, 3, 1));
    // The refresh that follows a change of date is posted and not run at once; without sending the
    // posted events, the parameters read below would still be the old ones.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Parametres(f),
              Norme(QStringLiteral("periode=%1 axe=%2 debut=2026-03-01 fin= avec_deversement=false")
                        .arg(periode, FAxe)));
    // Clearing the date must bring the empty text back, which the ledger's parameters confirm
    // next.
    f->Datedeb()->SetDate(NullDate);
    QCoreApplication::sendPostedEvents();
    ChoisirVue(f, TFrComptaAnalytique::VueGrandLivre);
    // With no section chosen the parameter is null, whereas the dates are empty text. The option
    // is false because the window was opened on the balance and keeps its box unchecked.
    EXPECT_EQ(Parametres(f),
              Norme(QStringLiteral("periode=%1 axe=%2 section=null debut= fin= inclure_enfants=false")
                        .arg(periode, FAxe)));
    // One movement: the charge allocated to ATE. The thousands are separated by a blank in the
    // status line but not in the cells of the grid.
    EXPECT_EQ(
        f->lbEtat()->text(),
        QStringLiteral("1 mouvement(s) analytique(s) — Total Débit : 1 000.00 DA | Total Crédit : 0.00 DA"));
    EXPECT_EQ(Cellule(f, "col_libelle"), QStringLiteral("611 - Ligne 1"));
    EXPECT_EQ(Cellule(f, "col_date"), QStringLiteral("10/02/2026"));

    // In the ledger a section change refreshes; in the control list and the budgets it does not.
    f->lbEtat()->setText(QStringLiteral("marque"));
    ChoisirSection(f, FCommercial);
    // COM has no allocation yet: an empty list gets this sentence in place of the totals.
    EXPECT_EQ(f->lbEtat()->text(), QStringLiteral("Aucune ligne pour les critères sélectionnés."));
    EXPECT_EQ(Parametres(f),
              Norme(QStringLiteral("periode=%1 axe=%2 section=%3 debut= fin= inclure_enfants=false")
                        .arg(periode, FAxe, FCommercial)));
    // In these two views the section is the target of an action and not a filter, so choosing one
    // leaves the list alone. Going back to all the sections is tested as well, since it takes the
    // same path.
    for (int vue : {int(TFrComptaAnalytique::VueNonVentilees), int(TFrComptaAnalytique::VueBudget)}) {
        ChoisirVue(f, vue);
        f->lbEtat()->setText(QStringLiteral("marque"));
        ChoisirSection(f, FAtelier);
        EXPECT_EQ(f->lbEtat()->text(), QStringLiteral("marque")) << vue;
        SansSection(f);
        EXPECT_EQ(f->lbEtat()->text(), QStringLiteral("marque")) << vue;
    }
    // An explicit refresh is needed here to replace the marker, because the section changes above
    // did not cause one.
    f->Charger();
    EXPECT_EQ(Parametres(f), Norme(QStringLiteral("periode=%1 axe=%2").arg(periode, FAxe))); // no dates
    EXPECT_EQ(f->lbEtat()->text(), QStringLiteral("2 section(s) suivie(s) en budget annuel."));
    ChoisirVue(f, TFrComptaAnalytique::VueNonVentilees);
    // The sale of 400 is the one entry left to allocate.
    EXPECT_EQ(f->lbEtat()->text(), QStringLiteral("1 écriture(s) analytique(s) à ventiler sur cet axe."));
    ChoisirVue(f, TFrComptaAnalytique::VueRapprochement);
    // This view has no axis parameter at all, which is why it can also run on a dossier without
    // one.
    EXPECT_EQ(Parametres(f), Norme(QStringLiteral("periode=%1 debut= fin=").arg(periode)));
    EXPECT_EQ(f->lbEtat()->text(), QStringLiteral("Aucune ligne pour les critères sélectionnés."));
    EXPECT_TRUE(prompts.Asked().isEmpty());
}

// Four views cannot work without an axis and say so in the status line, with no message box. The
// production cost and the reconciliation still read the production documents.
TEST_F(ComptaAnalytique, WithoutAnActiveAxisOnlyTheProductionViewsRun) {
    TScriptedPrompts prompts;
    // Done before a window opens, since the list of axes is filled when it does.
    db->ExecuteDirect(QStringLiteral("UPDATE compta_analyt_axes SET actif = false"));
    const QString prod = Production("PRD1", "2026-03-01");
    // Material consumption of 250 on the record, the amount expected in the first measure of the
    // cost view.
    LigneProduction(DocumentProduction(prod, 9, "2026-03-01"), -9, 5, 250);
    const QString sansAxe = QStringLiteral(
        "Aucun axe analytique actif. Créez-en un dans Paramètres → Comptabilité → Comptabilité analytique.");
    for (const char *code : {"balance", "grand_livre", "non_ventilees", "budget"}) {
        TFrComptaAnalytique *f = Ouvrir(QLatin1String(code));
        ASSERT_NE(f, nullptr) << code;
        EXPECT_EQ(f->cbAxe()->ItemCount(), 0) << code;
        // The entry for all the sections remains although there is no axis to take sections from,
        // so index 0 stays valid.
        EXPECT_EQ(f->cbSection()->ItemCount(), 1) << code;
        EXPECT_EQ(Lignes(f), 0) << code;
        EXPECT_EQ(f->lbEtat()->text(), sansAxe) << code;
        delete f->window();
    }
    TFrComptaAnalytique *f = Ouvrir(QStringLiteral("cout_revient"));
    // The missing axis goes as null, which the server function reads as a cost from the documents
    // alone.
    EXPECT_EQ(Parametres(f),
              Norme(QStringLiteral("periode=%1 axe=null debut= fin=").arg(QLatin1String(POuvert))));
    ASSERT_EQ(Lignes(f), 1);
    EXPECT_EQ(Cellule(f, "col_m1"), QStringLiteral("250.00"));
    EXPECT_EQ(f->lbEtat()->text(),
              QStringLiteral("1 fiche(s) de production analysée(s) en coût de revient complet."));
    ChoisirVue(f, TFrComptaAnalytique::VueRapprochement);
    EXPECT_EQ(f->lbEtat()->text(),
              QStringLiteral("1 fiche(s) de production rapprochée(s) avec la comptabilité."));
    EXPECT_TRUE(prompts.Asked().isEmpty());
}

// The path from the control list to the ledger: refused without a section, then allocated, and the
// same entry found again as a movement whose piece can be opened.
TEST_F(ComptaAnalytique, AllocatingTheFocusedEntryToTheChosenSection) {
    TFrComptaAnalytique *f = Ouvrir(QStringLiteral("non_ventilees"));
    ASSERT_EQ(Lignes(f), 1);
    // The allocation applies to the focused row; with it set, the missing section is the one thing
    // wrong in the first attempt.
    Focaliser(f, 0);
    {
        // "(Toutes les sections)": a message and nothing written.
        TScriptedPrompts prompts({TPromptResult::OK});
        f->VentilerSelection();
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Information);
        EXPECT_EQ(prompts.Asked()[0].Text,
                  QStringLiteral(
                      "Choisissez d'abord une section analytique dans la liste Section avant de ventiler."));
    }
    // The 1 is the allocation made in SetUp, so the refused action added none.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM compta_analyt_ventilations")), QStringLiteral("1"));
    // The section as upper-case text: the server reads it, the entry leaves the list.
    TScriptedPrompts prompts;
    ChoisirSection(f, FCommercial);
    f->VentilerSelection();
    EXPECT_TRUE(prompts.Asked().isEmpty());
    // The whole 400 of the entry is allocated on its credit side, with the origin and the reason
    // that the window supplies.
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT s.code || ' ' || v.credit || ' ' || v.origine || ' ' || v.motif FROM "
                              "compta_analyt_ventilations v JOIN compta_analyt_sections s ON s.id = "
                              "v.section_id WHERE v.ecriture_id = '%1'")
                   .arg(FVente[1])),
        QStringLiteral("COM 400.00 saisie Ventilation depuis le contrôle analytique"));
    // The list was refreshed by the action itself: the test calls no load in between.
    EXPECT_EQ(Lignes(f), 0);
    EXPECT_EQ(f->lbEtat()->text(), QStringLiteral("Aucune ligne pour les critères sélectionnés."));

    // The piece of a ledger line (the section stays chosen) opens with the window's period; a
    // double click does the same.
    ChoisirVue(f, TFrComptaAnalytique::VueGrandLivre);
    // The section chosen for the allocation also filters the ledger, so the row is the sale on COM
    // and not the charge on ATE.
    ASSERT_EQ(Lignes(f), 1);
    Focaliser(f, 0);
    // The button and the double click are both tried on the same row, hence the two equal entries
    // expected in FOuvertes.
    f->btPiece()->click();
    f->OuvrirEnregistrement(Qt::LeftButton);
    const QString piece =
        Valeur(QStringLiteral("SELECT piece_id FROM comptaecritures WHERE id = '%1'").arg(FVente[1]));
    EXPECT_EQ(FOuvertes, QStringList({Norme(piece + QLatin1Char('@') + QLatin1String(POuvert)),
                                      Norme(piece + QLatin1Char('@') + QLatin1String(POuvert))}));
    // Outside the ledger and the control list a double click opens nothing.
    ChoisirVue(f, TFrComptaAnalytique::VueBalance);
    Focaliser(f, 0);
    f->OuvrirEnregistrement(Qt::LeftButton);
    // The count is still the two openings from the ledger.
    EXPECT_EQ(FOuvertes.size(), 2);
}

// Goes through the ways the entry can end: no section, each of the two prompts cancelled, two
// amounts accepted, and an amount the server refuses.
TEST_F(ComptaAnalytique, AnnualBudgetFromTwoPrompts) {
    TFrComptaAnalytique *f = Ouvrir(QStringLiteral("budget"));
    ASSERT_EQ(Lignes(f), 2);
    // Charges, products and number of rows in one text. coalesce gives "0/0/0" on an empty table,
    // where a sum would be null and make the whole text null.
    const QString budget =
        QStringLiteral("SELECT coalesce(sum(charge), 0) || '/' || coalesce(sum(produit), 0) || '/' "
                       "|| count(*) FROM compta_analyt_budgets");
    {
        // Neither a chosen section nor a row.
        f->view()->CloseSql();
        TScriptedPrompts prompts({TPromptResult::OK});
        f->SaisirBudget();
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Text,
                  QStringLiteral("Sélectionnez une section analytique pour saisir son budget annuel."));
    }
    ChoisirSection(f, FAtelier);
    // Pass 0 cancels the first prompt. Pass 1 answers 100 to the first and cancels the second.
    // Both must write nothing: an amount of charges is not stored without the answer for the
    // products.
    for (int annule : {0, 1}) {
        TScriptedPrompts prompts;
        if (annule == 1) {
            prompts.Add(TPromptResult::OK);
            prompts.AddText(QStringLiteral("100"));
        }
        prompts.Add(TPromptResult::Cancel);
        f->SaisirBudget();
        EXPECT_EQ(prompts.Asked().size(), annule + 1);
        EXPECT_EQ(prompts.Asked()[0].Caption, QStringLiteral("Budget annuel analytique"));
        EXPECT_EQ(Valeur(budget), QStringLiteral("0/0/0")) << annule;
    }
    // The separator in force, the two texts typed, and what the table must hold afterwards.
    struct TCas {
        char Sep;
        const char *Charges;
        const char *Produits;
        const char *Stocke;
    };
    // The point is read under both settings, and "abc" counts as 0 instead of stopping the entry.
    // There are still twelve rows after the second case, since the new budget takes the place of
    // the first.
    const TCas cas[] = {
        {',', "1500.5", "abc", "1500.50/0.00/12"},
        {'.', "1500.5", "120", "1500.50/120.00/12"},
    };
    for (const TCas &c : cas) {
        TSeparateurAnalyt sep{QLatin1Char(c.Sep)};
        TScriptedPrompts prompts({TPromptResult::OK, TPromptResult::OK});
        prompts.AddText(QLatin1String(c.Charges));
        prompts.AddText(QLatin1String(c.Produits));
        f->SaisirBudget();
        ASSERT_EQ(prompts.Asked().size(), 2) << c.Sep;
        EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("Montant annuel des charges (DA) :"));
        EXPECT_EQ(prompts.Asked()[1].Text, QStringLiteral("Montant annuel des produits (DA) :"));
        EXPECT_EQ(Valeur(budget), QLatin1String(c.Stocke)) << c.Sep;
    }
    // The grid shows the new amount without a refresh asked by the test.
    EXPECT_EQ(Cellule(f, "col_m1"), QStringLiteral("1500.50"));
    // A negative amount is the server's to refuse.
    TScriptedPrompts prompts({TPromptResult::OK, TPromptResult::OK, TPromptResult::OK});
    prompts.AddText(QStringLiteral("-5"));
    prompts.AddText(QStringLiteral("0"));
    // The wrapper turns the server's refusal into an error prompt. Called bare, the action would
    // let the failure out into the test.
    ExecuterActionCompta([&] { f->SaisirBudget(); });
    ASSERT_EQ(prompts.Asked().size(), 3);
    EXPECT_EQ(prompts.Asked()[2].Kind, TPromptKind::Error);
    EXPECT_EQ(prompts.Asked()[2].Text, QStringLiteral("Un budget annuel ne peut pas être négatif."));
}

// The same action is taken through each of its outcomes in turn: nothing to value, question
// declined, no journal to post to, and then a draft generated and opened.
TEST_F(ComptaAnalytique, WorkInProgressAsksThenGeneratesAndOpensTheDraft) {
    const QString prod = Production("PRD1", "2026-05-01");
    const QString doc = DocumentProduction(prod, 9, "2026-05-02");
    // Materials of 2000 and nothing put into stock: the whole amount is in progress.
    LigneProduction(doc, -9, 10, 2000);
    OrdreFabrication(doc, 2);
    TFrComptaAnalytique *f = Ouvrir(QStringLiteral("cout_revient"));
    ASSERT_NE(f, nullptr);
    // The current date is replaced by April 30, two days before the production document, so the
    // result does not depend on the day the test runs.
    f->Aujourdhui = [] { return QDate(2026, 4, 30); };
    {
        // Nothing made by the valuation date (today without an end date).
        TScriptedPrompts prompts({TPromptResult::OK});
        f->CalculerEncoursProd();
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Text,
                  QStringLiteral("Aucun en-cours de production non clôturé valorisable au 2026-04-30."));
    }
    // From here the end date of the window takes the place of today as the valuation date.
    f->DateFin()->SetDate(EncodeDate(2026, 6, 30));
    QCoreApplication::sendPostedEvents();
    const QString question = QStringLiteral(
        "En-cours de production détectés au 2026-06-30 : 1 fiche(s) pour un total de 2000.00 DA.\n"
        "Voulez-vous générer le brouillon comptable d'en-cours (Débit 331 / Crédit 723) ?");
    {
        // Answering No ends the action after one prompt; no second message follows.
        TScriptedPrompts prompts({TPromptResult::No});
        f->CalculerEncoursProd();
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Text, question);
        EXPECT_EQ(prompts.Asked()[0].Buttons, pbYesNo);
    }
    {
        // Yes leads to the search for a journal. None exists at this point of the test, hence the
        // second prompt, which is a message to acknowledge.
        TScriptedPrompts prompts({TPromptResult::Yes, TPromptResult::OK});
        f->CalculerEncoursProd();
        ASSERT_EQ(prompts.Asked().size(), 2);
        EXPECT_EQ(prompts.Asked()[1].Text,
                  QStringLiteral(
                      "Aucun journal Stocks (type 10) ou Opérations diverses (type 5) n'est configuré."));
    }
    // Neither declining nor the missing journal has left a draft behind.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM comptapieces WHERE libelle LIKE 'En-cours%'")),
              QStringLiteral("0"));
    // Two journals of kind 5: the smallest code; a kind 10 comes before them (next test date).
    const QString odB = Journal("ODB", 5);
    Journal("ODC", 5);
    QString stk;
    for (int i = 0; i < 2; ++i) {
        if (i == 1) {
            stk = Journal("STK", 10);
            // A new date is needed because a valuation date that already has its draft is refused.
            f->DateFin()->SetDate(EncodeDate(2026, 7, 31));
            QCoreApplication::sendPostedEvents();
        }
        // Emptied for each pass, so that the single opening expected below belongs to this draft.
        FOuvertes.clear();
        TScriptedPrompts prompts({TPromptResult::Yes});
        f->CalculerEncoursProd();
        EXPECT_EQ(prompts.Asked().size(), 1);
        const QString date = i == 0 ? QStringLiteral("2026-06-30") : QStringLiteral("2026-07-31");
        // Id and journal are read together as "id@journal". The date tells the draft of this pass
        // from the other one, and from the reversal dated the day after.
        const QString piece =
            Valeur(QStringLiteral(
                       "SELECT id::text || '@' || journal_id FROM comptapieces WHERE date_comptable = '%1' "
                       "AND libelle LIKE 'En-cours%'")
                       .arg(date));
        ASSERT_EQ(FOuvertes.size(), 1);
        // The draft is opened with the period of the window, in the same "piece@period" form that
        // the callback writes.
        EXPECT_EQ(FOuvertes[0], Norme(piece.section(u'@', 0, 0) + QLatin1Char('@') + QLatin1String(POuvert)));
        EXPECT_EQ(Norme(piece.section(u'@', 1, 1)), Norme(i == 0 ? odB : stk));
    }
}

// Follows a load sent and not awaited through its three possible endings: cancelled by the user,
// replaced by a newer load, or dropped by a view that is read at once.
TEST_F(ComptaAnalytique, TheLedgerLoadsAliveAndCanBeCancelled) {
    TScriptedPrompts prompts;
    TFrComptaAnalytique *f = Ouvrir(QStringLiteral("grand_livre"));
    ASSERT_EQ(Lignes(f), 1);
    EXPECT_TRUE(f->Item(QStringLiteral("itmAnnuler"))->Visible());
    // The cancel button is shown in the ledger but stays disabled while nothing is loading.
    EXPECT_FALSE(f->btAnnuler()->isEnabled());
    EXPECT_EQ(f->cursor().shape(), Qt::ArrowCursor);

    // Sent, not waited for: the window shows it waits, the rows of before stay until the answer.
    f->Charger();
    ASSERT_TRUE(f->EnChargement());
    EXPECT_EQ(f->cursor().shape(), Qt::WaitCursor);
    EXPECT_TRUE(f->btAnnuler()->isEnabled());
    EXPECT_EQ(f->lbEtat()->text(), QStringLiteral("Chargement des mouvements analytiques…"));
    EXPECT_EQ(Lignes(f), 1);

    // Cancelled: the statement stops on the server and the connection is free at once.
    f->btAnnuler()->click();
    // The state changes within the click itself, with no need to wait for the server's answer.
    EXPECT_FALSE(f->EnChargement());
    EXPECT_EQ(f->cursor().shape(), Qt::ArrowCursor);
    EXPECT_FALSE(f->btAnnuler()->isEnabled());
    EXPECT_EQ(f->lbEtat()->text(),
              QStringLiteral("Chargement annulé : actualisez pour relancer la consultation."));
    QCoreApplication::processEvents(); // an answer that came anyway is not shown
    // Cancelling empties the list, whereas waiting kept the old rows: what is on screen cannot be
    // taken for the result of the load that was stopped.
    EXPECT_EQ(Lignes(f), 0);
    // A plain statement on the fixture's connection must go through, which it could not do with a
    // query still pending there.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT 'libre'")), QStringLiteral("libre"));

    // A refresh while one waits replaces it; a view read at once drops it.
    f->Charger();
    ChoisirSection(f, FAtelier);
    EXPECT_EQ(Lignes(f), 1);
    EXPECT_EQ(
        f->lbEtat()->text(),
        QStringLiteral("1 mouvement(s) analytique(s) — Total Débit : 1 000.00 DA | Total Crédit : 0.00 DA"));
    f->Charger();
    // The balance is read directly, so the ledger's pending answer has to be given up first.
    ChoisirVue(f, TFrComptaAnalytique::VueBalance);
    EXPECT_FALSE(f->EnChargement());
    EXPECT_FALSE(f->Item(QStringLiteral("itmAnnuler"))->Visible());
    EXPECT_EQ(Lignes(f), 2);
    // Gives a late answer of the ledger the chance to arrive; the balance's first row must still
    // be there afterwards.
    QCoreApplication::processEvents();
    EXPECT_EQ(Cellule(f, "col_code"), QStringLiteral("ATE"));
    EXPECT_TRUE(prompts.Asked().isEmpty());
}

// The window must not mix two views: when the new one cannot be read, rows, status line and
// statement all stay those of the view before.
TEST_F(ComptaAnalytique, FailedRefreshAndMissingRightLeaveTheListAsItWas) {
    TFrComptaAnalytique *f = Ouvrir(QStringLiteral("balance"));
    ASSERT_EQ(Lignes(f), 2);
    // Kept before the right is withdrawn, to be compared after the failed change of view.
    const QString etat = f->lbEtat()->text();
    const QStringList sql = f->view()->GetSQL();
    // Withdrawn while the window is already open, so the refusal comes with the next read and not
    // at opening.
    Acces(QStringLiteral(R"({"comptabilite.consulter": false})"));
    {
        TScriptedPrompts prompts({TPromptResult::OK});
        // The failure is shown as an error prompt by the window itself; the test needs no wrapper
        // around the change of view.
        ChoisirVue(f, TFrComptaAnalytique::VueGrandLivre);
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Error);
        EXPECT_EQ(prompts.Asked()[0].Text,
                  QStringLiteral("Consultation comptable interdite pour ce groupe."));
    }
    EXPECT_EQ(Lignes(f), 2);
    EXPECT_EQ(Cellule(f, "col_code"), QStringLiteral("ATE"));
    EXPECT_EQ(f->lbEtat()->text(), etat);
    // The statement is put back too: a later refresh or export from the grid would otherwise run
    // the refused ledger query under the balance's columns.
    EXPECT_EQ(f->view()->GetSQL(), sql);

    // A group that may consult but not generate: the three actions are off and refused.
    Acces(QStringLiteral(R"({"comptabilite.generer": false})"));
    for (const char *code : {"non_ventilees", "budget", "cout_revient"}) {
        TFrComptaAnalytique *g = Ouvrir(QLatin1String(code));
        ASSERT_NE(g, nullptr) << code;
        // The three buttons are checked in each view, whether or not that view shows them.
        EXPECT_FALSE(g->btVentiler()->isEnabled());
        EXPECT_FALSE(g->btBudget()->isEnabled());
        EXPECT_FALSE(g->btEncours()->isEnabled());
        // A focused row rules out an answer about a missing selection, so the right is what the
        // action runs into.
        Focaliser(g, 0);
        TScriptedPrompts prompts({TPromptResult::OK});
        // The actions are called directly because a disabled button would not pass a click on; the
        // right is checked behind the buttons as well.
        ExecuterActionCompta([&] {
            g->VentilerSelection();
            g->SaisirBudget();
            g->CalculerEncoursProd();
        });
        ASSERT_EQ(prompts.Asked().size(), 1) << code;
        EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("Génération comptable non autorisée.")) << code;
        delete g->window();
    }
}

} // namespace

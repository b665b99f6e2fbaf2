// The pay slip editor and the pay book over a real dossier with the demo payroll reference,
// offscreen, every message box answered by a script.

#include "payroll/run/PaieFiche.h"
#include "payroll/run/PaieLivre.h"
#include "tests/payroll/PaieFichesFixture.h"

#include "framework/documents/DocInfoParams.h"
#include "framework/documents/Docs.h"
#include "kit/Kv7PgSqlGridView.h"
#include "kit/Kv7PrintGrid.h"
#include "platform/DateTime.h"
#include "platform/FormatFloat.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridTableView.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/Fakes.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

using namespace PaieFichesTest;

namespace {

// Each test gets one employee, amrani, with a June 2025 slip that has not been computed. Message
// boxes are answered by invites, so a test can read afterwards what was asked. Windows go into
// fenetres and are destroyed in TearDown, so the frame pointers returned by Ouvrir and Livre are
// valid only until the test ends.
class PaieFicheFenetre : public PaieFichesBase {
protected:
    void SetUp() override {
        PaieFichesBase::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be tested here before anything touches the dossier.
        if (IsSkipped() || HasFatalFailure())
            return;
        FApercu = ApercuRapport();
        // Report previews go through this replaceable hook. The replacement opens no window and
        // only records the page count, so a print of four pages adds a single 4 to Apercus. It
        // captures this, which is why TearDown must put the former hook back before the fixture
        // dies.
        ApercuRapport() = [this](const TRptPreparedPages &APages, const QString &, QWidget *) {
            Apercus.push_back(APages.size());
        };
        amrani = Employe("AMRANI", {{"2020-01-01", "", 60000}});
        fiche = Fiche(amrani, "2025-06-01");
    }
    void TearDown() override {
        ApercuRapport() = FApercu;
        // The list holds QPointers: a window already destroyed reads as null, and deleting null
        // does nothing. Windows go before the base TearDown, with the events still queued handled
        // in between.
        for (QWidget *w : fenetres)
            delete w;
        QCoreApplication::processEvents();
        PaieFichesBase::TearDown();
    }

    // Opens the editor on a document id and returns its frame. The window keeps ownership of the
    // frame, so callers must not delete it.
    TFrKvPaieFiche *Ouvrir(const QString &AFiche) {
        TDocInfoParams info;
        info.SetId(G(AFiche));
        auto *w = TFoBase::Create<TFoKvPaieFiche>(nullptr, &info, false, InfoParamsClassOf<TDocInfoParams>());
        fenetres << w;
        return w->Frame();
    }
    // Opens the pay book on June 2025 alone unless ARemplir changes the parameters, which it does
    // before the window is created. TerminerChargement runs before returning, so callers see the
    // finished first list.
    TFrKvPaieLivre *Livre(const std::function<void(TPaieLivreInfoParams &)> &ARemplir = {}) {
        TPaieLivreInfoParams info;
        info.Du = DateTime::EncodeDate(2025, 6, 1);
        info.Au = DateTime::EncodeDate(2025, 6, 1);
        if (ARemplir)
            ARemplir(info);
        auto *w =
            TFoBase::Create<TFoKvPaieLivre>(nullptr, &info, false, InfoParamsClassOf<TPaieLivreInfoParams>());
        fenetres << w;
        TFrKvPaieLivre *f = w->Frame();
        f->TerminerChargement();
        return f;
    }
    // Fills a new entry through the dataset, as the grid would, but does not post it. A null ACode
    // or an invalid QVariant leaves its field null, which lets a test build an incomplete entry; a
    // zero would count as a value given.
    static void Entree(TFrKvPaieFiche *f, const char *ACode, const QVariant &ATaux,
                       const QVariant &AMontant) {
        TKvPgDataSet &s = f->Saisies();
        s.Append();
        if (ACode) {
            // The entry stores the item's id, so the readable code is resolved in the database
            // first.
            auto q =
                TKvPgSql::CreateRead(QStringLiteral("SELECT article_id FROM article_paie WHERE code = '%1'")
                                         .arg(QLatin1String(ACode)),
                                     true);
            q->Execute();
            s.FieldByName(QStringLiteral("article_id"))->SetAsGuid(q->AsUuid(0));
        }
        if (ATaux.isValid())
            s.FieldByName(QStringLiteral("taux"))->SetAsFloat(ATaux.toDouble());
        if (AMontant.isValid())
            s.FieldByName(QStringLiteral("montant"))->SetAsFloat(AMontant.toDouble());
        // Writing to the fields from code is not a user edit, so the modified flag is raised by
        // hand.
        f->SetModifiedByUser(true);
    }
    // Lists the texts in the order they were asked, from invites only. Tests that create their own
    // TScriptedPrompts must read that object instead.
    QStringList Messages() const {
        QStringList r;
        for (const TPromptRequest &q : invites.Asked())
            r << q.Text;
        return r;
    }
    // The months and employees of the pay book's rows.
    static QStringList Rangees(TFrKvPaieLivre *f) {
        QStringList r;
        TKv7PgSqlGridView *v = f->view();
        for (int i = 0; i < v->DataController()->RecordCount(); ++i) {
            // The period cell holds a date number. Only its month is kept, so a July 2025 row of
            // AMRANI becomes "07 AMRANI"; the same month of two different years would give the
            // same label.
            const QString t =
                DateTime::ToQDate(v->DataController()
                                      ->Value(i, v->ColByName(QStringLiteral("PERIODE"))->Index())
                                      .toDouble())
                    .toString(QStringLiteral("MM")) +
                QLatin1Char(' ') +
                v->DataController()->Value(i, v->ColByName(QStringLiteral("NOM"))->Index()).toString();
            // The book has one row per computed pay line, so a slip with three lines would appear
            // three times. Labels keep the order of first appearance, so comparing the result also
            // checks how the list is sorted.
            if (!r.contains(t))
                r << t;
        }
        return r;
    }

    TScriptedPrompts invites;
    TErreursEnregistrees erreurs;
    QList<QPointer<QWidget>> fenetres;
    std::vector<qsizetype> Apercus;
    QString amrani, fiche;

private:
    TApercuRapport FApercu;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Pay slip editor

TEST_F(PaieFicheFenetre, ASlipOpensFromTheRegistryOfDocumentEditors) {
    // ASSERT rather than EXPECT, because the next line dereferences the action. Type 20 is the
    // typex that the pay slip documents carry in these tests.
    ASSERT_NE(Docs().ActionByTypeOper(20), nullptr);
    EXPECT_EQ(Docs().ActionByTypeOper(20)->BaseClasses().ClassName(), QStringLiteral("TFoKvPaieFiche"));
}

TEST_F(PaieFicheFenetre, ADocumentWithoutPayrollHeaderSaysSoAndShowsNothing) {
    const QString doc = GuidToText(TGUID::New());
    // Inserts the document row alone, with no facture_paie row, which is the case the editor has
    // to refuse.
    Exec(QStringLiteral(
             "INSERT INTO facture (id, typex, codecat_id) VALUES ('%1', 20, paie_categorie_fiche())")
             .arg(doc));
    TFrKvPaieFiche *f = Ouvrir(doc);
    const QString texte = QString::fromUtf8("Ce document n'est pas une fiche de paye préparée : utilisez "
                                            "Ressources humaines > Préparation de la paie.");
    EXPECT_EQ(Messages(), QStringList{texte});
    ASSERT_EQ(invites.Asked().size(), 1);
    EXPECT_EQ(invites.Asked().first().Kind, TPromptKind::Error);
    // The same text must appear in the message box and in the state line, so the reason is still
    // readable once the box is closed.
    EXPECT_EQ(f->lbEtat()->text(), texte);
    EXPECT_TRUE(f->InfoParams()->flgError);
    EXPECT_EQ(f->ViewLignes()->DataController()->RecordCount(), 0);
    EXPECT_EQ(f->ViewSaisies()->DataController()->RecordCount(), 0);
    EXPECT_FALSE(f->btRecalculer()->isEnabled());
}

TEST_F(PaieFicheFenetre, TheStateLineAndTheEditingFollowTheComputationAndBothLocks) {
    // The two locks are independent and either one is enough to close the slip. Each locked case
    // therefore sets just one of them, and both expect the same text.
    struct Cas {
        const char *nom;
        bool calculee, verrouDocument, verrouMois;
        const char *etat; // its beginning
    } cas[] = {
        {"à calculer", false, false, false, "Fiche à calculer : utilisez « Enregistrer et recalculer »."},
        {"calculée", true, false, false, "Calculée le "},
        {"document verrouillé, mois ouvert", true, true, false,
         "Fiche verrouillée : le mois est clos pour cet employeur."},
        {"mois verrouillé, document ouvert", true, false, true,
         "Fiche verrouillée : le mois est clos pour cet employeur."},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const QString f0 = Fiche(Employe("BENALI", {{"2020-01-01", "", 50000}}), "2025-06-01");
        if (c.calculee)
            Calculer(f0);
        // A month lock belongs to an employer and a month, not to a slip, so a lock left by
        // another case would also close this one. Clearing the table first makes every case start
        // with the month open. The locks are set after Calculer has run.
        Exec(
            QStringLiteral("UPDATE facture SET verrou = %1 WHERE id = '%2'; DELETE FROM paie_periode_verrou;")
                .arg(c.verrouDocument ? QStringLiteral("true") : QStringLiteral("false"), f0));
        if (c.verrouMois)
            Exec(QStringLiteral(
                     "INSERT INTO paie_periode_verrou (employeur_id, periode) VALUES ('%1', '2025-06-01')")
                     .arg(QLatin1String(Employeur)));
        TFrKvPaieFiche *f = Ouvrir(f0);
        const bool verrou = c.verrouDocument || c.verrouMois;
        EXPECT_TRUE(f->lbEtat()->text().startsWith(QString::fromUtf8(c.etat)))
            << f->lbEtat()->text().toStdString();
        EXPECT_EQ(f->Verrou(), verrou);
        EXPECT_EQ(f->btRecalculer()->isEnabled(), !verrou);
        EXPECT_EQ(f->ViewSaisies()->Navigator().Visible, !verrou);
        EXPECT_EQ(f->ViewSaisies()->OptionsData().Appending, !verrou);
        EXPECT_EQ(f->ViewSaisies()->OptionsData().Editing, !verrou);
        // Computed lines are read-only whether the slip is locked or not; only the entries can be
        // edited.
        EXPECT_FALSE(f->ViewLignes()->OptionsData().Editing);
        // A computed slip without entries has three lines, and one never computed has none.
        EXPECT_EQ(f->ViewLignes()->DataController()->RecordCount(), c.calculee ? 3 : 0);
        // True only for the computed, unlocked case. The computation time cannot be known in
        // advance, so it is read back from the database to the minute and the whole text is
        // compared.
        if (QString::fromUtf8(c.etat).startsWith(QStringLiteral("Calculée"))) {
            const QString quand = Texte(QStringLiteral("SELECT to_char(datecalcul, 'DD/MM/YYYY HH24:MI') "
                                                       "FROM facture_paie WHERE facture_id = '%1'")
                                            .arg(f0));
            EXPECT_EQ(
                f->lbEtat()->text(),
                QStringLiteral("Calculée le ") + quand +
                    QString::fromUtf8(". Un élément saisi ou modifié ne compte qu'après « Enregistrer et "
                                      "recalculer »."));
        }
        EXPECT_TRUE(f->lbSalarie()->text().startsWith(QStringLiteral("BENALI Test  (matricule ")));
        EXPECT_TRUE(f->lbInfos()->text().startsWith(
            QString::fromUtf8("Employeur : SARL VELMOR DEMO     Mois : 06/2025     Fiche n° ")));
        EXPECT_TRUE(f->lbInfos()->text().endsWith(QString::fromUtf8("Modèle : STANDARD - MODELE STANDARD")));
        EXPECT_EQ(f->GetTitleNode(), QStringLiteral("Fiche de paye BENALI Test"));
    }
    // A locked or uncomputed slip is a normal state, shown in the labels without any message box.
    EXPECT_TRUE(invites.Asked().isEmpty());
}

TEST_F(PaieFicheFenetre, TwoEntriesOfOneItemAreKeptAndTheRecomputationAddsThem) {
    TFrKvPaieFiche *f = Ouvrir(fiche);
    // Both entries use PRI, with rates 4 and 6. They stay two rows in paie_saisie but give one
    // computed line: 4 + 6 = 10 percent of the 60000 salary is the 6000 expected below.
    Entree(f, "PRI", 4, {});
    Entree(f, "PRI", 6, {});
    f->RecalculerClick();
    EXPECT_TRUE(invites.Asked().isEmpty()) << Messages().join('\n').toStdString();
    EXPECT_EQ(Texte(QStringLiteral("SELECT string_agg(taux::text, ',' ORDER BY taux) FROM paie_saisie WHERE "
                                   "facture_id = '%1' AND datesuppression IS NULL")
                        .arg(fiche)),
              QStringLiteral("4,6"));
    EXPECT_EQ(Lignes(fiche)["PRI"].gain, 6000);
    EXPECT_EQ(f->Saisies().RecordCount(), 2);
    // The three usual lines plus a single PRI line, although there are two entries.
    EXPECT_EQ(f->ViewLignes()->DataController()->RecordCount(), 4);
    EXPECT_TRUE(f->lbEtat()->text().startsWith(QStringLiteral("Calculée le ")));
    EXPECT_TRUE(f->lbTotaux()->text().contains(QStringLiteral("Brut : ") +
                                               FormatFloat(QStringLiteral(",0.00"), Total(fiche, "brut")) +
                                               QStringLiteral("  ")));
    // The recomputation saves the entries first, so nothing is left to save afterwards.
    EXPECT_FALSE(f->ModifiedByUser());
}

TEST_F(PaieFicheFenetre, DeletingAnEntryAsksAndMarksItDeletedWhenSaved) {
    Saisie(fiche, "PRI", "NULL", "NULL", "5", "NULL");
    // The order matters: answering No leaves the entry in place, so the Yes pass can work on the
    // same row.
    for (const auto &[reponse, supprimee] :
         {std::pair{TPromptResult::No, false}, std::pair{TPromptResult::Yes, true}}) {
        SCOPED_TRACE(supprimee);
        // This script answers during the current pass and starts empty, so the count of one
        // question below concerns this deletion alone.
        TScriptedPrompts script({reponse});
        TFrKvPaieFiche *f = Ouvrir(fiche);
        ASSERT_EQ(f->Saisies().RecordCount(), 1);
        f->ViewSaisies()->DataController()->SetFocusedRecordIndex(0);
        f->ViewSaisies()->ClickNavigatorButton(8);
        ASSERT_EQ(script.Asked().size(), 1);
        EXPECT_EQ(script.Asked().first().Kind, TPromptKind::Confirmation);
        // Confirming the deletion is not the end of it; the database is checked after the save.
        f->SauverFiche();
        EXPECT_FALSE(f->InfoParams()->flgError);
        // Reads as deleted rows over all rows. "1/1" means the row is still in the table but
        // carries a datesuppression, and "0/1" means it was left untouched.
        EXPECT_EQ(Texte(QStringLiteral(
                            "SELECT count(*) FILTER (WHERE datesuppression IS NOT NULL) || '/' || count(*) "
                            "FROM paie_saisie WHERE facture_id = '%1'")
                            .arg(fiche)),
                  supprimee ? QStringLiteral("1/1") : QStringLiteral("0/1"));
        // After a reload the entry marked as deleted no longer appears, while the kept one does.
        f->Actualiser(TGUID());
        EXPECT_EQ(f->Saisies().RecordCount(), supprimee ? 0 : 1);
    }
}

TEST_F(PaieFicheFenetre, AnIncompleteEntryStopsTheRecomputationAtTheSave) {
    // Two ways to be incomplete: an amount of 1000 without an item, and an item without any
    // figure.
    struct Cas {
        const char *code;
        QVariant montant;
        const char *message;
    } cas[] = {{nullptr, 1000, "Choisissez la rubrique de l'élément saisi."},
               {"TRANSP", {}, "Saisissez au moins un nombre, une base, un taux ou un montant."}};
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.message);
        TScriptedPrompts script;
        TFrKvPaieFiche *f = Ouvrir(fiche);
        Entree(f, c.code, {}, c.montant);
        // Recomputing saves the entries first, so a refused entry must stop the run before
        // anything is computed.
        f->RecalculerClick();
        ASSERT_EQ(script.Asked().size(), 1);
        EXPECT_EQ(script.Asked().first().Text, QString::fromUtf8(c.message));
        EXPECT_TRUE(f->InfoParams()->flgError);
        // nothing computed nor written, the entry still in the grid
        EXPECT_EQ(
            Texte(QStringLiteral("SELECT datecalcul FROM facture_paie WHERE facture_id = '%1'").arg(fiche)),
            QStringLiteral("<null>"));
        EXPECT_EQ(
            Nombre(QStringLiteral("SELECT count(*) FROM paie_saisie WHERE facture_id = '%1'").arg(fiche)), 0);
        // The entry is still being inserted with its values as typed, so the user can complete it
        // instead of starting again.
        EXPECT_EQ(f->Saisies().State(), dsInsert);
        EXPECT_EQ(f->Saisies().FieldByName(QStringLiteral("article_id"))->IsNull(), c.code == nullptr);
        EXPECT_EQ(f->Saisies().FieldByName(QStringLiteral("montant"))->IsNull(), !c.montant.isValid());
    }
}

TEST_F(PaieFicheFenetre, ANullPaymentFigureShowsTheFixedZeroAndTheOthersTheApplicationsFormat) {
    // entered totals on a slip not yet computed: what remains to pay is not known
    Exec(QStringLiteral("UPDATE facture_paie SET brut = 1234567.5, net = 1000000 WHERE facture_id = '%1'")
             .arg(fiche));
    TFrKvPaieFiche *f = Ouvrir(fiche);
    const QString t = f->lbTotaux()->text();
    const QString fmt = QStringLiteral(",0.00");
    EXPECT_TRUE(
        t.startsWith(QStringLiteral("Brut : ") + FormatFloat(fmt, 1234567.5) + QStringLiteral("     ")))
        << t.toStdString();
    EXPECT_TRUE(t.contains(QString::fromUtf8("NET À PAYER : ") + FormatFloat(fmt, 1000000)))
        << t.toStdString();
    EXPECT_TRUE(t.contains(QLatin1Char('\n')));
    // Advances and salary paid go through FormatFloat and follow the application's separators. The
    // null remainder is compared with a fixed "0,00", so the comma is expected there whatever
    // those separators are.
    EXPECT_TRUE(t.endsWith(QString::fromUtf8("Acomptes versés : ") + FormatFloat(fmt, 0) +
                           QString::fromUtf8("     Salaire réglé : ") + FormatFloat(fmt, 0) +
                           QStringLiteral("     Reste à payer : 0,00")))
        << t.toStdString();
}

TEST_F(PaieFicheFenetre, ValiderSavesTheEntriesAndStaysOpenOnARefusedOne) {
    TFrKvPaieFiche *f = Ouvrir(fiche);
    // The cast is unchecked and relies on Ouvrir having created the window as a TFoKvPaieFiche.
    auto *w = static_cast<TFoKvPaieFiche *>(f->FormParent());
    Entree(f, nullptr, {}, 500);
    w->btValiderClick();
    EXPECT_TRUE(f->InfoParams()->flgError);
    EXPECT_EQ(Messages(), QStringList{QString::fromUtf8("Choisissez la rubrique de l'élément saisi.")});
    // Drops the refused entry, which is still in insert state, so that the second save deals only
    // with the 2500 one.
    f->Saisies().Cancel();
    Entree(f, "TRANSP", {}, 2500);
    w->btValiderClick();
    // The error flag raised by the refused save must be cleared by the successful one.
    EXPECT_FALSE(f->InfoParams()->flgError);
    EXPECT_EQ(Texte(QStringLiteral("SELECT montant FROM paie_saisie WHERE facture_id = '%1'").arg(fiche)),
              QStringLiteral("2500"));
}

TEST_F(PaieFicheFenetre, TheBulletinPrintsThisSlipAndARefusedComputationIsShown) {
    TFrKvPaieFiche *f = Ouvrir(fiche);
    // nothing computed yet: the printout says so
    f->BulletinClick();
    ASSERT_EQ(invites.Asked().size(), 1);
    EXPECT_EQ(invites.Asked().first().Kind, TPromptKind::Error);
    f->RecalculerClick();
    f->BulletinClick();
    // Exactly one preview of one page: the first click, refused because nothing was computed,
    // added none.
    EXPECT_EQ(Apercus, std::vector<qsizetype>{1});
    // a computation the dossier refuses is shown and nothing is reloaded
    Exec(QStringLiteral(
        "UPDATE facture_paie SET modele_id = NULL; UPDATE catpersonel SET modelpaie_id = NULL"));
    const QString avant = f->lbEtat()->text();
    f->RecalculerClick();
    // One message from the early print and one from this refusal; the successful recomputation in
    // between asked nothing.
    ASSERT_EQ(invites.Asked().size(), 2);
    EXPECT_TRUE(
        invites.Asked().last().Text.startsWith(QString::fromUtf8("Aucun modèle de paie pour AMRANI Test")))
        << invites.Asked().last().Text.toStdString();
    // The state line still shows the earlier computation, because a refused one leaves the display
    // alone.
    EXPECT_EQ(f->lbEtat()->text(), avant);
}

// ---------------------------------------------------------------------------------------------
// Pay book

class PaieLivreFenetre : public PaieFicheFenetre {
protected:
    // Two employees over June and July give four computed slips. At three lines each, the full
    // book has 12 rows, the figure the tests below count on.
    void SetUp() override {
        PaieFicheFenetre::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const QString b = Employe("BENALI", {{"2020-01-01", "", 50000}});
        for (const char *mois : {"2025-06-01", "2025-07-01"})
            for (const QString &e : {amrani, b})
                Calculer(Fiche(e, mois));
    }
};

TEST_F(PaieLivreFenetre, TheMonthsReadFromTheEditorsGiveTheRangeListed) {
    // Gives what is typed, the rows expected and the range kept in the parameters. Days are
    // dropped, so 15 June reads as 1 June and 20 July as 1 July. An end that is missing or earlier
    // than the start takes the start's month: from July to June lists July alone.
    struct Cas {
        const char *nom;
        QDate du, au; // null: the editor cleared
        QStringList rangees;
        QDate duLu, auLu;
    } cas[] = {
        {"du après au", {2025, 7, 1}, {2025, 6, 1}, {"07 AMRANI", "07 BENALI"}, {2025, 7, 1}, {2025, 7, 1}},
        {"au effacé", {2025, 6, 15}, {}, {"06 AMRANI", "06 BENALI"}, {2025, 6, 1}, {2025, 6, 1}},
        {"les deux mois",
         {2025, 6, 1},
         {2025, 7, 20},
         {"06 AMRANI", "06 BENALI", "07 AMRANI", "07 BENALI"},
         {2025, 6, 1},
         {2025, 7, 1}},
    };
    // The same window serves all the cases, so each case must set both editors and not rely on
    // what the previous one left.
    TFrKvPaieLivre *f = Livre();
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        f->edAu()->SetDate(c.au.isValid() ? DateTime::FromQDate(c.au) : NullDate);
        f->edDu()->SetDate(DateTime::FromQDate(c.du));
        // Tells the frame that the editors have changed; the new list must then finish loading
        // before it is read.
        f->FiltreModifie();
        f->TerminerChargement();
        EXPECT_EQ(DateTime::ToQDate(f->GetInfoParams()->Du), c.duLu);
        EXPECT_EQ(DateTime::ToQDate(f->GetInfoParams()->Au), c.auLu);
        EXPECT_EQ(Rangees(f), c.rangees);
        // an inverted range still shows as typed
        EXPECT_EQ(f->edAu()->IsNull(), !c.au.isValid());
        // The state line shows the range actually listed, not the one typed.
        EXPECT_TRUE(f->lbEtat()->text().startsWith(
            QStringLiteral("Livre de paie de %1 à %2 : ")
                .arg(c.duLu.toString(QStringLiteral("MM/yyyy")), c.auLu.toString(QStringLiteral("MM/yyyy")))))
            << f->lbEtat()->text().toStdString();
    }
    EXPECT_TRUE(invites.Asked().isEmpty()) << Messages().join('\n').toStdString();
}

TEST_F(PaieLivreFenetre, BulletinsPrintsEverySlipOfTheListOnceWhateverTheGridShows) {
    TFrKvPaieLivre *f = Livre([](TPaieLivreInfoParams &p) { p.Au = DateTime::EncodeDate(2025, 7, 1); });
    TKv7PgSqlGridView *v = f->view();
    ASSERT_EQ(v->DataController()->RecordCount(), 12);
    // Filters the view to one employee and groups it by item, so that what the grid shows differs
    // from what the list holds.
    v->DataController()->AddFilter(
        {v->ColByName(QStringLiteral("NOM")), TGridFilterOperator::Equal, QStringLiteral("AMRANI"), {}});
    v->DataController()->SetFilterActive(true);
    v->ColByName(QStringLiteral("CODE"))->SetGroupIndex(0);
    // Four slips: neither the two that the filter leaves visible nor the 12 rows loaded.
    EXPECT_EQ(f->FichesDeLaListe().size(), 4);
    f->BulletinsClick();
    // One preview for the whole list, with one page per slip.
    EXPECT_EQ(Apercus, std::vector<qsizetype>{4});
    // an empty list has nothing to print
    f->edDu()->SetDate(DateTime::EncodeDate(2024, 1, 1));
    f->edAu()->SetDate(DateTime::EncodeDate(2024, 1, 1));
    f->FiltreModifie();
    f->TerminerChargement();
    f->BulletinsClick();
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Aucune fiche de paye sur la période.")});
    // Still the single preview from before: the empty list gave a message and printed nothing.
    EXPECT_EQ(Apercus.size(), 1u);
}

TEST_F(PaieLivreFenetre, TheSingleEmployerIsNotChosenUnlessTheParametersNameIt) {
    for (const bool nomme : {false, true}) {
        SCOPED_TRACE(nomme);
        // as the HR guide presets it: a day of the month and the employer's id as text
        TFrKvPaieLivre *f = Livre([nomme](TPaieLivreInfoParams &p) {
            // A single month sets both ends of the range, and its day is dropped: 20 July gives
            // 2025-07-01 for du and for au.
            p.SetChamp(QStringLiteral("Mois"), QDate(2025, 7, 20));
            if (nomme)
                p.SetChamp(QStringLiteral("employeur"), QString::fromLatin1(Employeur));
        });
        // The entry for all employers comes first, followed by the only real one. Index 1 is
        // therefore the employer and index 0 means no restriction.
        ASSERT_EQ(f->Employeurs().size(), 2);
        EXPECT_EQ(f->cbEmployeur()->ItemIndex(), nomme ? 1 : 0);
        EXPECT_EQ(f->cbEmployeur()->ItemText(0), QStringLiteral("Tous les employeurs"));
        EXPECT_EQ(f->GetInfoParams()->Employeur.IsEmpty(), !nomme);
        // The text is compared exactly, so the order of the keys counts. No employer chosen must
        // be written as null.
        EXPECT_EQ(
            TFrKvPaieLivre::ParametreListe(*f->GetInfoParams()),
            nomme ? QStringLiteral(R"({"employeur":"0190a1b2-0280-7000-8001-000000000001","du":"2025-07-01",)"
                                   R"("au":"2025-07-01"})")
                  : QStringLiteral(R"({"employeur":null,"du":"2025-07-01","au":"2025-07-01"})"));
    }
}

TEST_F(PaieLivreFenetre, ARefreshErrorEmptiesTheListUntilAFilterChanges) {
    // the dossier's owner takes the list's function away for a while
    ExecAdmin("ALTER FUNCTION paie_livre(jsonb) RENAME TO paie_livre_c33");
    const auto remettre = [] { ExecAdmin("ALTER FUNCTION paie_livre_c33(jsonb) RENAME TO paie_livre"); };
    // A failed ASSERT leaves the test at once; without this guard the function would keep its
    // temporary name.
    auto retablir = qScopeGuard(remettre);
    TFrKvPaieLivre *f = Livre();
    ASSERT_EQ(invites.Asked().size(), 1);
    EXPECT_EQ(invites.Asked().first().Kind, TPromptKind::Error);
    EXPECT_TRUE(f->InfoParams()->flgError);
    EXPECT_TRUE(f->lbEtat()->text().contains(QStringLiteral("paie_livre")))
        << f->lbEtat()->text().toStdString();
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 0);
    // The guard is disarmed before the name is restored by hand. Restoring it twice would fail,
    // since paie_livre_c33 no longer exists after the first time.
    retablir.dismiss();
    remettre();
    // the refresh stays blocked while the error stands
    f->Actualiser(TGUID());
    f->TerminerChargement();
    // The function is available again here, so the list is empty because of the standing error and
    // not because of the database.
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 0);
    // Changing a filter lifts the error and loads again. The range now covers June and July, hence
    // the 12 rows.
    f->edAu()->SetDate(DateTime::EncodeDate(2025, 7, 1));
    f->FiltreModifie();
    f->TerminerChargement();
    EXPECT_FALSE(f->InfoParams()->flgError);
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 12);
    // Neither the blocked refresh nor the successful one added a message to the first error.
    EXPECT_EQ(invites.Asked().size(), 1);
}

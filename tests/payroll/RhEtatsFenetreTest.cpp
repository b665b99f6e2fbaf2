// The HR statements window over a real dossier with the demo payroll reference and computed slips,
// offscreen, every message box answered by a script: filters, columns and summaries by
// statement, the files it writes, the documents and the final-settlement integration.

#include "payroll/statements/RhEtats.h"
#include "tests/payroll/PaieFichesFixture.h"

#include "kit/Kv7PgSqlGridView.h"
#include "kit/Kv7PrintGrid.h"
#include "payroll/printouts/DocumentsRH.h"
#include "platform/DateTime.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/prompts/Prompts.h"
#include "platform/report/ReportEngine.h"
#include "shell/ActionsRegistry.h"
#include "tests/support/Fakes.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

using namespace PaieFichesTest;
using namespace RhEtats;

namespace {

// Inserted by the first test alone, on its second pass, to turn a dossier with one employer into a
// dossier with two.
const char *const RhfAutreEmployeur = "0190e7a5-0000-7000-8001-000000000012";

// Each test starts from six computed slips, opens the window through Ouvrir and changes its
// filters through Choisir or the editors. Message boxes are answered by invites until
// RepondreFichiers installs its own handler; from then on the requests are read from demandes.
// Printed text lands in apercu instead of a preview window.
class RhEtatsFenetre : public PaieFichesBase {
protected:
    void SetUp() override {
        PaieFichesBase::SetUp();
        // The base class may skip the test or fail fatally, and a return from its SetUp doesn't
        // stop this one. Without this check the updates and slip calculations below would run on a
        // dossier that isn't ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Kept so that TearDown can put it back: the replacement captures this fixture and must
        // not outlive it.
        FApercu = ApercuRapport();
        // Collects the text items of the prepared pages, one per line, so a test can search a
        // document for a name without showing it. The text accumulates over successive documents.
        ApercuRapport() = [this](const TRptPreparedPages &APages, const QString &, QWidget *) {
            for (const TRptPreparedPage &page : APages)
                for (const TRptPrimitive &p : page.Items)
                    if (p.K == TRptPrimitive::TextKind)
                        apercu += p.Text + QLatin1Char('\n');
        };
        // The member number comes back as the first field of the e-filing lines, where it is
        // compared character by character.
        Exec(QStringLiteral(
            "UPDATE employeur SET noadherent = '16-1234567-89', matfiscal = '001216012345678'"));
        // Both contracts start before March 2025 and have no end date, so each employee gets a
        // slip for March, April and May. The statements group these six slips into two rows, the
        // count most tests expect.
        amrani = Employe("AMRANI", {{"2019-01-01", "", 60000}});
        benali = Employe("BENALI", {{"2024-06-01", "", 45000}});
        for (const QString &e : {amrani, benali})
            for (const char *mois : {"2025-03-01", "2025-04-01", "2025-05-01"})
                Calculer(Fiche(e, mois));
    }
    // The dossier's owner replaces a function of the dossier (`ADefinition` run as it) for the rest
    // of the test: the original, read before, is put back when the test ends.
    void Remplacer(const QString &ASignature, const QString &ADefinition) {
        // ASignature has to name the argument types alone, as the regprocedure cast requires. The
        // same text is used again in the DROP that precedes the restoration.
        auto admin = ConnectAdmin();
        auto q = TKvPgSql::CreateRead(
            admin.get(), QStringLiteral("SELECT pg_get_functiondef('%1'::regprocedure)").arg(ASignature));
        q->Execute();
        const QString origine = q->AsString(0);
        q->Close();
        admin->ExecuteDirect(ADefinition);
        // The newest replacement is undone first. The DROP is needed because PostgreSQL refuses
        // CREATE OR REPLACE when the return type differs, and IF EXISTS covers a test that merely
        // dropped the function.
        FRetablir.prepend(QStringLiteral("DROP FUNCTION IF EXISTS %1; %2").arg(ASignature, origine));
    }
    // The list is emptied before its statements run, so a test can restore a function halfway
    // through and TearDown then finds nothing left to undo.
    void Retablir() {
        for (const QString &sql : std::exchange(FRetablir, {}))
            ExecAdmin(sql);
    }
    // Database functions, rights and the preview hook are global to the test program or the
    // dossier, so they are put back here whatever the test did. The windows are deleted and
    // pending events processed before the base class tears down what they were working on.
    void TearDown() override {
        Retablir();
        RegistreActions().SetAutorisation({});
        ApercuRapport() = FApercu;
        for (QWidget *w : fenetres)
            delete w;
        QCoreApplication::processEvents();
        PaieFichesBase::TearDown();
    }

    // The window on March to May 2025 (the DAC unless told).
    TFrKvRhEtats *Ouvrir(int AType = teDAC) {
        TRhEtatsInfoParams info;
        // The days are in the middle of the month on purpose: the window has to bring 10 March and
        // 10 May back to 2025-03-01 and 2025-05-01 in the parameter it sends.
        info.SetChamp(QStringLiteral("du"), QDate(2025, 3, 10));
        info.SetChamp(QStringLiteral("au"), QDate(2025, 5, 10));
        info.SetChamp(QStringLiteral("typeetat"), AType);
        auto *w =
            TFoBase::Create<TFoKvRhEtats>(nullptr, &info, false, InfoParamsClassOf<TRhEtatsInfoParams>());
        // Registered at once, so that TearDown deletes the window even when a later assertion ends
        // the test.
        fenetres << w;
        TFrKvRhEtats *f = w->Frame();
        // Lets the caller read the grid immediately. With a statement longer than the first page,
        // further rows still arrive after this call and TerminerRemplissage is needed as well.
        f->TerminerChargement();
        return f;
    }
    // The statement type serves directly as the index in the combo box, so the list must keep the
    // order of the te constants. The dates already set stay in force for the next statement.
    static void Choisir(TFrKvRhEtats *f, int AType) {
        f->cbTypeEtat()->SetItemIndex(AType);
        f->FiltreModifie();
        f->TerminerChargement();
    }
    // Finds a row by name because the tests assume no sort order. It returns -1 when the name
    // isn't there, and an index found before a refresh must be looked up again afterwards.
    static int Ligne(TFrKvRhEtats *f, const char *ANom) {
        TKv7PgSqlGridView *v = f->view();
        for (int i = 0; i < v->DataController()->RecordCount(); ++i)
            if (v->GetValueByColName(QStringLiteral("NOM"), i).toString() == QLatin1String(ANom))
                return i;
        return -1;
    }
    static bool Montree(TFrKvRhEtats *f, const char *AColonne) {
        return f->view()->ColByName(QLatin1String(AColonne))->Visible();
    }
    // Asks the statement's SQL function for the total directly, which gives a figure independent
    // of the grid. No rows give 0 rather than null. The parameter is placed between single quotes
    // and so can't contain one.
    double Somme(const QString &AFonction, const QString &AParam, const char *AColonne) {
        return Nombre(QStringLiteral("SELECT coalesce(sum(%1), 0) FROM %2('%3'::jsonb)")
                          .arg(QLatin1String(AColonne), AFonction, AParam));
    }
    // Answers the save dialogs with a file of the temporary folder under the proposed name and
    // every other box with OK, keeping what was asked.
    void RepondreFichiers() {
        // Input is both the proposed name and the place for the answer, so the name is copied to
        // proposes before the full path overwrites it. An export that succeeds leaves two requests
        // in demandes: the save dialog, then the confirmation.
        Prompts::SetHandler([this](const TPromptRequest &r) {
            demandes << r;
            if (r.Kind == TPromptKind::SaveFile) {
                proposes << *r.Input;
                *r.Input = dossier.filePath(*r.Input);
            }
            return TPromptResult::OK;
        });
    }
    // The marker distinguishes a file that was never written from one written empty; it also fails
    // the line-ending check in LignesFichier.
    QByteArray Lire(const QString &ANom) {
        QFile f(dossier.filePath(ANom));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
    }
    // Drops the three bytes of the UTF-8 byte order mark unchecked, so a test that cares about the
    // mark looks at the raw bytes. The final line break is removed before splitting, otherwise the
    // list would end with an empty line and the counts would be one too high.
    static QStringList LignesFichier(const QByteArray &AOctets) {
        QString t = QString::fromUtf8(AOctets.mid(3));
        EXPECT_TRUE(t.endsWith(QStringLiteral("\r\n")));
        t.chop(2);
        return t.split(QStringLiteral("\r\n"));
    }

    TScriptedPrompts invites;
    TErreursEnregistrees erreurs;
    // QPointer becomes null when its widget is destroyed, so a window that has already gone is not
    // deleted twice.
    QList<QPointer<QWidget>> fenetres;
    QString amrani, benali;
    TApercuRapport FApercu;
    // SQL statements that restore the replaced functions, newest first.
    QStringList FRetablir;
    QString apercu;
    QTemporaryDir dossier;
    QList<TPromptRequest> demandes;
    QStringList proposes;
};

} // namespace

TEST_F(RhEtatsFenetre, ASingleEmployerIsPreselectedAndItsColumnHidden) {
    // The second pass works on the same dossier with one more employer, and opens a new window
    // because the preselection is made on opening.
    for (const bool deux : {false, true}) {
        SCOPED_TRACE(deux);
        if (deux)
            Exec(QStringLiteral("INSERT INTO employeur (id, raisonsociale) VALUES ('%1', 'SPA AUTRE')")
                     .arg(QLatin1String(RhfAutreEmployeur)));
        TFrKvRhEtats *f = Ouvrir();
        EXPECT_EQ(f->cbEmployeur()->ItemText(0), QStringLiteral("Tous les employeurs"));
        // Item 0 stands for all employers, so the single employer is item 1. With two employers
        // nothing is chosen for the user, the parameter carries a null employer and the column
        // appears to tell the rows apart.
        EXPECT_EQ(f->cbEmployeur()->ItemIndex(), deux ? 0 : 1);
        EXPECT_EQ(Montree(f, "EMPLOYEUR"), deux);
        EXPECT_EQ(
            TFrKvRhEtats::ParametreEtat(*f->GetInfoParams()),
            deux
                ? QStringLiteral(
                      R"({"employeur":null,"du":"2025-03-01","au":"2025-05-01","verrouillees_seulement":false})")
                : QStringLiteral(R"({"employeur":"%1","du":"2025-03-01","au":"2025-05-01",)"
                                 R"("verrouillees_seulement":false})")
                      .arg(QLatin1String(Employeur)));
        // The added employer has no employees, so the count stays at two on both passes.
        EXPECT_EQ(f->view()->DataController()->RecordCount(), 2);
    }
    EXPECT_TRUE(invites.Asked().isEmpty());
}

// When the start is later than the end, the start month wins for both bounds; the two are not
// swapped. Here May to March becomes May to May.
TEST_F(RhEtatsFenetre, AnInvertedRangeTakesTheFirstMonth) {
    TFrKvRhEtats *f = Ouvrir();
    f->edAu()->SetDate(DateTime::EncodeDate(2025, 3, 20));
    f->edDu()->SetDate(DateTime::EncodeDate(2025, 5, 2));
    f->FiltreModifie();
    f->TerminerChargement();
    EXPECT_EQ(f->GetInfoParams()->Du, DateTime::EncodeDate(2025, 5, 1));
    EXPECT_EQ(f->GetInfoParams()->Au, DateTime::EncodeDate(2025, 5, 1));
    // One slip in May, against three if the range had been swapped into March to May.
    EXPECT_EQ(f->view()->GetValueByColName(QStringLiteral("NB_FICHES"), 0).toInt(), 1);
}

TEST_F(RhEtatsFenetre, EachStatementShowsItsFiltersColumnsAndParameter) {
    TFrKvRhEtats *f = Ouvrir();
    const QString e = QLatin1String(Employeur);
    // One line per statement: the filters it shows, the caption of the end date, the exact JSON
    // sent to its SQL function, then columns that must be shown and hidden. The register sends no
    // dates at all, and the annual statement sends only a year, 2025 here.
    const struct {
        int type;
        bool du, au, verrou;
        const char *legende;
        QString parametre;
        std::vector<const char *> montrees, cachees;
    } cas[] = {
        {teDAC,
         true,
         true,
         true,
         "Au mois",
         QStringLiteral(
             R"({"employeur":"%1","du":"2025-03-01","au":"2025-05-01","verrouillees_seulement":false})")
             .arg(e),
         {"EMPLOYEUR_ADHERENT", "JOURS_TRAVAILLES", "BASE_COTISABLE", "TOTAL_COTISATION", "NOSS"},
         {"ID", "EMPLOYE_ID", "IRG_RETENU", "J_T1", "CATEGORIE"}},
        {teIRG,
         true,
         true,
         true,
         "Au mois",
         QStringLiteral(
             R"({"employeur":"%1","du":"2025-03-01","au":"2025-05-01","verrouillees_seulement":false})")
             .arg(e),
         {"EMPLOYEUR_FISCAL", "ADRESSE", "ENFANTS", "IRG_RETENU", "NET"},
         {"EMPLOYEUR_ADHERENT", "BASE_COTISABLE", "TYPECONTRAT"}},
        {teRegistre,
         false,
         false,
         false,
         "Au mois",
         QStringLiteral(R"({"employeur":"%1","etat":"T"})").arg(e),
         {"NUM_ORDRE", "SEXE", "CATEGORIE", "TYPECONTRAT", "NATURE_MVT", "DUREECONTRAT", "MOTIF", "STATUT"},
         {"BRUT", "NB_FICHES", "EMPLOYE_ID", "ID"}},
        {teDAS,
         false,
         true,
         true,
         "Année (mois)",
         QStringLiteral(R"({"employeur":"%1","annee":2025,"verrouillees_seulement":false})").arg(e),
         {"J_T1", "ASSIETTE_T4", "TOTAL_JOURS", "TOTAL_ASSIETTE", "PART_PATRONALE"},
         {"BRUT", "JOURS_TRAVAILLES", "NB_FICHES"}},
    };
    // The same window goes through the statements in turn, so the hidden lists also catch a column
    // left over from the statement before, such as EMPLOYEUR_ADHERENT after the move from DAC to
    // IRG.
    for (const auto &c : cas) {
        SCOPED_TRACE(c.type);
        Choisir(f, c.type);
        EXPECT_EQ(f->FiltreVisible(f->edDu()), c.du);
        EXPECT_EQ(f->FiltreVisible(f->edAu()), c.au);
        EXPECT_EQ(f->FiltreVisible(f->chkVerrouillees()), c.verrou);
        EXPECT_EQ(f->lbAu()->text(), QString::fromUtf8(c.legende));
        EXPECT_EQ(TFrKvRhEtats::ParametreEtat(*f->GetInfoParams()), c.parametre);
        for (const char *m : c.montrees)
            EXPECT_TRUE(Montree(f, m)) << m;
        for (const char *m : c.cachees)
            EXPECT_FALSE(Montree(f, m)) << m;
        // Hiding the technical key isn't enough: it must not be offered in the column chooser
        // either.
        EXPECT_FALSE(f->view()->ColByName(QStringLiteral("ID"))->VisibleForCustomization());
        // The register counts contract movements rather than slips, and also gives two because
        // each employee has a single contract.
        EXPECT_EQ(f->view()->DataController()->RecordCount(), 2);
    }
    EXPECT_TRUE(invites.Asked().isEmpty());
}

TEST_F(RhEtatsFenetre, TheFourSummariesSumTheGrid) {
    TFrKvRhEtats *f = Ouvrir();
    // A null employer covers the same rows as the preselected one, since this dossier has only one
    // employer.
    const QString p = QStringLiteral(R"({"employeur":null,"du":"2025-03-01","au":"2025-05-01"})");
    const QString a = QStringLiteral(R"({"employeur":null,"annee":2025})");
    // Both sides go through the same amount formatting, so the comparison is on the text the user
    // reads and not on the last bits of a floating-point sum.
    const auto m = [&](const char *AFonction, const QString &AParam, const char *AColonne) {
        return DocRH::Montant(Somme(QLatin1String(AFonction), AParam, AColonne));
    };
    const struct {
        int type;
        QString texte;
    } cas[] = {
        {teDAC, QString::fromUtf8(
                    "Déclaration CNAS (03/2025 à 05/2025) : 2 salarié(s) — Assiette cotisable : %1 DA | "
                    "Part salariale : %2 DA | Part patronale : %3 DA | TOTAL À DÉCLARER : %4 DA.")
                    .arg(m("rh_etat_cnas", p, "base_cotisable"), m("rh_etat_cnas", p, "part_salariale"),
                         m("rh_etat_cnas", p, "part_patronale"), m("rh_etat_cnas", p, "total_cotisation"))},
        {teIRG, QString::fromUtf8(
                    "Déclaration IRG / G50 / 301 bis (03/2025 à 05/2025) : 2 salarié(s) — Brut : %1 DA | "
                    "Imposable : %2 DA | IRG RETENU : %3 DA | Net : %4 DA.")
                    .arg(m("rh_etat_irg", p, "brut"), m("rh_etat_irg", p, "imposable"),
                         m("rh_etat_irg", p, "irg_retenu"), m("rh_etat_irg", p, "net"))},
        {teRegistre,
         QString::fromUtf8("Registre légal du personnel : 2 mouvement(s) de contrat. Utilisez « Imprimer "
                           "registre » ou sélectionnez un salarié pour éditer ses documents ou intégrer son "
                           "STC en paie.")},
        {teDAS,
         QString::fromUtf8("Déclaration annuelle DAS CNAS (2025, T1–T4) : 2 salarié(s) — Assiette annuelle : "
                           "%1 DA | Part salariale : %2 DA | Part patronale : %3 DA | TOTAL CNAS : %4 DA.")
             .arg(m("rh_etat_das_annuelle", a, "total_assiette"),
                  m("rh_etat_das_annuelle", a, "part_salariale"),
                  m("rh_etat_das_annuelle", a, "part_patronale"),
                  m("rh_etat_das_annuelle", a, "total_cotisation"))},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.type);
        Choisir(f, c.type);
        EXPECT_EQ(f->lbSynthese()->text(), c.texte);
    }
}

TEST_F(RhEtatsFenetre, AFailedRefreshWaitsForAFilterChange) {
    // Dropping the function makes the read fail on the server, and the restoration still works
    // thanks to its IF EXISTS.
    Remplacer(QStringLiteral("rh_etat_irg(jsonb)"), QStringLiteral("DROP FUNCTION rh_etat_irg(jsonb)"));
    TFrKvRhEtats *f = Ouvrir(teIRG);
    ASSERT_EQ(invites.Asked().size(), 1);
    EXPECT_EQ(invites.Asked().first().Kind, TPromptKind::Error);
    // This flag is what holds back later refreshes. The reason for the failure also stays readable
    // in the summary line, once the box is closed.
    EXPECT_TRUE(f->GetInfoParams()->flgError);
    EXPECT_TRUE(f->lbSynthese()->text().contains(QStringLiteral("rh_etat_irg")))
        << f->lbSynthese()->text().toStdString();
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 0);
    Retablir();
    // The function exists again, yet a plain refresh must neither read nor ask: the grid stays
    // empty and the number of boxes stays at one. Otherwise a broken statement would show its
    // error at each refresh.
    f->Actualiser(TGUID());
    f->TerminerChargement();
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 0);
    EXPECT_EQ(invites.Asked().size(), 1);
    // Ticking the box is itself a filter change, with no call to FiltreModifie: it clears the
    // error and lets the read go out. The row count is checked only after the box is unticked,
    // when unlocked slips count too.
    f->chkVerrouillees()->setChecked(true);
    f->TerminerChargement();
    EXPECT_FALSE(f->GetInfoParams()->flgError);
    EXPECT_TRUE(f->GetInfoParams()->VerrouilleesSeulement);
    f->chkVerrouillees()->setChecked(false);
    f->TerminerChargement();
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 2);
    EXPECT_EQ(invites.Asked().size(), 1);
}

TEST_F(RhEtatsFenetre, DocumentsAndTheSettlementActOnTheEmployeeOfTheRegisterMovement) {
    TFrKvRhEtats *f = Ouvrir(teDAC);
    // Answers are queued before the clicks that open the boxes and are used in order, one for each
    // of the two warnings.
    invites.Add(TPromptResult::OK);
    invites.Add(TPromptResult::OK);
    // no row
    f->edDu()->SetDate(DateTime::EncodeDate(2026, 1, 1));
    f->edAu()->SetDate(DateTime::EncodeDate(2026, 1, 1));
    f->FiltreModifie();
    f->TerminerChargement();
    ASSERT_EQ(f->view()->DataController()->RecordCount(), 0);
    f->Bouton("btAttestation")->click();
    f->Bouton("btIntegrerSTC")->click();
    ASSERT_EQ(invites.Asked().size(), 2);
    EXPECT_EQ(invites.Asked().at(0).Text,
              QString::fromUtf8("Sélectionnez un salarié dans la grille avant d'imprimer son document."));
    EXPECT_EQ(invites.Asked().at(1).Text,
              QString::fromUtf8("Sélectionnez le salarié concerné dans la grille avant "
                                "d'intégrer son STC dans une fiche de paye."));
    // The register ignores the dates, so it shows its two movements although the period is still
    // January 2026, where the DAC was empty.
    Choisir(f, teRegistre);
    f->view()->SetFocusedRecordIndex(Ligne(f, "BENALI"));
    EXPECT_EQ(f->SalarieSelectionne(), G(benali));
    // A row of the register is identified by its contract movement, not by the employee. Taking
    // the row's ID would print or settle the wrong record, hence SalarieSelectionne.
    EXPECT_NE(f->view()->GetGuidByColName(QStringLiteral("ID"), Ligne(f, "BENALI")), G(benali));
    f->Bouton("btCertificat")->click();
    EXPECT_TRUE(apercu.contains(QStringLiteral("BENALI"))) << apercu.toStdString();
    EXPECT_FALSE(apercu.contains(QStringLiteral("AMRANI")));
    invites.Add(TPromptResult::OK);
    // The form accepts loose typing: 5/2025 is read as 05/2025, the mode in lower case becomes
    // DOUZIEME, and the decimal comma gives 15000.5. The OK queued before these texts validates
    // the form, the one after them closes the result message.
    for (const char *t : {"5/2025", "douzieme", "15000,50"})
        invites.AddText(QLatin1String(t));
    invites.Add(TPromptResult::OK);
    f->Bouton("btIntegrerSTC")->click();
    // Two warnings from the empty grid, then the form and its result.
    ASSERT_EQ(invites.Asked().size(), 4);
    const TPromptRequest &form = invites.Asked().at(2);
    EXPECT_EQ(form.Caption, QString::fromUtf8("Intégrer le STC dans le dernier bulletin de paie"));
    EXPECT_EQ(form.Labels,
              (QStringList{QString::fromUtf8("Mois de la fiche de paye (MM/AAAA)"),
                           QString::fromUtf8("Base indemnité congés (MAX, DOUZIEME ou TRENTIEME)"),
                           QString::fromUtf8("Indemnité de départ / licenciement (DA, facultatif)")}));
    const QString mai =
        Texte(QStringLiteral("SELECT facture_id FROM facture_paie WHERE employe_id = '%1' AND "
                             "periode = '2025-05-01'")
                  .arg(benali));
    EXPECT_EQ(Nombre(QStringLiteral("SELECT montant FROM paie_saisie s JOIN article_paie a ON a.article_id = "
                                    "s.article_id WHERE s.facture_id = '%1' AND a.code = 'INDDEP'")
                         .arg(mai)),
              15000.5);
    // The leave amount is calculated by the database, so the test reads what was stored and checks
    // that the message reports the same figure.
    const QString conges = DocRH::Montant(Nombre(
        QStringLiteral(
            "SELECT montant FROM paie_saisie s JOIN article_paie a ON a.article_id = s.article_id WHERE "
            "s.facture_id = '%1' AND a.code = 'INDCP'")
            .arg(mai)));
    EXPECT_EQ(invites.Asked().at(3).Kind, TPromptKind::Information);
    EXPECT_EQ(invites.Asked().at(3).Text,
              QString::fromUtf8("STC intégré dans la fiche de paye de 05/2025 (mode DOUZIEME) :\r\n"
                                "• Indemnité congés (INDCP) : %1 DA\r\n"
                                "• Indemnité départ (INDDEP) : %2 DA\r\n"
                                "• Nouveau salaire brut : %3 DA\r\n"
                                "• Nouveau net à payer (CNAS / IRG recalculés) : %4 DA")
                  .arg(conges, DocRH::Montant(15000.5), DocRH::Montant(Total(mai, "brut")),
                       DocRH::Montant(Total(mai, "net"))));
    EXPECT_TRUE(invites.Unexpected().isEmpty());
}

TEST_F(RhEtatsFenetre, TheSettlementDialogRefusesBadInputAndRefreshesAfterTheCall) {
    TFrKvRhEtats *f = Ouvrir(teDAC);
    const int r = Ligne(f, "AMRANI");
    f->view()->SetFocusedRecordIndex(r);
    // Total for March to May, kept to prove later that the grid was read again after the
    // integration.
    const double brutAvant = f->view()->GetValueByColName(QStringLiteral("BRUT"), r).toDouble();
    const QString mai =
        Texte(QStringLiteral("SELECT facture_id FROM facture_paie WHERE employe_id = '%1' AND "
                             "periode = '2025-05-01'")
                  .arg(amrani));
    // The accepted case must stay last: the refused ones check that the slip has no entries, which
    // stops being true once a settlement is integrated. That last case shows the tolerance: a full
    // date gives its month, an unknown mode falls back to MAX and an empty allowance counts as 0.
    const struct {
        const char *mois, *mode, *indemnite;
        const char *avertissement; // nullptr: sent
    } cas[] = {
        {"13/2025", "MAX", "0", "Mois invalide. Saisissez un mois au format MM/AAAA."},
        {"05/2025", "MAX", "-5", "L'indemnité de départ doit être un nombre positif ou nul."},
        {"05/2025", "MAX", "12a", "L'indemnité de départ doit être un nombre positif ou nul."},
        {"15/05/2025", "autre", "", nullptr},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.mois);
        // The log of boxes grows over the cases, so each one is measured from its own start: the
        // form, then one message.
        const int avant = int(invites.Asked().size());
        invites.Add(TPromptResult::OK);
        for (const char *t : {c.mois, c.mode, c.indemnite})
            invites.AddText(QLatin1String(t));
        invites.Add(TPromptResult::OK);
        f->IntegrerSTCClick();
        ASSERT_EQ(invites.Asked().size(), avant + 2);
        const TPromptRequest &q = invites.Asked().last();
        if (c.avertissement) {
            EXPECT_EQ(q.Kind, TPromptKind::Warning);
            EXPECT_EQ(q.Text, QString::fromUtf8(c.avertissement));
            EXPECT_EQ(
                Nombre(QStringLiteral("SELECT count(*) FROM paie_saisie WHERE facture_id = '%1'").arg(mai)),
                0);
        } else {
            EXPECT_TRUE(q.Text.startsWith(
                QString::fromUtf8("STC intégré dans la fiche de paye de 05/2025 (mode MAX)")))
                << q.Text.toStdString();
            EXPECT_TRUE(q.Text.contains(
                QString::fromUtf8("• Indemnité départ (INDDEP) : %1 DA").arg(DocRH::Montant(0))));
        }
    }
    // the grid was read again: its gross now holds the leave compensation
    f->TerminerChargement();
    // The refresh may have moved the employee, so the row is looked up again.
    const int r2 = Ligne(f, "AMRANI");
    EXPECT_GT(f->view()->GetValueByColName(QStringLiteral("BRUT"), r2).toDouble(), brutAvant);
    // The sum has no period condition because the employee's only slips are the three months on
    // display.
    EXPECT_DOUBLE_EQ(
        f->view()->GetValueByColName(QStringLiteral("BRUT"), r2).toDouble(),
        Nombre(QStringLiteral("SELECT sum(brut) FROM facture_paie WHERE employe_id = '%1'").arg(amrani)));

    // cancelled: nothing; an answer without an object: no message; a refusal: its sentence
    const int avant = int(invites.Asked().size());
    invites.Add(TPromptResult::Cancel);
    f->IntegrerSTCClick();
    EXPECT_EQ(invites.Asked().size(), avant + 1);
    // Both replacements below use this signature, which must match the existing function exactly
    // to be found and later restored.
    const QString integrer = QStringLiteral("paie_stc_integrer_fiche(uuid, date, numeric, numeric, text)");
    // An array is valid JSON but not the object the result message is built from, so the form is
    // the only box shown.
    Remplacer(
        integrer,
        QStringLiteral("CREATE OR REPLACE FUNCTION paie_stc_integrer_fiche(p_employe uuid, p_periode date, "
                       "p_indemnite_conges numeric, p_indemnite_depart numeric, p_mode_base text) RETURNS "
                       "jsonb LANGUAGE sql AS $$ SELECT '[1]'::jsonb $$"));
    invites.Add(TPromptResult::OK);
    f->IntegrerSTCClick();
    EXPECT_EQ(invites.Asked().size(), avant + 2);
    Retablir();
    // The sentence raised by the server must reach the user as it is, in an error box and without
    // any SQL context around it.
    Remplacer(integrer,
              QStringLiteral("CREATE OR REPLACE FUNCTION paie_stc_integrer_fiche(p_employe uuid, p_periode "
                             "date, p_indemnite_conges numeric, p_indemnite_depart numeric, p_mode_base "
                             "text) RETURNS jsonb LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'Fiche "
                             "verrouillée.'; END $$"));
    invites.Add(TPromptResult::OK);
    invites.Add(TPromptResult::OK);
    f->IntegrerSTCClick();
    // Counted from before the cancellation: one form cancelled, one form with no message, then one
    // form and its error.
    ASSERT_EQ(invites.Asked().size(), avant + 4);
    EXPECT_EQ(invites.Asked().last().Kind, TPromptKind::Error);
    EXPECT_EQ(invites.Asked().last().Text, QString::fromUtf8("Fiche verrouillée."));
}

TEST_F(RhEtatsFenetre, ARefusedRightHidesTheIntegrationAndTheCommandRefuses) {
    // Set before the window opens and refusing a single right, so the button for the settlement
    // document must stay while the integration button goes.
    RegistreActions().SetAutorisation(
        [](const QString &d) { return d != QLatin1String("charges.paie-stc"); });
    TFrKvRhEtats *f = Ouvrir();
    // With a row selected, the refusal can't be mistaken for the warning about an empty selection.
    f->view()->SetFocusedRecordIndex(0);
    EXPECT_FALSE(f->FiltreVisible(f->Bouton("btIntegrerSTC")));
    EXPECT_TRUE(f->FiltreVisible(f->Bouton("btSTC")));
    // Hiding the button doesn't protect the command, which can be called by another route. It
    // checks the right itself, before showing the form, so the warning is the only box.
    f->IntegrerSTCClick();
    ASSERT_EQ(invites.Asked().size(), 1);
    EXPECT_EQ(invites.Asked().first().Kind, TPromptKind::Warning);
    EXPECT_EQ(invites.Asked().first().Text,
              QString::fromUtf8("Votre groupe d'utilisateurs n'a pas le droit d'intégrer "
                                "un solde de tout compte en paie."));
}

TEST_F(RhEtatsFenetre, TheEFilingFileAndTheSpreadsheetCopyOfTheDac) {
    // One name holds both the quote and the field separator, and the first name looks like a
    // spreadsheet formula. The two exports must treat these values differently.
    Exec(QStringLiteral("UPDATE employe SET nom = 'O\"NEIL;SARL', prenom = '=SOMME(A1)' WHERE id = '%1'")
             .arg(amrani));
    TFrKvRhEtats *f = Ouvrir();
    TKv7PgSqlGridView *v = f->view();
    // the user hides a column the e-filing file still reads
    v->ColByName(QStringLiteral("NOSS"))->SetVisible(false);
    RepondreFichiers();
    f->ExportTeledeclClick();
    f->ExportCsvClick();
    // The two names differ only in the order of their parts, and both carry the first month of the
    // range, 202503.
    EXPECT_EQ(proposes,
              (QStringList{QStringLiteral("DAC_CNAS_202503.csv"), QStringLiteral("CNAS_DAC_202503.csv")}));
    // Save dialog and confirmation for each export, so the confirmations are at 1 and 3.
    ASSERT_EQ(demandes.size(), 4);
    EXPECT_EQ(demandes[1].Text, QString::fromUtf8("Fichier de télédéclaration généré : ") +
                                    dossier.filePath(QStringLiteral("DAC_CNAS_202503.csv")));
    EXPECT_EQ(demandes[3].Text, QString::fromUtf8("Export CSV enregistré : ") +
                                    dossier.filePath(QStringLiteral("CNAS_DAC_202503.csv")));

    const QByteArray teledecl = Lire(QStringLiteral("DAC_CNAS_202503.csv"));
    EXPECT_TRUE(teledecl.startsWith("\xEF\xBB\xBF"));
    const QStringList l = LignesFichier(teledecl);
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(l[0], EnteteTeledeclaration(teDAC));
    const int ra = Ligne(f, "O\"NEIL;SARL");
    const QStringList champs = l[1 + ra].split(QLatin1Char(';'));
    ASSERT_EQ(champs.size(), 14);
    EXPECT_EQ(champs[0], QStringLiteral("16-1234567-89"));
    EXPECT_EQ(champs[1], QStringLiteral("202503"));
    // The separator inside the name is replaced by a space, which keeps the line at 14 fields. The
    // quote and the leading equals sign pass through unchanged.
    EXPECT_EQ(champs[3], QStringLiteral("O\"NEIL SARL"));
    EXPECT_EQ(champs[4], QStringLiteral("=SOMME(A1)"));
    EXPECT_EQ(champs[6], QStringLiteral("01/01/2019"));
    EXPECT_EQ(champs[7], QString()) << "no exit";
    EXPECT_EQ(champs[9],
              QString::number(v->GetValueByColName(QStringLiteral("BRUT"), ra).toDouble(), 'f', 2));
    EXPECT_EQ(champs[10], f->ValeurTeledeclaration(ra, QStringLiteral("BASE_COTISABLE")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]+$")).match(champs[8]).hasMatch())
        << champs[8].toStdString();
    EXPECT_TRUE(l[2 - ra].split(QLatin1Char(';'))[2].size() == 0) << "the demo employee has no number";

    const QStringList csv = LignesFichier(Lire(QStringLiteral("CNAS_DAC_202503.csv")));
    ASSERT_EQ(csv.size(), 3);
    EXPECT_TRUE(csv[0].startsWith(QString::fromUtf8(
        "\"N° CNAS Employeur\";\"Matricule\";\"Nom\";\"Prénom\";\"Date naiss.\";\"Entrée\"")))
        << csv[0].toStdString();
    // The spreadsheet copy follows the visible columns, unlike the e-filing file: the column
    // hidden by the user is left out, and so is the employer.
    EXPECT_FALSE(csv[0].contains(QString::fromUtf8("Sécurité sociale")));
    // The quotes are part of the search, since the word alone also occurs in the caption of the
    // employer's CNAS number.
    EXPECT_FALSE(csv[0].contains(QStringLiteral("\"Employeur\"")));
    // Here the separator is kept inside quotes and the inner quote is doubled. The apostrophe
    // before the equals sign makes a spreadsheet show the first name as text instead of evaluating
    // it.
    EXPECT_TRUE(csv[1 + ra].contains(QStringLiteral(";\"O\"\"NEIL;SARL\";\"'=SOMME(A1)\";")))
        << csv[1 + ra].toStdString();
}

TEST_F(RhEtatsFenetre, TheRegisterAndEmptyGridsWriteNothing) {
    TFrKvRhEtats *f = Ouvrir(teRegistre);
    RepondreFichiers();
    f->ExportTeledeclClick();
    // The dates are set while the register is displayed and take effect when Choisir moves to the
    // DAC, which then has no rows.
    f->edDu()->SetDate(DateTime::EncodeDate(2026, 1, 1));
    f->edAu()->SetDate(DateTime::EncodeDate(2026, 1, 1));
    Choisir(f, teDAC);
    ASSERT_EQ(f->view()->DataController()->RecordCount(), 0);
    f->ExportCsvClick();
    f->ExportTeledeclClick();
    QStringList textes;
    for (const TPromptRequest &r : demandes) {
        // An information box each time means that no save dialog was opened: the exports stop
        // before asking for a name.
        EXPECT_EQ(r.Kind, TPromptKind::Information);
        textes << r.Text;
    }
    EXPECT_EQ(textes,
              (QStringList{QString::fromUtf8("Le registre du personnel ne fait pas l'objet d'une "
                                             "télédéclaration : utilisez « Imprimer registre » ou « Exporter "
                                             "CSV »."),
                           QString::fromUtf8("Aucune ligne à exporter."),
                           QString::fromUtf8("Aucune ligne à exporter pour la télédéclaration.")}));
    EXPECT_TRUE(QDir(dossier.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(RhEtatsFenetre, AStatementLongerThanAPageIsSummedAndWrittenWhole) {
    // more rows than the grid shows at once
    const int n = TKv7PgSqlGridView::PremierePage * 2 + 17;
    // The function is dropped first because its new result has fewer columns. Each row carries the
    // same amounts, so the expected totals are simply n times 100, 9, 26 and 35.
    Remplacer(QStringLiteral("rh_etat_cnas(jsonb)"),
              QStringLiteral(
                  "DROP FUNCTION rh_etat_cnas(jsonb); CREATE FUNCTION rh_etat_cnas(p jsonb) RETURNS TABLE "
                  "(id uuid, nom text, base_cotisable double precision, part_salariale double precision, "
                  "part_patronale double precision, total_cotisation double precision) LANGUAGE sql AS $$ "
                  "SELECT uuidv7(), 'N' || g, 100.0, 9.0, 26.0, 35.0 FROM generate_series(1, %1) g $$")
                  .arg(n));
    // Opening ends the first load only, so the window still shows its title where a partial total
    // would mislead.
    TFrKvRhEtats *f = Ouvrir();
    // the summary waits for the rows still arriving
    EXPECT_EQ(f->lbSynthese()->text(), QString::fromUtf8("États et déclarations RH"));
    f->view()->TerminerRemplissage();
    EXPECT_EQ(f->lbSynthese()->text(),
              QString::fromUtf8(
                  "Déclaration CNAS (03/2025 à 05/2025) : %1 salarié(s) — Assiette cotisable : %2 DA | "
                  "Part salariale : %3 DA | Part patronale : %4 DA | TOTAL À DÉCLARER : %5 DA.")
                  .arg(QString::number(n), DocRH::Montant(100.0 * n), DocRH::Montant(9.0 * n),
                       DocRH::Montant(26.0 * n), DocRH::Montant(35.0 * n)));
    RepondreFichiers();
    f->ExportTeledeclClick();
    f->ExportCsvClick();
    const QStringList l = LignesFichier(Lire(QStringLiteral("DAC_CNAS_202503.csv")));
    ASSERT_EQ(l.size(), n + 1);
    // Columns the statement doesn't return give empty fields, not zeros, and the line keeps its 14
    // fields: the period is field 1, the name field 3 and the four amounts fields 10 to 13.
    // Finding N followed by n on the last line shows that the file goes to the end.
    EXPECT_EQ(l.last(), QString::fromUtf8(";202503;;N%1;;;;;;;100.00;9.00;26.00;35.00").arg(n));
    EXPECT_EQ(LignesFichier(Lire(QStringLiteral("CNAS_DAC_202503.csv"))).size(), n + 1);
}

// The leave counters window over a real dossier, offscreen: its filters and saved state, the
// employee file it opens, the recovery after a failed refresh, and the closing of an employer's
// leave reference period with its ceiling, its refusals and its right.

#include "payroll/run/ListeConges.h"
#include "payroll/employees/FicheEmploye.h"
#include "payroll/employees/FoFicheEmploye.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "framework/Formes.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "shell/ActionsRegistry.h"
#include "tests/framework/FormesTestSupport.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// Turns the literal keys below into the TGUID form that the window's parameters use. The same
// literals go into the SQL as text, so an expectation and an inserted row name the same record.
TGUID CongesTestG(const char *s) {
    TGUID g;
    TryTextToGuid(QLatin1String(s), g);
    return g;
}

// The employer most tests work on. Its period starts on 1 January and its own carry-over ceiling
// is 10 days, the figure that applies when the closing's form is left empty.
const char *const CgEmployeur = "0190eeee-0000-7000-8060-000000000001";
// An employer with no employee and no carry-over ceiling, for the empty list and the closing that
// concerns nobody.
const char *const CgSansSalarie = "0190eeee-0000-7000-8060-000000000002";
// The category grants 2.5 days a month, hence 12 x 2.5 = 30 days for a full year. The balances of
// 60 and 30 days expected below rest on this figure.
const char *const CgCategorie = "0190eeee-0000-7000-8061-000000000001";
const char *const CgCatTiers = "0190eeee-0000-7000-8062-000000000001";
const char *const CgTiers = "0190eeee-0000-7000-8063-000000000001";
const char *const CgEmploye = "0190eeee-0000-7000-8064-000000000001";

// Holds one window at a time, in fenetre, over data rebuilt before each test. Prompts are answered
// from a script, so a test must queue its answers before the click that asks for them.
class ListeConges : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or a fatal failure in the base only returns from the base's SetUp. Without this
        // check the statements below would still run with no usable dossier behind them.
        if (IsSkipped() || HasFatalFailure())
            return;
        // One employee under contract since 2024 with a calendar-year reference period: at the end of
        // 2025 it holds the 30 days of 2024 and the 30 days of 2025.
        ExecAdmin(
            QStringLiteral(
                "TRUNCATE employe, mvtemploye, congeajust, employeur, catpersonel, rh_conge_cloture, facture "
                "CASCADE;"
                // the filters a former test's window kept in the user's window settings
                "DELETE FROM saveparamfenetres;"
                "DELETE FROM client WHERE typex = 7; DELETE FROM catclient WHERE typex = 7;"
                "INSERT INTO employeur (id, raisonsociale, conge_debut_mois, conge_debut_jour, "
                "conge_plafond, "
                "conge_report_max) VALUES ('%1', 'SARL ATLAS', 1, 1, 30, 10), ('%2', 'EURL VIDE', 1, 1, 30, "
                "NULL);"
                "INSERT INTO catpersonel (id, categorie, nbhrtrav, jrscongemois) VALUES ('%3', 'CADRES', 8, "
                "2.5);"
                "INSERT INTO catclient (id, categorie, typex, fmtcode) VALUES ('%4', 'Personnel', 7, "
                "'SAL###');"
                "INSERT INTO client (id, typex, codecat_id, codeclient, raisonsociale) VALUES ('%5', 7, "
                "'%4', "
                "'SAL001', 'BENALI Karim');"
                "INSERT INTO employe (id, codecli_id, codemploy_id, matricule, nom, prenom) VALUES ('%6', "
                "'%5', "
                "'%1', 'M001', 'BENALI', 'Karim');"
                "INSERT INTO mvtemploye (employe_id, codecat_id, dateentree) VALUES ('%6', '%3', "
                "'2024-01-01')")
                .arg(QLatin1String(CgEmployeur), QLatin1String(CgSansSalarie), QLatin1String(CgCategorie),
                     QLatin1String(CgCatTiers), QLatin1String(CgTiers), QLatin1String(CgEmploye)));
    }
    // The window goes first because it works over the dossier that the base then tears down. The
    // authorisation is reset because the registry lives outside the fixture, and a rule left by
    // one test would apply to the next.
    void TearDown() override {
        // A test may end without having opened a window, or after it was destroyed. The QPointer
        // is then null and the delete does nothing.
        delete fenetre.data();
        QCoreApplication::processEvents();
        RegistreActions().SetAutorisation({});
        PgDossierTest::TearDown();
    }
    // Changes the data behind the window's back. The grid keeps its old figures until the window
    // reads again, which is how the tests tell a refresh from none.
    void Exec(const QString &ASql) { db->ExecuteDirect(ASql); }
    // Gives one string per record, its fields joined by '|' and a NULL written as <null>, so a
    // whole row compares in one go: 60.00, 10.00 and 50.00 become "60.00|10.00|50.00". A query
    // without rows gives an empty list.
    QStringList Lignes(const QString &ASql) {
        QStringList r;
        auto q = TKvPgSql::CreateRead(ASql, true);
        q->Execute();
        for (; !q->Eof(); q->Next()) {
            QStringList l;
            for (int i = 0; i < q->FieldCount(); ++i)
                l << (q->IsNull(q->CurrentRecord(), i) ? QStringLiteral("<null>") : q->AsString(i));
            r << l.join(QLatin1Char('|'));
        }
        return r;
    }
    // The window on the counters at a day, for an employer (empty: all).
    TFrKvListeConges *Ouvrir(TDateTime AAu = DateTime::EncodeDate(2025, 6, 15),
                             const char *AEmployeur = CgEmployeur,
                             const QString &AEtat = QStringLiteral("P")) {
        // Opening again destroys the former window, so a frame pointer kept from an earlier call
        // must not be used afterwards.
        delete fenetre.data();
        TListeCongesInfoParams info;
        info.Au = AAu;
        // A null pointer leaves the employer at its default, which the window takes as all
        // employers. It is the way to open without an employer chosen.
        if (AEmployeur)
            info.Employeur = CongesTestG(AEmployeur);
        info.Etat = AEtat;
        fenetre = TFoBase::Create<TFoKvListeConges>(nullptr, &info, false,
                                                    InfoParamsClassOf<TListeCongesInfoParams>());
        auto *f = static_cast<TFrKvListeConges *>(fenetre->Frame());
        // The rows may still be on their way from the server when Create returns. Ending the load
        // here lets the caller read the grid straight away.
        f->TerminerChargement();
        return f;
    }
    // Reads the balance from the grid and not from the database, so that a test sees what the user
    // would see, including a figure that is out of date.
    static QString Solde(TFrKvListeConges *f, int ARow = 0) {
        return f->view()->GetValueByColName(QStringLiteral("SOLDE"), ARow).toString();
    }
    // Answers the closing's form with the ceiling typed (the observation kept as proposed), then
    // the questions that follow with AApres (by default: the confirmation, then the closing's
    // message); answers the index of the form among the questions asked.
    int Cloturer(TFrKvListeConges *f, const QString &APlafond,
                 QList<TPromptResult> AApres = {TPromptResult::Yes, TPromptResult::OK}) {
        // Asked() keeps growing through a test, so its size before the click is the index of the
        // form to come. The confirmation is then at debut + 1 and the closing's message at debut +
        // 2.
        const int debut = int(invites.Asked().size());
        // The answers are used in the order they are queued: OK and the ceiling for the form, then
        // AApres. A caller expecting an early stop passes a shorter list, such as a single OK for
        // the warning on a bad ceiling.
        invites.Add(TPromptResult::OK);
        invites.AddText(APlafond);
        for (TPromptResult r : AApres)
            invites.Add(r);
        f->CloturerPeriodeClick();
        return debut;
    }
    // AAction runs on the employee file dialog once it is shown.
    static void AuDialogue(std::function<void(TFoKvFicheEmploye *)> AAction) {
        // Must be called before the action that opens the dialog, since that action does not
        // return until the dialog is closed. AAction is copied into the lambda because it runs
        // after this method has returned.
        RepondreAuDialogue([AAction](TFoBase *w) {
            auto *fiche = dynamic_cast<TFoKvFicheEmploye *>(w);
            if (!fiche) {
                ADD_FAILURE() << "the employee file is not shown";
                // ADD_FAILURE only records the failure. The unexpected window still has to be
                // closed, or the call that opened it would go on waiting.
                w->close();
                return;
            }
            AAction(fiche);
        });
    }

    // Plays the queued answers and keeps the requests received. Tests check both the wording in
    // Asked() and, through Unexpected(), that no question came up outside the script.
    TScriptedPrompts invites;
    TErreursEnregistrees erreurs;
    // Goes back to null by itself when the window is destroyed elsewhere, which keeps the deletes
    // in Ouvrir and TearDown from touching a dead object.
    QPointer<TFoBase> fenetre;
};

} // namespace

TEST(ListeCongesSaisie, TheCarryOverCeilingTakesACommaOrAPointAndMayBeLeftEmpty) {
    // An empty text and a refused text both carry no value, so Valide alone tells "no ceiling
    // typed" from "bad ceiling". Spaces around a number are ignored, as in " 12 ", but one inside
    // it, as in "1 000", makes it invalid.
    const struct {
        const char *texte;
        bool valide;
        std::optional<double> valeur;
    } cas[] = {
        {"7,5", true, 7.5}, {"7.5", true, 7.5}, {" 12 ", true, 12.0}, {"0", true, 0.0},     {"", true, {}},
        {"   ", true, {}},  {"-2", false, {}},  {"douze", false, {}}, {"1 000", false, {}},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.texte);
        const TPlafondReport p = LirePlafondReport(QString::fromUtf8(c.texte));
        EXPECT_EQ(p.Valide, c.valide);
        // Compares optionals, so 0 and nothing are different results: a ceiling of 0 carries no
        // day over, while no ceiling falls back on the employer's.
        EXPECT_EQ(p.Valeur, c.valeur);
    }
}

TEST_F(ListeConges, TheWindowIsRegisteredAndListsTheCountersOfItsDayAndFilters) {
    TFormeItem *item = Formes().ActionByClassName(QStringLiteral("TFoKvListeConges"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Guid(), TextToGuid(QStringLiteral("{6B0D7C1E-2F43-4C8A-9E55-3A1D2B7C9F08}")));
    // The window and the list action that leads to it are registered under two different GUIDs.
    // Both are checked because each is looked up separately, the first through the class name and
    // the second through its own GUID.
    TUserListeActionItem *action = UserListeActions().UserActionByGuid(
        TextToGuid(QStringLiteral("{6B0D7C1E-2F43-4C8A-9E55-3A1D2B7C9F07}")));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->BaseClasses().ClassName(), QStringLiteral("TFoKvListeConges"));
    EXPECT_EQ(action->Titre(), QString::fromUtf8("Congés du personnel"));

    TFrKvListeConges *f = Ouvrir();
    EXPECT_EQ(fenetre->windowTitle(), QString::fromUtf8("Congés du personnel"));
    // The JSON parameter is built from the window's parameters alone. The category, which was not
    // set, must appear as null and not as an empty GUID.
    EXPECT_EQ(
        TFrKvListeConges::ParametreListe(*f->GetInfoParams()),
        QStringLiteral("{\"date\":\"2025-06-15\",\"employeur\":\"%1\",\"categorie\":null,\"etat\":\"P\"}")
            .arg(QLatin1String(CgEmployeur)));
    EXPECT_EQ(f->cbEmployeur()->currentText(), QStringLiteral("SARL ATLAS"));
    EXPECT_EQ(f->cbCategorie()->ItemText(0), QString::fromUtf8("Toutes les catégories"));
    EXPECT_EQ(f->cbEtat()->currentText(), QString::fromUtf8("Présents"));
    // Fatal on purpose: the next checks read row 0, which must exist.
    ASSERT_EQ(f->view()->DataController()->RecordCount(), 1);
    EXPECT_EQ(f->view()->GetValueByColName(QStringLiteral("PERIODE_CODE"), 0).toString(),
              QStringLiteral("2025"));
    EXPECT_TRUE(
        f->lbEtat()->text().startsWith(QString::fromUtf8("1 salarié(s) au 15/06/2025. Période de référence")))
        << f->lbEtat()->text().toStdString();
    EXPECT_FALSE(f->view()->OptionsData().Editing);

    // The employer without employees, then the employees gone: none.
    f->cbEmployeur()->SetItemIndex(1);
    // The employer combo starts with the entry for all employers, followed by the names in order:
    // EURL VIDE at 1 and SARL ATLAS at 2. FiltreModifie carries the choices made in the combos to
    // the parameters and reads the list again.
    f->FiltreModifie();
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 0);
    f->cbEmployeur()->SetItemIndex(0);
    // Position 1 is the state "S", the employees gone. The only contract in the data has no
    // leaving date, so even with all employers the list is empty.
    f->cbEtat()->SetItemIndex(1);
    f->FiltreModifie();
    EXPECT_EQ(f->GetInfoParams()->Etat, QStringLiteral("S"));
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 0);
    EXPECT_TRUE(invites.Asked().isEmpty());
}

TEST_F(ListeConges, AClosingFreezesTheDaysCarriedUnderTheCeilingTypedElseTheEmployers) {
    // The balance is 60 days, 30 for 2024 and 30 for 2025. Left empty, the form falls back on the
    // employer's ceiling: 10 carried, 60 - 10 = 50 lost. A typed 0 is a real ceiling and loses all
    // 60, and 7,5 leaves 52.5 lost.
    const struct {
        const char *plafond;
        const char *ligne; // the closing's row: balance, carried, lost
        const char *message;
    } cas[] = {
        {"", "60.00|10.00|50.00", "BENALI Karim : solde 60 j -> reporté 10 j, perdu 50 j"},
        {"0", "60.00|0.00|60.00", "BENALI Karim : solde 60 j -> reporté 0 j, perdu 60 j"},
        {"7,5", "60.00|7.50|52.50", "BENALI Karim : solde 60 j -> reporté 7.5 j, perdu 52.5 j"},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.plafond);
        // The same period can be closed only once for an employer, so the former pass's closing
        // has to go before the next ceiling is tried.
        Exec(QStringLiteral("DELETE FROM rh_conge_cloture"));
        TFrKvListeConges *f = Ouvrir();
        const int i = Cloturer(f, QString::fromUtf8(c.plafond));
        // Three requests per closing: the form, the confirmation, the final message. The index i
        // is needed because the requests of the former passes are still in the list.
        ASSERT_EQ(invites.Asked().size(), i + 3);
        const TPromptRequest &form = invites.Asked().at(i);
        EXPECT_EQ(form.Caption,
                  QString::fromUtf8("Clôturer la période de référence des congés — SARL ATLAS"));
        EXPECT_EQ(
            form.Labels,
            (QStringList{QString::fromUtf8("Plafond de report max en jours (vide = paramètre employeur ou "
                                           "illimité)"),
                         QStringLiteral("Observation")}));
        EXPECT_EQ(
            invites.Asked().at(i + 1).Text,
            QString::fromUtf8("Clôturer la période de référence des congés de SARL ATLAS contenant le "
                              "15/06/2025 ?\r\nLes soldes reportés et les éventuels jours perdus seront "
                              "figés pour tous les salariés de cet employeur."));
        EXPECT_EQ(invites.Asked().at(i + 2).Kind, TPromptKind::Information);
        EXPECT_EQ(invites.Asked().at(i + 2).Text, QString::fromUtf8("Période de congés clôturée :\r\n") +
                                                      QString::fromUtf8(c.message) + QStringLiteral("\r\n"));
        // The figures are cast to text by the server and keep their two decimals, 7.50, whereas
        // the message above shows 7.5.
        EXPECT_EQ(Lignes(QStringLiteral(
                      "SELECT solde_avant::text, reporte::text, perdu::text FROM rh_conge_cloture")),
                  QStringList{QString::fromUtf8(c.ligne)});
        // The observation proposed carries the reference day.
        EXPECT_EQ(Lignes(QStringLiteral("SELECT periode_debut::text, periode_fin::text, observation FROM "
                                        "rh_conge_cloture")),
                  QStringList{QString::fromUtf8("2025-01-01|2025-12-31|Clôture annuelle au 15/06/2025")});
    }
    // The table now holds only the last pass's closing, the one with 7,5 typed. That is why the
    // query below, on a day of the following period, finds a carry-over of 7.50.
    EXPECT_TRUE(invites.Unexpected().isEmpty());
    // The next period starts from the days carried.
    EXPECT_EQ(
        Lignes(QStringLiteral("SELECT reliquat::text FROM rh_conges_soldes('{\"date\": \"2026-01-31\"}')")),
        QStringList{QStringLiteral("7.50")});
}

TEST_F(ListeConges, TheClosingStopsWithoutEmployerOnABadCeilingOnNoAndOnASecondClosing) {
    TFrKvListeConges *f = Ouvrir(DateTime::EncodeDate(2025, 6, 15), nullptr);
    // One answer is enough here: with no employer chosen the click ends on a message, before any
    // form is shown. Cloturer would queue answers for a form that does not come.
    invites.Add(TPromptResult::OK);
    f->CloturerPeriodeClick();
    f->cbEmployeur()->SetItemIndex(2);
    // A bad ceiling stops the closing after the form, with a warning and no confirmation, hence
    // the single answer. The third attempt has a good ceiling and is stopped by the No to the
    // confirmation.
    Cloturer(f, QStringLiteral("-2"), {TPromptResult::OK});
    Cloturer(f, QStringLiteral("douze"), {TPromptResult::OK});
    Cloturer(f, QStringLiteral("5"), {TPromptResult::No});
    QStringList messages;
    // Keeps only the messages: the form is recognised by its inputs and the confirmation by its
    // kind. The requests so far are a message, form and warning twice, then form and confirmation,
    // which puts the first warning at index 2.
    for (const TPromptRequest &q : invites.Asked())
        if (q.Kind != TPromptKind::Confirmation && !q.Inputs)
            messages << q.Text;
    const QString plafond =
        QString::fromUtf8("Le plafond de report doit être un nombre positif ou nul (ou laissé vide).");
    EXPECT_EQ(messages,
              (QStringList{QString::fromUtf8("Sélectionnez d'abord un employeur dans le filtre avant de "
                                             "clôturer sa période de référence des congés."),
                           plafond, plafond}));
    EXPECT_EQ(invites.Asked().at(0).Kind, TPromptKind::Information);
    EXPECT_EQ(invites.Asked().at(2).Kind, TPromptKind::Warning);
    // None of the four attempts may have left a row, including the one stopped at the
    // confirmation.
    EXPECT_EQ(Lignes(QStringLiteral("SELECT count(*) FROM rh_conge_cloture")),
              QStringList{QStringLiteral("0")});

    // Closed once; the second closing of the period is refused and the list is not refreshed.
    Cloturer(f, QStringLiteral("5"));
    // The adjustment changes the balance in the database but not on the screen. If the refused
    // closing refreshed the list, the figure read just below would no longer match.
    Exec(
        QStringLiteral("INSERT INTO congeajust (employe_id, dateeffet, jours) VALUES ('%1', '2025-03-01', 4)")
            .arg(QLatin1String(CgEmploye)));
    const QString avant = Solde(f);
    const int i = Cloturer(f, QStringLiteral("5"));
    // The refusal comes only after the form and the confirmation, as the third request. The form
    // and the question do not tell the user that the period is already closed.
    ASSERT_EQ(invites.Asked().size(), i + 3);
    EXPECT_EQ(invites.Asked().at(i + 2).Kind, TPromptKind::Error);
    // Only the first line is compared, since the error text may go on with further lines.
    EXPECT_EQ(
        invites.Asked().at(i + 2).Text.section(QLatin1Char('\n'), 0, 0),
        QString::fromUtf8("La période de référence des congés du 01/01/2025 au 31/12/2025 est déjà clôturée "
                          "pour cet employeur."));
    EXPECT_EQ(Solde(f), avant);
    EXPECT_EQ(Lignes(QStringLiteral("SELECT count(*) FROM rh_conge_cloture")),
              QStringList{QStringLiteral("1")});
    EXPECT_TRUE(invites.Unexpected().isEmpty());
}

TEST_F(ListeConges, AClosingOfFortyEmployeesListsThemAllAndAnEmptyOneSaysSo) {
    // Adds 39 employees to BENALI. The number padded to two digits makes the order of the names
    // that of the numbers, SALARIE01 to SALARIE39. They enter on 2025-01-01 and so have only the
    // 30 days of one year. The % that ends the LIKE pattern is followed by no digit, so arg()
    // leaves it alone.
    Exec(QStringLiteral(
             "INSERT INTO employe (id, codemploy_id, nom, prenom) SELECT ('0190eeee-0000-7000-8065-' || "
             "lpad(g::text, 12, '0'))::uuid, '%1', 'SALARIE' || lpad(g::text, 2, '0'), 'Test' FROM "
             "generate_series(1, 39) g;"
             "INSERT INTO mvtemploye (employe_id, codecat_id, dateentree) SELECT e.id, '%2', "
             "'2025-01-01' FROM employe e WHERE e.nom LIKE 'SALARIE%'")
             .arg(QLatin1String(CgEmployeur), QLatin1String(CgCategorie)));
    TFrKvListeConges *f = Ouvrir();
    Cloturer(f, QString());
    ASSERT_EQ(invites.Asked().size(), 3);
    // Each line of the message ends with a line break, so the split would give a last empty part
    // if it were kept.
    const QStringList lignes = invites.Asked().at(2).Text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // One heading and 40 employees: BENALI at index 1 and SALARIE39 at index 40. The message must
    // not cut a long list short.
    ASSERT_EQ(lignes.size(), 41);
    EXPECT_EQ(lignes.at(0), QString::fromUtf8("Période de congés clôturée :"));
    EXPECT_EQ(lignes.at(1), QString::fromUtf8("BENALI Karim : solde 60 j -> reporté 10 j, perdu 50 j"));
    EXPECT_EQ(lignes.at(40), QString::fromUtf8("SALARIE39 Test : solde 30 j -> reporté 10 j, perdu 20 j"));

    f->cbEmployeur()->SetItemIndex(1);
    f->FiltreModifie();
    // An employer with nobody to close still goes through the form and the confirmation. The
    // result is a plain message and not an error.
    const int i = Cloturer(f, QString());
    ASSERT_EQ(invites.Asked().size(), i + 3);
    EXPECT_EQ(invites.Asked().at(i + 2).Text,
              QString::fromUtf8("Période clôturée (aucun salarié actif sur la période)."));
}

TEST_F(ListeConges, WithoutTheRightTheClosingIsHiddenAndRefused) {
    // Refuses this one right and grants the others, so the window itself still opens. It is set
    // before Ouvrir so that the window is built under the restriction.
    RegistreActions().SetAutorisation(
        [](const QString &d) { return d != QLatin1String("charges.conges-cloturer"); });
    TFrKvListeConges *f = Ouvrir();
    EXPECT_FALSE(f->ItemCloturer()->Visible());
    // Calls the handler directly, past the hidden item. The right is checked again there, before
    // the form, so the warning is the only request.
    f->CloturerPeriodeClick();
    ASSERT_EQ(invites.Asked().size(), 1);
    EXPECT_EQ(invites.Asked().at(0).Kind, TPromptKind::Warning);
    EXPECT_EQ(invites.Asked().at(0).Text,
              QString::fromUtf8(
                  "Votre groupe d'utilisateurs n'a pas le droit de clôturer les périodes de congés."));
    EXPECT_EQ(Lignes(QStringLiteral("SELECT count(*) FROM rh_conge_cloture")),
              QStringList{QStringLiteral("0")});
    RegistreActions().SetAutorisation({});
    // A new window is opened to see the right given back. This destroys the one f points to, so f
    // must not be used after this line.
    EXPECT_TRUE(Ouvrir()->ItemCloturer()->Visible());
}

TEST_F(ListeConges, ADoubleClickOfAnyButtonOpensTheFileAndOnlyAConfirmedFileRefreshes) {
    TFrKvListeConges *f = Ouvrir();
    const QString avant = Solde(f);
    // Changes the employee's balance directly in the database, giving a later refresh something
    // visible to show.
    const auto ajuster = [this] {
        Exec(QStringLiteral(
                 "INSERT INTO congeajust (employe_id, dateeffet, jours) VALUES ('%1', '2025-03-01', 3)")
                 .arg(QLatin1String(CgEmploye)));
    };
    // Closed without validating: the list stays as it was.
    AuDialogue([&](TFoKvFicheEmploye *w) {
        EXPECT_EQ(w->InfoParams()->Id(), CongesTestG(CgEmploye));
        // Done while the file is open, so that the database has already moved when the dialog
        // closes without validation. An unchanged balance then proves that the list was not read
        // again.
        ajuster();
        w->close();
    });
    f->view()->DataController()->SetFocusedRecordIndex(0);
    // The right button is used on purpose: the double click opens the file whichever button made
    // it.
    f->viewCellDblClick(0, Qt::RightButton);
    // Lets any refresh left in the event queue run before the balance is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(Solde(f), avant);
    // Validated: the list reads again.
    AuDialogue([&](TFoKvFicheEmploye *w) {
        // No field is edited, so the file is marked as modified by hand before it is validated.
        w->FicheFrame()->SetModifiedByUser(true);
        w->btValider()->click();
    });
    f->DossierClick();
    // No new adjustment was made since the first dialog. The difference is the 3 days already in
    // the database, which only this second, validated file brings to the screen.
    EXPECT_NE(Solde(f), avant);
    EXPECT_TRUE(invites.Unexpected().isEmpty());
}

TEST_F(ListeConges, SavedEmployerAndCategoryComeBackAndTheStateOpensOnPresents) {
    TFrKvListeConges *f = Ouvrir();
    TListeCongesInfoParams *p = f->GetInfoParams();
    p->Categorie = CongesTestG(CgCategorie);
    p->Etat = QStringLiteral("T");
    // StockerFiltres(false) saves the filters and StockerFiltres(true) takes them back. The
    // parameters are emptied in between, so the values found afterwards can only come from what
    // was saved.
    f->StockerFiltres(false);
    p->Employeur = TGUID();
    p->Categorie = TGUID();
    p->Etat.clear();
    f->StockerFiltres(true);
    EXPECT_EQ(p->Employeur, CongesTestG(CgEmployeur));
    EXPECT_EQ(p->Categorie, CongesTestG(CgCategorie));
    EXPECT_EQ(p->Etat, QStringLiteral("T"));
    // A saved state is taken back only into an empty one; an empty one is "P".
    p->Etat.clear();
    // Saving the empty state replaces the "T" saved before. Without that, reading back would give
    // "T" here and not the default "P".
    f->StockerFiltres(false);
    f->StockerFiltres(true);
    EXPECT_EQ(p->Etat, QStringLiteral("P"));

    // Default parameters: every employer, the present employees.
    delete fenetre.data();
    // The former window is gone, so f and p are no longer valid from here on. This one is created
    // without Ouvrir to leave the parameters at their defaults, and its load is not ended because
    // only the filters are read.
    TListeCongesInfoParams info;
    fenetre =
        TFoBase::Create<TFoKvListeConges>(nullptr, &info, false, InfoParamsClassOf<TListeCongesInfoParams>());
    auto *g = static_cast<TFrKvListeConges *>(fenetre->Frame());
    EXPECT_EQ(g->cbEtat()->currentText(), QString::fromUtf8("Présents"));
    EXPECT_EQ(g->GetInfoParams()->Au, DateTime::Today());
}

TEST_F(ListeConges, AFailedRefreshIsShownAndAFilterChangeReadsAgain) {
    TFrKvListeConges *f = Ouvrir();
    // A state that no choice in the combo gives, put straight into the parameters so that the
    // reading itself fails.
    f->GetInfoParams()->Etat = QStringLiteral("X");
    f->Actualiser(TGUID());
    ASSERT_EQ(invites.Asked().size(), 1);
    EXPECT_EQ(invites.Asked().at(0).Kind, TPromptKind::Error);
    EXPECT_TRUE(invites.Asked().at(0).Text.contains(QString::fromUtf8("État de salariés inconnu : X")));
    EXPECT_EQ(f->lbEtat()->text(), invites.Asked().at(0).Text);
    EXPECT_TRUE(f->GetInfoParams()->flgError);
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 0);
    // While flgError is set, a refresh returns without reading, so the user is not shown the same
    // error again and again. The count of requests staying at 1 proves it.
    f->Actualiser(TGUID());
    EXPECT_EQ(invites.Asked().size(), 1);
    f->cbEtat()->SetItemIndex(2);
    // Takes the state from the combo, which replaces the "X", and clears the error before reading.
    // A change of filters is thus the way out of a failed list.
    f->FiltreModifie();
    EXPECT_FALSE(f->GetInfoParams()->flgError);
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 1);
}

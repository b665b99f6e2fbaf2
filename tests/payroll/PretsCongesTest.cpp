// The employee's loans and leave counter: the texts typed in payroll's input dialogs, the dossier's
// loan schedule and leave counters, and the two panels of the employee file (the leave line and
// the "Prêts / Avances" tab with its command), over a real dossier, offscreen.

#include "payroll/employees/FicheEmploye.h"
#include "payroll/logic/SaisiePaie.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvPgText.h"
#include "framework/FoBase.h"
#include "platform/DateTime.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "shell/ActionsRegistry.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include <optional>

namespace {

// Turns one of the id constants below into the TGUID that Ouvrir expects. The SQL strings of this
// file use the same constants as plain text, so both sides name the same row.
TGUID PretTestG(const char *s) {
    TGUID g;
    TryTextToGuid(QLatin1String(s), g);
    return g;
}

// Fixed ids let SetUp insert the rows and each test name them without reading them back. The two
// absence reasons differ by their last digit: the first is inserted with conge true and counts as
// leave taken, the second with suspend_conge true and stops the earning of leave.
const char *const PretEmployeur = "0190eeee-0000-7000-8040-000000000001";
const char *const PretCategorie = "0190eeee-0000-7000-8041-000000000001";
const char *const PretSalarie = "0190eeee-0000-7000-8042-000000000001";
const char *const PretMotifConge = "0190eeee-0000-7000-8043-000000000001";
const char *const PretMotifSuspend = "0190eeee-0000-7000-8043-000000000002";

} // namespace

// ---------------------------------------------------------------------------------------------
// The typed texts

TEST(SaisiePaie, DecimalsTakeACommaOrAPointAndNoGrouping) {
    // An empty attendu means the text must be refused. A space or a second mark used for grouping
    // refuses the whole text instead of being dropped, so "1 500,50" gives nothing rather than
    // 1500.5 or 1.
    const struct {
        const char *texte;
        std::optional<double> attendu;
    } cas[] = {
        {"1500,50", 1500.5},
        {"1500.50", 1500.5},
        {" 12 ", 12.0},
        {"-5", -5.0},
        {",5", 0.5},
        {"1 500,50", {}},
        {"1.500,50", {}},
        {"1,500.5", {}},
        {"1e3", {}},
        {"inf", {}},
        {"", {}},
        {"douze", {}},
        {"12 DA", {}},
        {"\xd9\xa1\xd9\xa2", {}},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.texte);
        // The comparison is between optionals, so a refused text and a text read as 0 are
        // different results; a reader returning 0 for "douze" would fail here.
        EXPECT_EQ(SaisiePaie::LireDecimal(QString::fromUtf8(c.texte)), c.attendu);
    }
}

// Whatever day is typed, the result is the first of the month: "15/07/2026" and "07/2026" both
// give 1 July 2026. A month above 12, a lone year, a time or a month written in letters gives an
// empty result.
TEST(SaisiePaie, AFirstMonthIsTypedAsMonthAndYearOrAsAWholeDate) {
    const TDateTime juillet = DateTime::EncodeDate(2026, 7, 1);
    const struct {
        const char *texte;
        std::optional<TDateTime> attendu;
    } cas[] = {
        {"07/2026", juillet},
        {" 07/2026 ", juillet},
        {"15/07/2026", juillet},
        {"01/12/2025", DateTime::EncodeDate(2025, 12, 1)},
        {"13/2026", {}},
        {"2026", {}},
        {"12:30", {}},
        {"juillet 2026", {}},
        {"", {}},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.texte);
        EXPECT_EQ(SaisiePaie::LirePremierMois(QString::fromUtf8(c.texte)), c.attendu);
    }
}

// ---------------------------------------------------------------------------------------------
// Over a dossier

namespace {

// A bare host window whose frame is the employee file. Ouvrir casts the window's frame to
// TFrKvFicheEmploye without a check, which holds because GetFrameClass names that class whatever
// the parameters are.
class TFoPretTest : public TFoBase {
public:
    using TFoBase::TFoBase;
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TFrKvFicheEmploye>();
    }
};

// Seeds one employer, one category, one employee and two absence reasons before each test. The
// employee starts without a contract, because several tests check that state first and then add
// one with Contrat.
class PretsConges : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from the base function, so it
        // has to be tested here before the dossier is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The figures the leave tests rely on are set here: a reference period starting on 1
        // January, a ceiling of 30 days and 2.5 days earned per month, so twelve months reach the
        // ceiling exactly. The emptied tables include those a previous test may have filled, since
        // the ids are the same each time and would otherwise collide.
        ExecAdmin(QStringLiteral(
                      "TRUNCATE employe, mvtemploye, congeajust, employeur, catpersonel, motifabsence, "
                      "facture CASCADE;"
                      "DELETE FROM client WHERE typex = 7; DELETE FROM catclient WHERE typex = 7;"
                      "INSERT INTO employeur (id, raisonsociale, conge_debut_mois, conge_debut_jour, "
                      "conge_plafond) VALUES ('%1', 'SARL ATLAS', 1, 1, 30);"
                      "INSERT INTO catpersonel (id, categorie, nbhrtrav, jrscongemois) VALUES "
                      "('%2', 'CADRES', 8, 2.5);"
                      "INSERT INTO catclient (categorie, typex, fmtcode) VALUES ('Personnel', 7, 'SAL###');"
                      "INSERT INTO employe (id, codemploy_id, nom, prenom) VALUES ('%3', '%1', 'HADDAD', "
                      "'Samia');"
                      "INSERT INTO motifabsence (id, code, libelle, conge) VALUES ('%4', 'CP', 'Congé "
                      "payé', true);"
                      "INSERT INTO motifabsence (id, code, libelle, suspend_conge) VALUES ('%5', 'MAL', "
                      "'Maladie', true)")
                      .arg(QLatin1String(PretEmployeur), QLatin1String(PretCategorie),
                           QLatin1String(PretSalarie), QLatin1String(PretMotifConge),
                           QLatin1String(PretMotifSuspend)));
    }
    // The window goes first, while the dossier it reads is still there, and the base teardown
    // comes last. Deleting a null pointer does nothing, so a test that opened no window needs no
    // special case. The empty authorisation removes the filter a test may have put in the shared
    // registry.
    void TearDown() override {
        delete window.data();
        QCoreApplication::processEvents();
        RegistreActions().SetAutorisation({});
        PgDossierTest::TearDown();
    }
    void Exec(const QString &ASql) { db->ExecuteDirect(ASql); }
    // Both dates are inserted into the SQL as they stand, so the caller passes an SQL expression:
    // "'2025-01-01'" with its own quotes, or current_date. Left out, ASortie is NULL and the
    // contract stays open.
    void Contrat(const QString &AEntree, const QString &ASortie = QStringLiteral("NULL")) {
        Exec(
            QStringLiteral("INSERT INTO mvtemploye (employe_id, codecat_id, dateentree, datesortie, salaire) "
                           "VALUES ('%1', '%2', %3, %4, 60000)")
                .arg(QLatin1String(PretSalarie), QLatin1String(PretCategorie), AEntree, ASortie));
    }
    // Writes one clocking row per date, each carrying the absence reason. Unlike in Contrat, the
    // dates are given without quotes, because the statement adds them.
    void Jours(const char *AMotif, std::initializer_list<const char *> AJours) {
        for (const char *j : AJours)
            Exec(QStringLiteral("INSERT INTO pointage (employe_id, datepointage, motifabsence_id) VALUES "
                                "('%1', '%2', '%3')")
                     .arg(QLatin1String(PretSalarie), QLatin1String(j), QLatin1String(AMotif)));
    }
    // Flattens a result so that it can be compared with one list: each record becomes a string
    // with its fields joined by '|'. A query without rows gives an empty list, not a list holding
    // an empty string.
    QStringList Lignes(const QString &ASql) {
        QStringList r;
        auto q = TKvPgSql::CreateRead(ASql, true);
        q->Execute();
        for (; !q->Eof(); q->Next()) {
            QStringList l;
            // The null test comes before the text is read, which keeps a null field ("<null>")
            // apart from an empty one in the expected strings.
            for (int i = 0; i < q->FieldCount(); ++i)
                l << (q->IsNull(q->CurrentRecord(), i) ? QStringLiteral("<null>") : q->AsString(i));
            r << l.join(QLatin1Char('|'));
        }
        return r;
    }
    // Gives back the text of the dossier's refusal. A statement that goes through returns
    // "<accepté>", so a check on the message then fails and shows why instead of passing on an
    // empty text.
    QString Refus(const QString &ASql) {
        try {
            Exec(ASql);
        } catch (const std::exception &e) {
            return MessageException(e);
        }
        return QStringLiteral("<accepté>");
    }
    // Opens the file of AId, or a new file when the id is empty. The previous window is deleted
    // first, and its frame with it, so a frame pointer from an earlier call must not be used
    // again: the tests assign f anew each time.
    TFrKvFicheEmploye *Ouvrir(const TGUID &AId) {
        delete window.data();
        TFicheEmployeInfoParams info;
        info.SetId(AId);
        window =
            TFoBase::Create<TFoPretTest>(nullptr, &info, false, InfoParamsClassOf<TFicheEmployeInfoParams>());
        return static_cast<TFrKvFicheEmploye *>(window->Frame());
    }
    // Answers the loan dialog with four texts.
    void Repondre(const QString &AMontant, const QString &AMensualite, const QString &AMois,
                  const QString &AMotif = QStringLiteral("Achat véhicule")) {
        // The answers are consumed by the next dialog, so this runs before NouveauPretClick. The
        // four texts follow the order of the dialog's labels: amount, instalment, first month,
        // reason. A message shown after the dialog needs its own OK, added by the test.
        invites.Add(TPromptResult::OK);
        for (const QString &t : {AMontant, AMensualite, AMois, AMotif})
            invites.AddText(t);
    }
    // Lists the texts of the prompts in the order they were asked, so comparing the whole list
    // also proves that nothing else was asked.
    QStringList Textes() const {
        QStringList r;
        for (const TPromptRequest &q : invites.Asked())
            r << q.Text;
        return r;
    }
    // Returns the leave counters as one string, rows separated by '/', or an empty string when the
    // dossier returns no row. The figures are cast to text by the server, so the expected strings
    // also fix the number of decimals, such as 28.00.
    QString Soldes(const QString &AJson) {
        return Lignes(QStringLiteral(
                          "SELECT periode_code, periode_debut::text, reliquat::text, acquis_periode::text, "
                          "pris_periode::text, ajustements::text, solde::text, acquis::text, pris::text FROM "
                          "rh_conges_soldes('%1'::jsonb)")
                          .arg(AJson))
            .join(QLatin1Char('/'));
    }

    TScriptedPrompts invites;
    TErreursEnregistrees erreurs;
    // Becomes null by itself when the window is destroyed, so both Ouvrir and TearDown can delete
    // it without asking whether it still exists.
    QPointer<TFoBase> window;
};

const QString PretTestMois = QStringLiteral("07/2026");

} // namespace

// The schedule is checked first, then its state as payroll settles the instalments, and last the
// refusals. The loan created at the start stays in the table for the whole test and is the one
// counted at the end.
TEST_F(PretsConges, ALoanIsScheduledUntilItsAmountIsCoveredAndRefusedOutOfBounds) {
    Exec(QStringLiteral(
             "SELECT paie_pret_creer('%1', '2026-05-10', 1000, 300, '2026-07-20', NULL, '  Avance ')")
             .arg(QLatin1String(PretSalarie)));
    // The first month was given as 20 July and is stored as 1 July, and the reason loses its outer
    // spaces. 1000 at 300 a month makes three instalments of 300, and the last one takes the
    // remaining 100, not a full 300.
    EXPECT_EQ(Lignes(QStringLiteral(
                  "SELECT p.premier_mois::text, p.motif, x.mois::text, x.montant::text FROM paie_pret p JOIN "
                  "paie_pret_echeance x ON x.pret_id = p.id ORDER BY x.mois")),
              (QStringList{QStringLiteral("2026-07-01|Avance|2026-07-01|300.00"),
                           QStringLiteral("2026-07-01|Avance|2026-08-01|300.00"),
                           QStringLiteral("2026-07-01|Avance|2026-09-01|300.00"),
                           QStringLiteral("2026-07-01|Avance|2026-10-01|100.00")}));
    // Two months settled by payroll: what is left, the next instalment and the state.
    Exec(QStringLiteral("UPDATE paie_pret_echeance SET date_retenue = mois + 27 WHERE mois < '2026-09-01'"));
    // Filling date_retenue is what settles an instalment. With July and August settled, 600 is
    // retained and 400 remains over two instalments, the next one on 1 September.
    const QString lecture =
        QStringLiteral("SELECT montant_total::text, mensualite::text, statut, montant_retenu::text, "
                       "capital_restant::text, "
                       "nb_echeances_restantes, prochaine_echeance::text FROM paie_prets_employe('%1')")
            .arg(QLatin1String(PretSalarie));
    EXPECT_EQ(Lignes(lecture),
              QStringList{QStringLiteral("1000.00|300.00|En cours|600.00|400.00|2|2026-09-01")});
    // Without a condition, the update settles all four instalments: nothing remains, the state
    // turns to "Soldé" and the next instalment is null rather than a past date.
    Exec(QStringLiteral("UPDATE paie_pret_echeance SET date_retenue = mois + 27"));
    EXPECT_EQ(Lignes(lecture), QStringList{QStringLiteral("1000.00|300.00|Soldé|1000.00|0.00|0|<null>")});

    const struct {
        const char *montant, *mensualite, *message;
    } refus[] = {
        {"0", "100", "Le montant du prêt doit être strictement positif."},
        {"-50", "10", "Le montant du prêt doit être strictement positif."},
        {"100", "0", "La mensualité doit être strictement positive."},
        {"100", "150", "La mensualité (150.00 DA) dépasse le montant du prêt (100.00 DA)."},
    };
    // The text is searched for inside the error and not compared with all of it, because a
    // database error may carry more than the message raised by the function.
    for (const auto &r : refus) {
        SCOPED_TRACE(r.message);
        EXPECT_TRUE(
            Refus(QStringLiteral("SELECT paie_pret_creer('%1', current_date, %2, %3, current_date, NULL, "
                                 "NULL)")
                      .arg(QLatin1String(PretSalarie), QLatin1String(r.montant), QLatin1String(r.mensualite)))
                .contains(QString::fromUtf8(r.message)));
    }
    // The one loan left is the first of this test: a refused creation must not leave a row behind.
    EXPECT_EQ(Lignes(QStringLiteral("SELECT count(*) FROM paie_pret")), QStringList{QStringLiteral("1")});
}

TEST_F(PretsConges, LeaveCountersFollowTheReferencePeriodItsCeilingAndTheLastClosing) {
    EXPECT_EQ(Soldes(QStringLiteral("{\"etat\": \"T\"}")), QString()) << "no contract, no row";
    Contrat(QStringLiteral("'2025-01-01'"));
    // 2025: a whole year earns the ceiling, two days taken. 2026 until 31 March: 90 days under
    // contract, one of them suspended, one day taken, two days given back.
    Jours(PretMotifConge, {"2025-08-04", "2025-08-05", "2026-02-10"});
    Jours(PretMotifSuspend, {"2026-03-02"});
    // An adjustment is a row of its own, dated inside the period. It adds to the balance and
    // appears in its own column, without changing the days earned or taken.
    Exec(
        QStringLiteral("INSERT INTO congeajust (employe_id, dateeffet, jours) VALUES ('%1', '2026-02-01', 2)")
            .arg(QLatin1String(PretSalarie)));
    // "date" is the day the counters are computed for, so the figures below do not depend on the
    // day the test runs. The state "P" keeps those still employed on that day.
    const QString au = QStringLiteral("{\"date\": \"2026-03-31\", \"employe\": \"%1\", \"etat\": \"P\"}")
                           .arg(QLatin1String(PretSalarie));
    // 2025 leaves 30 earned less 2 taken, 28 carried over. In 2026, 90 days less the suspended one
    // give 89 × 30 / 365 = 7.32 earned. The balance is 28 + 7.32 - 1 + 2 = 36.32. The last two
    // figures are totals since the contract began: 37.32 earned and 3 taken.
    EXPECT_EQ(Soldes(au), QStringLiteral("2026|2026-01-01|28.00|7.32|1|2.00|36.32|37.32|3"));

    // A closing of 2025 carries ten days: the history before it no longer counts.
    Exec(QStringLiteral(
             "INSERT INTO rh_conge_cloture (employe_id, employeur_id, periode_debut, periode_fin, "
             "solde_avant, reporte, perdu) VALUES ('%1', '%2', '2025-01-01', '2025-12-31', 28, 10, 18)")
             .arg(QLatin1String(PretSalarie), QLatin1String(PretEmployeur)));
    // The carried 10 replaces the 28 worked out from history, so the balance becomes 10 + 7.32 - 1
    // + 2 = 18.32. The two totals restart after the closing as well: 7.32 earned and 1 taken.
    EXPECT_EQ(Soldes(au), QStringLiteral("2026|2026-01-01|10.00|7.32|1|2.00|18.32|7.32|1"));

    // A period starting on 1 July is written with its two years; gone employees are filtered out.
    Exec(QStringLiteral("UPDATE employeur SET conge_debut_mois = 7"));
    // On 31 March 2026 the running period is the one begun on 1 July 2025, hence the two years in
    // its code.
    EXPECT_TRUE(Soldes(au).startsWith(QStringLiteral("2025/2026|2025-07-01|")));
    Exec(QStringLiteral("UPDATE mvtemploye SET datesortie = '2026-03-15'"));
    EXPECT_EQ(Soldes(au), QString());
    // The contract now ends on 15 March, before the date asked, so the row moves from the "P"
    // filter to the "S" one. The replacement works on a copy because QString::replace changes the
    // string it is called on.
    EXPECT_FALSE(Soldes(QString(au).replace(QStringLiteral("\"P\""), QStringLiteral("\"S\""))).isEmpty());
}

TEST_F(PretsConges, TheLeaveLineHasItsThreeTexts) {
    TFrKvFicheEmploye *f = Ouvrir(TGUID());
    EXPECT_EQ(f->LigneConges()->text(),
              QString::fromUtf8("Le compteur de congés s'affiche une fois le dossier enregistré."));
    f = Ouvrir(PretTestG(PretSalarie));
    EXPECT_EQ(f->LigneConges()->text(), QString::fromUtf8("Aucun contrat : pas de congés acquis."));

    // From today: one day earned out of the reference period.
    Contrat(QStringLiteral("current_date"));
    // The contract starts today, so the period code and the share earned depend on the day the
    // test runs. They are read from the dossier and then expected in the label, instead of being
    // written here as constants.
    const QStringList periode =
        Lignes(QStringLiteral(
                   "SELECT periode_code, round(acquis_periode, 2) FROM rh_conges_soldes(jsonb_build_object("
                   "'employe', '%1', 'etat', 'T'))")
                   .arg(QLatin1String(PretSalarie)));
    ASSERT_EQ(periode.size(), 1);
    f = Ouvrir(PretTestG(PretSalarie));
    // With nothing carried over, taken or adjusted, the balance equals the days earned, which is
    // why %3 appears twice. Passing through a double drops trailing zeros: 0.10 from the query is
    // expected as 0.1 in the label.
    EXPECT_EQ(
        f->LigneConges()->text(),
        QString::fromUtf8("Au %1 (période %2) : reliquat 0 j | acquis période %3 j | pris période 0 j | "
                          "ajustements 0 j | solde %3 j. Les droits respectent la période de référence et le "
                          "plafond annuel configurés sur l'employeur.")
            .arg(PgText::DateToStr(DateTime::Today()), periode.at(0).section(QLatin1Char('|'), 0, 0),
                 QString::number(periode.at(0).section(QLatin1Char('|'), 1).toDouble())));
    EXPECT_TRUE(erreurs.Rapports.isEmpty());
}

TEST_F(PretsConges, ALoanIsGrantedAtOnceWithoutSavingTheFile) {
    Contrat(QStringLiteral("'2025-01-01'"));
    TFrKvFicheEmploye *f = Ouvrir(PretTestG(PretSalarie));
    // Puts the file in the middle of an unsaved edit, so that the checks at the end can tell
    // whether granting the loan saved or cancelled it.
    f->Employe().Edit();
    f->Employe().FieldByName(QStringLiteral("prenom"))->SetAsString(QStringLiteral("Samira"));
    f->SetModifiedByUser(true);

    Repondre(QStringLiteral("1500,50"), QStringLiteral(" 500.25 "), QStringLiteral("15/07/2026"));
    // Answers the confirmation that follows the dialog; Repondre only covers the dialog itself.
    invites.Add(TPromptResult::OK);
    f->NouveauPretClick();
    ASSERT_EQ(invites.Asked().size(), 2);
    const TPromptRequest &dialogue = invites.Asked().at(0);
    // The caption shows Samira, the first name still pending in the file, while the table holds
    // Samia until the file is saved.
    EXPECT_EQ(dialogue.Caption, QString::fromUtf8("Nouveau prêt / avance échelonnée — HADDAD Samira"));
    EXPECT_EQ(
        dialogue.Labels,
        (QStringList{QStringLiteral("Montant total (DA)"), QString::fromUtf8("Mensualité de retenue (DA)"),
                     QStringLiteral("Premier mois de retenue (MM/AAAA)"), QStringLiteral("Motif")}));
    EXPECT_EQ(invites.Asked().at(1).Kind, TPromptKind::Information);
    EXPECT_EQ(
        invites.Asked().at(1).Text,
        QString::fromUtf8("Prêt de 1 500.50 DA enregistré (mensualité 500.25 DA à partir de 07/2026). Les "
                          "échéances seront retenues automatiquement sur les bulletins (variable "
                          "EMPLOYE.RETENUE_PRET, rubrique PRET / 425)."));
    // The loan is already in the dossier, dated today by the server and linked to no payment. The
    // 15 July typed in the dialog is stored as 1 July.
    EXPECT_EQ(
        Lignes(QStringLiteral("SELECT date_octroi = current_date, montant_total::text, mensualite::text, "
                              "premier_mois::text, motif, reglement_id FROM paie_pret")),
        QStringList{QStringLiteral("True|1500.50|500.25|2026-07-01|Achat véhicule|<null>")});
    // The tab shows it; the file keeps its pending change, unsaved.
    ASSERT_EQ(f->Prets().RecordCount(), 1);
    EXPECT_DOUBLE_EQ(f->Prets().FieldByName(QStringLiteral("capital_restant"))->AsFloat(), 1500.5);
    EXPECT_TRUE(f->ModifiedByUser());
    EXPECT_EQ(f->Employe().State(), dsEdit);
    // The stored first name is still the old one: the loan was written without posting the
    // employee's record.
    EXPECT_EQ(Lignes(QStringLiteral("SELECT prenom FROM employe")), QStringList{QStringLiteral("Samia")});
    EXPECT_TRUE(invites.Unexpected().isEmpty());
}

TEST_F(PretsConges, ALoanIsRefusedOnANewFileOnBadInputAndByTheDossier) {
    // A new file: the rule alone, no dialog.
    TFrKvFicheEmploye *f = Ouvrir(TGUID());
    invites.Add(TPromptResult::OK);
    f->NouveauPretClick();
    EXPECT_EQ(Textes(),
              QStringList{QString::fromUtf8("Enregistrez d'abord le dossier du salarié avant de lui "
                                            "octroyer un prêt ou une avance échelonnée.")});
    EXPECT_EQ(invites.Asked().at(0).Kind, TPromptKind::Information);

    // The dialog proposes the current month and the usual reason.
    f = Ouvrir(PretTestG(PretSalarie));
    invites.Add(TPromptResult::Cancel);
    f->NouveauPretClick();
    // One prompt came from the new file and one is the dialog just cancelled. A cancelled dialog
    // therefore adds no message of its own.
    ASSERT_EQ(invites.Asked().size(), 2);
    EXPECT_EQ(invites.Asked().at(1).Labels.size(), 4);

    // In each row the fields before the faulty one are valid, so the message can only come from
    // the field under test. A text that cannot be read, such as "1 500" or "cent", gets the same
    // message as a zero.
    const struct {
        const char *montant, *mensualite, *mois, *message;
    } cas[] = {
        {"0", "100", "07/2026", "Saisissez un montant total strictement positif."},
        {"-1500", "100", "07/2026", "Saisissez un montant total strictement positif."},
        {"1 500", "100", "07/2026", "Saisissez un montant total strictement positif."},
        {"1500", "0,00", "07/2026", "Saisissez une mensualité strictement positive."},
        {"1500", "cent", "07/2026", "Saisissez une mensualité strictement positive."},
        {"1500", "100", "13/2026",
         "Premier mois invalide. Saisissez un mois au format MM/AAAA (ex. 07/2026)."},
    };
    // Each answer ends with one question more: the warning, or the dossier's refusal with its text.
    auto essayer = [&](std::initializer_list<const char *> ATextes) -> const TPromptRequest & {
        // The first OK closes the dialog with its texts and the second closes the message that
        // follows. Both are queued before the click, because the click returns only once the
        // prompts are answered.
        invites.Add(TPromptResult::OK);
        for (const char *t : ATextes)
            invites.AddText(QString::fromUtf8(t));
        invites.Add(TPromptResult::OK);
        f->NouveauPretClick();
        return invites.Asked().constLast();
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.message);
        const TPromptRequest &r = essayer({c.montant, c.mensualite, c.mois, "Avance"});
        EXPECT_EQ(r.Kind, TPromptKind::Warning);
        EXPECT_EQ(r.Text, QString::fromUtf8(c.message));
    }
    // Both amounts are positive and the month is valid, so the panel's own checks let them through
    // and the dossier refuses the loan. That refusal is shown as an error, whereas the panel's
    // checks give a warning.
    const TPromptRequest &refus = essayer({"1000", "2000", "07/2026", ""});
    EXPECT_EQ(refus.Kind, TPromptKind::Error);
    EXPECT_TRUE(refus.Text.contains(
        QString::fromUtf8("La mensualité (2000.00 DA) dépasse le montant du prêt (1000.00 DA).")))
        << refus.Text.toStdString();
    EXPECT_TRUE(invites.Unexpected().isEmpty());
    EXPECT_EQ(Lignes(QStringLiteral("SELECT count(*) FROM paie_pret")), QStringList{QStringLiteral("0")});
}

TEST_F(PretsConges, ARefusedRightHidesTheLoanButtonAndTheCommandRefuses) {
    // Refuses this single right and grants the others. It is set before the file is opened, and
    // the file is opened again once the right is back, so each visibility check reads a file built
    // under the rights in force.
    RegistreActions().SetAutorisation(
        [](const QString &d) { return d != QLatin1String("charges.paie-pret"); });
    TFrKvFicheEmploye *f = Ouvrir(PretTestG(PretSalarie));
    EXPECT_FALSE(f->ItemNouveauPret()->Visible());
    // Calls the command directly although its button is hidden, which shows that the command
    // checks the right itself and does not rely on the button being out of reach.
    f->NouveauPretClick();
    EXPECT_EQ(Textes(), QStringList{QString::fromUtf8(
                            "Votre groupe d'utilisateurs n'a pas le droit d'octroyer des prêts.")});
    EXPECT_EQ(invites.Asked().at(0).Kind, TPromptKind::Warning);

    RegistreActions().SetAutorisation({});
    f = Ouvrir(PretTestG(PretSalarie));
    EXPECT_TRUE(f->ItemNouveauPret()->Visible());
}

// The month of time clocking without its window: the cell grammar, which days may be entered, the
// row totals, and the month read from and written to a real dossier (only the changed days, the
// soft delete and the upsert in one transaction, nothing lost on a failure).

#include "payroll/timeclock/PointageModele.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "platform/Exception.h"
#include "platform/FormatSettings.h"
#include "tests/support/PgDossierTest.h"

#include <gtest/gtest.h>

namespace {

TGUID PmG(const char *s) {
    TGUID g;
    TryTextToGuid(QLatin1String(s), g);
    return g;
}

TDateTime PmDate(int y, int m, int d) {
    return DateTime::EncodeDate(y, m, d);
}

// One reason is leave and the other is not, so a test can tell the two totals apart.
std::vector<TMotifAbsence> PmMotifs() {
    return {{PmG("0190eeee-0000-7000-8060-000000000001"), QStringLiteral("CP"), QStringLiteral("CONGE PAYE"),
             true},
            {PmG("0190eeee-0000-7000-8060-000000000002"), QStringLiteral("MAL"), QStringLiteral("MALADIE"),
             false}};
}

// The decimal separator of the regional formats for one test.
struct PmSeparateur {
    // The separator is global to the program. The old one is kept here and put back by the
    // destructor, which runs even when a failed assertion leaves the test early; otherwise the
    // next tests would inherit it.
    QChar FAvant;
    explicit PmSeparateur(QChar c) : FAvant(FormatSettings().DecimalSeparator) {
        FormatSettings().DecimalSeparator = c;
    }
    ~PmSeparateur() { FormatSettings().DecimalSeparator = FAvant; }
};

} // namespace

TEST(PointageGrammaire, CellTextsAreReadAndNormalised) {
    // The expected texts below are written with a point, so the separator is pinned whatever the
    // machine's regional settings are.
    PmSeparateur point(QLatin1Char('.'));
    TPointageModele m;
    m.SetMotifs(PmMotifs());
    struct Cas {
        const char *Texte;
        bool Valide;
        double Heures, Sup;
        const char *Motif, *Normal;
    };
    // The limit of 24 applies to hours and overtime together: 24 passes, 20+5 makes 25 and fails.
    // Zero hours are refused alone or as 0+0 but accepted beside overtime, as in 0+2. A blank text
    // is valid, since that is how a day is cleared. Codes match in any letter case and come back
    // as the reason spells them.
    const Cas cas[] = {
        {"8", true, 8, 0, "", "8"},       {" 8+2 ", true, 8, 2, "", "8+2"}, {"7,5", true, 7.5, 0, "", "7.5"},
        {"7.5", true, 7.5, 0, "", "7.5"}, {"8+0", true, 8, 0, "", "8"},     {"0+2", true, 0, 2, "", "0+2"},
        {"24", true, 24, 0, "", "24"},    {"cp", true, 0, 0, "CP", "CP"},   {"Mal", true, 0, 0, "MAL", "MAL"},
        {"", true, 0, 0, "", ""},         {"   ", true, 0, 0, "", ""},      {"0", false, 0, 0, "", ""},
        {"0+0", false, 0, 0, "", ""},     {"25", false, 0, 0, "", ""},      {"20+5", false, 0, 0, "", ""},
        {"+2", false, 0, 0, "", ""},      {"8+", false, 0, 0, "", ""},      {"8+2+1", false, 0, 0, "", ""},
        {"-1", false, 0, 0, "", ""},      {"XX", false, 0, 0, "", ""},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.Texte);
        const TCellulePointage r = m.Analyser(QString::fromUtf8(c.Texte));
        EXPECT_EQ(r.Valide, c.Valide);
        // Only the flag counts for a refused text; its other fields are not checked.
        if (!c.Valide)
            continue;
        EXPECT_DOUBLE_EQ(r.Heures, c.Heures);
        EXPECT_DOUBLE_EQ(r.Sup, c.Sup);
        // The reason is a null pointer for hours and for a blank, so it has to be tested before
        // its code is read.
        EXPECT_EQ(r.Motif ? r.Motif->Code : QString(), QLatin1String(c.Motif));
        EXPECT_EQ(r.Texte, QLatin1String(c.Normal));
    }
}

TEST(PointageGrammaire, TheNormalisedTextTakesTheRegionalDecimalSeparator) {
    PmSeparateur virgule(QLatin1Char(','));
    TPointageModele m;
    // The model has no reasons here, as hours are read without them. A point is accepted as input
    // even though the comma is the regional mark, and the output uses the comma for both numbers.
    EXPECT_EQ(m.Analyser(QStringLiteral("7.5+1.25")).Texte, QStringLiteral("7,5+1,25"));
    EXPECT_EQ(m.Analyser(QStringLiteral("7,5")).Texte, QStringLiteral("7,5"));
}

TEST(PointageGrammaire, RowTotalsCountDaysHoursOvertimeAbsencesAndLeave) {
    TPointageModele m;
    m.SetMotifs(PmMotifs());
    TSalariePointage s;
    s.Debut = PmDate(2020, 1, 1);
    // This far date is how the model holds a contract without an end; loading a contract with no
    // leaving date gives the same value.
    s.Fin = PmDate(9999, 12, 31);
    // The rows are handed over directly, so no dossier is needed. Any day of the month will do,
    // here the 15th.
    m.DefinirMois(PmDate(2026, 3, 15), {s});
    // SetCellule() stores the text without judging it: "ZZ" is no known reason and is still
    // reported as a change. Refusing a text is therefore up to the caller, through Analyser().
    // Blank on a day already blank is no change.
    for (const auto &[jour, texte] : std::vector<std::pair<int, const char *>>{
             {2, "8"}, {3, "8+2"}, {4, "CP"}, {5, "MAL"}, {6, "ZZ"}, {9, ""}})
        EXPECT_EQ(m.SetCellule(0, jour, QLatin1String(texte)),
                  *texte ? TChangementPointage::Modifie : TChangementPointage::Inchange);
    // Days 2 and 3 give 2 days, 16 hours and 2 of overtime; CP is the leave and MAL the absence.
    // The unreadable "ZZ" adds to no total.
    const TTotauxPointage t = m.Totaux(0);
    EXPECT_DOUBLE_EQ(t.Jours, 2);
    EXPECT_DOUBLE_EQ(t.Heures, 16);
    EXPECT_DOUBLE_EQ(t.Sup, 2);
    EXPECT_DOUBLE_EQ(t.Absences, 1);
    EXPECT_DOUBLE_EQ(t.Conges, 1);
    // Days 2 to 6 were changed, "ZZ" included; the blank put on day 9 does not count.
    EXPECT_EQ(m.NbModifs(), 5);
    // The same text set again is no change, so it does not make a day to save.
    EXPECT_EQ(m.SetCellule(0, 2, QStringLiteral("8")), TChangementPointage::Inchange);
}

TEST(PointageGrammaire, OnlyDaysUnderContractOfUnlockedRowsAreEditable) {
    TPointageModele m;
    TSalariePointage entre, verrouille;
    entre.Debut = PmDate(2026, 3, 10);
    entre.Fin = PmDate(2026, 3, 20);
    verrouille.Debut = PmDate(2020, 1, 1);
    verrouille.Fin = PmDate(9999, 12, 31);
    // This contract covers the whole month, so only the lock can close its days.
    verrouille.Verrouille = true;
    m.DefinirMois(PmDate(2026, 3, 1), {entre, verrouille});
    EXPECT_EQ(m.NbJours(), 31);
    struct Cas {
        int Row, Jour;
        bool Editable;
    };
    // Both ends of the contract are included: 10 and 20 are open, 9 and 21 are not. A day or a row
    // outside the month's grid, such as day 32 or row -1, answers false instead of failing, so
    // callers need not check the range first.
    for (const Cas &c :
         {Cas{0, 9, false}, Cas{0, 10, true}, Cas{0, 20, true}, Cas{0, 21, false}, Cas{1, 15, false},
          Cas{0, 0, false}, Cas{0, 32, false}, Cas{2, 15, false}, Cas{-1, 15, false}}) {
        SCOPED_TRACE(testing::Message() << c.Row << "/" << c.Jour);
        EXPECT_EQ(m.JourEditable(c.Row, c.Jour), c.Editable);
    }
    // The setter applies the same rule itself, so a caller that did not ask JourEditable() cannot
    // change a closed day.
    EXPECT_EQ(m.SetCellule(0, 9, QStringLiteral("8")), TChangementPointage::NonEditable);
    EXPECT_EQ(m.SetCellule(1, 15, QStringLiteral("8")), TChangementPointage::NonEditable);
    // The refused entries left nothing to save.
    EXPECT_EQ(m.NbModifs(), 0);
    EXPECT_EQ(m.NbVerrouilles(), 1);
    // Day columns follow the three fixed columns; the totals columns show no day.
    EXPECT_EQ(m.JourDeColonne(2), 0);
    EXPECT_EQ(m.JourDeColonne(3), 1);
    // Column 3 is day 1, so column 33 is day 31 and column 34 is already the first total. The 0
    // returned there is no valid day, and JourEditable() refuses it.
    EXPECT_EQ(m.JourDeColonne(33), 31);
    EXPECT_EQ(m.JourDeColonne(34), 0);
    // 6 March 2026 is a Friday.
    EXPECT_TRUE(m.JourDeRepos(6));
    EXPECT_TRUE(m.JourDeRepos(7));
    // Sunday is a working day: the rest days are Friday and Saturday.
    EXPECT_FALSE(m.JourDeRepos(8));
}

namespace {

const char *const PmE1 = "0190eeee-0000-7000-8061-000000000001";
const char *const PmE2 = "0190eeee-0000-7000-8061-000000000002";
const char *const PmC1 = "0190eeee-0000-7000-8062-000000000001";
const char *const PmC2 = "0190eeee-0000-7000-8062-000000000002";
const char *const PmCP = "0190eeee-0000-7000-8060-000000000001";
// The reason with this id is created only to be deleted at the end of the setup, after a day has
// used it.
const char *const PmZZ = "0190eeee-0000-7000-8060-000000000009";
const char *const PmAmrani = "0190eeee-0000-7000-8063-000000000001";
const char *const PmBenali = "0190eeee-0000-7000-8063-000000000002";
const char *const PmCherif = "0190eeee-0000-7000-8063-000000000003";
const char *const PmDjamel = "0190eeee-0000-7000-8063-000000000004";
const char *const PmEssaid = "0190eeee-0000-7000-8063-000000000005";

} // namespace

// March 2026 of five employees: AMRANI (open contract, hours of his category), BENALI (an ended
// contract then an open one in another category without hours), CHERIF (10 to 20 March), DJAMEL
// (an employer whose month is locked), ESSAID (gone in February), and a deleted file.
class PointageMois : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // Without a dossier neither the statements nor the loading of the reasons can run.
        if (IsSkipped() || HasFatalFailure())
            return;
        // ZZ is deleted last, so that 4 March is left with no hours and no reason. The first arg()
        // call takes nine texts, the most one call accepts, and replaces %1 to %9 in one pass. The
        // second call then fills the lowest markers left, %10 and %11, so the two calls must stay
        // in this order.
        ExecAdmin(
            QStringLiteral(
                "TRUNCATE employe, mvtemploye, employeur, catpersonel, motifabsence, pointage CASCADE;"
                "INSERT INTO employeur (id, raisonsociale) VALUES ('%1', 'SARL ATLAS'), ('%2', 'EURL BETA');"
                "INSERT INTO paie_periode_verrou (employeur_id, periode) VALUES ('%2', '2026-03-01');"
                "INSERT INTO catpersonel (id, categorie, nbhrtrav) VALUES ('%3', 'CADRES', 7), "
                "('%4', 'OUVRIERS', NULL);"
                "INSERT INTO motifabsence (id, code, libelle, conge) VALUES ('%5', 'CP', 'CONGE PAYE', "
                "true), "
                "('%6', 'ZZ', 'SUPPRIME', false);"
                "INSERT INTO employe (id, codemploy_id, nom, prenom, matricule) VALUES "
                "('%7', '%1', 'AMRANI', 'Ali', 'M01'), ('%8', '%1', 'BENALI', NULL, 'M02'), "
                "('%9', '%1', 'CHERIF', 'Lamia', 'M03'), ('%10', '%2', 'DJAMEL', 'Omar', 'M04'), "
                "('%11', '%1', 'ESSAID', 'Nour', 'M05');"
                "INSERT INTO employe (codemploy_id, nom, datesuppression) VALUES ('%1', 'AAA SUPPRIME', "
                "now());"
                "INSERT INTO mvtemploye (employe_id, codecat_id, dateentree, datesortie, nbhrtrav) VALUES "
                "('%7', '%3', '2020-01-01', NULL, 0), ('%8', '%3', '2020-01-01', '2026-03-10', 6), "
                "('%8', '%4', '2026-03-16', NULL, NULL), ('%9', '%4', '2026-03-10', '2026-03-20', 7.5), "
                "('%10', '%3', '2020-01-01', NULL, 8), ('%11', '%3', '2020-01-01', '2026-02-28', 8);"
                "INSERT INTO mvtemploye (employe_id, codecat_id, dateentree) SELECT id, '%3', '2020-01-01' "
                "FROM employe WHERE nom = 'AAA SUPPRIME';"
                "INSERT INTO pointage (employe_id, datepointage, hrtrav, hrsup, motifabsence_id, "
                "datesuppression) "
                "VALUES ('%7', '2026-03-02', 8, 2, NULL, NULL), ('%7', '2026-03-03', 0, 0, NULL, NULL), "
                "('%7', '2026-03-04', 0, 0, '%6', NULL), ('%7', '2026-03-05', 0, 0, '%5', NULL), "
                "('%7', '2026-03-09', 8, 0, NULL, now()), ('%7', '2026-02-28', 8, 0, NULL, NULL), "
                "('%11', '2026-03-02', 8, 0, NULL, NULL), ('%9', '2026-03-11', 7.5, 0, NULL, NULL);"
                "DELETE FROM motifabsence WHERE code = 'ZZ';")
                .arg(QLatin1String(PmE1), QLatin1String(PmE2), QLatin1String(PmC1), QLatin1String(PmC2),
                     QLatin1String(PmCP), QLatin1String(PmZZ), QLatin1String(PmAmrani),
                     QLatin1String(PmBenali), QLatin1String(PmCherif))
                .arg(QLatin1String(PmDjamel), QLatin1String(PmEssaid)));
        // Loaded once the setup is done, so the list holds CP and no longer ZZ. The tests load
        // their month themselves, after this.
        modele.ChargerMotifs();
    }
    void Exec(const QString &ASql) { db->ExecuteDirect(ASql); }
    QString Valeur(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(ASql, true);
        q->Execute();
        // A missing row and a NULL value both read as "<null>", so a test need not handle them
        // apart.
        return q->Eof() || q->IsNull(q->CurrentRecord(), 0) ? QStringLiteral("<null>") : q->AsString(0);
    }
    // Every live day of the month as "employee name day text", in order.
    QString Jours() {
        // The date filter drops AMRANI's day of 28 February. ESSAID's day of 2 March is listed
        // although the model does not load him, which lets a test see that a save leaves it alone.
        return Valeur(QStringLiteral(
            "SELECT string_agg(e.nom || ' ' || extract(day FROM p.datepointage) || ' ' || p.hrtrav || '+' || "
            "p.hrsup "
            "|| COALESCE(' ' || m.code, ''), ', ' ORDER BY e.nom, p.datepointage) FROM pointage p "
            "JOIN employe e ON e.id = p.employe_id LEFT JOIN motifabsence m ON m.id = p.motifabsence_id "
            "WHERE p.datesuppression IS NULL AND p.datepointage >= '2026-03-01'"));
    }
    TPointageModele modele;
};

TEST_F(PointageMois, LoadsTheEmployeesUnderContractWithTheirHoursSpanLockAndDays) {
    // The 17th stands for the whole month, which the model brings back to its first day. Default
    // ids mean no filter on the employer or the category.
    modele.ChargerMois(PmDate(2026, 3, 17), TGUID(), TGUID());
    EXPECT_EQ(modele.Debut(), PmDate(2026, 3, 1));
    EXPECT_EQ(modele.NbJours(), 31);
    const auto &s = modele.Salaries();
    // The loop below reads four rows, so a wrong count must end the test. ESSAID left on 28
    // February and the deleted file does not count, which leaves four of the six.
    ASSERT_EQ(s.size(), 4u);
    struct Attendu {
        const char *Nom, *Matricule;
        double Heures;
        TDateTime Debut, Fin;
        bool Verrouille;
    };
    // Hours come from the contract when it has some, as CHERIF's 7.5, then from the category, as
    // AMRANI's 7 for a contract at 0. BENALI's latest contract and its category have none, and he
    // gets 8. His span runs from the start of the first contract to the open end of the second,
    // with the days between the two inside it.
    const Attendu attendus[] = {
        {"AMRANI Ali", "M01", 7, PmDate(2020, 1, 1), PmDate(9999, 12, 31), false},
        {"BENALI", "M02", 8, PmDate(2020, 1, 1), PmDate(9999, 12, 31), false},
        {"CHERIF Lamia", "M03", 7.5, PmDate(2026, 3, 10), PmDate(2026, 3, 20), false},
        {"DJAMEL Omar", "M04", 8, PmDate(2020, 1, 1), PmDate(9999, 12, 31), true},
    };
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(attendus[i].Nom);
        EXPECT_EQ(s[i].Nom, QString::fromUtf8(attendus[i].Nom));
        EXPECT_EQ(s[i].Matricule, QLatin1String(attendus[i].Matricule));
        EXPECT_DOUBLE_EQ(s[i].Heures, attendus[i].Heures);
        EXPECT_EQ(s[i].Debut, attendus[i].Debut);
        EXPECT_EQ(s[i].Fin, attendus[i].Fin);
        EXPECT_EQ(s[i].Verrouille, attendus[i].Verrouille);
    }
    // 0/0 without reason and a deleted reason are blank; a soft-deleted day and a day of another
    // month are not read.
    EXPECT_EQ(modele.Texte(0, 2), QStringLiteral("8+2"));
    EXPECT_EQ(modele.Texte(0, 3), QString());
    EXPECT_EQ(modele.Texte(0, 4), QString());
    EXPECT_EQ(modele.Texte(0, 5), QStringLiteral("CP"));
    EXPECT_EQ(modele.Texte(0, 9), QString());
    // Row 2 is CHERIF; the stored number is shown in the same normalised form as a typed one.
    EXPECT_EQ(modele.Texte(2, 11), QStringLiteral("7.5"));
    const TTotauxPointage t = modele.Totaux(0);
    // Only 2 March counts as a day worked: the 3rd and the 4th are stored rows but show blank, and
    // the 5th is leave.
    EXPECT_DOUBLE_EQ(t.Jours, 1);
    EXPECT_DOUBLE_EQ(t.Absences, 0);
    EXPECT_DOUBLE_EQ(t.Conges, 1);
    EXPECT_EQ(modele.NbVerrouilles(), 1);
    // Loading is not a change, even for stored rows that show blank.
    EXPECT_EQ(modele.NbModifs(), 0);
}

TEST_F(PointageMois, TheEmployerAndCategoryFiltersChooseTheRows) {
    struct Cas {
        const char *Employeur, *Categorie;
        QStringList Noms;
    };
    // BENALI appears under the category of his latest contract in the month, the one that began on
    // 16 March, and not under CADRES, which he left on the 10th. DJAMEL is of CADRES too, so the
    // third case needs both filters to leave AMRANI alone.
    const Cas cas[] = {
        {PmE2, "", {QStringLiteral("DJAMEL Omar")}},
        {"", PmC2, {QStringLiteral("BENALI"), QStringLiteral("CHERIF Lamia")}},
        {PmE1, PmC1, {QStringLiteral("AMRANI Ali")}},
    };
    for (const Cas &c : cas) {
        modele.ChargerMois(PmDate(2026, 3, 1), PmG(c.Employeur), PmG(c.Categorie));
        QStringList noms;
        for (const TSalariePointage &s : modele.Salaries())
            noms << s.Nom;
        EXPECT_EQ(noms, c.Noms);
    }
    // In February BENALI's latest contract is the first one, of category CADRES.
    modele.ChargerMois(PmDate(2026, 2, 1), TGUID(), PmG(PmC1));
    QStringList noms;
    for (const TSalariePointage &s : modele.Salaries())
        noms << s.Nom;
    // ESSAID is back, since his contract runs to 28 February, and CHERIF has not started yet.
    EXPECT_EQ(noms, (QStringList{QStringLiteral("AMRANI Ali"), QStringLiteral("BENALI"),
                                 QStringLiteral("DJAMEL Omar"), QStringLiteral("ESSAID Nour")}));
    // The hours follow the same contract as the category: the first one gives 6, where March gave
    // 8.
    EXPECT_DOUBLE_EQ(modele.Salaries()[1].Heures, 6);
}

TEST_F(PointageMois, SavingWritesOnlyTheChangedDaysAndAClearedDayComesBack) {
    modele.ChargerMois(PmDate(2026, 3, 1), TGUID(), TGUID());
    // Another user clocks a day of the same month meanwhile: it is not overwritten.
    Exec(QStringLiteral(
             "UPDATE pointage SET hrtrav = 5 WHERE employe_id = '%1' AND datepointage = '2026-03-11'")
             .arg(QLatin1String(PmCherif)));
    // The cell goes from 8+2 to 8, so the save has to bring the stored overtime back to 0 and not
    // only write the hours.
    EXPECT_EQ(modele.SetCellule(0, 2, QStringLiteral("8")), TChangementPointage::Modifie);
    EXPECT_EQ(modele.SetCellule(0, 5, QString()), TChangementPointage::Modifie);
    EXPECT_EQ(modele.SetCellule(0, 8, QStringLiteral("CP")), TChangementPointage::Modifie);
    EXPECT_EQ(modele.SetCellule(1, 10, QStringLiteral("6+1.5")), TChangementPointage::Modifie);
    // A day never stored, typed then cleared again, writes nothing.
    EXPECT_EQ(modele.SetCellule(1, 12, QStringLiteral("8")), TChangementPointage::Modifie);
    // Each call compares with the text the cell holds at that moment, so going back to blank is
    // reported as a change as well.
    EXPECT_EQ(modele.SetCellule(1, 12, QString()), TChangementPointage::Modifie);
    // The id is read before the save that clears this day, to recognise the row when it returns.
    const QString ligneCp = Valeur(QStringLiteral("SELECT id::text FROM pointage WHERE employe_id = '%1' AND "
                                                  "datepointage = '2026-03-05'")
                                       .arg(QLatin1String(PmAmrani)));
    modele.Enregistrer();
    // A successful save empties the list of changes, so a second one would have nothing to write.
    EXPECT_EQ(modele.NbModifs(), 0);
    // The rows of AMRANI's 3rd and 4th keep their 0+0: they show blank but were not changed, so
    // they are not removed. His 5th is gone from the live days, and CHERIF's 11th keeps the 5
    // written by the other user, not the 7.5 the model loaded.
    EXPECT_EQ(Jours(),
              QStringLiteral("AMRANI 2 8+0, AMRANI 3 0+0, AMRANI 4 0+0, AMRANI 8 0+0 CP, BENALI 10 6+1.5, "
                             "CHERIF 11 5+0, ESSAID 2 8+0"));
    // This count does not filter on the deletion date, so it also proves that no soft-deleted row
    // was created for a day that never existed.
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT count(*) FROM pointage WHERE employe_id = '%1' AND datepointage = "
                              "'2026-03-12'")
                   .arg(QLatin1String(PmBenali))),
        QStringLiteral("0"));
    // The cleared day is entered again: the same row returns with its new values.
    EXPECT_EQ(modele.SetCellule(0, 5, QStringLiteral("8+1")), TChangementPointage::Modifie);
    // The month is not loaded again in between: the model can save the day it has just cleared.
    modele.Enregistrer();
    // The query does not hide deleted rows. The same id, the new hours and an empty deletion date
    // show that the old row was revived instead of a second one being added.
    EXPECT_EQ(Valeur(QStringLiteral(
                         "SELECT id || ' ' || hrtrav || '+' || hrsup || ' ' || (datesuppression IS NULL) "
                         "FROM pointage WHERE employe_id = '%1' AND datepointage = '2026-03-05'")
                         .arg(QLatin1String(PmAmrani))),
              ligneCp + QStringLiteral(" 8+1 true"));
    // A month loaded again shows what was saved.
    modele.ChargerMois(PmDate(2026, 3, 1), TGUID(), TGUID());
    // These texts come from the dossier, not from what the model still had in memory.
    EXPECT_EQ(modele.Texte(0, 5), QStringLiteral("8+1"));
    EXPECT_EQ(modele.Texte(1, 10), QStringLiteral("6+1.5"));
}

TEST_F(PointageMois, AFailedSaveWritesNothingAndKeepsEveryChange) {
    modele.ChargerMois(PmDate(2026, 3, 1), TGUID(), TGUID());
    // Taken before anything is typed, to compare with the table after the failure.
    const QString avant = Jours();
    // This day is valid by itself; it is there to show that a failure on another row undoes it
    // too.
    EXPECT_EQ(modele.SetCellule(0, 10, QStringLiteral("8")), TChangementPointage::Modifie);
    EXPECT_EQ(modele.SetCellule(1, 10, QStringLiteral("8")), TChangementPointage::Modifie);
    // The second row's file is removed meanwhile: its day cannot be written.
    Exec(QStringLiteral("DELETE FROM mvtemploye WHERE employe_id = '%1'; DELETE FROM employe WHERE id = '%1'")
             .arg(QLatin1String(PmBenali)));
    // The database error reaches the caller, whose task it is to tell the user.
    EXPECT_THROW(modele.Enregistrer(), EKvPostgreSQLError);
    // AMRANI's 10th is missing as well, so both days were in one transaction. BENALI had no stored
    // day, so removing his file does not alter this list by itself.
    EXPECT_EQ(Jours(), avant);
    // Both changes stay pending, with their texts, so the save can be tried again once the cause
    // is gone.
    EXPECT_EQ(modele.NbModifs(), 2);
    EXPECT_EQ(modele.Texte(0, 10), QStringLiteral("8"));
    EXPECT_EQ(modele.Texte(1, 10), QStringLiteral("8"));
    // The failed save has closed its transaction. Were it left open, later statements on this
    // connection would run inside it.
    EXPECT_EQ(db->TransactionLevel(), 0);
}

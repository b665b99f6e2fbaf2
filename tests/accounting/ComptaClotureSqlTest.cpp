// The accounting closing on a real dossier: the lock moves forward to the end of a month and back
// one month at a time, never over a draft; each reason that blocks a closing; the closing locks
// every month and makes in the next exercise a balanced opening piece that carries the result;
// the writes need the right to validate and the reads a visible exercise.

#include "tests/accounting/ComptaClotureFixture.h"

#include <gtest/gtest.h>

namespace {

// Calls the three writing functions of the closing directly in SQL and returns the refusal, or
// <aucun> when the call went through. What the functions return is thrown away, so the effect of a
// write has to be checked separately through Etat, Mois or Lignes.
class ComptaClotureSql : public ComptaClotureDossierTest {
protected:
    // An empty AMois is sent as an unquoted NULL, the case of no month chosen; otherwise the date
    // is quoted. Any day of the month will do, since the server takes the lock to the end of that
    // month.
    QString Verrouiller(const char *APeriode, const QString &AMois) {
        return Refus([&] {
            Valeur(QStringLiteral("SELECT public.compta_verrouiller_mois('%1', %2)::text")
                       .arg(QLatin1String(APeriode),
                            AMois.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(AMois)));
        });
    }
    QString Rouvrir(const char *APeriode) {
        return Refus([&] {
            Valeur(
                QStringLiteral("SELECT public.compta_rouvrir_mois('%1')::text").arg(QLatin1String(APeriode)));
        });
    }
    QString Cloturer(const char *APeriode, const char *AJournal) {
        return Refus([&] {
            Valeur(QStringLiteral("SELECT public.compta_cloturer_exercice('%1', '%2')::text")
                       .arg(QLatin1String(APeriode), QLatin1String(AJournal)));
        });
    }
    // The months of the state: "libelle|verrouille|brouillons|validees|debit|credit".
    QStringList Mois(const char *APeriode) {
        // The rows follow the order of the JSON array, January first for 2026, so the tests can
        // index them: mois[2] is March. The ->> operator yields text, which keeps the two decimals
        // sent by the server.
        return Lignes(
            QStringLiteral("SELECT m->>'libelle', m->>'verrouille', m->>'brouillons', m->>'validees', "
                           "m->>'debit', m->>'credit' FROM jsonb_array_elements("
                           "public.compta_etat_cloture('%1')->'mois') m")
                .arg(QLatin1String(APeriode)));
    }
};

TEST_F(ComptaClotureSql, TheStateCountsTheMonthsAndTheResult) {
    // This draft must raise the draft count and leave the amounts alone: March stays at 200 + 300
    // = 500.00 on each side, and the result at 500 - 200 = 300.00.
    Piece("0190a1b2-0c14-7000-8002-000000000010", POuvert, JOd, "2026-03-25", "brouillon",
          {{"600", "", 50, 0}, {"512", "", 0, 50}});
    const QStringList mois = Mois(POuvert);
    ASSERT_EQ(mois.size(), 12);
    // January holds nothing but the opening piece, which counts like any other validated piece:
    // 1000.00 on each side.
    EXPECT_EQ(mois[0], QStringLiteral("Janvier 2026|false|0|1|1000.00|1000.00"));
    EXPECT_EQ(mois[1], QStringLiteral("Février 2026|false|0|1|500.00|500.00"));
    EXPECT_EQ(mois[2], QStringLiteral("Mars 2026|false|1|2|500.00|500.00"));
    EXPECT_EQ(mois[11], QStringLiteral("Décembre 2026|false|0|0|0.00|0.00"));
    EXPECT_EQ(Etat(POuvert, "resultat"), QStringLiteral("300.00"));
    EXPECT_EQ(Etat(POuvert, "brouillons"), QStringLiteral("1"));
    EXPECT_EQ(Etat(POuvert, "suivant"), QStringLiteral("Exercice 2027"));
    EXPECT_EQ(Etat(POuvert, "anouveaux_recus,id"), QLatin1String(PieceAn));
    // anouveaux is the piece made by closing this exercise, unlike anouveaux_recus, which comes
    // from the previous one. It stays null as long as 2026 is open.
    EXPECT_EQ(Etat(POuvert, "anouveaux"), QStringLiteral("∅"));
    EXPECT_EQ(Etat(POuvert, "cloture_commerciale"), QStringLiteral("false"));
    // 101, 401/F1, 411/C1, 512 and the result; 600 and 700 are not carried.
    EXPECT_EQ(Etat(POuvert, "lignes_anouveaux"), QStringLiteral("5"));
}

TEST_F(ComptaClotureSql, LockAndReopenMoveTheDate) {
    // A day in the middle of the month locks the whole month: the 14th gives a lock up to the
    // 31st.
    EXPECT_EQ(Verrouiller(POuvert, QStringLiteral("2026-03-14")), QStringLiteral("<aucun>"));
    EXPECT_EQ(Etat(POuvert, "verrou_jusquau"), QStringLiteral("2026-03-31"));
    const QStringList mois = Mois(POuvert);
    EXPECT_TRUE(mois[2].contains(QStringLiteral("|true|")));
    EXPECT_TRUE(mois[3].contains(QStringLiteral("|false|")));
    // A lock that would move back or stay, or falls outside the exercise, is refused.
    EXPECT_EQ(Verrouiller(POuvert, QStringLiteral("2026-02-01")),
              QStringLiteral("Les mois sont déjà verrouillés jusqu’au 31/03/2026."));
    EXPECT_EQ(Verrouiller(POuvert, QStringLiteral("2027-01-01")),
              QStringLiteral("Le mois du 01/01/2027 est hors de l’exercice « Exercice 2026 »."));
    EXPECT_EQ(Verrouiller(POuvert, QString()), QStringLiteral("Sélectionnez le dernier mois à verrouiller."));
    // A locked month refuses new pieces.
    EXPECT_TRUE(Refus([&] {
                    // The date checked is the very day the lock ends on, so this also shows that
                    // the lock includes its last day.
                    Valeur(
                        QStringLiteral("SELECT velmor_runtime.compta_controler_exercice('%1', '2026-03-31', "
                                       "true)::text")
                            .arg(QLatin1String(POuvert)));
                }).startsWith(QStringLiteral("Le mois du 31/03/2026 est verrouillé")));

    // A draft in April keeps April open.
    Piece("0190a1b2-0c14-7000-8002-000000000010", POuvert, JOd, "2026-04-02", "brouillon",
          {{"600", "", 50, 0}, {"512", "", 0, 50}});
    // The date passed is the 1st and the draft is dated the 2nd, so the refusal shows that drafts
    // are searched up to the end of the month to lock, not up to the date given.
    EXPECT_EQ(Verrouiller(POuvert, QStringLiteral("2026-04-01")),
              QStringLiteral("1 brouillon(s) sont datés de ces mois : validez-les ou supprimez-les avant de "
                             "verrouiller."));

    // The step back starts from March, which also proves that the refused locks above left the
    // date where it was. The draft of April does not prevent reopening.
    EXPECT_EQ(Rouvrir(POuvert), QStringLiteral("<aucun>"));
    EXPECT_EQ(Etat(POuvert, "verrou_jusquau"), QStringLiteral("2026-02-28"));
    // Two more steps empty the lock: from 28 February to 31 January, then from January to no lock
    // at all, stored as null. A further call has nothing left to reopen and is refused.
    EXPECT_EQ(Rouvrir(POuvert), QStringLiteral("<aucun>"));
    EXPECT_EQ(Rouvrir(POuvert), QStringLiteral("<aucun>"));
    EXPECT_EQ(Etat(POuvert, "verrou_jusquau"), QStringLiteral("∅"));
    EXPECT_EQ(Rouvrir(POuvert),
              QStringLiteral("Aucun mois n’est verrouillé dans l’exercice « Exercice 2026 »."));
    // A closed exercise keeps its months.
    EXPECT_EQ(Rouvrir(PClos),
              QStringLiteral("L’exercice « Exercice 2025 » est clôturé : ses mois ne se rouvrent plus."));
}

// Each case breaks a single condition of a dossier that could otherwise be closed, then expects
// the same reason from the state and from the closing itself. The two must agree, since the state
// is what announces whether a closing can go through.
TEST_F(ComptaClotureSql, EachBlockingReasonRefusesTheClosing) {
    struct TCas {
        const char *Nom;
        // SQL run inside the transaction of the case, before the state is read.
        QString Preparation;
        // The sentence expected alone in the state, and after the prefix "Clôture impossible : "
        // when the closing is attempted.
        QString Raison;
    };
    // The unbalanced case raises one debit from 500 to 510. The validated debits then add up to
    // 1000 + 510 + 200 + 300 = 2010.00 against 2000.00 of credits, the two totals quoted in the
    // reason.
    const TCas cas[] = {
        {"drafts",
         QStringLiteral("INSERT INTO comptapieces (periode_id, date_comptable, statut) VALUES ('%1', "
                        "'2026-05-01', 'brouillon')")
             .arg(QLatin1String(POuvert)),
         QStringLiteral("1 pièce(s) en brouillon : validez-les ou supprimez-les.")},
        {"no next exercise",
         QStringLiteral("DELETE FROM periodeclotures WHERE id = '%1'").arg(QLatin1String(PSuivant)),
         QStringLiteral("Aucun exercice suivant pour recevoir les à-nouveaux : créez-le d’abord.")},
        {"next closed",
         QStringLiteral("UPDATE periodeclotures SET compta_cloture = true WHERE id = '%1'")
             .arg(QLatin1String(PSuivant)),
         QStringLiteral("L’exercice suivant « Exercice 2027 » est déjà clôturé en comptabilité.")},
        {"previous open",
         QStringLiteral("UPDATE periodeclotures SET compta_cloture = false WHERE id = '%1'")
             .arg(QLatin1String(PClos)),
         QStringLiteral("L’exercice précédent « Exercice 2025 » n’est pas clôturé en comptabilité.")},
        {"no end",
         QStringLiteral("UPDATE periodeclotures SET datefin = NULL WHERE id = '%1'")
             .arg(QLatin1String(POuvert)),
         QStringLiteral("L’exercice n’a pas de date de fin.")},
        {"unbalanced",
         QStringLiteral("UPDATE comptaecritures SET debit = 510 WHERE compte = '411' AND debit = 500"),
         QStringLiteral("Les pièces validées ne sont pas équilibrées : débit 2010.00, crédit 2000.00.")},
    };
    for (const TCas &c : cas) {
        SCOPED_TRACE(c.Nom);
        // The transaction isolates the cases, so that the exercise deleted in one is back for the
        // next. The checks inside are EXPECT and not ASSERT because a fatal one would return
        // before the rollback and leave the transaction open.
        db->BeginTransaction();
        Executer(c.Preparation);
        EXPECT_EQ(Etat(POuvert, "cloturable"), QStringLiteral("false"));
        EXPECT_EQ(Etat(POuvert, "blocages,0"), c.Raison);
        // The refused call comes last because an error in PostgreSQL aborts the current
        // transaction: a state read after it would fail until the rollback.
        EXPECT_EQ(Cloturer(POuvert, JAn), QStringLiteral("Clôture impossible : ") + c.Raison);
        db->RollBackTransaction();
    }
    // The exercise can be closed again, which proves that the rollbacks undid every preparation.
    // The next two refusals thus come from the arguments: a journal of the wrong type, then an
    // exercise already closed.
    EXPECT_EQ(Etat(POuvert, "cloturable"), QStringLiteral("true"));
    EXPECT_EQ(Cloturer(POuvert, JVente),
              QStringLiteral("Le journal choisi n’est pas un journal d’à-nouveaux."));
    EXPECT_EQ(Cloturer(PClos, JAn),
              QStringLiteral("L’exercice « Exercice 2025 » est déjà clôturé en comptabilité."));
}

TEST_F(ComptaClotureSql, TheClosingLocksEverythingAndMakesABalancedOpeningPiece) {
    ASSERT_EQ(Cloturer(POuvert, JAn), QStringLiteral("<aucun>"));
    EXPECT_EQ(Etat(POuvert, "cloture_comptable"), QStringLiteral("true"));
    EXPECT_EQ(Etat(POuvert, "cloturable"), QStringLiteral("false"));
    EXPECT_EQ(Etat(POuvert, "verrou_jusquau"), QStringLiteral("2026-12-31"));
    EXPECT_EQ(Etat(POuvert, "cloture_par"), QStringLiteral("Essai"));
    // Only the first ten characters, the date, are compared, as the time of day cannot be
    // predicted. The expected day is asked of the database and not of the machine running the
    // test.
    EXPECT_EQ(Etat(POuvert, "cloture_le").left(10), Valeur(QStringLiteral("SELECT current_date::text")));
    // A closed exercise can no longer be closed, yet it lists no blocking reason: cloturable is
    // false here with an empty list.
    EXPECT_EQ(Etat(POuvert, "blocages"), QStringLiteral("[]"));
    for (const QString &m : Mois(POuvert))
        EXPECT_TRUE(m.contains(QStringLiteral("|true|"))) << m.toStdString();

    // The server creates this piece, so its id is read from the state and then used to query its
    // lines.
    const QString piece = Etat(POuvert, "anouveaux,id");
    EXPECT_EQ(Etat(POuvert, "anouveaux,periode_id"), QLatin1String(PSuivant));
    EXPECT_EQ(Etat(POuvert, "anouveaux,statut"), QStringLiteral("brouillon"));
    // The number follows the journal format AN-@yy/### with the year of the receiving exercise,
    // 27, and the piece has it while still a draft.
    EXPECT_EQ(Etat(POuvert, "anouveaux,numero"), QStringLiteral("AN-27/001"));
    EXPECT_EQ(Etat(PSuivant, "anouveaux_recus,id"), piece);
    // Balances are carried per account and auxiliary, with the result last: 512 gives 1000 + 300 =
    // 1300.00 in debit and 411/C1 gives 500 - 300 = 200.00. The credits are 1000, 200 and the
    // profit of 300 on 120, so both sides reach 1500.00.
    EXPECT_EQ(Lignes(QStringLiteral(
                         "SELECT compte, auxiliaire, debit::text, credit::text, libelle FROM comptaecritures "
                         "WHERE piece_id = '%1' ORDER BY ordre")
                         .arg(piece)),
              (QStringList{
                  "101||0.00|1000.00|À-nouveaux Exercice 2026", "401|F1|0.00|200.00|À-nouveaux Exercice 2026",
                  "411|C1|200.00|0.00|À-nouveaux Exercice 2026", "512||1300.00|0.00|À-nouveaux Exercice 2026",
                  "120||0.00|300.00|Résultat de l’exercice Exercice 2026"}));
    // format prints booleans as t or f, so the four checks fit in one string: the piece is dated
    // the first day of 2027, both flags are set and the debits equal the credits.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT format('%s|%s|%s|%s', date_comptable, anouveaux, saisie, "
                                    "sum(debit) = sum(credit)) FROM comptapieces p JOIN comptaecritures e ON "
                                    "e.piece_id = p.id WHERE p.id = '%1' GROUP BY p.id")
                         .arg(piece)),
              QStringLiteral("2027-01-01|t|t|t"));
    // Closed: no write reaches it any more.
    EXPECT_EQ(Verrouiller(POuvert, QStringLiteral("2026-12-01")),
              QStringLiteral("L’exercice « Exercice 2026 » est clôturé : tous ses mois sont verrouillés."));
    EXPECT_TRUE(
        Refus([&] {
            Valeur(QStringLiteral("SELECT velmor_runtime.compta_controler_exercice('%1', NULL, true)::text")
                       .arg(QLatin1String(POuvert)));
        }).contains(QStringLiteral("est clôturé")));
}

TEST_F(ComptaClotureSql, ALossGoesTo129AndNothingToCarryMakesNoPiece) {
    // A further purchase of 800 turns the profit into a loss: 500 - 200 - 800 = -500.00. The loss
    // is then carried in debit on 129, and the filter on accounts starting with 12 shows that 120
    // gets no line.
    Piece("0190a1b2-0c14-7000-8002-000000000011", POuvert, JOd, "2026-06-01", "validee",
          {{"600", "", 800, 0}, {"512", "", 0, 800}});
    EXPECT_EQ(Etat(POuvert, "resultat"), QStringLiteral("-500.00"));
    ASSERT_EQ(Cloturer(POuvert, JAn), QStringLiteral("<aucun>"));
    EXPECT_EQ(
        Lignes(
            QStringLiteral(
                "SELECT e.compte, e.debit::text, e.credit::text FROM comptaecritures e JOIN comptapieces p "
                "ON p.id = e.piece_id WHERE p.periode_id = '%1' AND e.compte LIKE '12%'")
                .arg(QLatin1String(PSuivant))),
        QStringList{QStringLiteral("129|500.00|0.00")});

    // 2027 holds nothing validated: closing it (with a 2028 to receive) makes no opening piece.
    Executer(
        QStringLiteral("DELETE FROM comptaecritures WHERE piece_id IN (SELECT id FROM comptapieces WHERE "
                       "periode_id = '%1'); DELETE FROM comptapieces WHERE periode_id = '%1';"
                       "INSERT INTO periodeclotures (nom, datedeb, datefin) VALUES ('Exercice 2028', "
                       "'2028-01-01', '2028-12-31');")
            .arg(QLatin1String(PSuivant)));
    // Emptying 2027 also removed the draft opening piece, which would have blocked its closing.
    // The lines had to go before the pieces, because they are found through the pieces of the
    // exercise.
    EXPECT_EQ(Etat(PSuivant, "lignes_anouveaux"), QStringLiteral("0"));
    ASSERT_EQ(Cloturer(PSuivant, JAn), QStringLiteral("<aucun>"));
    EXPECT_EQ(Etat(PSuivant, "anouveaux"), QStringLiteral("∅"));
    EXPECT_EQ(Etat(PSuivant, "cloture_comptable"), QStringLiteral("true"));
}

TEST_F(ComptaClotureSql, WritesNeedTheRightToValidateAndReadsAVisibleExercise) {
    Acces(QStringLiteral("{\"comptabilite.valider\": false}"));
    // The state describes the exercise and not the rights of the user, so it still says that a
    // closing is possible.
    EXPECT_EQ(Etat(POuvert, "cloturable"), QStringLiteral("true"));
    const QString refus = QStringLiteral("Validation comptable non autorisée.");
    EXPECT_EQ(Verrouiller(POuvert, QStringLiteral("2026-01-01")), refus);
    // No month is locked here, yet the answer is about the right: the right is checked before the
    // state of the lock.
    EXPECT_EQ(Rouvrir(POuvert), refus);
    EXPECT_EQ(Cloturer(POuvert, JAn), refus);
    EXPECT_EQ(Etat(POuvert, "verrou_jusquau"), QStringLiteral("∅"));

    // The same sentence serves for an exercise that does not exist and for one the group may not
    // see, so the answer does not reveal which it is.
    const QString absent = QStringLiteral("Exercice absent ou consultation comptable interdite.");
    EXPECT_EQ(Refus([&] { Etat(PCache, "nom"); }), absent);
    EXPECT_EQ(Refus([&] {
                  Valeur(QStringLiteral("SELECT public.compta_diagnostic_coherence('%1')::text")
                             .arg(QLatin1String(PCache)));
              }),
              absent);
    Acces(QStringLiteral("{\"comptabilite.consulter\": false}"));
    EXPECT_EQ(Refus([&] { Etat(POuvert, "nom"); }),
              QStringLiteral("Consultation comptable interdite pour ce groupe."));
}

} // namespace

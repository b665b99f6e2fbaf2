// The lettering functions of the dossier on a real server: what full lettering refuses, the codes
// of an account, partial lettering until the amounts are used up, the difference operation, the
// automatic proposals by document link and by equal amounts (and what "no auxiliary" touches),
// the lines and third parties the window lists, and the cancellation.

#include "tests/accounting/ComptaLettrageFixture.h"

#include <gtest/gtest.h>

namespace {

// The helpers flatten the server's JSON into short strings, so one comparison checks values, row
// count and row order together. They put their arguments into the SQL text as they come, which
// suits the plain literals used here; a value holding a quote would break the statement.
class ComptaLettrageSql : public ComptaLettrageDossierTest {
protected:
    // The entries of the window's list: "debit/credit/code" per line.
    QStringList LignesListe(const char *ACompte, const char *AAuxiliaire, const char *AEtat) {
        // The exercise is fixed to POuvert, so this helper cannot show lines of the closed
        // exercise. A test that needs the totals or the other fields of a line has to read the
        // document itself, as the last test does.
        const TJsonValue doc =
            Json(QStringLiteral("SELECT public.compta_lettrage_lignes('%1', '%2', '%3', '%4')::text")
                     .arg(QLatin1String(POuvert), QLatin1String(ACompte), QLatin1String(AAuxiliaire),
                          QLatin1String(AEtat)));
        QStringList lignes;
        // Rows keep the server's order, so an expectation on the whole list also fixes the sort.
        // An entry without a code ends with a bare slash, as in "0.00/700.00/".
        for (const TJsonValue &l : doc["lignes"])
            lignes << ComptaJson::Texte(l, "debit") + u'/' + ComptaJson::Texte(l, "credit") + u'/' +
                          ComptaJson::Texte(l, "code");
        return lignes;
    }
    // The third parties of an account: "auxiliaire|nom|non_lettrees|solde".
    QStringList Tiers(const char *ACompte) {
        // Here the answer is the array itself, while compta_lettrage_lignes wraps its rows in an
        // object under "lignes".
        const TJsonValue doc = Json(QStringLiteral("SELECT public.compta_lettrage_tiers('%1', '%2')::text")
                                        .arg(QLatin1String(POuvert), QLatin1String(ACompte)));
        QStringList tiers;
        // Empty fields keep their separators: the group without auxiliary, once lettered, reads
        // "||0|0.00", that is no code, no name, nothing open and a zero balance.
        for (const TJsonValue &t : doc)
            tiers << QStringList{ComptaJson::Texte(t, "auxiliaire"), ComptaJson::Texte(t, "nom"),
                                 ComptaJson::Texte(t, "non_lettrees"), ComptaJson::Texte(t, "solde")}
                         .join(u'|');
        return tiers;
    }
    // AAuxiliaire is an SQL expression and not a plain value, so the caller writes the quotes.
    // NULL covers the whole account, '' only the entries without auxiliary, and 'C1' that one
    // third party. Passing C1 without quotes would be read as a column name.
    TJsonValue Proposer(const QString &AAuxiliaire) {
        return Json(QStringLiteral("SELECT public.compta_lettrage_proposer('%1', '411', %2)::text")
                        .arg(QLatin1String(POuvert), AAuxiliaire));
    }
};

// The refused sets are built around shared entries, and several break more than one rule, so the
// expected message also fixes which check speaks first. The final lettering of the same debit and
// credit shows that the refusals left both entries free.
TEST_F(ComptaLettrageSql, FullLetteringRefusesWhatDoesNotSettle) {
    const QString debit = Ecriture("411", "C1", "100.00", "0");
    const QString credit = Ecriture("411", "C1", "0", "100.00");
    const QString unCentDeMoins = Ecriture("411", "C1", "0", "99.99");
    const QString autreTiers = Ecriture("411", "C2", "0", "100.00");
    const QString banque = Ecriture("512", "", "0", "100.00");
    // The empty braces stand for the linked document, which has to be filled in to reach the
    // status argument after it. Amount, account and third party all match the debit, so the draft
    // status is the only obstacle.
    const QString brouillon = Ecriture("411", "C1", "0", "100.00", POuvert, "2026-03-10", {}, "brouillon");
    // The closed pair balances at 50.00 and shares account and third party, so only the state of
    // its exercise can cause the refusal.
    const QString closD = Ecriture("411", "C1", "50.00", "0", PClos, "2025-05-02");
    const QString closC = Ecriture("411", "C1", "0", "50.00", PClos, "2025-05-03");
    const QString dejaD = Ecriture("411", "C1", "70.00", "0");
    const QString dejaC = Ecriture("411", "C1", "0", "70.00");
    // This is an assertion because the table below expects the code A inside a message. It also
    // uses up the first code of account 411, which is why the last lettering of the test gets B.
    ASSERT_EQ(Lettrer({dejaD, dejaC}), QStringLiteral("A"));

    struct Cas {
        const char *quoi;
        QStringList ids;
        const char *message;
    };
    // Overlapping cases show the order of the checks. The already lettered set sums to 70.00 debit
    // against 170.00 credit, yet the code is reported and not the imbalance. The bank entry
    // differs in auxiliary as well as in account, and the account is what gets named. The single
    // entry is refused for its count, although it does not balance either.
    const Cas cas[] = {
        {"unbalanced by one cent",
         {debit, unCentDeMoins},
         "ne s'équilibrent pas : débit 100.00, crédit 99.99"},
        {"already lettered", {dejaD, credit, dejaC}, "déjà lettrée (A)"},
        {"across auxiliaries", {debit, autreTiers}, "même tiers"},
        {"across accounts", {debit, banque}, "même compte"},
        {"a draft", {debit, brouillon}, "Seules les écritures validées"},
        {"a closed exercise", {closD, closC}, "clôturé en comptabilité"},
        {"a single entry", {debit}, "au moins deux écritures"},
        {"an unknown entry", {debit, QStringLiteral("0190a1b2-0c09-7000-8fff-000000000001")}, "introuvable"},
    };
    // The statement runs a second time only when the expectation fails, because the streamed part
    // is evaluated just then; it prints the message the server really gave.
    for (const Cas &c : cas)
        EXPECT_TRUE(Refus(QStringLiteral("SELECT public.compta_lettrer(%1)").arg(Ids(c.ids)))
                        .contains(QString::fromUtf8(c.message)))
            << c.quoi << " : "
            << Refus(QStringLiteral("SELECT public.compta_lettrer(%1)").arg(Ids(c.ids))).toStdString();

    // Without the right nothing is lettered; with it the pair letters.
    Acces(QStringLiteral(R"({"comptabilite.lettrer": false})"));
    // The pair balances and nothing else stands against it, so the missing right is the only
    // possible reason for this refusal.
    EXPECT_EQ(Refus(QStringLiteral("SELECT public.compta_lettrer(%1)").arg(Ids({debit, credit}))),
              QStringLiteral("Lettrage non autorisé pour ce groupe."));
    // Code returns an empty string for an entry that has no lettering.
    EXPECT_EQ(Code(debit), QString());
    Acces(QString());
    // B follows the A given at the start, so the refused attempts in between used up no code.
    EXPECT_EQ(Lettrer({debit, credit}), QStringLiteral("B"));
}

// The sequence of codes belongs to the account. The test follows it through another account, a
// cancellation, another third party and the passage from Z to two letters, so the exact number of
// letterings made before each expectation matters.
TEST_F(ComptaLettrageSql, CodesIncreasePerAccountAndCancellingRestoresTheCounts) {
    QStringList paires;
    // Debits land on even indexes and credits on odd ones, so pair n is paires[2n] with paires[2n
    // + 1].
    for (int i = 0; i < 3; ++i)
        paires << Ecriture("411", "C1", "10.00", "0") << Ecriture("411", "C1", "0", "10.00");
    const QString f1 = Ecriture("401", "C1", "0", "25.00"), f2 = Ecriture("401", "C1", "25.00", "0");
    EXPECT_EQ(Lettrer({paires[0], paires[1]}), QStringLiteral("A"));
    EXPECT_EQ(Lettrer({paires[2], paires[3]}), QStringLiteral("B"));
    // Another account counts on its own.
    EXPECT_EQ(Lettrer({f1, f2}), QStringLiteral("A"));
    // Only the third pair is still open: two entries, and 10.00 minus 10.00 gives the zero
    // balance. A third party therefore stays listed even when its balance is nil.
    EXPECT_EQ(Tiers("411"), QStringList{QStringLiteral("C1|Alpha SARL|2|0.00")});

    const QString b =
        Valeur(QStringLiteral("SELECT id::text FROM comptalettrages WHERE compte = '411' AND code = 'B'"));
    // Cancelling takes the id of the lettering, not its code, hence the lookup just before. The
    // answer repeats the code and tells how many entries were released.
    const TJsonValue r = Json(QStringLiteral("SELECT public.compta_delettrer('%1')::text").arg(b));
    EXPECT_EQ(ComptaJson::Texte(r, "code"), QStringLiteral("B"));
    EXPECT_EQ(ComptaJson::Texte(r, "nombre"), QStringLiteral("2"));
    // The count goes from two to four because the released pair joins the third one. The balance
    // stays at 0.00, so only the count reveals the change.
    EXPECT_EQ(Tiers("411"), QStringList{QStringLiteral("C1|Alpha SARL|4|0.00")});
    EXPECT_EQ(Code(paires[2]), QString());
    // A cancelled code is not given again.
    EXPECT_EQ(Lettrer({paires[2], paires[3]}), QStringLiteral("C"));
    // A, B and C are taken, so 26 more letterings use D to Z, which is 23 codes, and then AA, AB
    // and AC. The entries belong to C2 to show that a new third party does not restart the
    // sequence.
    for (int i = 0; i < 26; ++i) {
        const QString d = Ecriture("411", "C2", "1.00", "0"), c = Ecriture("411", "C2", "0", "1.00");
        Lettrer({d, c});
    }
    // Only two-letter codes are compared, since in plain text order Z would come after AC. The "C"
    // collation keeps that order independent of the database's locale.
    EXPECT_EQ(Valeur(QStringLiteral(
                  "SELECT max(code COLLATE \"C\") FILTER (WHERE length(code) = 2) FROM comptalettrages "
                  "WHERE compte = '411'")),
              QStringLiteral("AC"));
    // The id kept from the first cancellation no longer designates a lettering, so cancelling
    // twice is refused and does not pass silently.
    EXPECT_EQ(Refus(QStringLiteral("SELECT public.compta_delettrer('%1')").arg(b)),
              QStringLiteral("Lettrage introuvable : rechargez la liste."));
}

// Each step takes the smaller of the two remainders. 1000.00 against 400.00 gives 400.00 and
// leaves 600.00; 700.00 against 600.00 gives 600.00 and leaves 100.00; 300.00 against 100.00 gives
// 100.00. The steps depend on each other, so changing one amount shifts all the later figures.
TEST_F(ComptaLettrageSql, PartialLetteringMatchesTheSmallerRemainderUntilUsedUp) {
    const QString facture = Ecriture("411", "C1", "1000.00", "0");
    const QString acompte = Ecriture("411", "C1", "0", "400.00");
    const QString solde = Ecriture("411", "C1", "0", "700.00");
    const QString autre = Ecriture("411", "C1", "300.00", "0");
    auto partiel = [&](const QString &a, const QString &b) {
        return Json(QStringLiteral("SELECT public.compta_lettrer_partiel('%1', '%2')::text").arg(a, b));
    };
    TJsonValue r = partiel(facture, acompte);
    EXPECT_EQ(ComptaJson::Texte(r, "montant"), QStringLiteral("400.00"));
    // The invoice stays listed as not wholly lettered, with its code; the down payment is used up.
    EXPECT_EQ(LignesListe("411", "C1", "non_lettrees"),
              (QStringList{QStringLiteral("1000.00/0.00/A"), QStringLiteral("0.00/700.00/"),
                           QStringLiteral("300.00/0.00/")}));
    // The credit is passed first this time, where the first call began with the debit: the
    // function accepts both orders.
    r = partiel(solde, facture);
    EXPECT_EQ(ComptaJson::Texte(r, "montant"), QStringLiteral("600.00"));
    // The invoice has left the list, as 400.00 and 600.00 use up its 1000.00. The other credit
    // still has 100.00 free and is listed with its full 700.00, not with its remainder.
    EXPECT_EQ(LignesListe("411", "C1", "non_lettrees"),
              (QStringList{QStringLiteral("0.00/700.00/B"), QStringLiteral("300.00/0.00/")}));
    // The three are the invoice, the down payment and the 700.00 credit. That last one also
    // appears among the entries not lettered, so a partly used entry belongs to both lists.
    EXPECT_EQ(LignesListe("411", "C1", "lettrees").size(), 3);
    EXPECT_TRUE(Refus(QStringLiteral("SELECT public.compta_lettrer_partiel('%1', '%2')").arg(facture, solde))
                    .contains(QStringLiteral("déjà entièrement lettrée")));
    // Both entries are debits and the invoice is also used up; the message shows that the sides
    // are checked before the remainders.
    EXPECT_TRUE(Refus(QStringLiteral("SELECT public.compta_lettrer_partiel('%1', '%2')").arg(facture, autre))
                    .contains(QStringLiteral("une écriture au débit et une écriture au crédit")));
    // The remainder of 100.00 letters with the other debit's part.
    r = partiel(autre, solde);
    EXPECT_EQ(ComptaJson::Texte(r, "montant"), QStringLiteral("100.00"));
    // A full lettering takes no entry that a partial one holds.
    EXPECT_TRUE(Refus(QStringLiteral("SELECT public.compta_lettrer(%1)").arg(Ids({facture, acompte})))
                    .contains(QStringLiteral("déjà lettrée")));
}

// The operation posts the missing amount to the third party's account, on the side that is short,
// with its counterpart on the difference account. Both directions run on the same third party, and
// each has to leave nothing open for the next one to start from an empty list.
TEST_F(ComptaLettrageSql, DifferenceGoesToAValidatedBalancedOperationLetteredWithTheEntries) {
    struct Cas {
        const char *debit;
        const char *credit;
        const char *compte;
        const char *od;     // "debit/credit" of the operation's line on 411
        const char *contre; // and of its line on the difference account
    };
    // With 100.00 against 99.50 the debit side exceeds by 0.50, so 411 is credited with 0.50 and
    // 658 debited. With the amounts exchanged, 411 is debited and 758 credited.
    const Cas cas[] = {
        {"100.00", "99.50", "658", "0.00/0.50", "0.50/0.00"},
        {"99.50", "100.00", "758", "0.50/0.00", "0.00/0.50"},
    };
    for (const Cas &c : cas) {
        const QString d = Ecriture("411", "C1", c.debit, "0"), k = Ecriture("411", "C1", "0", c.credit);
        // With NULL as the account, the server chooses between 658 and 758 from the direction of
        // the difference. The call with '471' further down shows that a given account replaces
        // this choice.
        const TJsonValue r = Json(
            QStringLiteral("SELECT public.compta_lettrer_avec_ecart(%1, NULL, NULL)::text").arg(Ids({d, k})));
        EXPECT_EQ(ComptaJson::Texte(r, "compte_ecart"), QLatin1String(c.compte));
        // The amount comes back without a sign in both cases; the direction can be read only from
        // the account.
        EXPECT_EQ(ComptaJson::Texte(r, "montant_ecart"), QStringLiteral("0.50"));
        const QString piece = ComptaJson::Texte(r, "piece_ecart_id");
        // One string gathers status, journal, number and balance. Joined to text the boolean is
        // written as true, whereas selected alone it would come back as t.
        EXPECT_EQ(Valeur(QStringLiteral(
                             "SELECT statut || '|' || journal_id || '|' || numero || '|' || "
                             "(SELECT sum(debit) = sum(credit) FROM comptaecritures WHERE piece_id = p.id) "
                             "FROM comptapieces p WHERE id = '%1'")
                             .arg(piece)),
                  QStringLiteral("validee|%1|%2|true")
                      .arg(QLatin1String(JOd), ComptaJson::Texte(r, "piece_ecart_numero")));
        EXPECT_EQ(Valeur(QStringLiteral(
                             "SELECT string_agg(compte || ':' || debit || '/' || credit, ' ' ORDER BY ordre) "
                             "FROM comptaecritures WHERE piece_id = '%1'")
                             .arg(piece)),
                  QStringLiteral("411:%1 %2:%3")
                      .arg(QLatin1String(c.od), QLatin1String(c.compte), QLatin1String(c.contre)));
        // One code for the entries and the operation's line.
        EXPECT_EQ(
            Valeur(QStringLiteral("SELECT count(*) FROM comptalettrages_ecritures le JOIN comptalettrages t "
                                  "ON t.id = le.lettrage_id WHERE t.code = '%1' AND t.compte = '411' "
                                  "AND t.piece_ecart_id = '%2'")
                       .arg(ComptaJson::Texte(r, "code"), piece)),
            QStringLiteral("3"));
        // The operation's own line on 411 is lettered as well; otherwise it would stay here as a
        // new open entry of 0.50.
        EXPECT_TRUE(LignesListe("411", "C1", "non_lettrees").isEmpty());
    }
    const QString a = Ecriture("411", "C1", "10.00", "0"), b = Ecriture("411", "C1", "0", "10.00");
    EXPECT_TRUE(
        Refus(QStringLiteral("SELECT public.compta_lettrer_avec_ecart(%1, NULL, NULL)").arg(Ids({a, b})))
            .contains(QStringLiteral("sans écart")));
    // Against the debit of 10.00 this leaves a real difference of 1.00, so the next two refusals
    // come from the account and from the journal and not from a balanced selection.
    const QString c = Ecriture("411", "C1", "0", "9.00");
    EXPECT_TRUE(
        Refus(QStringLiteral("SELECT public.compta_lettrer_avec_ecart(%1, '471', NULL)").arg(Ids({a, c})))
            .contains(QStringLiteral("Le compte d'écart 471 est absent")));
    // This takes away the journal the operation would be posted to. The change lasts for the rest
    // of the test, so it has to come after the letterings that need the journal.
    db->ExecuteDirect(QStringLiteral("UPDATE comptajournaux SET typex = 1 WHERE typex = 5"));
    EXPECT_TRUE(
        Refus(QStringLiteral("SELECT public.compta_lettrer_avec_ecart(%1, NULL, NULL)").arg(Ids({a, c})))
            .contains(QStringLiteral("Aucun journal d'opérations diverses")));
    // The debit took part in all three refused calls and still has no code.
    EXPECT_EQ(Code(a), QString());
}

// Three situations share account 411: a linked group that balances, a linked group that does not,
// and equal amounts without documents. Only the first and the last may give proposals, and
// applying them must letter exactly those entries.
TEST_F(ComptaLettrageSql, ProposalsFindInvoicesWithTheirPaymentsThenEqualAmounts) {
    // An invoice paid in two payments, both made from it.
    const QString f1 = Document(1), p1 = Document(13), p2 = Document(13);
    Lien(f1, p1);
    Lien(f1, p2);
    // The entry carries its document's id, and the links recorded above lead from the invoice to
    // its payments. 100.00 and 200.00 make up the 300.00, though neither amount equals it, so a
    // match by amount alone would find nothing.
    const QString ef = Ecriture("411", "C1", "300.00", "0", POuvert, "2026-02-01", f1);
    const QString ep1 = Ecriture("411", "C1", "0", "100.00", POuvert, "2026-02-10", p1);
    const QString ep2 = Ecriture("411", "C1", "0", "200.00", POuvert, "2026-02-20", p2);
    // An invoice whose payment falls short: no proposal by link, nor by amount.
    const QString f2 = Document(1), p3 = Document(13);
    Lien(f2, p3);
    Ecriture("411", "C1", "80.00", "0", POuvert, "2026-03-01", f2);
    Ecriture("411", "C1", "0", "79.00", POuvert, "2026-03-02", p3);
    // Equal amounts without documents, of another customer, paired in date order.
    const QString d1 = Ecriture("411", "C2", "50.00", "0", POuvert, "2026-01-05");
    const QString d2 = Ecriture("411", "C2", "50.00", "0", POuvert, "2026-01-06");
    // One credit faces two equal debits. The older one, of January 5, has to win, and the one of
    // January 6 stays open.
    const QString c1 = Ecriture("411", "C2", "0", "50.00", POuvert, "2026-01-20");

    const TJsonValue p = Proposer(QStringLiteral("NULL"));
    EXPECT_EQ(ComptaJson::Texte(p, "nombre_propositions"), QStringLiteral("2"));
    // The total counts one side of each proposal: 300.00 for the linked group and 50.00 for the
    // pair.
    EXPECT_EQ(ComptaJson::Texte(p, "montant_total"), QStringLiteral("350.00"));
    // An assertion, because the lines below index into the array. They also rely on its order,
    // with the proposals by link before those by amount.
    ASSERT_EQ(p["propositions"].size(), 2u);
    const TJsonValue &lien = p["propositions"][0];
    EXPECT_EQ(ComptaJson::Texte(lien, "auxiliaire"), QStringLiteral("C1"));
    EXPECT_EQ(ComptaJson::Texte(lien, "nombre"), QStringLiteral("3"));
    EXPECT_EQ(ComptaJson::Texte(lien, "montant"), QStringLiteral("300.00"));
    EXPECT_EQ(ComptaJson::Texte(lien, "origine"), QStringLiteral("liaison facture / règlement"));
    const TJsonValue &montants = p["propositions"][1];
    EXPECT_EQ(ComptaJson::Texte(montants, "origine"), QStringLiteral("montants identiques"));
    EXPECT_EQ(QString::fromStdString(montants["ecritures"][0].get<std::string>()), d1);
    EXPECT_EQ(QString::fromStdString(montants["ecritures"][1].get<std::string>()), c1);

    // The call receives the same exercise, account and auxiliary as the reading, and no proposals;
    // the server works out for itself what to letter.
    const TJsonValue a =
        Json(QStringLiteral("SELECT public.compta_lettrage_appliquer_propositions('%1', '411', NULL)::text")
                 .arg(QLatin1String(POuvert)));
    EXPECT_EQ(ComptaJson::Texte(a, "nombre_lettrages"), QStringLiteral("2"));
    EXPECT_EQ(ComptaJson::Texte(a, "montant_total"), QStringLiteral("350.00"));
    EXPECT_EQ(Code(ef), Code(ep1));
    EXPECT_EQ(Code(ef), Code(ep2));
    // Two entries without a code would also compare as equal, so the equalities above prove
    // something only together with this check.
    EXPECT_FALSE(Code(ef).isEmpty());
    EXPECT_FALSE(Code(c1).isEmpty());
    EXPECT_TRUE(Code(d2).isEmpty());
    // What remains is 80.00 against 79.00 and a lone debit of 50.00, and neither can be paired.
    EXPECT_EQ(ComptaJson::Texte(Proposer(QStringLiteral("NULL")), "nombre_propositions"),
              QStringLiteral("0"));
}

// The entries of C1 have the same amounts as those without auxiliary, so a pairing that ignored
// the third party could cross the two groups without breaking the balance.
TEST_F(ComptaLettrageSql, ProposalsForEntriesWithoutAuxiliaryTouchNoThirdParty) {
    const QString s1 = Ecriture("411", "", "40.00", "0"), s2 = Ecriture("411", "", "0", "40.00");
    const QString t1 = Ecriture("411", "C1", "40.00", "0"), t2 = Ecriture("411", "C1", "0", "40.00");
    EXPECT_EQ(ComptaJson::Texte(Proposer(QStringLiteral("''")), "nombre_propositions"), QStringLiteral("1"));
    // NULL adds the pair of C1 to the one without auxiliary. Taking '' for NULL would therefore
    // letter a third party nobody chose.
    EXPECT_EQ(ComptaJson::Texte(Proposer(QStringLiteral("NULL")), "nombre_propositions"),
              QStringLiteral("2"));
    Valeur(QStringLiteral("SELECT public.compta_lettrage_appliquer_propositions('%1', '411', '')::text")
               .arg(QLatin1String(POuvert)));
    EXPECT_FALSE(Code(s1).isEmpty());
    EXPECT_EQ(Code(s1), Code(s2));
    EXPECT_TRUE(Code(t1).isEmpty());
    EXPECT_TRUE(Code(t2).isEmpty());
    // The list of "no auxiliary" is those entries, and the third parties list them first.
    EXPECT_EQ(LignesListe("411", "", "toutes"),
              (QStringList{QStringLiteral("40.00/0.00/A"), QStringLiteral("0.00/40.00/A")}));
    EXPECT_EQ(Tiers("411"),
              (QStringList{QStringLiteral("||0|0.00"), QStringLiteral("C1|Alpha SARL|2|0.00")}));
    // Without the right the proposals are still read but not applied.
    Acces(QStringLiteral(R"({"comptabilite.lettrer": false})"));
    // The pair of C1 was left open above, so there is still a proposal to read. Consulting needs
    // no lettering right; only applying does.
    EXPECT_EQ(ComptaJson::Texte(Proposer(QStringLiteral("'C1'")), "nombre_propositions"),
              QStringLiteral("1"));
    EXPECT_EQ(Refus(QStringLiteral("SELECT public.compta_lettrage_appliquer_propositions('%1', '411', 'C1')")
                        .arg(QLatin1String(POuvert))),
              QStringLiteral("Lettrage non autorisé pour ce groupe."));
}

// The closed entry and the draft are there to be left out. At 9.00 each, either of them would
// change the totals as well as the lines.
TEST_F(ComptaLettrageSql, ListedLinesFollowTheStateAndTheExercise) {
    const QString a = Ecriture("411", "C1", "120.00", "0", POuvert, "2026-04-02");
    // Created after the debit but dated one day earlier, so the expected list shows the sort by
    // date and not by creation.
    const QString b = Ecriture("411", "C1", "0", "120.00", POuvert, "2026-04-01");
    Ecriture("411", "C1", "0", "5.00", POuvert, "2026-04-03");
    Ecriture("411", "C1", "9.00", "0", PClos, "2025-04-03");
    Ecriture("411", "C1", "0", "9.00", POuvert, "2026-04-04", {}, "brouillon");
    Lettrer({a, b});
    EXPECT_EQ(LignesListe("411", "C1", "toutes"),
              (QStringList{QStringLiteral("0.00/120.00/A"), QStringLiteral("120.00/0.00/A"),
                           QStringLiteral("0.00/5.00/")}));
    EXPECT_EQ(LignesListe("411", "C1", "lettrees").size(), 2);
    EXPECT_EQ(LignesListe("411", "C1", "non_lettrees"), QStringList{QStringLiteral("0.00/5.00/")});
    const TJsonValue doc =
        Json(QStringLiteral("SELECT public.compta_lettrage_lignes('%1', '411', 'C1', 'toutes')::text")
                 .arg(QLatin1String(POuvert)));
    EXPECT_EQ(ComptaJson::Texte(doc, "total_debit"), QStringLiteral("120.00"));
    // The credits are 120.00 and 5.00. The totals cover lettered and open entries alike, as the
    // state asked for is "toutes".
    EXPECT_EQ(ComptaJson::Texte(doc, "total_credit"), QStringLiteral("125.00"));
    const TJsonValue &l = doc["lignes"][0];
    EXPECT_EQ(ComptaJson::Texte(l, "journal"), QStringLiteral("VT"));
    EXPECT_EQ(ComptaJson::Texte(l, "date_comptable"), QStringLiteral("2026-04-01"));
    EXPECT_FALSE(ComptaJson::Texte(l, "lettrage_id").isEmpty());
    // An unknown state is refused, so a misspelt filter cannot pass for an empty list.
    EXPECT_TRUE(Refus(QStringLiteral("SELECT public.compta_lettrage_lignes('%1', '411', 'C1', 'autre')")
                          .arg(QLatin1String(POuvert)))
                    .contains(QStringLiteral("État de lettrage inconnu")));
}

} // namespace

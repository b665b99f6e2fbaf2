// The statements' functions on a real dossier: the balance sheet balances and compares with the
// previous exercise, the income statement's balances, the aged buckets at a reference date, the
// G50 totals, the export's lines are the validated entries, and the VAT settlement draft
// balances.

#include "data/KvPgErreurUtilisateur.h"
#include "data/KvPgSql.h"
#include "platform/Exception.h"
#include "tests/accounting/ComptaEtatsFixture.h"

#include <gtest/gtest.h>

namespace {

// The helpers take a function call as SQL text and not its result, so the same text can be run
// again after the data have changed. Values are compared as strings, which also fixes the two
// decimals of the amounts.
class ComptaEtatsSql : public ComptaEtatsDossierTest {
protected:
    // One element of a statement's lines, as its keys AChamps joined by "|".
    QString Ligne(const QString &AAppel, const QString &ACode, const QString &AChamps) {
        // Each key becomes a coalesce to ∅ because concat_ws skips nulls: without the marker a
        // null in the middle would vanish and shift the values after it. Two null keys read "∅|∅".
        // The keys are split on one space, so a doubled space would ask for a key with no name.
        QStringList champs;
        for (const QString &c : AChamps.split(u' '))
            champs << QStringLiteral("coalesce(l->>'%1', '∅')").arg(c);
        // The three texts are replaced in one pass, so a percent sign inside the call is not taken
        // for a placeholder. When no line has the code there is no row and the result is empty,
        // not ∅.
        return Valeur(QStringLiteral("SELECT concat_ws('|', %1) FROM jsonb_array_elements((%2)->'lignes') l "
                                     "WHERE l->>'code' = '%3'")
                          .arg(champs.join(QStringLiteral(", ")), AAppel, ACode));
    }
    // Does for the keys at the top of the answer what Ligne does for one of its lines. The cast to
    // jsonb lets it take a function that returns json, like the export, as well as the quoted text
    // of an answer already read, as the VAT settlement test passes.
    QString Totaux(const QString &AAppel, const QString &ACles) {
        QStringList champs;
        for (const QString &c : ACles.split(u' '))
            champs << QStringLiteral("coalesce(a->>'%1', '∅')").arg(c);
        return Valeur(QStringLiteral("SELECT concat_ws('|', %1) FROM (SELECT (%2)::jsonb AS a) x")
                          .arg(champs.join(QStringLiteral(", ")), AAppel));
    }
    // Returns the message shown to the user when the statement is refused. A statement that
    // succeeds gives "<aucun>", so a missing refusal fails the comparison with a readable text.
    QString Refus(const QString &ASql) {
        try {
            Valeur(ASql);
        } catch (const Exception &e) {
            return MessageUtilisateur(e);
        }
        return QStringLiteral("<aucun>");
    }
    // AFin goes in without quotes so that NULL can be passed as an SQL null; a date must bring its
    // own, as in "'2026-01-31'". The result is only the call: callers that need a whole statement
    // put SELECT before it.
    QString Bilan(const char *AFin, const char *ACote) {
        return QStringLiteral("public.compta_etat_bilan('%1', %2, '%3')")
            .arg(QLatin1String(POuvert), QLatin1String(AFin), QLatin1String(ACote));
    }
};

// Follows the same books at the end of the exercise and at the end of January, then line by line,
// then once more with last year removed.
TEST_F(ComptaEtatsSql, BalanceSheetBalancesAndComparesWithLastYear) {
    struct TCas {
        const char *Fin;
        const char *Totaux;
    };
    // Full year, assets: machine 2000 - 200 = 1800, C2 595, deductible VAT 95, bank 1000 - 2000 +
    // 1190 = 190, so 2680. Liabilities: capital 1000, result 1500 - 500 - 200 = 800, F1 595,
    // collected VAT 285, also 2680. At 31 January, C1 still owes 1190: 1000 + 1190 + 95 = 2285
    // against 1000 + 500 + 595 + 190.
    const TCas cas[] = {
        {"NULL", "2680.00|2680.00|800.00|0.00|Exercice 2025"},
        {"'2026-01-31'", "2285.00|2285.00|500.00|0.00|Exercice 2025"},
    };
    for (const TCas &c : cas)
        EXPECT_EQ(Totaux(Bilan(c.Fin, "actif"),
                         QStringLiteral("total_actif_net total_passif_net resultat_net ecart "
                                        "exercice_n1_nom")),
                  QLatin1String(c.Totaux))
            << c.Fin;
    // Both are SQL texts and hold no figures. Each check below runs the function anew, which is
    // why actif can serve again after last year has been deleted.
    const QString actif = Bilan("NULL", "actif"), passif = Bilan("NULL", "passif");
    const QString cles = QStringLiteral("niveau brut amort net net_n1 variation");
    // The machine and its depreciation; the bank against last year's.
    EXPECT_EQ(Ligne(actif, QStringLiteral("A14"), cles),
              QStringLiteral("1|2000.00|200.00|1800.00|0.00|1800.00"));
    // The bank fell from 1000 to 190, hence a variation of -810.
    EXPECT_EQ(Ligne(actif, QStringLiteral("A24"), cles),
              QStringLiteral("1|190.00|0.00|190.00|1000.00|-810.00"));
    EXPECT_EQ(Ligne(actif, QStringLiteral("A23"), QStringLiteral("net")), QStringLiteral("95.00"));
    // Last year's total is the bank's 1000 and the 119 owed by C1.
    EXPECT_EQ(Ligne(actif, QStringLiteral("A99"), QStringLiteral("niveau net net_n1")),
              QStringLiteral("0|2680.00|1119.00"));
    // The result joins the equity; suppliers and collected VAT are debts.
    EXPECT_EQ(Ligne(passif, QStringLiteral("P13"), QStringLiteral("net net_n1")),
              QStringLiteral("800.00|100.00"));
    // The equity subtotal adds the capital of 1000 and the result of 800.
    EXPECT_EQ(Ligne(passif, QStringLiteral("P19"), QStringLiteral("niveau net")),
              QStringLiteral("2|1800.00"));
    EXPECT_EQ(Ligne(passif, QStringLiteral("P30"), QStringLiteral("net")), QStringLiteral("595.00"));
    // Collected VAT is 190 on the sale to C1 and 95 on the sale to C2.
    EXPECT_EQ(Ligne(passif, QStringLiteral("P31"), QStringLiteral("net")), QStringLiteral("285.00"));

    // Without a previous exercise there is nothing to compare with.
    db->ExecuteDirect(
        QStringLiteral("DELETE FROM comptaecritures WHERE piece_id IN (SELECT id FROM comptapieces WHERE "
                       "periode_id = '%1'); DELETE FROM comptapieces WHERE periode_id = '%1'; DELETE FROM "
                       "periodeclotures WHERE id = '%1'")
            .arg(QLatin1String(PClos)));
    // A null or absent key would read ∅ here, so an empty text means that the key is present and
    // holds an empty name.
    EXPECT_EQ(Totaux(actif, QStringLiteral("exercice_n1_nom")), QString());
    // Null and zero say different things: A14 above shows 0.00 for a previous exercise that had no
    // machine, while ∅ here means that there is no such exercise. The variation is null too, not
    // the whole of this year's balance.
    EXPECT_EQ(Ligne(actif, QStringLiteral("A24"), QStringLiteral("net_n1 variation")), QStringLiteral("∅|∅"));
    // A side other than the two known ones is refused by name instead of giving an empty
    // statement.
    EXPECT_EQ(Refus(QStringLiteral("SELECT ") + Bilan("NULL", "milieu")),
              QStringLiteral("Côté du bilan inconnu : milieu"));
}

// A client who paid in advance, a supplier paid in advance and a bank in overdraft: each third
// party and each account stands on the side of its own balance, never netted into its class.
TEST_F(ComptaEtatsSql, BalanceSheetPutsEachThirdPartyAndBankOnTheSideOfItsBalance) {
    // One balanced piece of 700 on each side creates the three cases: 300 received from C3 into
    // 512, and 400 paid to F2 from a second bank account, 5122. It is validated, since a draft
    // would not count.
    db->ExecuteDirect(
        QStringLiteral(
            "INSERT INTO comptapieces (id, periode_id, journal_id, numero, date_comptable, libelle, statut)"
            " VALUES ('0190a1b2-0c08-7000-8001-0000000000a1', '%1', '%2', 'OD-4', '2026-03-20',"
            " 'Avances', 'validee');"
            "INSERT INTO comptaecritures (piece_id, ordre, compte, auxiliaire, libelle, debit, credit)"
            " VALUES ('0190a1b2-0c08-7000-8001-0000000000a1', 1, '512', '', 'Avance C3', 300, 0),"
            " ('0190a1b2-0c08-7000-8001-0000000000a1', 2, '411', 'C3', 'Avance C3', 0, 300),"
            " ('0190a1b2-0c08-7000-8001-0000000000a1', 3, '401', 'F2', 'Avance F2', 400, 0),"
            " ('0190a1b2-0c08-7000-8001-0000000000a1', 4, '5122', '', 'Avance F2', 0, 400)")
            .arg(QLatin1String(POuvert), QLatin1String(JOd)));
    // Built after the insert, though the order does not matter: the texts are only run inside the
    // checks.
    const QString actif = Bilan("NULL", "actif"), passif = Bilan("NULL", "passif");
    struct TCas {
        // Points at one of the two local texts above, which outlive the loop.
        const QString *Etat;
        const char *Code, *Net;
    };
    // Netting would hide these lines: clients would show 595 - 300 = 295 and the banks 490 - 400 =
    // 90. Kept apart, 512 stands at 190 + 300 = 490 in the assets and 5122 at 400 in the debts.
    for (const TCas &c : {TCas{&actif, "A21", "595.00"},  // C2 alone, C3's credit is a debt
                          TCas{&actif, "A22", "400.00"},  // F2, paid in advance
                          TCas{&actif, "A23", "95.00"},   // deductible VAT
                          TCas{&actif, "A24", "490.00"},  // the bank in debit
                          TCas{&passif, "P30", "595.00"}, // F1 alone
                          TCas{&passif, "P31", "285.00"}, // collected VAT
                          TCas{&passif, "P32", "300.00"}, // C3
                          TCas{&passif, "P33", "400.00"}, // the overdrawn bank
                          TCas{&actif, "A99", "3380.00"}, TCas{&passif, "P99", "3380.00"}})
        EXPECT_EQ(Ligne(*c.Etat, QLatin1String(c.Code), QStringLiteral("net")), QLatin1String(c.Net))
            << c.Code;
    // Both totals grow by the 700 of the new piece, from 2680 to 3380, and the gap stays nil.
    EXPECT_EQ(Totaux(actif, QStringLiteral("total_actif_net total_passif_net ecart")),
              QStringLiteral("3380.00|3380.00|0.00"));
}

// Costs are shown as negative amounts, so a result is the sum of what stands above it: 1500 - 500
// = 1000 before depreciation, then 1000 - 200 = 800, the same result as in the balance sheet.
TEST_F(ComptaEtatsSql, IncomeStatementBalances) {
    const QString tcr = QStringLiteral("public.compta_etat_tcr('%1', '2026-01-01', '2026-12-31')")
                            .arg(QLatin1String(POuvert));
    EXPECT_EQ(Totaux(tcr, QStringLiteral("chiffre_affaires valeur_ajoutee ebe resultat_net exercice_n1_nom")),
              QStringLiteral("1500.00|1000.00|1000.00|800.00|Exercice 2025"));
    const QString cles = QStringLiteral("niveau montant_n montant_n1 variation pct_ca");
    EXPECT_EQ(Ligne(tcr, QStringLiteral("T10"), cles), QStringLiteral("1|1500.00|100.00|1400.00|100.00"));
    // The percentage is taken on the sales and keeps the sign of the amount: -500 / 1500 gives
    // -33.33.
    EXPECT_EQ(Ligne(tcr, QStringLiteral("T20"), cles), QStringLiteral("1|-500.00|0.00|-500.00|-33.33"));
    EXPECT_EQ(Ligne(tcr, QStringLiteral("T42"), QStringLiteral("montant_n")), QStringLiteral("-200.00"));
    EXPECT_EQ(Ligne(tcr, QStringLiteral("T99"), QStringLiteral("niveau montant_n")),
              QStringLiteral("0|800.00"));
    // A range: the first quarter's sales but March's.
    EXPECT_EQ(
        Totaux(QStringLiteral("public.compta_etat_tcr('%1', NULL, '2026-02-28')").arg(QLatin1String(POuvert)),
               QStringLiteral("chiffre_affaires resultat_net")),
        QStringLiteral("1000.00|500.00"));
}

// Age runs from the entry's date to the reference date. On 5 February C1's sale of 10 January is
// 26 days old; C2's sale of 15 March is 16 days old on 31 March and 108 on 1 July; F1's purchase
// of 20 January is 70 days old on 31 March. The draft of 50 on C1 stays out, since the first case
// reads 1190 and not 1240.
TEST_F(ComptaEtatsSql, AgedBalanceByBucketsAtTheReferenceDate) {
    struct TCas {
        const char *Fin;
        const char *Prefixe;
        const char *Lignes;
        const char *Total;
    };
    // compte|auxiliaire|tiers|count|0-30|31-60|61-90|90+|total
    const TCas cas[] = {
        // the sale of C1 is lettered on 10 February: open before, settled after
        {"2026-02-05", "411", "411|C1|Alpha SARL|1|1190.00|0.00|0.00|0.00|1190.00", "1190.00"},
        {"2026-03-31", "411", "411|C2|Beta SPA|1|595.00|0.00|0.00|0.00|595.00", "595.00"},
        {"2026-07-01", "411", "411|C2|Beta SPA|1|0.00|0.00|0.00|595.00|595.00", "595.00"},
        {"2026-03-31", "401", "401|F1||1|0.00|0.00|-595.00|0.00|-595.00", "-595.00"},
        {"2026-01-05", "411", "", "0.00"},
    };
    for (const TCas &c : cas) {
        // The prefix chooses the accounts. A supplier's debt comes out negative, because balances
        // are debit minus credit.
        const QString appel =
            QStringLiteral("public.compta_balance_agee('%1', '%2', '%3')")
                .arg(QLatin1String(POuvert), QLatin1String(c.Fin), QLatin1String(c.Prefixe));
        // concat_ws drops nulls, so the doubled bar in "401|F1||1" shows that a third party
        // without a client record gets an empty name, not a null one. The coalesce turns the case
        // without lines into an empty text.
        EXPECT_EQ(
            Valeur(QStringLiteral("SELECT coalesce(string_agg(concat_ws('|', l->>'compte', l->>'auxiliaire', "
                                  "l->>'tiers', l->>'nb_ecritures', l->>'t_0_30', l->>'t_31_60', "
                                  "l->>'t_61_90', l->>'t_plus_90', l->>'total'), ' ; '), '') "
                                  "FROM jsonb_array_elements((%1)->'lignes') l")
                       .arg(appel)),
            QLatin1String(c.Lignes))
            << c.Fin << " " << c.Prefixe;
        // With no line at all the total is still given, as 0.00.
        EXPECT_EQ(Totaux(appel, QStringLiteral("total")), QLatin1String(c.Total))
            << c.Fin << " " << c.Prefixe;
    }
}

// The first half reads the entries of the ledger, the second the rows of facture; the two sources
// are independent here.
TEST_F(ComptaEtatsSql, G50TotalsAndEtat104) {
    struct TCas {
        const char *Debut, *Fin, *Totaux;
    };
    // ca|collected|deductible|to pay|credit|G50
    const TCas cas[] = {
        {"2026-01-01", "2026-01-31", "1000.00|190.00|95.00|95.00|0.00|95.00"},
        {"2026-01-15", "2026-01-31", "0.00|0.00|95.00|0.00|95.00|0.00"},
        {"2026-01-01", "2026-12-31", "1500.00|285.00|95.00|190.00|0.00|190.00"},
    };
    // January has 190 collected and 95 deductible, so 95 to pay. From 15 January the sale of the
    // 10th falls out and only the purchase remains: the 95 become a credit and nothing is due. The
    // year gives 285 - 95 = 190. The draft sale of 25 January would show as 50 of sales in the
    // second case if it counted.
    for (const TCas &c : cas)
        EXPECT_EQ(Totaux(QStringLiteral("public.compta_synthese_tva_g50('%1', '%2', '%3')")
                             .arg(QLatin1String(POuvert), QLatin1String(c.Debut), QLatin1String(c.Fin)),
                         QStringLiteral("ca_ht tva_collectee tva_deductible tva_a_payer credit_tva_reporter "
                                        "total_g50_a_payer")),
                  QLatin1String(c.Totaux))
            << c.Debut;

    // État 104 from the documents of the range, credit notes deducted (beside the dossier's own).
    const QString e104 =
        QStringLiteral("public.compta_etat_104('%1', NULL, NULL, 'clients')").arg(QLatin1String(POuvert));
    // The totals span the clients of the whole database, so they are read before and after the
    // insert and only the difference is checked.
    const auto totaux104 = [&] {
        QList<double> r;
        for (const QString &t :
             Totaux(e104, QStringLiteral("total_ht total_tva total_ttc nif_manquants")).split(u'|'))
            r << t.toDouble();
        return r;
    };
    // Must be read before the insert below, otherwise the differences would be nil.
    const QList<double> avant = totaux104();
    // Two rows must leave no trace: FA1, whose type is neither 1 nor 2, and F0, dated the day
    // before the exercise opens. The join finds the client ids from the codes, and C1 alone
    // receives a tax number.
    db->ExecuteDirect(QStringLiteral(
        "INSERT INTO facture (typex, numfact, datefact, codecli_id, montantht, tva, ttc) SELECT v.t, v.num, "
        "v.d::timestamp, c.id, v.ht, v.tva, v.ttc FROM (VALUES (1, 'F1', '2026-01-10', 'C1', 1000, 190, "
        "1190),"
        " (2, 'AV1', '2026-01-20', 'C1', 100, 19, 119), (1, 'F2', '2026-03-15', 'C2', 500, 95, 595),"
        " (3, 'FA1', '2026-01-20', 'C2', 999, 0, 999), (1, 'F0', '2025-12-31', 'C2', 7, 0, 7))"
        " v (t, num, d, code, ht, tva, ttc) JOIN client c ON c.codeclient = v.code;"
        "UPDATE client SET matfiscal = '0001' WHERE codeclient = 'C1'"));
    // C1 has the invoice less the credit note, 1000 - 100 = 900 and 190 - 19 = 171, and both
    // documents count as pieces. The number comes from matfiscal; Beta's empty one keeps its place
    // between the bars.
    EXPECT_EQ(Valeur(QStringLiteral(
                         "SELECT string_agg(concat_ws('|', l->>'raisonsociale', l->>'nif', "
                         "l->>'nb_pieces', l->>'montant_ht', l->>'montant_tva', l->>'montant_ttc'), ' ; ') "
                         "FROM jsonb_array_elements((%1)->'lignes') l WHERE l->>'codeclient' IN ('C1', 'C2')")
                         .arg(e104)),
              QStringLiteral("Alpha SARL|0001|2|900.00|171.00|1071.00 ; Beta SPA||1|500.00|95.00|595.00"));
    const QList<double> apres = totaux104();
    // A fatal check, because the lines after it index the list.
    ASSERT_EQ(apres.size(), 4);
    // 900 for C1 and 500 for C2.
    EXPECT_DOUBLE_EQ(apres[0] - avant[0], 1400);
    EXPECT_DOUBLE_EQ(apres[1] - avant[1], 266);
    EXPECT_DOUBLE_EQ(apres[2] - avant[2], 1666);
    EXPECT_DOUBLE_EQ(apres[3] - avant[3], 1); // Beta has no NIF
    EXPECT_EQ(Refus(QStringLiteral("SELECT public.compta_etat_104('%1', NULL, NULL, 'autres')")
                        .arg(QLatin1String(POuvert))),
              QStringLiteral("Type de tiers inconnu : autres"));
}

// Checks the set of lines, the totals, the keys and one full line. The last call, on February
// alone, finds 4 entries: two for the machine and two for C1's payment.
TEST_F(ComptaEtatsSql, ExportLinesAreTheValidatedEntries) {
    const QString appel =
        QStringLiteral("public.compta_export_fec('%1', NULL, NULL)").arg(QLatin1String(POuvert));
    // Both sides sort the ids as text, so an entry left out, added or repeated makes the two
    // strings differ.
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT string_agg(l->>'ecriture_id', ',' ORDER BY l->>'ecriture_id') FROM "
                              "json_array_elements((SELECT %1)->'lignes') l")
                   .arg(appel)),
        Valeur(QStringLiteral(
                   "SELECT string_agg(e.id::text, ',' ORDER BY e.id::text) FROM comptaecritures e "
                   "JOIN comptapieces p ON p.id = e.piece_id WHERE p.periode_id = '%1' AND p.statut = "
                   "'validee'")
                   .arg(QLatin1String(POuvert))));
    // 17 is the sum of the lines of seven validated pieces: 2 + 3 + 3 + 2 + 2 + 3 + 2. The debits
    // are 1000 + 1190 + 595 + 2000 + 1190 + 595 + 200 = 6770. The keys checked next are read with
    // the json functions, since json keeps the order of the keys and jsonb does not; ecriture_id
    // and piece_id follow the 18 columns of the file.
    EXPECT_EQ(Totaux(appel,
                     QStringLiteral("nombre_ecritures total_debit total_credit entreprise_nif date_cloture")),
              QStringLiteral("17|6770.00|6770.00|000216009999999|20261231"));
    // The sale's client line: its 18 keys in the file's order, lettered, in the date order.
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT string_agg(k, ',') FROM json_object_keys((SELECT %1)->'lignes'->1) k")
                   .arg(appel)),
        QStringLiteral("JournalCode,JournalLib,EcritureNum,EcritureDate,CompteNum,CompteLib,CompAuxNum,"
                       "CompAuxLib,PieceRef,PieceDate,EcritureLib,Debit,Credit,EcritureLet,DateLet,ValidDate,"
                       "Montantdevise,Idevise,ecriture_id,piece_id"));
    // The line gathers several tables: the name from client, the letter AA and its date from
    // comptalettrages. Dates are written as eight digits without separators.
    EXPECT_EQ(Valeur(QStringLiteral(
                         "SELECT concat_ws('|', l->>'JournalCode', l->>'EcritureNum', l->>'EcritureDate', "
                         "l->>'CompteNum', l->>'CompAuxLib', l->>'Debit', l->>'EcritureLet', "
                         "l->>'DateLet') FROM json_array_elements((SELECT %1)->'lignes') l "
                         "WHERE l->>'ecriture_id' = '%2'")
                         .arg(appel, QLatin1String(EVente1Client))),
              QStringLiteral("VT|VT-1|20260110|411|Alpha SARL|1190.00|AA|20260210"));
    // A range keeps its entries only.
    EXPECT_EQ(Totaux(QStringLiteral("public.compta_export_fec('%1', '2026-02-01', '2026-02-28')")
                         .arg(QLatin1String(POuvert)),
                     QStringLiteral("nombre_ecritures")),
              QStringLiteral("4"));
}

// The function writes a piece, so both cases share one dossier. The draft of the first case is
// dated 31 January, inside the range of the second, and yet does not alter its figures: only
// validated pieces are settled.
TEST_F(ComptaEtatsSql, VatSettlementDraftBalances) {
    struct TCas {
        const char *Debut, *Fin, *Lignes, *Reponse;
    };
    // Settling reverses each VAT account: 4457 is debited by 190, 4456 credited by 95, and the
    // difference of 95 goes to 4455 as due. When only deductible VAT exists, the 95 go in debit to
    // 44567 as a credit to carry over, and no line is written for 4457.
    const TCas cas[] = {
        {"2026-01-01", "2026-01-31", "4457:190.00/0.00 4456:0.00/95.00 4455:0.00/95.00",
         "190.00|95.00|95.00|0.00"},
        {"2026-01-15", "2026-01-31", "4456:0.00/95.00 44567:95.00/0.00", "0.00|95.00|0.00|95.00"},
    };
    for (const TCas &c : cas) {
        // Called once a case and kept as text, because a further call would be a further write.
        // The later checks read this answer.
        const QString r =
            Valeur(QStringLiteral("SELECT public.compta_generer_od_tva('%1', '%2', '%3', NULL)::text")
                       .arg(QLatin1String(POuvert), QLatin1String(c.Debut), QLatin1String(c.Fin)));
        const QString piece = Valeur(QStringLiteral("SELECT ('%1'::jsonb)->>'piece_id'").arg(r));
        EXPECT_EQ(Totaux(QStringLiteral("'%1'").arg(r),
                         QStringLiteral("tva_collectee tva_deductible tva_a_payer credit_a_reporter")),
                  QLatin1String(c.Reponse));
        // Sorted by ordre, so the expected text also fixes the order of the lines within the
        // piece.
        EXPECT_EQ(Valeur(QStringLiteral(
                             "SELECT string_agg(compte || ':' || debit || '/' || credit, ' ' ORDER BY ordre) "
                             "FROM comptaecritures WHERE piece_id = '%1'")
                             .arg(piece)),
                  QLatin1String(c.Lignes));
        // The piece stays a draft in journal OD, dated the last day of the range. Booleans come
        // out as "t"; the last one says that debits equal credits.
        EXPECT_EQ(
            Valeur(QStringLiteral(
                       "SELECT concat_ws('|', p.statut, p.saisie, j.codejournal, p.date_comptable, "
                       "(SELECT sum(debit) = sum(credit) FROM comptaecritures WHERE piece_id = p.id)) "
                       "FROM comptapieces p JOIN comptajournaux j ON j.id = p.journal_id WHERE p.id = '%1'")
                       .arg(piece)),
            QStringLiteral("brouillon|t|OD|%1|t").arg(QLatin1String(c.Fin)));
    }
    // Refusals: nothing to settle, a group that may not generate.
    const QString avril =
        QStringLiteral("SELECT public.compta_generer_od_tva('%1', '2026-04-01', '2026-04-30', NULL)")
            .arg(QLatin1String(POuvert));
    // No VAT entry is dated in April, so there is nothing to reverse and no empty piece is made.
    EXPECT_EQ(Refus(avril), QStringLiteral("Aucun solde de TVA à liquider sur la période."));
    Acces(QStringLiteral("{\"comptabilite.generer\": false}"));
    // The same call now gives another message, which shows that the group's right is tested before
    // the amounts.
    EXPECT_EQ(Refus(avril), QStringLiteral("Génération comptable non autorisée pour ce groupe."));
    Acces(QStringLiteral("{\"comptabilite.consulter\": false}"));
    // Reading a statement is refused as well, not only generating an entry.
    EXPECT_EQ(Refus(QStringLiteral("SELECT %1").arg(Bilan("NULL", "actif"))),
              QStringLiteral("Consultation comptable interdite pour ce groupe."));
    // Sets the access text back to null before the last check, whose message is about the exercise
    // and does not tell an absent one from a forbidden one.
    Acces(QString());
    EXPECT_EQ(
        Refus(QStringLiteral("SELECT public.compta_etat_tcr('%1', NULL, NULL)").arg(QLatin1String(PCache))),
        QStringLiteral("Exercice absent ou consultation comptable interdite."));
}

} // namespace

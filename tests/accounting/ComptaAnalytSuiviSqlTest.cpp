// The analytic follow-up's server functions on a real dossier: the balance and the ledger over the
// allocations of validated entries, the control list of entries not allocated and the allocation
// that takes them off it, the budgets, the cost and reconciliation of production records from
// their documents, and the work-in-progress draft with its reversal.

#include "platform/JsonFull.h"
#include "tests/accounting/ComptaAnalytSuiviFixture.h"

#include <gtest/gtest.h>

namespace {

// Tests here run the server functions as plain SQL through the inherited fixture and compare the
// JSON answers as flat text. One string per answer makes a failed comparison print the whole
// table, and it also pins the order of the rows.
class ComptaAnalytSuiviSql : public ComptaAnalytSuiviTest {
protected:
    // Valeur hands back one value as text, which is why the statements given to this helper cast
    // their JSON result to text before it is parsed.
    TJsonValue Document(const QString &ASql) { return Json::Parse(Valeur(ASql)); }
    // The keys AChamps of each item of the answer's "lignes", one item a word "v1/v2/...".
    static QString Resume(const TJsonValue &ADoc, const QStringList &AChamps) {
        // Rows keep the order the server gave them, so an expected string checks the sorting as
        // well as the figures.
        QStringList items;
        for (const TJsonValue &l : ADoc.at("lignes")) {
            QStringList v;
            // A key that is missing, or whose value is not a JSON string, shows as "-". Amounts
            // are therefore expected as text with two decimals, and a rate that cannot be computed
            // can still be compared in the same string.
            for (const QString &c : AChamps)
                v << (l.contains(c.toStdString()) && l.at(c.toStdString()).is_string()
                          ? QString::fromStdString(l.at(c.toStdString()).get<std::string>())
                          : QStringLiteral("-"));
            items << v.join(QLatin1Char('/'));
        }
        return items.join(QLatin1Char(' '));
    }
    // The main axis of these tests, created with the fixture's default arguments. Tests that need
    // a foreign axis create AUTRE beside it.
    QString Axe2() { return Axe("CENTRES"); }
};

// A plan of two levels: P (grouping, not imputable) above A and B, and S beside them.
struct TPlanEssai {
    // The ids are kept as text because they are pasted straight into the SQL and into the JSON of
    // the allocations.
    QString Axe, P, A, B, S;
};

// Each figure isolates one rule: 1000 of purchases split 600/400 between A and B, a sale of 300
// wholly on A, a payroll of 200 with 150 on S, and a draft of 999 whose amount would show at once
// in a total if it were counted.
TEST_F(ComptaAnalytSuiviSql, BalanceAndLedgerAreTheAllocationsOfValidatedEntries) {
    TPlanEssai plan;
    plan.Axe = Axe2();
    // P comes first because its id is the parent given to A and B. The closing false makes it a
    // grouping section that cannot receive an allocation itself.
    plan.P = Section(plan.Axe, "P", "principale", QString(), false);
    plan.A = Section(plan.Axe, "A", "principale", plan.P);
    plan.B = Section(plan.Axe, "B", "principale", plan.P);
    plan.S = Section(plan.Axe, "S", "structure");
    // The second argument tells whether the account is analytic. It is false for 512, so the bank
    // side of each piece does not appear as an amount left to allocate.
    for (const char *c : {"611", "631", "701", "512"})
        Compte(c, c[0] != '5');
    // Piece returns the ids of its entries in the order they are written here: charge[0] is the
    // 611 line, vente[1] the 701 line. Swapping two lines of a piece would shift the allocations
    // below to the wrong account.
    const QStringList charge = Piece("2026-02-10", {{"611", 1000, 0}, {"512", 0, 1000}});
    const QStringList vente = Piece("2026-03-05", {{"512", 300, 0}, {"701", 0, 300}});
    const QStringList paie = Piece("2026-03-20", {{"631", 200, 0}, {"512", 0, 200}});
    // The last argument false leaves the piece a draft, while the three above are validated.
    const QStringList brouillon = Piece("2026-03-21", {{"611", 999, 0}, {"512", 0, 999}}, false);
    // Ventiler gives back the text of the refusal, and an empty string when the allocation was
    // written. ASSERT stops the test here because the figures below depend on these rows.
    ASSERT_EQ(Ventiler(charge[0], plan.Axe,
                       QStringLiteral("[%1,%2]").arg(LigneVentilation(plan.A, "600"),
                                                     LigneVentilation(plan.B, "400"))),
              QString());
    // LigneVentilation takes the debit, then the credit. The sale is a credit entry, so its debit
    // is given as 0.
    ASSERT_EQ(Ventiler(vente[1], plan.Axe, QStringLiteral("[%1]").arg(LigneVentilation(plan.A, "0", "300"))),
              QString());
    // 150 out of 200 is left incomplete on purpose: the missing 50 is the total_non_ventile
    // expected below.
    ASSERT_EQ(Ventiler(paie[0], plan.Axe, QStringLiteral("[%1]").arg(LigneVentilation(plan.S, "150"))),
              QString());
    // An allocation of a draft counts nowhere.
    ASSERT_EQ(Ventiler(brouillon[0], plan.Axe, QStringLiteral("[%1]").arg(LigneVentilation(plan.A, "999"))),
              QString());

    // Filling two markers here leaves %3 (start date) and %4 (cascade) for the later calls. These
    // two stand without quotes in the statement so that NULL and booleans can be passed, which
    // means a date must bring its own quotes.
    const QString appel =
        QStringLiteral("SELECT public.compta_analyt_balance('%1', '%2', %3, NULL, %4)::text")
            .arg(POuvert, plan.Axe);
    const QStringList colonnes{QStringLiteral("code"),     QStringLiteral("debit"),
                               QStringLiteral("credit"),   QStringLiteral("charges"),
                               QStringLiteral("produits"), QStringLiteral("resultat")};
    // No start date and no cascade: the plain allocations over the whole exercise.
    TJsonValue b = Document(appel.arg(QStringLiteral("NULL"), QStringLiteral("false")));
    // The parent carries its sub-sections; the totals count each allocation once.
    EXPECT_EQ(Resume(b, colonnes), QStringLiteral("P/1000.00/300.00/1000.00/300.00/-700.00 "
                                                  "A/600.00/300.00/600.00/300.00/-300.00 "
                                                  "B/400.00/0.00/400.00/0.00/-400.00 "
                                                  "S/150.00/0.00/150.00/0.00/-150.00"));
    // P's 1000.00 already contains A and B, so the total is 600 + 400 + 150 = 1150.00 and not
    // 2150.00. The result follows as 300 - 1150 = -850.00.
    EXPECT_EQ(Json::GetString(b, QStringLiteral("total_charges")), QStringLiteral("1150.00"));
    EXPECT_EQ(Json::GetString(b, QStringLiteral("total_produits")), QStringLiteral("300.00"));
    EXPECT_EQ(Json::GetString(b, QStringLiteral("total_resultat")), QStringLiteral("-850.00"));
    // 50 of the payroll line is not allocated.
    EXPECT_EQ(Json::GetString(b, QStringLiteral("total_non_ventile")), QStringLiteral("50.00"));
    // From March only.
    b = Document(appel.arg(QStringLiteral("'2026-03-01'"), QStringLiteral("false")));
    // The purchase of February 10 falls out, which leaves the 150 allocated from the payroll of
    // March 20.
    EXPECT_EQ(Json::GetString(b, QStringLiteral("total_charges")), QStringLiteral("150.00"));

    // The cascade spreads the structure section on A and B (70 / 30).
    const QString cle = Valeur(
        QStringLiteral(
            "SELECT public.compta_analyt_enregistrer_cle(NULL, '%1', 'K', 'Clé', 'pourcentage', true, "
            "'[{\"section_id\":\"%2\",\"pourcentage\":70},{\"section_id\":\"%3\",\"pourcentage\":30}]')")
            .arg(plan.Axe, plan.A, plan.B));
    // The key gives the shares and this row says which section gives its amounts away in this
    // exercise. Without it the key would be attached to no source section.
    db->ExecuteDirect(
        QStringLiteral("INSERT INTO compta_analyt_repartitions (periode_id, axe_id, section_source_id, "
                       "cle_id) VALUES ('%1', '%2', '%3', '%4')")
            .arg(POuvert, plan.Axe, plan.S, cle));
    // The cascade is a flag of the call and not a stored result: the same data is read again with
    // true in place of false.
    b = Document(appel.arg(QStringLiteral("NULL"), QStringLiteral("true")));
    // S gives 150: 70% is 105 for A and 45 is left for B. A goes from -300 to -405, B from -400 to
    // -445, and P, which carries both, from -700 to -850. S ends at 0.00 because what it gave
    // equals its charges.
    EXPECT_EQ(Resume(b, {QStringLiteral("code"), QStringLiteral("recu"), QStringLiteral("cede"),
                         QStringLiteral("resultat")}),
              QStringLiteral(
                  "P/150.00/0.00/-850.00 A/105.00/0.00/-405.00 B/45.00/0.00/-445.00 S/0.00/150.00/0.00"));

    // The ledger of P with its sub-sections: by section, running balance within each, share of
    // the entry.
    const QString livre =
        QStringLiteral("SELECT public.compta_analyt_grand_livre('%1', '%2', %3, NULL, NULL, %4)::text");
    // The section is quoted by the caller so that the same statement can also take NULL for all
    // the sections.
    TJsonValue g =
        Document(livre.arg(POuvert, plan.Axe, QStringLiteral("'%1'").arg(plan.P), QStringLiteral("true")));
    // The share is the allocation over the amount of its entry: 600 of 1000 is 60.00, and the sale
    // of 300 allocated in full is 100.00. The running balance is debit less credit, 600 then 600 -
    // 300 = 300 on A, and starts again at 400 on B.
    EXPECT_EQ(
        Resume(g, {QStringLiteral("section_code"), QStringLiteral("compte"), QStringLiteral("debit"),
                   QStringLiteral("credit"), QStringLiteral("solde_cumule"), QStringLiteral("pourcentage")}),
        QStringLiteral("A/611/600.00/0.00/600.00/60.00 A/701/0.00/300.00/300.00/100.00 "
                       "B/611/400.00/0.00/400.00/40.00"));
    // 600 on A plus 400 on B; the 150 of S lies outside P and is left out.
    EXPECT_EQ(Json::GetString(g, QStringLiteral("total_debit")), QStringLiteral("1000.00"));
    // Without its sub-sections P holds nothing; without a section every one is listed.
    g = Document(livre.arg(POuvert, plan.Axe, QStringLiteral("'%1'").arg(plan.P), QStringLiteral("false")));
    // The list must be present but empty, since P cannot be allocated to directly.
    EXPECT_TRUE(g.at("lignes").empty());
    g = Document(livre.arg(POuvert, plan.Axe, QStringLiteral("NULL"), QStringLiteral("false")));
    // Two movements on A, one on B and one on S. The draft allocated to A would have made it five.
    EXPECT_EQ(g.at("lignes").size(), 4u);
    EXPECT_EQ(Json::GetString(g, QStringLiteral("total_credit")), QStringLiteral("300.00"));
}

// One entry of 1000 goes through the refusals, a partial allocation and a full one, while a second
// entry of 80 stays untouched and shows that the list changes for the entry concerned alone.
TEST_F(ComptaAnalytSuiviSql, AnAllocationTakesTheEntryOffTheControlListWithinItsAmount) {
    const QString axe = Axe2();
    const QString a = Section(axe, "A");
    // Two sections that must be refused: G belongs to the axis but is not imputable, and X is
    // imputable but belongs to another axis.
    const QString groupe = Section(axe, "G", "principale", QString(), false);
    const QString ailleurs = Section(Axe("AUTRE", 2), "X");
    Compte("611");
    Compte("612", false); // not analytic: never listed
    Compte("512", false);
    // The first and third pieces are kept for their entry ids. The 612 piece is there to be absent
    // from the list, so its ids are not needed.
    const QStringList p1 = Piece("2026-02-10", {{"611", 1000, 0}, {"512", 0, 1000}});
    Piece("2026-02-11", {{"612", 500, 0}, {"512", 0, 500}});
    const QStringList p3 = Piece("2026-02-12", {{"611", 80, 0}, {"512", 0, 80}});
    const QString liste =
        QStringLiteral("SELECT public.compta_analyt_non_ventilees('%1', '%2', NULL, NULL)::text")
            .arg(POuvert, axe);
    // The list is read again at each call, so the same lambda shows the state before and after an
    // allocation: the count first, then account, debit and debit already allocated.
    auto resume = [&] {
        const TJsonValue d = Document(liste);
        return QString::number(Json::GetInt(d, QStringLiteral("nombre"))) + QLatin1Char(' ') +
               Resume(d,
                      {QStringLiteral("compte"), QStringLiteral("debit"), QStringLiteral("ventile_debit")});
    };
    EXPECT_EQ(resume(), QStringLiteral("2 611/1000.00/0.00 611/80.00/0.00"));

    // The JSON lines sent, with the exact message the server must answer.
    struct TCas {
        QString Lignes;
        QString Refus;
    };
    // The first case passes the entry by one cent. The second is far below 1000 but on the credit
    // side, where the entry has 0.00: debit and credit are compared separately, so a small amount
    // on the wrong side is refused too.
    const QList<TCas> refus{
        {QStringLiteral("[%1]").arg(LigneVentilation(a, "1000.01")),
         QStringLiteral(
             "La ventilation (débit 1000.01, crédit 0.00) dépasse l'écriture (débit 1000.00, crédit 0.00).")},
        {QStringLiteral("[%1]").arg(LigneVentilation(a, "0", "5")),
         QStringLiteral(
             "La ventilation (débit 0.00, crédit 5.00) dépasse l'écriture (débit 1000.00, crédit 0.00).")},
        {QStringLiteral("[%1]").arg(LigneVentilation(groupe, "10")),
         QStringLiteral(
             "Ligne 1 de la ventilation : la section doit être une section imputable active de cet axe.")},
        {QStringLiteral("[%1]").arg(LigneVentilation(ailleurs, "10")),
         QStringLiteral(
             "Ligne 1 de la ventilation : la section doit être une section imputable active de cet axe.")},
        {QStringLiteral("[%1]").arg(LigneVentilation(a, "abc")),
         QStringLiteral("Montant invalide : « abc ».")},
        {QStringLiteral("[]"), QStringLiteral("La ventilation doit avoir au moins une ligne.")},
    };
    // The cases share the same entry, so each one also relies on the refusal before it having
    // written nothing. Comparing standard strings keeps the accents readable in a failure message.
    for (const TCas &c : refus)
        EXPECT_EQ(Ventiler(p1[0], axe, c.Lignes).toStdString(), c.Refus.toStdString())
            << c.Lignes.toStdString();
    // A refused allocation leaves nothing behind.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM compta_analyt_ventilations")), QStringLiteral("0"));
    // The amount matches the credit of the 512 line exactly, so the refusal can come from nothing
    // but the account not being analytic.
    EXPECT_EQ(Ventiler(p1[1], axe, QStringLiteral("[%1]").arg(LigneVentilation(a, "0", "1000"))),
              QStringLiteral("Le compte 512 n'est pas suivi sur l'axe CENTRES."));

    // Part of the entry: still listed with what is allocated; the whole of it (a shown amount with
    // a blank and a comma): off the list.
    ASSERT_EQ(Ventiler(p1[0], axe, QStringLiteral("[%1]").arg(LigneVentilation(a, "400"))), QString());
    // The entry stays among the two until it is fully allocated, with 400.00 of its 1000.00 shown
    // as done.
    EXPECT_EQ(resume(), QStringLiteral("2 611/1000.00/400.00 611/80.00/0.00"));
    // The section id is sent in upper case to show that the server reads it as the same
    // identifier. The 1000 is accepted although 400 was allocated before, because the new
    // allocation takes its place: added together they would be 1400 and refused.
    ASSERT_EQ(Ventiler(p1[0], axe, QStringLiteral("[%1]").arg(LigneVentilation(a.toUpper(), "1 000,00"))),
              QString());
    EXPECT_EQ(resume(), QStringLiteral("1 611/80.00/0.00"));
    // The allocation replaces the former one on the axis rather than adding to it.
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT string_agg(debit::text || ' ' || origine || ' ' || motif, ',') FROM "
                              "compta_analyt_ventilations")),
        QStringLiteral("1000.00 saisie essai"));

    // Allocating asks the right to generate; a closed exercise takes none.
    Acces(QStringLiteral(R"({"comptabilite.generer": false})"));
    // The entry of 80 is still free and the amount fits, so the missing right is the sole reason
    // left to refuse.
    EXPECT_EQ(Ventiler(p3[0], axe, QStringLiteral("[%1]").arg(LigneVentilation(a, "80"))),
              QStringLiteral("Génération comptable non autorisée."));
    // The rights must be given back first, or the next call would be refused for the right instead
    // of the closed exercise.
    Acces(QString());
    // The piece is moved to the closed exercise directly in the table. It is found through its
    // entry because Piece returned the ids of the entries and not that of the piece.
    db->ExecuteDirect(
        QStringLiteral("UPDATE comptapieces SET periode_id = '%1' WHERE id = (SELECT piece_id FROM "
                       "comptaecritures WHERE id = '%2')")
            .arg(PClos, p3[0]));
    EXPECT_EQ(
        Ventiler(p3[0], axe, QStringLiteral("[%1]").arg(LigneVentilation(a, "80"))),
        QStringLiteral("L'exercice « Exercice 2025 » est clôturé : aucune pièce ne peut y être écrite."));
}

// The first half checks how a yearly amount is cut into months and replaced; the second puts real
// entries beside the budget of 1200 left by the last accepted call.
TEST_F(ComptaAnalytSuiviSql, AnnualBudgetSpreadsOnTwelveMonthsAndIsFollowedAgainstTheActual) {
    const QString axe = Axe2();
    const QString a = Section(axe, "A");
    const QString b = Section(axe, "B");
    Compte("611");
    Compte("701");
    Compte("512", false);
    const QString repartir = QStringLiteral(
        "SELECT public.compta_analyt_repartir_budget_annuel('%1', '%2', '%3', NULLIF(btrim(''), ''), "
        "%4, %5)::text");
    // The two amounts are pasted as SQL numbers, hence the decimal point in 1500.5.
    const TJsonValue r =
        Document(repartir.arg(POuvert, axe, a, QStringLiteral("1000"), QStringLiteral("1500.5")));
    EXPECT_EQ(Json::GetString(r, QStringLiteral("total_charges")), QStringLiteral("1000.00"));
    // 1000 / 12 rounds to 83.33, and eleven months of it make 916.63. December takes the remaining
    // 83.37, so the twelve rows add up to exactly 1000.00. The DISTINCT list proves that no third
    // value was stored.
    EXPECT_EQ(Valeur(QStringLiteral(
                  "SELECT string_agg(DISTINCT charge::text, ' ') || ' | ' || sum(charge) || ' | ' "
                  "|| (SELECT charge FROM compta_analyt_budgets WHERE mois = 12) || ' | ' || "
                  "sum(produit) || ' | ' || count(*) FROM compta_analyt_budgets")),
              QStringLiteral("83.33 83.37 | 1000.00 | 83.37 | 1500.50 | 12"));
    // A second entry replaces the first.
    Document(repartir.arg(POuvert, axe, a, QStringLiteral("1200"), QStringLiteral("0")));
    // 1200.00 over twelve rows: had the rows been added, there would be 24 of them and a sum of
    // 2200.00.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT sum(charge) || ' ' || count(*) FROM compta_analyt_budgets")),
              QStringLiteral("1200.00 12"));
    // Refus returns the server's error message, and an empty string when the statement goes
    // through.
    EXPECT_EQ(Refus(repartir.arg(POuvert, axe, a, QStringLiteral("-1"), QStringLiteral("0"))),
              QStringLiteral("Un budget annuel ne peut pas être négatif."));
    // The section is valid on CENTRES but is sent with the id of AUTRE; the pair is checked, not
    // each id alone.
    EXPECT_EQ(Refus(repartir.arg(POuvert, Axe("AUTRE", 2), a, QStringLiteral("1"), QStringLiteral("0"))),
              QStringLiteral("La section n'appartient pas à cet axe."));

    // The charge goes to A, which has a budget, and the sale to B, which has none, to cover both
    // sides of the rate.
    const QStringList c1 = Piece("2026-01-15", {{"611", 300, 0}, {"512", 0, 300}});
    const QStringList v1 = Piece("2026-02-15", {{"512", 50, 0}, {"701", 0, 50}});
    ASSERT_EQ(Ventiler(c1[0], axe, QStringLiteral("[%1]").arg(LigneVentilation(a, "300"))), QString());
    ASSERT_EQ(Ventiler(v1[1], axe, QStringLiteral("[%1]").arg(LigneVentilation(b, "0", "50"))), QString());
    // %3 and %4 are the first and last month of the range, both included.
    const QString suivi =
        QStringLiteral("SELECT public.compta_analyt_suivi_budget('%1', '%2', %3, %4)::text");
    const QStringList colonnes{QStringLiteral("code"),
                               QStringLiteral("budget_charges"),
                               QStringLiteral("realise_charges"),
                               QStringLiteral("ecart_charges"),
                               QStringLiteral("taux_charges_pct"),
                               QStringLiteral("realise_resultat")};
    // A spent 300 of 1200: 900 remain and the rate is 25.00. B has no budget, so its rate has no
    // value and shows as "-" rather than as a division by zero.
    EXPECT_EQ(Resume(Document(suivi.arg(POuvert, axe).arg(1).arg(12)), colonnes),
              QStringLiteral("A/1200.00/300.00/900.00/25.00/-300.00 B/0.00/0.00/0.00/-/50.00"));
    // February alone: one month of budget, nothing spent on A.
    EXPECT_EQ(Resume(Document(suivi.arg(POuvert, axe).arg(2).arg(2)), colonnes),
              QStringLiteral("A/100.00/0.00/100.00/0.00/0.00 B/0.00/0.00/0.00/-/50.00"));
}

// The cost adds what the production documents hold to what the accounts allocate to the record's
// section, and the reconciliation then sets the documents against the posted accounts.
TEST_F(ComptaAnalytSuiviSql, ProductionCostAndReconciliationComeFromTheRecordsDocuments) {
    const QString axe = Axe("PROD", 1, "production");
    // Accounts of class 6 are analytic here; stock, production and supplier accounts are not.
    for (const char *c : {"601", "631", "626", "355", "724", "401"})
        Compte(c, c[0] == '6');
    const QString prod = Production("PRD1", "2026-03-01 08:00");
    // As the expected rows show, line kind 9 gives the quantity made and the stock entry (400 for
    // 10000), line kind -9 the materials (7000), and the document of kind 15 the production
    // charges (1500).
    const QString doc = DocumentProduction(prod, 9, "2026-03-01 09:00");
    LigneProduction(doc, 9, 400, 10000);
    LigneProduction(doc, -9, 50, 7000);
    DocumentProduction(prod, 15, "2026-03-02", 1500);
    // This call creates the section that stands for the production record, so it must come after
    // the record and before the section is looked up.
    Document(QStringLiteral("SELECT public.compta_analyt_synchroniser_metier('%1', NULL)::text").arg(axe));
    // The section is found by source_id, which holds the id of the production it was made from.
    const QString section =
        Valeur(QStringLiteral("SELECT id FROM compta_analyt_sections WHERE source_id = '%1'").arg(prod));
    // Two accounts on purpose: 631 must land in the payroll column and 626 in the other analytic
    // charges.
    const QStringList paie = Piece("2026-03-05", {{"631", 800, 0}, {"401", 0, 800}});
    const QStringList autre = Piece("2026-03-06", {{"626", 100, 0}, {"401", 0, 100}});
    ASSERT_EQ(Ventiler(paie[0], axe, QStringLiteral("[%1]").arg(LigneVentilation(section, "800"))),
              QString());
    ASSERT_EQ(Ventiler(autre[0], axe, QStringLiteral("[%1]").arg(LigneVentilation(section, "100"))),
              QString());

    // The axis marker has no quotes so that NULL can ask for the cost without the accounts.
    const QString cout =
        QStringLiteral("SELECT public.compta_analyt_cout_revient_prod('%1', NULL, %2, NULL, NULL)::text")
            .arg(POuvert);
    const QStringList colonnes{QStringLiteral("numprod"),
                               QStringLiteral("quantite_produite"),
                               QStringLiteral("cout_matieres"),
                               QStringLiteral("cout_charges_prod"),
                               QStringLiteral("cout_mod_paie"),
                               QStringLiteral("autres_charges_analyt"),
                               QStringLiteral("cout_complet_total"),
                               QStringLiteral("cout_unitaire_complet")};
    // 7000 + 1500 + 800 + 100 = 9400, and over 400 pieces that is 23.50 each. Without the axis the
    // two allocated amounts drop out: 8500 / 400 = 21.25.
    EXPECT_EQ(Resume(Document(cout.arg(QStringLiteral("'%1'").arg(axe))), colonnes),
              QStringLiteral("PRD1/400/7000.00/1500.00/800.00/100.00/9400.00/23.50"));
    // Without an axis only the documents count.
    EXPECT_EQ(Resume(Document(cout.arg(QStringLiteral("NULL"))), colonnes),
              QStringLiteral("PRD1/400/7000.00/1500.00/0.00/0.00/8500.00/21.25"));

    // The piece of the production document posts 6800 of consumption and 10000 into stock; a
    // validated production posting adds 1400 of charges to the stock.
    Piece("2026-03-01", {{"355", 10000, 0}, {"724", 0, 10000}, {"601", 6800, 0}, {"401", 0, 6800}}, true,
          doc);
    Piece("2026-03-01", {{"601", 999, 0}, {"401", 0, 999}}, false, doc); // a draft counts nowhere
    // Two postings that differ by their validation: 1400 counts, while the 77 not validated must
    // leave no trace in the stock column.
    db->ExecuteDirect(
        QStringLiteral("INSERT INTO compta_piece_production (codeprod_id, compte_stock, "
                       "compte_variation, montant, valide) VALUES ('%1', '355', '724', 1400, true), "
                       "('%1', '355', '724', 77, false)")
            .arg(prod));
    const TJsonValue r = Document(
        QStringLiteral("SELECT public.compta_prod_rapprochement('%1', NULL, NULL)::text").arg(POuvert));
    // Each gap is production less accounts. Materials: 7000 - 6800 = 200. Stock: 10000 - (10000 +
    // 1400) = -1400. Charges: 1500 of documents less the 1400 posted is 100.
    EXPECT_EQ(Resume(r, {QStringLiteral("numprod"), QStringLiteral("prod_matieres"),
                         QStringLiteral("compta_conso_60"), QStringLiteral("ecart_matieres"),
                         QStringLiteral("prod_stock_entree"), QStringLiteral("compta_stock_35"),
                         QStringLiteral("ecart_stock"), QStringLiteral("ecart_charges")}),
              QStringLiteral("PRD1/7000.00/6800.00/200.00/10000.00/11400.00/-1400.00/100.00"));
    // A record made outside the dates is not listed.
    EXPECT_TRUE(
        Document(QStringLiteral("SELECT public.compta_prod_rapprochement('%1', '2026-04-01', NULL)::text")
                     .arg(POuvert))
            .at("lignes")
            .empty());
}

// Two records made the same day, one open and one closed, go through the calculation, the draft
// with its reversal, and then the cases where nothing may be generated.
TEST_F(ComptaAnalytSuiviSql, WorkInProgressDraftIsBalancedWithItsReversal) {
    for (const char *c : {"331", "723"})
        Compte(c, false);
    const QString journal = Journal("STK", 10);
    const QString enCours = Production("PRD1", "2026-05-01");
    const QString doc = DocumentProduction(enCours, 9, "2026-05-02");
    LigneProduction(doc, -9, 10, 5000);
    LigneProduction(doc, 9, 20, 1200); // already put into stock
    DocumentProduction(enCours, 15, "2026-05-03", 700);
    DocumentProduction(enCours, 15, "2026-07-01", 999); // after the valuation date
    // The state of the production order decides whether the record is valued: with 2 it stays in
    // progress, with 3 it counts as closed.
    OrdreFabrication(doc, 2);
    const QString finie = Production("PRD2", "2026-05-01");
    const QString docFinie = DocumentProduction(finie, 9, "2026-05-02");
    LigneProduction(docFinie, -9, 1, 800);
    OrdreFabrication(docFinie, 3); // closed: no work in progress

    const TJsonValue e = Document(
        QStringLiteral("SELECT public.compta_prod_calculer_encours('%1', '2026-06-30')::text").arg(POuvert));
    // 5000 of materials + 700 of charges - 1200 already in stock = 4500. The 999 of July 1 comes
    // after June 30, and the 800 of PRD2 belongs to a closed order.
    EXPECT_EQ(Json::GetString(e, QStringLiteral("total_encours")), QStringLiteral("4500.00"));
    EXPECT_EQ(Resume(e, {QStringLiteral("numprod"), QStringLiteral("matieres"), QStringLiteral("charges"),
                         QStringLiteral("produit_stocke"), QStringLiteral("encours")}),
              QStringLiteral("PRD1/5000.00/700.00/1200.00/4500.00"));

    // The date is quoted by the caller; the journal is quoted here and is sent as an id.
    const QString generer = QStringLiteral(
        "SELECT public.compta_prod_generer_encours('%1', %2, '%3', '331', '723', NULL, NULL)::text");
    const TJsonValue g = Document(generer.arg(POuvert, QStringLiteral("'2026-06-30'"), journal));
    const QString piece = Json::GetString(g, QStringLiteral("piece_id"));
    const QString extourne = Json::GetString(g, QStringLiteral("extourne_id"));
    // Puts a whole piece into one string: status, accounting date, entry flag, its lines in order,
    // and whether debit equals credit. The balance is computed by the database from the stored
    // lines.
    auto lignes = [&](const QString &APiece) {
        return Valeur(
            QStringLiteral("SELECT p.statut || ' ' || p.date_comptable || ' ' || p.saisie || ': ' || "
                           "string_agg(e.compte || ' ' || e.debit || '/' || e.credit, ', ' ORDER BY e.ordre) "
                           "|| ' = ' || (sum(e.debit) = sum(e.credit)) FROM comptapieces p JOIN "
                           "comptaecritures e ON e.piece_id = p.id WHERE p.id = '%1' GROUP BY p.id")
                .arg(APiece));
    };
    // The draft debits 331 and credits 723 on the valuation date. The reversal swaps the two sides
    // on the next day, so the pair cancels out once both are posted.
    EXPECT_EQ(lignes(piece),
              QStringLiteral("brouillon 2026-06-30 true: 331 4500.00/0.00, 723 0.00/4500.00 = true"));
    EXPECT_EQ(lignes(extourne),
              QStringLiteral("brouillon 2026-07-01 true: 331 0.00/4500.00, 723 4500.00/0.00 = true"));
    // The draft already has its number, which the refusal of a second posting quotes below.
    EXPECT_FALSE(Json::GetString(g, QStringLiteral("numero")).isEmpty());

    // The same date is not posted twice; a date without work in progress, a missing journal and a
    // group that may not generate are refused.
    EXPECT_EQ(Refus(generer.arg(POuvert, QStringLiteral("'2026-06-30'"), journal)),
              QStringLiteral("L'en-cours de production au 30/06/2026 est déjà comptabilisé (pièce %1).")
                  .arg(Json::GetString(g, QStringLiteral("numero"))));
    EXPECT_EQ(Refus(generer.arg(POuvert, QStringLiteral("'2026-04-30'"), journal)),
              QStringLiteral("Aucun en-cours de production à comptabiliser au 30/04/2026."));
    // The id sent exists, but it is that of an exercise and not of a journal. June 29 is used
    // because June 30 is already posted and would be refused for that reason.
    EXPECT_EQ(Refus(generer.arg(POuvert, QStringLiteral("'2026-06-29'"), QLatin1String(POuvert))),
              QStringLiteral("Journal comptable introuvable."));
    Acces(QStringLiteral(R"({"comptabilite.generer": false})"));
    // Journal and date are valid here, so the right is what stops the call.
    EXPECT_EQ(Refus(generer.arg(POuvert, QStringLiteral("'2026-06-29'"), journal)),
              QStringLiteral("Génération comptable non autorisée."));
    Acces(QString());
    // On the last day of the exercise no open exercise holds the next day: no reversal.
    const TJsonValue fin = Document(generer.arg(POuvert, QStringLiteral("'2026-12-31'"), journal));
    EXPECT_TRUE(Json::GetString(fin, QStringLiteral("extourne_id")).isEmpty());
    // One row for June 30 and one for December 31: the refused calls recorded nothing.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM compta_prod_encours")), QStringLiteral("2"));
}

// The same two guards are checked on each of the seven reading functions, so that adding one to
// the list is enough to cover it.
TEST_F(ComptaAnalytSuiviSql, ReadersAskTheConsultationRightAndAVisiblePeriod) {
    const QString axe = Axe2();
    // The two production functions take no axis. Their WHERE clause uses up the second marker, so
    // one arg call with an exercise and an axis fits the whole list.
    const QStringList appels{
        QStringLiteral("SELECT public.compta_analyt_balance('%1', '%2', NULL, NULL, false)"),
        QStringLiteral("SELECT public.compta_analyt_grand_livre('%1', '%2', NULL, NULL, NULL, true)"),
        QStringLiteral("SELECT public.compta_analyt_non_ventilees('%1', '%2', NULL, NULL)"),
        QStringLiteral("SELECT public.compta_analyt_suivi_budget('%1', '%2', 1, 12)"),
        QStringLiteral("SELECT public.compta_analyt_cout_revient_prod('%1', NULL, '%2', NULL, NULL)"),
        QStringLiteral("SELECT public.compta_prod_rapprochement('%1', NULL, NULL) WHERE '%2' <> ''"),
        QStringLiteral("SELECT public.compta_prod_calculer_encours('%1', NULL) WHERE '%2' <> ''"),
    };
    for (const QString &a : appels) {
        // The accepted call comes first: without it a statement that is badly written could pass
        // for a refusal.
        EXPECT_EQ(Refus(a.arg(POuvert, axe)), QString()) << a.toStdString();
        // A hidden exercise gets the same answer as one that does not exist, so the message does
        // not reveal that it is there.
        EXPECT_EQ(Refus(a.arg(PCache, axe)),
                  QStringLiteral("Exercice absent ou consultation comptable interdite."))
            << a.toStdString();
    }
    // With the right withdrawn, even the visible exercise is refused, and with a different message
    // from that of the hidden one.
    Acces(QStringLiteral(R"({"comptabilite.consulter": false})"));
    for (const QString &a : appels)
        EXPECT_EQ(Refus(a.arg(POuvert, axe)),
                  QStringLiteral("Consultation comptable interdite pour ce groupe."))
            << a.toStdString();
}

} // namespace

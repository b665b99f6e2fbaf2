// The reconciliation functions on a real dossier: the state's balances, difference and counts as
// entries are pointed, a statement validated only at a nil difference and frozen afterwards, the
// refusals of pointing (closed exercise, right, account, draft, date, another statement), and the
// bank-fee draft balanced with and without VAT.

#include "tests/accounting/ComptaRapprochementFixture.h"

#include <gtest/gtest.h>

namespace {

using ComptaRapprochementSql = ComptaRapprochementDossierTest;

// Follows three validated entries of account 512 through unpointed, pointed and unpointed again.
// The difference is the statement's balance minus the pointed balance.
TEST_F(ComptaRapprochementSql, PointingMovesTheDifferenceAndTheCounts) {
    const QString recette = Mouvement("1000.00", "0", "2026-03-01");
    const QString cheque = Mouvement("0", "300.00", "2026-03-05");
    // Dated after the 10 March statement used below, so it stays out of the state until the date
    // limit is lifted.
    const QString tardive = Mouvement("200.00", "0", "2026-03-20");
    Mouvement("55.00", "0", "2026-03-02", POuvert, "brouillon"); // a draft is no entry of the books
    // Both sides of this piece are on 411, so it must not show in the state of 512.
    Mouvement("70.00", "0", "2026-03-02", POuvert, "validee", "411");

    TJsonValue e = Etat("2026-03-10", "700.00");
    ASSERT_EQ(e["lignes"].size(), 2u);
    // 1000.00 received minus 300.00 paid gives 700.00. Nothing is pointed yet, so the difference
    // is the whole statement balance: 700.00 - 0.00.
    EXPECT_EQ(ComptaJson::Texte(e, "solde_comptable"), QStringLiteral("700.00"));
    EXPECT_EQ(ComptaJson::Texte(e, "solde_pointe"), QStringLiteral("0.00"));
    EXPECT_EQ(ComptaJson::Texte(e, "non_pointe_debit"), QStringLiteral("1000.00"));
    EXPECT_EQ(ComptaJson::Texte(e, "non_pointe_credit"), QStringLiteral("300.00"));
    EXPECT_EQ(ComptaJson::Texte(e, "ecart"), QStringLiteral("700.00"));
    EXPECT_EQ(ComptaJson::Texte(e, "equilibre"), QStringLiteral("false"));
    EXPECT_EQ(ComptaJson::Texte(e, "cloture"), QStringLiteral("false"));
    EXPECT_EQ(ComptaJson::Texte(e["lignes"][0], "etat"), QStringLiteral("Non pointée"));
    EXPECT_EQ(ComptaJson::Texte(e["lignes"][0], "numero"), QStringLiteral("R-1"));

    // Pointing the receipt alone, then the cheque: the difference follows the pointed balance.
    const TJsonValue r =
        Json(Enregistrer(QStringLiteral("REL-2026-03"), "2026-03-10", "700.00", {recette}, false));
    // 700.00 - 1000.00 = -300.00. A difference is accepted here because the call does not ask for
    // validation.
    EXPECT_EQ(ComptaJson::Texte(r, "ecart"), QStringLiteral("-300.00"));
    EXPECT_EQ(ComptaJson::Texte(r, "valide"), QStringLiteral("false"));
    e = Etat("2026-03-10", "700.00");
    EXPECT_EQ(ComptaJson::Texte(e, "solde_pointe"), QStringLiteral("1000.00"));
    EXPECT_EQ(ComptaJson::Texte(e, "ecart"), QStringLiteral("-300.00"));
    EXPECT_EQ(ComptaJson::Texte(e, "nb_pointees"), QStringLiteral("1"));
    EXPECT_EQ(ComptaJson::Texte(e, "nb_non_pointees"), QStringLiteral("1"));
    // The receipt is sent again although it is already pointed on this statement. That is accepted
    // and not counted twice: nb_pointees ends at 2.
    Valeur(Enregistrer(QStringLiteral("REL-2026-03"), "2026-03-10", "700.00", {cheque, recette}, false));
    e = Etat("2026-03-10", "700.00");
    // The pointed balance is now 1000.00 - 300.00 = 700.00, equal to the statement.
    EXPECT_EQ(ComptaJson::Texte(e, "ecart"), QStringLiteral("0.00"));
    EXPECT_EQ(ComptaJson::Texte(e, "equilibre"), QStringLiteral("true"));
    EXPECT_EQ(ComptaJson::Texte(e, "nb_pointees"), QStringLiteral("2"));
    EXPECT_EQ(ComptaJson::Texte(e["lignes"][1], "etat"), QStringLiteral("Pointée"));
    EXPECT_EQ(ComptaJson::Texte(e["lignes"][1], "reference_releve"), QStringLiteral("REL-2026-03"));
    EXPECT_EQ(ComptaJson::Texte(e["lignes"][1], "date_releve"), QStringLiteral("2026-03-10"));
    EXPECT_EQ(ComptaJson::Texte(e["lignes"][1], "pointee"), QStringLiteral("true"));

    // No date: every entry; the filter chooses lines, never the totals.
    e = Etat("NULL", "0", "non_pointees");
    ASSERT_EQ(e["lignes"].size(), 1u);
    EXPECT_EQ(ComptaJson::Texte(e["lignes"][0], "ecriture_id"), tardive);
    // 1000.00 - 300.00 + 200.00 = 900.00: the late entry counts, and so do the two pointed ones
    // that the filter keeps out of the lines.
    EXPECT_EQ(ComptaJson::Texte(e, "solde_comptable"), QStringLiteral("900.00"));
    EXPECT_EQ(ComptaJson::Texte(e, "nb_pointees"), QStringLiteral("2"));
    EXPECT_EQ(Etat("NULL", "0", "pointees")["lignes"].size(), 2u);

    // Unpointing gives the entry back; entries never pointed are left alone.
    EXPECT_EQ(ComptaJson::Texte(Json(Depointer({cheque, tardive})), "nombre"), QStringLiteral("1"));
    // The helper's query answers an empty string for an unpointed entry, and a null QString
    // compares equal to it.
    EXPECT_EQ(ReleveDe(cheque), QString());
    EXPECT_EQ(ReleveDe(recette), QStringLiteral("REL-2026-03"));
}

// Builds REL-A in several calls, validates it, then tries each way of changing it. REL-B follows
// to show that a frozen statement does not block the account.
TEST_F(ComptaRapprochementSql, ValidationNeedsANilDifferenceThenFreezes) {
    const QString recette = Mouvement("1000.00", "0", "2026-03-01");
    const QString frais = Mouvement("0", "12.50", "2026-03-08");
    // Stays unpointed while REL-A is validated, although its date falls within the statement:
    // validation looks at the difference, not at entries left over.
    const QString autre = Mouvement("40.00", "0", "2026-03-09");
    // The statement says 987.50: with the receipt alone the difference is -12.50, and the refused
    // validation leaves nothing pointed.
    EXPECT_TRUE(Refus(Enregistrer(QStringLiteral("REL-A"), "2026-03-31", "987.50", {recette}, true))
                    .startsWith(QStringLiteral(
                        "Écart de rapprochement de -12.50 : la validation exige un écart nul")));
    EXPECT_EQ(ReleveDe(recette), QString());
    // The same pointing without validation passes despite the difference, so a statement can be
    // filled over several calls.
    Valeur(Enregistrer(QStringLiteral("REL-A"), "2026-03-31", "987.50", {recette}, false));
    // Validation with no new entry (the window's empty selection) once the fee is pointed too.
    Valeur(Enregistrer(QStringLiteral("REL-A"), "2026-03-31", "987.50", {frais}, false));
    const TJsonValue v = Json(Enregistrer(QStringLiteral("REL-A"), "2026-03-31", "987.50", {}, true));
    EXPECT_EQ(ComptaJson::Texte(v, "valide"), QStringLiteral("true"));
    // The count covers the whole statement, not this call, which sent no entry.
    EXPECT_EQ(ComptaJson::Texte(v, "nombre_pointees"), QStringLiteral("2"));
    // Validation changes the state shown for a line: "Pointée" on an open statement becomes
    // "Rapprochée" on a validated one.
    EXPECT_EQ(ComptaJson::Texte(Etat("2026-03-31", "987.50")["lignes"][0], "etat"),
              QStringLiteral("Rapprochée"));

    // Frozen: no unpointing, no new entry, no new balance; another statement goes on.
    EXPECT_EQ(
        Refus(Depointer({frais})),
        QStringLiteral("L'écriture de la pièce R-2 appartient au relevé validé « REL-A » : son pointage est "
                       "figé."));
    EXPECT_EQ(ReleveDe(frais), QStringLiteral("REL-A"));
    // With the 40.00 entry the balance of 1027.50 would be exact, so the refusal comes from the
    // frozen statement and not from a difference.
    EXPECT_EQ(Refus(Enregistrer(QStringLiteral("REL-A"), "2026-03-31", "1027.50", {autre}, false)),
              QStringLiteral("Le relevé « REL-A » est déjà validé : il est figé."));
    EXPECT_EQ(Refus(Enregistrer(QStringLiteral("REL-B"), "2026-03-31", "1027.50", {frais}, false)),
              QStringLiteral("L'écriture de la pièce R-2 est déjà pointée sur le relevé « REL-A »."));
    // The next statement counts what the earlier one pointed.
    Valeur(Enregistrer(QStringLiteral("REL-B"), "2026-04-30", "1027.50", {autre}, true));
    EXPECT_EQ(ReleveDe(autre), QStringLiteral("REL-B"));
}

// Each refusal is checked by its exact message. The entries are created in a fixed order because
// the messages name their piece: the fixture numbers them R-1 to R-6 as they come.
TEST_F(ComptaRapprochementSql, PointingRefusals) {
    const QString ouverte = Mouvement("100.00", "0", "2026-03-01");
    // Serves two cases: refused as closed when the call names its own exercise, and as foreign
    // when the call names the open one.
    const QString close = Mouvement("100.00", "0", "2025-06-01", PClos);
    const QString brouillon = Mouvement("100.00", "0", "2026-03-01", POuvert, "brouillon");
    const QString tardive = Mouvement("100.00", "0", "2026-04-02");
    const QString client = Mouvement("100.00", "0", "2026-03-01", POuvert, "validee", "411");
    const QString deja = Mouvement("5.00", "0", "2026-03-01");
    // Pointed on a statement left unvalidated, so later refusals about this entry cannot come from
    // a frozen statement.
    Valeur(Enregistrer(QStringLiteral("REL-X"), "2026-03-31", "0", {deja}, false));
    struct Cas {
        const char *quoi;
        QString sql;
        QString message;
    };
    // The array holds SQL text and runs nothing yet. Every call leaves validation off, so the
    // balance of 0 cannot cause a refusal of its own.
    const Cas cas[] = {
        {"closed exercise", Enregistrer(QStringLiteral("REL-C"), "2025-06-30", "0", {close}, false, PClos),
         QStringLiteral(
             "L'exercice « Exercice 2025 » est clôturé en comptabilité : ses rapprochements sont figés.")},
        {"a draft", Enregistrer(QStringLiteral("REL-1"), "2026-03-31", "0", {brouillon}, false),
         QStringLiteral("Seules les écritures validées se pointent (pièce R-3).")},
        {"after the statement", Enregistrer(QStringLiteral("REL-1"), "2026-03-31", "0", {tardive}, false),
         QStringLiteral(
             "L'écriture de la pièce R-4 est datée du 02/04/2026, après le relevé du 31/03/2026.")},
        {"another account", Enregistrer(QStringLiteral("REL-1"), "2026-03-31", "0", {client}, false),
         QStringLiteral("L'écriture de la pièce R-5 n'est pas sur le compte 512.")},
        {"another exercise", Enregistrer(QStringLiteral("REL-1"), "2026-03-31", "0", {close}, false),
         QStringLiteral("L'écriture de la pièce R-2 appartient à un autre exercice.")},
        {"another statement", Enregistrer(QStringLiteral("REL-1"), "2026-03-31", "0", {deja}, false),
         QStringLiteral("L'écriture de la pièce R-6 est déjà pointée sur le relevé « REL-X ».")},
        {"unknown entry",
         Enregistrer(QStringLiteral("REL-1"), "2026-03-31", "0",
                     {QStringLiteral("0190a1b2-0c10-7000-8000-00000000ffff")}, false),
         QStringLiteral("Écriture comptable introuvable : rechargez la liste.")},
        {"blank reference", Enregistrer(QStringLiteral("  "), "2026-03-31", "0", {ouverte}, false),
         QStringLiteral("Saisissez une référence de relevé bancaire (ex. REL-2026-03).")},
        {"account not reconcilable",
         QStringLiteral(
             "SELECT public.compta_rapproch_enregistrer('%1', '411', 'REL-1', '2026-03-31', 0, '{}', false)")
             .arg(QLatin1String(POuvert)),
         QStringLiteral("Le compte 411 n'est pas un compte bancaire rapprochable actif.")},
        {"inactive account",
         QStringLiteral(
             "SELECT public.compta_rapproch_enregistrer('%1', '5121', 'REL-1', '2026-03-31', 0, '{}', false)")
             .arg(QLatin1String(POuvert)),
         QStringLiteral("Le compte 5121 n'est pas un compte bancaire rapprochable actif.")},
    };
    // A statement that unexpectedly runs gives "<aucun>", which matches none of the messages. The
    // case label then tells which one failed.
    for (const Cas &c : cas)
        EXPECT_EQ(Refus(c.sql), c.message) << c.quoi;
    // This entry was valid in every respect except for the blank reference it was sent with, and
    // it must not have been pointed.
    EXPECT_EQ(ReleveDe(ouverte), QString());
    // A statement of a closed exercise cannot be unpointed either.
    db->ExecuteDirect(QStringLiteral("UPDATE periodeclotures SET compta_cloture = true WHERE id = '%1'")
                          .arg(QLatin1String(POuvert)));
    EXPECT_EQ(
        Refus(Depointer({deja})),
        QStringLiteral(
            "L'exercice « Exercice 2026 » est clôturé en comptabilité : ses rapprochements sont figés."));
    // Closing freezes the pointing but not the reading: the state still answers and reports the
    // closure.
    EXPECT_EQ(ComptaJson::Texte(Etat("NULL", "0"), "cloture"), QStringLiteral("true"));
    // Reopens the exercise, otherwise the refusals below could come from the closure instead of
    // the missing right.
    db->ExecuteDirect(QStringLiteral("UPDATE periodeclotures SET compta_cloture = false WHERE id = '%1'")
                          .arg(QLatin1String(POuvert)));

    // Without the right: neither pointing nor unpointing; the state is still read.
    Acces(QStringLiteral(R"({"comptabilite.lettrer": false})"));
    EXPECT_EQ(Refus(Enregistrer(QStringLiteral("REL-1"), "2026-03-31", "0", {ouverte}, false)),
              QStringLiteral("Rapprochement bancaire non autorisé pour ce groupe."));
    EXPECT_EQ(Refus(Depointer({deja})),
              QStringLiteral("Rapprochement bancaire non autorisé pour ce groupe."));
    // The one pointed entry is still the one on REL-X, so the refused unpointing changed nothing.
    EXPECT_EQ(ComptaJson::Texte(Etat("NULL", "0"), "nb_pointees"), QStringLiteral("1"));
    // Reading depends on a right of its own: without it even the list of accounts is refused.
    Acces(QStringLiteral(R"({"comptabilite.consulter": false})"));
    EXPECT_EQ(Refus(QStringLiteral("SELECT public.compta_rapproch_comptes()")),
              QStringLiteral("Consultation comptable interdite pour ce groupe."));
}

TEST_F(ComptaRapprochementSql, AccountsAreTheActiveReconcilableOnes) {
    // With this account the table holds two that are both active and reconcilable. 5121 is
    // inactive and the other accounts of the fixture are not reconcilable, so two rows must come
    // back.
    db->ExecuteDirect(
        QStringLiteral("INSERT INTO comptacomptes (cpnumero, libcompte, actif, estrapprochable) "
                       "VALUES ('5122', 'Banque CPA', true, true)"));
    const TJsonValue c = Json(QStringLiteral("SELECT public.compta_rapproch_comptes()::text"));
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(ComptaJson::Texte(c[0], "cpnumero"), QStringLiteral("512"));
    // The label joins the number and the account's name, while cpnumero stays the bare number.
    EXPECT_EQ(ComptaJson::Texte(c[0], "libelle"), QStringLiteral("512 - Banque BNA"));
    EXPECT_EQ(ComptaJson::Texte(c[1], "cpnumero"), QStringLiteral("5122"));
}

// Adds the bank-fee call and a compact reading of a piece's lines to the reconciliation dossier.
class ComptaRapprochementFrais : public ComptaRapprochementDossierTest {
protected:
    // Builds the call without running it, for bank account 512 and fee account 627. AMontant is
    // the net amount and ATva the VAT. Both go into the SQL unquoted, so they must be numeric
    // literals such as "12.5" or "-19".
    static QString Frais(const char *AMontant, const char *ATva, const char *APeriode = POuvert,
                         const char *ADate = "2026-03-31") {
        return QStringLiteral(
                   "SELECT public.compta_rapproch_generer_od_frais('%1', '512', '%2', 'Agios mars', %3, "
                   "'627', %4, NULL)::text")
            .arg(QLatin1String(APeriode), QLatin1String(ADate), QLatin1String(AMontant), QLatin1String(ATva));
    }
    // The lines of a piece: "account debit credit" in order.
    QStringList Lignes(const QString &APiece) {
        // Sorting by ordre makes the result comparable as a list, and the amounts print with the
        // two decimals of their columns: "627 100.00 0.00".
        return Valeur(QStringLiteral(
                          "SELECT string_agg(compte || ' ' || debit || ' ' || credit, ';' ORDER BY ordre) "
                          "FROM comptaecritures WHERE piece_id = '%1'")
                          .arg(APiece))
            .split(u';');
    }
};

TEST_F(ComptaRapprochementFrais, DraftInTheBankJournalBalancedWithAndWithoutVat) {
    const TJsonValue avec = Json(Frais("100.00", "19.00"));
    const QString piece = ComptaJson::Texte(avec, "piece_id");
    // The number follows the bank journal's format 'BQ-@yy/####': year 26, then a four-digit
    // counter. It starts at 0001 because the fixture empties the counters.
    EXPECT_EQ(ComptaJson::Texte(avec, "numero"), QStringLiteral("BQ-26/0001"));
    EXPECT_EQ(ComptaJson::Texte(avec, "montant_ttc"), QStringLiteral("119.00"));
    // The debits 100.00 + 19.00 equal the single bank credit of 119.00. The bank is credited
    // because the fee leaves the account.
    EXPECT_EQ(Lignes(piece),
              (QStringList{QStringLiteral("627 100.00 0.00"), QStringLiteral("44566 19.00 0.00"),
                           QStringLiteral("512 0.00 119.00")}));
    // The piece is a draft flagged as typed by hand, in the bank journal, with the date and label
    // given to the call.
    EXPECT_EQ(Valeur(QStringLiteral(
                         "SELECT statut || ' ' || saisie || ' ' || journal_id || ' ' || date_comptable || "
                         "' ' || libelle FROM comptapieces WHERE id = '%1'")
                         .arg(piece)),
              QStringLiteral("brouillon true %1 2026-03-31 Agios mars").arg(QLatin1String(JBanqueRappro)));
    // The draft validates as it stands.
    EXPECT_EQ(ComptaJson::Texte(
                  Json(QStringLiteral("SELECT public.compta_valider_piece_id('%1', '%2', '%3', NULL)::text")
                           .arg(piece, QLatin1String(POuvert),
                                Valeur(QStringLiteral("SELECT version FROM comptapieces WHERE id = '%1'")
                                           .arg(piece)))),
                  "statut"),
              QStringLiteral("validee"));

    const TJsonValue sans = Json(Frais("12.5", "0"));
    // Without VAT there is no 44566 line at all, rather than one at zero, and 12.5 is stored as
    // 12.50.
    EXPECT_EQ(Lignes(ComptaJson::Texte(sans, "piece_id")),
              (QStringList{QStringLiteral("627 12.50 0.00"), QStringLiteral("512 0.00 12.50")}));
    // The second draft takes the next number of the same journal.
    EXPECT_EQ(ComptaJson::Texte(sans, "numero"), QStringLiteral("BQ-26/0002"));
}

// The first refusals come from the arguments. The later ones need a changed dossier, and each
// change is undone or chosen so that it does not hide the next refusal.
TEST_F(ComptaRapprochementFrais, Refusals) {
    struct Cas {
        const char *quoi;
        QString sql;
        QString message;
    };
    // The negative VAT comes with a valid net amount, and the zero net amount with a zero VAT, so
    // each case breaks one rule.
    const Cas cas[] = {
        {"negative VAT", Frais("100", "-19"),
         QStringLiteral("Le montant de TVA déductible ne peut pas être négatif.")},
        {"zero net", Frais("0", "0"),
         QStringLiteral("Le montant HT des frais doit être strictement positif.")},
        {"closed exercise", Frais("10", "0", PClos, "2025-06-30"),
         QStringLiteral(
             "L'exercice « Exercice 2025 » est clôturé en comptabilité : ses rapprochements sont figés.")},
        {"outside the exercise", Frais("10", "0", POuvert, "2027-01-02"),
         QStringLiteral("La date comptable du 02/01/2027 est hors de l'exercice « Exercice 2026 ».")},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(Refus(c.sql), c.message) << c.quoi;
    // Leaves the dossier without a journal of type 3, the type the function looks for.
    db->ExecuteDirect(QStringLiteral("UPDATE comptajournaux SET typex = 4 WHERE typex = 3"));
    EXPECT_EQ(Refus(Frais("10", "0")),
              QStringLiteral(
                  "Aucun journal de banque (type 3) : créez-en un dans les paramètres de la comptabilité."));
    // Swapping the types back restores the bank journal, as the fixture's other journal has type 5
    // and is touched by neither update.
    db->ExecuteDirect(QStringLiteral("UPDATE comptajournaux SET typex = 3 WHERE typex = 4"));
    db->ExecuteDirect(QStringLiteral("UPDATE comptacomptes SET actif = false WHERE cpnumero = '44566'"));
    // A VAT of 1.90 needs a line on 44566, so the inactive account stops the call.
    EXPECT_EQ(Refus(Frais("10", "1.90")),
              QStringLiteral("Le compte 44566 est absent du plan comptable ou inactif."));
    // With zero VAT the same inactive account is not needed. The call goes through and leaves a
    // draft, which the final count relies on.
    EXPECT_NE(Refus(Frais("10", "0")),
              QStringLiteral("Le compte 44566 est absent du plan comptable ou inactif."));
    // The right is removed last, since without it the earlier calls would be refused for that
    // reason.
    Acces(QStringLiteral(R"({"comptabilite.generer": false})"));
    EXPECT_EQ(Refus(Frais("10", "0")), QStringLiteral("Génération comptable non autorisée pour ce groupe."));
    // The one piece is the draft made with zero VAT. Every refused call, before or after it, left
    // nothing behind.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM comptapieces WHERE libelle = 'Agios mars'")),
              QStringLiteral("1"));
}

} // namespace

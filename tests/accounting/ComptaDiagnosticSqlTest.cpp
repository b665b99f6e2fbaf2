// The consistency checks on a real dossier: a dossier in order passes all eleven with a score of
// 100; each check fires, with its count and amount, on a fixture made to break it alone.

#include "tests/accounting/ComptaClotureFixture.h"

#include <gtest/gtest.h>

namespace {

// Calls the server's diagnostic function on one exercise and reads the JSON it returns, both the
// list of checks, flattened to one text per check, and the totals beside it. SetUp supplies the
// settings the checks look for, so that a dossier left alone has no finding. The table of cases
// then breaks one thing at a time inside a transaction that is rolled back after the report is
// compared. The last test keeps two faults together to see what they do to the score.
class ComptaDiagnosticSql : public ComptaClotureDossierTest {
protected:
    // Fixed, so that the piece model and the invoices of a case can name the same sales category
    // in their SQL.
    static constexpr const char *CatVente = "0190a1b2-0c14-7000-8003-000000000001";

    void SetUp() override {
        ComptaClotureDossierTest::SetUp();
        // A skip or a fatal failure in the base set-up only returns from that method. Without this
        // test the statements below would run on a dossier that may not be there.
        if (IsSkipped() || HasFatalFailure())
            return;
        // What the set-up needs, so that only what a case breaks is found.
        Executer(QStringLiteral(
                     "DELETE FROM cattva; DELETE FROM facture; DELETE FROM compta_analyt_axes; DELETE FROM "
                     "catfacture;"
                     "DELETE FROM comptapiecesmodel; DELETE FROM comptalettrages; DELETE FROM comptareleves;"
                     "INSERT INTO comptajournaux (codejournal, typex, categorie) VALUES ('HA', 2, 'Achats'),"
                     " ('BQ', 3, 'Banque');"
                     "INSERT INTO catfacture (id, categorie, typex) VALUES ('%1', 'Ventes', 1);"
                     "INSERT INTO comptapiecesmodel (libelle, catfact_id, codejournal_id, actif) VALUES"
                     " ('Ventes', '%1', '%2', true);"
                     "INSERT INTO comptacomptes (cpnumero, libcompte) VALUES ('4456', 'TVA déductible'),"
                     " ('4457', 'TVA collectée');"
                     "INSERT INTO cattva (categorie, tva, cp_tva_collectee, cp_tva_deductible) VALUES"
                     " ('TVA 19 %', 19, '4457', '4456');")
                     .arg(QLatin1String(CatVente), QLatin1String(JVente)));
    }
    // The checks of APeriode: "code|gravite|nombre|montant", in the server's order.
    QStringList Controles(const char *APeriode) {
        // The ->> operator gives each value as text, so an amount keeps its decimals and can be
        // compared as 75.00.
        return Lignes(
            QStringLiteral("SELECT c->>'code', c->>'gravite', c->>'nombre', c->>'montant' FROM "
                           "jsonb_array_elements(public.compta_diagnostic_coherence('%1')->'controles') c")
                .arg(QLatin1String(APeriode)));
    }
    // Reads one value at the top level of the report. The function runs again at each call, so the
    // answer follows changes made between two calls.
    QString Synthese(const char *APeriode, const char *ACle) {
        return Valeur(QStringLiteral("SELECT public.compta_diagnostic_coherence('%1')->>'%2'")
                          .arg(QLatin1String(APeriode), QLatin1String(ACle)));
    }
};

TEST_F(ComptaDiagnosticSql, ADossierInOrderPassesEveryCheck) {
    const QStringList c = Controles(POuvert);
    // The number of checks is asserted first, because the loop would not notice one missing from
    // the report.
    ASSERT_EQ(c.size(), 11);
    for (const QString &l : c)
        EXPECT_TRUE(l.contains(QStringLiteral("|ok|0|"))) << l.toStdString();
    EXPECT_EQ(Synthese(POuvert, "score"), QStringLiteral("100"));
    EXPECT_EQ(Synthese(POuvert, "exercice_nom"), QStringLiteral("Exercice 2026"));
    EXPECT_EQ(Synthese(POuvert, "total_debit"), QStringLiteral("2000.00"));
    EXPECT_EQ(Synthese(POuvert, "nb_critiques"), QStringLiteral("0"));
}

// The piece added first stands outside the transactions, so it is there for every case and for the
// lettering part at the end. It belongs to the closed exercise, and the cases on POuvert must not
// see it.
TEST_F(ComptaDiagnosticSql, EachCheckFiresOnItsOwnFault) {
    // Last year's exercise is over: its entries of January are old enough to be reported.
    Piece("0190a1b2-0c14-7000-8002-000000000020", PClos, JOd, "2025-01-15", "validee",
          {{"411", "C9", 100, 0}, {"512", "", 0, 100}});
    // Preparation is the SQL that makes the fault, Periode the exercise examined and Attendu the
    // whole line expected for the check that must fire.
    struct TCas {
        const char *Periode;
        QString Preparation;
        QString Attendu; // code|gravite|nombre|montant
    };
    // The amount is what the fault concerns: invoices of 119 and 238 give 357.00, and a debit
    // raised from 500 to 510 leaves a gap of 10.00. In the analytic case 600 and 700 are both
    // flagged, but the axis covers class 6 only, so just the 200.00 of 600 is reported. The till
    // stands at -300 on 1 April and at +200 on the 5th; the amount is its lowest point, 300.00,
    // not its closing balance.
    const TCas cas[] = {
        {POuvert,
         QStringLiteral("INSERT INTO comptapieces (id, periode_id, date_comptable, statut) VALUES "
                        "('0190a1b2-0c14-7000-8002-000000000030', '%1', '2026-05-01', 'brouillon');"
                        "INSERT INTO comptaecritures (piece_id, compte, debit) VALUES "
                        "('0190a1b2-0c14-7000-8002-000000000030', '600', 75)")
             .arg(QLatin1String(POuvert)),
         QStringLiteral("BROUILLONS_ATTENTE|avertissement|1|75.00")},
        {POuvert,
         QStringLiteral(
             "INSERT INTO facture (typex, codecat_id, numfact, datefact, codeperiode_id, ttc) VALUES "
             "(1, '%1', 'FV-1', '2026-04-01', '%2', 119), (1, '%1', 'FV-2', '2026-04-02', '%2', 238)")
             .arg(QLatin1String(CatVente), QLatin1String(POuvert)),
         QStringLiteral("DOCS_NON_COMPTABILISES|avertissement|2|357.00")},
        {POuvert,
         QStringLiteral("UPDATE comptacomptes SET estanalytique = true WHERE cpnumero IN ('600', '700');"
                        "INSERT INTO compta_analyt_axes (code, classes) VALUES ('CENTRES', '{6}')"),
         QStringLiteral("ANALYTIQUE_NON_VENTILEE|avertissement|1|200.00")},
        {POuvert,
         QStringLiteral(
             "DELETE FROM comptacomptes WHERE cpnumero = '129'; DELETE FROM comptajournaux WHERE typex = 3"),
         QStringLiteral("PREREQUIS_PARAMETRAGE|avertissement|2|0.00")},
        {POuvert, QStringLiteral("UPDATE comptacomptes SET actif = false WHERE cpnumero IN ('512', '600')"),
         QStringLiteral("COMPTES_INACTIFS_SOLDES|avertissement|2|1500.00")},
        {POuvert,
         QStringLiteral("UPDATE comptaecritures SET debit = 510 WHERE compte = '411' AND debit = 500"),
         QStringLiteral("BALANCE_DESEQUILIBREE|critique|1|10.00")},
        {POuvert, QStringLiteral("DELETE FROM comptacomptes WHERE cpnumero = '700'"),
         QStringLiteral("COMPTES_INCONNUS|critique|1|500.00")},
        {PClos, QStringLiteral("UPDATE comptacomptes SET estlettrable = true WHERE cpnumero = '411'"),
         QStringLiteral("LETTRAGE_ANCIEN|info|1|100.00")},
        {PClos, QStringLiteral("UPDATE comptacomptes SET estrapprochable = true WHERE cpnumero = '512'"),
         QStringLiteral("RAPPROCHEMENT_EN_ATTENTE|info|1|100.00")},
        {POuvert, QStringLiteral("UPDATE cattva SET cp_tva_deductible = '4458'"),
         QStringLiteral("COMPTES_TVA|avertissement|1|0.00")},
        // The till pays 300 out on 1 April with nothing in it, then gets 500 on the 5th: it was in
        // credit for a few days though it ends in debit. A second till never goes below zero.
        {POuvert,
         QStringLiteral("INSERT INTO comptacomptes (cpnumero, libcompte) VALUES ('531', 'Caisse'),"
                        " ('532', 'Caisse atelier');"
                        "INSERT INTO comptapieces (id, periode_id, date_comptable, statut) VALUES"
                        " ('0190a1b2-0c14-7000-8002-000000000040', '%1', '2026-04-01', 'validee'),"
                        " ('0190a1b2-0c14-7000-8002-000000000041', '%1', '2026-04-05', 'validee');"
                        "INSERT INTO comptaecritures (piece_id, compte, debit, credit) VALUES"
                        " ('0190a1b2-0c14-7000-8002-000000000040', '600', 300, 0),"
                        " ('0190a1b2-0c14-7000-8002-000000000040', '531', 0, 300),"
                        " ('0190a1b2-0c14-7000-8002-000000000041', '531', 500, 0),"
                        " ('0190a1b2-0c14-7000-8002-000000000041', '532', 100, 0),"
                        " ('0190a1b2-0c14-7000-8002-000000000041', '512', 0, 600)")
             .arg(QLatin1String(POuvert)),
         QStringLiteral("CAISSE_CREDITRICE|critique|1|300.00")},
    };
    for (const TCas &c : cas) {
        SCOPED_TRACE(c.Attendu.toStdString());
        // The report is read inside the transaction, where the fault is visible, and the rollback
        // brings back the settings of SetUp. Without it, the faults would pile up and the other
        // checks would no longer be ok.
        db->BeginTransaction();
        Executer(c.Preparation);
        const QStringList controles = Controles(c.Periode);
        const QString code = c.Attendu.section(u'|', 0, 0);
        for (const QString &l : controles) {
            // The bar is part of the prefix, so a code that merely begins with the same letters is
            // not taken for this one.
            if (l.startsWith(code + u'|')) {
                EXPECT_EQ(l, c.Attendu);
            } else if (c.Periode == POuvert) {
                // In the open exercise a fault must leave every other check ok, which shows that
                // the checks do not overlap on these cases. The cases on the closed exercise are
                // held to their own line only.
                EXPECT_TRUE(l.contains(QStringLiteral("|ok|"))) << l.toStdString();
            }
        }
        db->RollBackTransaction();
    }

    // An unlettered or unpointed entry leaves the report once it is lettered or pointed.
    Executer(
        QStringLiteral(
            "UPDATE comptacomptes SET estlettrable = cpnumero = '411', estrapprochable = cpnumero = '512';"
            "INSERT INTO comptalettrages (id, code, compte, auxiliaire, periode_id) VALUES "
            "('0190a1b2-0c14-7000-8004-000000000001', 'AA', '411', 'C9', '%1');"
            "INSERT INTO comptalettrages_ecritures (lettrage_id, ecriture_id, montant) SELECT "
            "'0190a1b2-0c14-7000-8004-000000000001', id, 100 FROM comptaecritures WHERE auxiliaire = 'C9';"
            "INSERT INTO comptareleves (id, compte, reference, periode_id, date_releve) VALUES "
            "('0190a1b2-0c14-7000-8004-000000000002', '512', 'R1', '%1', '2025-01-31');"
            "INSERT INTO comptareleves_ecritures (ecriture_id, releve_id) SELECT id, "
            "'0190a1b2-0c14-7000-8004-000000000002' FROM comptaecritures WHERE piece_id = "
            "'0190a1b2-0c14-7000-8002-000000000020' AND compte = '512';")
            .arg(QLatin1String(PClos)));
    // The update before this left 411 open to lettering and 512 to reconciliation, so both checks
    // still have an account to look at. They are ok because the entry of C9 is lettered for its
    // full 100 and the 512 line of the same piece is on a statement.
    const QStringList c = Controles(PClos);
    EXPECT_TRUE(c.contains(QStringLiteral("LETTRAGE_ANCIEN|ok|0|0.00"))) << c.join(u'\n').toStdString();
    EXPECT_TRUE(c.contains(QStringLiteral("RAPPROCHEMENT_EN_ATTENTE|ok|0|0.00")))
        << c.join(u'\n').toStdString();
}

// One report has to show both faults, so they are made together and without a rollback. The
// missing account 700 counts as critical and the draft as a warning; the draft has no lines, so
// its presence alone is enough for the finding.
TEST_F(ComptaDiagnosticSql, TheScoreFallsWithTheFindings) {
    Executer(QStringLiteral(
                 "DELETE FROM comptacomptes WHERE cpnumero = '700';"
                 "INSERT INTO comptapieces (periode_id, date_comptable, statut) VALUES ('%1', '2026-05-01', "
                 "'brouillon')")
                 .arg(QLatin1String(POuvert)));
    EXPECT_EQ(Synthese(POuvert, "nb_critiques"), QStringLiteral("1"));
    EXPECT_EQ(Synthese(POuvert, "nb_avertissements"), QStringLiteral("1"));
    // One critical finding and one warning together cost 35 of the 100 points.
    EXPECT_EQ(Synthese(POuvert, "score"), QStringLiteral("65"));
}

} // namespace

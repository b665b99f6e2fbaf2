/*
 * Fills the database with one small sales dossier whose amounts can be checked by hand. The
 * parent's SetUp runs first and supplies the period and the journal that the rows refer to; this
 * one then empties the posting tables and inserts its own rows. Fixed ids tie the rows together
 * and let the tests name a document or a model without looking it up. Derived tests change these
 * rows with plain updates, so the amounts below hold at the start of a test.
 */
#pragma once
// A dossier for the posting models: the manual entry's journals and periods, the accounts of a
// sales model, two VAT categories (the 9 % one without its collected account), a client with its
// auxiliary account, a sales category with an invoice of two lines at 19 % and 9 % under a 10 %
// global discount with taxes and stamp, a credit note of negative amounts, and a sales model of
// five rules on that category.

#include "tests/accounting/ComptaSaisieFixture.h"

// Base for the tests that need a document to post. A derived class that adds rows must call this
// SetUp first, since its rows refer to the ids below.
class ComptaModelesDossierTest : public ComptaSaisieDossierTest {
protected:
    static constexpr const char *CatVente = "0190a1b2-0c04-7000-8000-000000000001";
    static constexpr const char *Client = "0190a1b2-0c04-7000-8000-000000000002";
    static constexpr const char *Facture = "0190a1b2-0c04-7000-8000-000000000003";
    static constexpr const char *Avoir = "0190a1b2-0c04-7000-8000-000000000004";
    static constexpr const char *Modele = "0190a1b2-0c04-7000-8000-000000000005";
    static constexpr const char *ModelesTva19 = "0190a1b2-0c04-7000-8000-000000000006";
    static constexpr const char *ModelesTva9 = "0190a1b2-0c04-7000-8000-000000000007";

    void SetUp() override {
        ComptaSaisieDossierTest::SetUp();
        // A skip or a fatal failure in the parent's SetUp returns from that function alone, so it
        // has to be tested here before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The deletions go from the rows that refer to others towards those referred to: rules
        // before models, invoice lines before invoices. The invoice adds up: 1000 less 100 of
        // discount is 900, VAT is 135, that is 114 + 36 = 150 less 10 %, and with 10 of taxes and
        // 5 of stamp the total is 1050.
        db->ExecuteDirect(
            QStringLiteral(
                "DELETE FROM comptaecrituresmodel; DELETE FROM comptapiecesmodel; DELETE FROM listfacture;"
                "DELETE FROM facture; DELETE FROM client; DELETE FROM catfacture; DELETE FROM cattva;"
                "INSERT INTO comptacomptes (cpnumero, libcompte) VALUES ('411', 'Clients'), ('700', "
                "'Ventes'),"
                " ('4457', 'TVA collectée'), ('4471', 'Taxes'), ('4421', 'Timbre');"
                "INSERT INTO cattva (id, categorie, tva, cp_tva_collectee) VALUES"
                " ('%6', 'Normal', 19, '4457'), ('%7', 'Réduit', 9, NULL);"
                "INSERT INTO catfacture (id, categorie, typex) VALUES ('%1', 'Ventes essai', 1);"
                "INSERT INTO client (id, typex, codeclient, raisonsociale, cpauxilier) VALUES"
                " ('%2', 1, 'C001', 'SARL Alpha Négoce', 'C001');"
                "INSERT INTO facture (id, typex, codecat_id, numfact, datefact, codecli_id, codeperiode_id,"
                " montantht, remise, tva, taxe, timbre, ttc) VALUES"
                " ('%3', 1, '%1', 'FV-0001', '2026-03-10', '%2', '%8', 1000, 100, 135, 10, 5, 1050),"
                " ('%4', 2, '%1', 'AV-0001', '2026-03-12', '%2', '%8', -200, 0, -38, 0, 0, -238);"
                "INSERT INTO listfacture (typex, codefact_id, nordre, quantite, montantht, tva, totaltva,"
                " codetva_id) VALUES"
                " (1, '%3', 1, 6, 600, 19, 114, '%6'), (1, '%3', 2, 4, 400, 9, 36, '%7'),"
                " (1, '%4', 1, -2, -200, 19, -38, '%6');"
                "INSERT INTO comptapiecesmodel (id, libelle, catfact_id, codejournal_id, actif) VALUES"
                " ('%5', 'Ventes avec TVA', '%1', '%9', true);"
                "INSERT INTO comptaecrituresmodel (codetmpieces_id, nordre, libelle, typeecriture,"
                " source_compte, cpnumero, source_auxiliaire, sens, script) VALUES"
                " ('%5', 1, 'Tiers', 1, 'fixe', '411', 'client', 'D', 'DOCUMENT.TTC'),"
                " ('%5', 2, 'Base HT', 2, 'fixe', '700', 'aucun', 'C', 'LIGNE.HT * (1 - "
                "LIGNE.REMISE_GLOBALE)'),"
                " ('%5', 3, 'TVA', 3, 'fixe', '4457', 'aucun', 'C', 'TVA.MONTANT'),"
                " ('%5', 4, 'Taxes', 1, 'fixe', '4471', 'aucun', 'C', 'DOCUMENT.TAXE'),"
                " ('%5', 5, 'Timbre', 1, 'fixe', '4421', 'aucun', 'C', 'DOCUMENT.TIMBRE');")
                .arg(QLatin1String(CatVente), QLatin1String(Client), QLatin1String(Facture),
                     QLatin1String(Avoir), QLatin1String(Modele), QLatin1String(ModelesTva19),
                     QLatin1String(ModelesTva9), QLatin1String(POuvert), QLatin1String(JVente)));
    }

    // Reads xmin, the PostgreSQL system column holding the transaction that wrote the current row
    // version, so the value changes when the model's row is updated. It looks at that row alone,
    // not at the rules kept in the other table.
    QString VersionModele() {
        return Valeur(QStringLiteral("SELECT xmin::text FROM comptapiecesmodel WHERE id = '%1'")
                          .arg(QLatin1String(Modele)));
    }
};

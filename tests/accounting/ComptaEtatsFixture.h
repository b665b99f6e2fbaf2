/*
 * Fills the test database with two exercises of small books whose figures can be added by hand, on
 * top of what the base fixture prepares. SetUp lets the base class run, then sends one batch of
 * SQL with journals, accounts, clients, pieces, entries and one lettering. The uuids held as
 * constants go into that batch, so a test can name the same rows later. Valeur reads a single
 * value back, which is how a figure of a statement is compared with the one the batch leads to. An
 * amount or a date changed here therefore moves expected figures in the tests built on this class.
 */
#pragma once
// A dossier for the financial statements, on the periods of ComptaDossierTest. Last year (2025):
// capital paid in the bank and one sale. This year (2026): the opening entry of the bank and the
// capital (1 January), a sale to C1 (10 January, 1190 with 190 of VAT), a purchase from F1 (20
// January, 595 with 95 of VAT), a machine bought (1 February, 2000), C1's payment (10 February,
// lettered with the sale that day), a sale to C2 (15 March, 595 with 95 of VAT), the machine's
// depreciation (31 March, 200) and a draft sale that no statement counts.

#include "data/KvPgSql.h"
#include "tests/accounting/ComptaFixture.h"

#include <QtCore/QString>

// The opening entry carries only 1000 of bank and 1000 of capital into 2026. The 119 that C1 owes
// on the 2025 sale stays in the closed period, so it shows in last year's columns and not in this
// year's balances.
class ComptaEtatsDossierTest : public ComptaDossierTest {
protected:
    // Ids of the two entries tied by the lettering AA, 1190 in debit and 1190 in credit. The other
    // entries take the md5 of their piece and rank as id, but these two must be known beforehand
    // because comptalettrages_ecritures refers to them. The label of the sale's entry holds a
    // semicolon and double quotes.
    static constexpr const char *EVente1Client = "0190a1b2-0c08-7000-8002-000000000011";
    static constexpr const char *EReglement1Client = "0190a1b2-0c08-7000-8002-000000000071";
    // Piece VT-1, needed as a constant because two separate inserts add entries to it.
    static constexpr const char *PVente1 = "0190a1b2-0c08-7000-8001-000000000001";
    // Journal OD, which receives the purchase, the machine and the depreciation.
    static constexpr const char *JOd = "0190a1b2-0c08-7000-8000-000000000003";

    // The dossier is written again before each test, so a test may delete a period or add pieces
    // without a trace in the figures of the next one.
    void SetUp() override {
        ComptaDossierTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, and control
        // comes back here. Without this test the batch would run on a connection or on periods
        // that may not have been prepared.
        if (IsSkipped() || HasFatalFailure())
            return;
        db->ExecuteDirect(
            QStringLiteral(
                "DELETE FROM comptalettrages;"
                "DELETE FROM facture WHERE codecli_id IN (SELECT id FROM client WHERE codeclient IN ('C1', "
                "'C2'));"
                "DELETE FROM client WHERE codeclient IN ('C1', 'C2');"
                "INSERT INTO comptajournaux (id, codejournal, libelle, typex, categorie) VALUES"
                " ('0190a1b2-0c08-7000-8000-000000000001', 'VT', 'Ventes', 1, 'Ventes'),"
                " ('0190a1b2-0c08-7000-8000-000000000002', 'BQ', 'Banque', 3, 'Banque'),"
                " ('%3', 'OD', 'Opérations diverses', 5, 'OD'),"
                " ('0190a1b2-0c08-7000-8000-000000000004', 'AN', 'À-nouveaux', 6, 'AN');"
                "INSERT INTO comptacomptes (cpnumero, libcompte) VALUES ('101', 'Capital'), ('2154', "
                "'Machines'),"
                " ('28154', 'Amortissement machines'), ('401', 'Fournisseurs'), ('411', 'Clients'),"
                " ('4455', 'TVA à décaisser'), ('4456', 'TVA déductible'), ('44567', 'Crédit de TVA'),"
                " ('4457', 'TVA collectée'), ('512', 'Banque'), ('600', 'Achats'), ('6811', 'Dotations'),"
                " ('700', 'Ventes');"
                "INSERT INTO client (codeclient, raisonsociale, typex) VALUES ('C1', 'Alpha SARL', 1),"
                " ('C2', 'Beta SPA', 1);"
                "UPDATE entreprise SET nif = '000216009999999';"
                "INSERT INTO comptapieces (id, periode_id, journal_id, numero, date_comptable, libelle, "
                "statut,"
                " anouveaux) SELECT v.id::uuid, v.periode::uuid, v.journal::uuid, v.numero, v.jour::date, "
                "v.lib,"
                " v.statut, v.an FROM (VALUES"
                " ('0190a1b2-0c08-7000-8001-000000000090', '%2', '0190a1b2-0c08-7000-8000-000000000002', "
                "'BQ-0',"
                "  '2025-03-01', 'Capital', 'validee', false),"
                " ('0190a1b2-0c08-7000-8001-000000000091', '%2', '0190a1b2-0c08-7000-8000-000000000001', "
                "'VT-0',"
                "  '2025-06-01', 'Vente 2025', 'validee', false),"
                " ('0190a1b2-0c08-7000-8001-000000000000', '%1', '0190a1b2-0c08-7000-8000-000000000004', "
                "'AN-1',"
                "  '2026-01-01', 'À-nouveaux', 'validee', true),"
                " ('%4', '%1', '0190a1b2-0c08-7000-8000-000000000001', 'VT-1', '2026-01-10', 'Vente C1',"
                "  'validee', false),"
                " ('0190a1b2-0c08-7000-8001-000000000002', '%1', '%3', 'OD-1', '2026-01-20', 'Achat F1',"
                "  'validee', false),"
                " ('0190a1b2-0c08-7000-8001-000000000003', '%1', '%3', 'OD-2', '2026-02-01', 'Machine',"
                "  'validee', false),"
                " ('0190a1b2-0c08-7000-8001-000000000007', '%1', '0190a1b2-0c08-7000-8000-000000000002', "
                "'BQ-1',"
                "  '2026-02-10', 'Règlement C1', 'validee', false),"
                " ('0190a1b2-0c08-7000-8001-000000000004', '%1', '0190a1b2-0c08-7000-8000-000000000001', "
                "'VT-2',"
                "  '2026-03-15', 'Vente C2', 'validee', false),"
                " ('0190a1b2-0c08-7000-8001-000000000005', '%1', '%3', 'OD-3', '2026-03-31', 'Dotation',"
                "  'validee', false),"
                " ('0190a1b2-0c08-7000-8001-000000000006', '%1', '0190a1b2-0c08-7000-8000-000000000001', '',"
                "  '2026-01-25', 'Brouillon', 'brouillon', false)"
                " ) v (id, periode, journal, numero, jour, lib, statut, an);"
                "INSERT INTO comptaecritures (id, piece_id, ordre, compte, auxiliaire, libelle, debit, "
                "credit)"
                " SELECT md5(piece || ordre)::uuid, piece::uuid, ordre, compte, aux, lib, debit, credit FROM "
                "(VALUES"
                " ('0190a1b2-0c08-7000-8001-000000000090', 1, '512', '', 'Apport', 1000, 0),"
                " ('0190a1b2-0c08-7000-8001-000000000090', 2, '101', '', 'Capital', 0, 1000),"
                " ('0190a1b2-0c08-7000-8001-000000000091', 1, '411', 'C1', 'Vente', 119, 0),"
                " ('0190a1b2-0c08-7000-8001-000000000091', 2, '700', '', 'Vente', 0, 100),"
                " ('0190a1b2-0c08-7000-8001-000000000091', 3, '4457', '', 'TVA', 0, 19),"
                " ('0190a1b2-0c08-7000-8001-000000000000', 1, '512', '', 'Banque', 1000, 0),"
                " ('0190a1b2-0c08-7000-8001-000000000000', 2, '101', '', 'Capital', 0, 1000),"
                " ('%4', 2, '700', '', 'Vente', 0, 1000), ('%4', 3, '4457', '', 'TVA', 0, 190),"
                " ('0190a1b2-0c08-7000-8001-000000000002', 1, '600', '', 'Achat', 500, 0),"
                " ('0190a1b2-0c08-7000-8001-000000000002', 2, '4456', '', 'TVA', 95, 0),"
                " ('0190a1b2-0c08-7000-8001-000000000002', 3, '401', 'F1', 'Achat', 0, 595),"
                " ('0190a1b2-0c08-7000-8001-000000000003', 1, '2154', '', 'Machine', 2000, 0),"
                " ('0190a1b2-0c08-7000-8001-000000000003', 2, '512', '', 'Machine', 0, 2000),"
                " ('0190a1b2-0c08-7000-8001-000000000007', 1, '512', '', 'Règlement', 1190, 0),"
                " ('0190a1b2-0c08-7000-8001-000000000004', 1, '411', 'C2', 'Vente', 595, 0),"
                " ('0190a1b2-0c08-7000-8001-000000000004', 2, '700', '', 'Vente', 0, 500),"
                " ('0190a1b2-0c08-7000-8001-000000000004', 3, '4457', '', 'TVA', 0, 95),"
                " ('0190a1b2-0c08-7000-8001-000000000005', 1, '6811', '', 'Dotation', 200, 0),"
                " ('0190a1b2-0c08-7000-8001-000000000005', 2, '28154', '', 'Dotation', 0, 200),"
                " ('0190a1b2-0c08-7000-8001-000000000006', 1, '411', 'C1', 'Brouillon', 50, 0),"
                " ('0190a1b2-0c08-7000-8001-000000000006', 2, '700', '', 'Brouillon', 0, 50)"
                " ) v (piece, ordre, compte, aux, lib, debit, credit);"
                "INSERT INTO comptaecritures (id, piece_id, ordre, compte, auxiliaire, libelle, debit, "
                "credit) VALUES"
                " ('%5', '%4', 1, '411', 'C1', 'Vente; \"comptant\"', 1190, 0),"
                " ('%6', '0190a1b2-0c08-7000-8001-000000000007', 2, '411', 'C1', 'Règlement', 0, 1190);"
                "INSERT INTO comptalettrages (id, code, compte, auxiliaire, periode_id, date_lettrage) VALUES"
                " ('0190a1b2-0c08-7000-8003-000000000001', 'AA', '411', 'C1', '%1', '2026-02-10');"
                "INSERT INTO comptalettrages_ecritures (lettrage_id, ecriture_id, montant) VALUES"
                " ('0190a1b2-0c08-7000-8003-000000000001', '%5', 1190),"
                " ('0190a1b2-0c08-7000-8003-000000000001', '%6', 1190);")
                .arg(QLatin1String(POuvert), QLatin1String(PClos), QLatin1String(JOd), QLatin1String(PVente1),
                     QLatin1String(EVente1Client), QLatin1String(EReglement1Client)));
    }

    // The first column of the first row of a statement without parameters (empty when none).
    QString Valeur(const QString &ASql) {
        // The text is run as it stands, with no parameter bound, so the caller must have put its
        // values and their quotes in it.
        auto q = TKvPgSql::CreateRead(ASql, true);
        q->Execute();
        // No row gives a null QString, which compares equal to an empty one in Qt. A caller that
        // must tell a missing value from an empty one has to do so in the SQL, as a coalesce to a
        // marker does. Rows after the first are ignored.
        return q->Eof() ? QString() : q->AsString(0);
    }
};

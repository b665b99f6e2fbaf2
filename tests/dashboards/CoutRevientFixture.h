#pragma once
// A small month of sales for the cost of goods sold analysis, shared by its data and window
// tests. March 2026: a sale of water (8 net of a return, 800 DA, its own CUMP of 60) and of juice
// (4 for 400 DA, no CUMP on the line: the stock's 50); around it what must not count: a deleted
// line, a sale of a category that moves no stock, a sale in April. Charges of the month: a charge
// document (300), an employee payment late on the last day (200), a pay slip (500); one charge in
// April.

#include "data/KvPgDataBase.h"
#include "tests/support/PgFixtureSql.h"

#include <QtCore/QString>

inline void RemplirVentesCoutRevient(TKvPgDataBase &ADb) {
    ADb.ExecuteDirect(QStringLiteral(
        "DELETE FROM listfacture; DELETE FROM facture; DELETE FROM stockactuel; DELETE FROM "
        "cout_revient_config;"
        "INSERT INTO catfacture (id, categorie, typex, flgnostock) VALUES"
        " ('0190c38a-0000-7000-8000-000000000001', 'Ventes essai', 1, false),"
        " ('0190c38a-0000-7000-8000-000000000002', 'Factures sans stock', 1, true) ON CONFLICT DO NOTHING;"
        "INSERT INTO catarticle (id, categorie) VALUES ('0190c38a-0000-7000-8000-000000000003', 'Boissons')"
        " ON CONFLICT DO NOTHING;"
        "INSERT INTO article (id, codearticle, designation, codecat_id, unite) VALUES"
        " ('0190c38a-0000-7000-8000-000000000004', 'EAU', 'Eau minérale', "
        "'0190c38a-0000-7000-8000-000000000003', 'u'),"
        " ('0190c38a-0000-7000-8000-000000000005', 'JUS', 'Jus d''orange', "
        "'0190c38a-0000-7000-8000-000000000003', 'l')"
        " ON CONFLICT DO NOTHING;"
        "INSERT INTO stockactuel (codeart_id, cump, qentree, ventree) VALUES"
        " ('0190c38a-0000-7000-8000-000000000005', 50, 10, 500);"
        "INSERT INTO facture (id, typex, codecat_id, numfact, datefact, montantht, ttc) VALUES"
        " ('0190c38a-0000-7000-8001-000000000001', 1, '0190c38a-0000-7000-8000-000000000001', 'V1', "
        "'2026-03-10', 1400, 1666),"
        " ('0190c38a-0000-7000-8001-000000000002', 2, '0190c38a-0000-7000-8000-000000000001', 'A1', "
        "'2026-03-20', 200, 238),"
        " ('0190c38a-0000-7000-8001-000000000003', 1, '0190c38a-0000-7000-8000-000000000002', 'V2', "
        "'2026-03-11', 9999, 9999),"
        " ('0190c38a-0000-7000-8001-000000000004', 1, '0190c38a-0000-7000-8000-000000000001', 'V3', "
        "'2026-04-05', 700, 833),"
        " ('0190c38a-0000-7000-8001-000000000005', 15, NULL, 'C1', '2026-03-15', 300, 357),"
        " ('0190c38a-0000-7000-8001-000000000006', 16, NULL, 'E1', '2026-03-31 18:00', 150, 200),"
        " ('0190c38a-0000-7000-8001-000000000007', 20, NULL, 'P1', '2026-03-31', 500, 400),"
        " ('0190c38a-0000-7000-8001-000000000008', 15, NULL, 'C2', '2026-04-01', 1000, 1190);"
        "INSERT INTO listfacture (codefact_id, codeart_id, quantite, montantht, cump, datesuppression) VALUES"
        " ('0190c38a-0000-7000-8001-000000000001', '0190c38a-0000-7000-8000-000000000004', 10, 1000, 60, "
        "NULL),"
        " ('0190c38a-0000-7000-8001-000000000001', '0190c38a-0000-7000-8000-000000000005', 4, 400, NULL, "
        "NULL),"
        " ('0190c38a-0000-7000-8001-000000000001', '0190c38a-0000-7000-8000-000000000004', 50, 5000, 60, "
        "now()),"
        " ('0190c38a-0000-7000-8001-000000000002', '0190c38a-0000-7000-8000-000000000004', 2, 200, 60, NULL),"
        " ('0190c38a-0000-7000-8001-000000000003', '0190c38a-0000-7000-8000-000000000004', 100, 9999, 60, "
        "NULL),"
        " ('0190c38a-0000-7000-8001-000000000004', '0190c38a-0000-7000-8000-000000000004', 7, 700, 60, "
        "NULL);"));
}

// The dossier's users: the connected role alone, an administrator of the dossier or not.
inline void UtilisateurCoutRevient(TKvPgDataBase &ADb, bool AAdministrateur) {
    VelmorTest::ExecFixture(ADb,
                            QStringLiteral("DELETE FROM utilisateurs;"
                                           "INSERT INTO utilisateurs (username, nom, administrateur)"
                                           " VALUES (current_user, 'Essai', %1)")
                                .arg(AAdministrateur ? QStringLiteral("true") : QStringLiteral("false")));
}

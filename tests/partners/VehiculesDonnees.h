/*
 * Supplies fixed row ids as text constants and one SQL script that removes the previous rows and
 * inserts a small linked dataset. A suite runs Sql before a test, then uses the constants to open
 * or compare rows. The ids are written a second time as literals inside the script, so a change to
 * a constant has to be made there too. The script works from dependent rows to the rows they point
 * at when it deletes, and the other way round when it inserts.
 */
#pragma once
// Rows shared by the vehicle record and vehicles list suites: two live clients, a vehicle
// category of sales documents, five vehicles (V2 never visited, V4 deleted, V5 of a client row
// that is gone) and three repair documents of V1 (the third deleted).

namespace VehiculesDonnees {

// These constants carry braces while the literals in Sql do not; a comparison on raw text has to
// allow for that.
inline const char *const Client1 = "{0190cccc-0000-7000-8001-000000000001}";
inline const char *const Client2 = "{0190cccc-0000-7000-8001-000000000002}";
// The two categories differ by flgvehicule: true for this one, false for CatFacture. The documents
// inserted below all use this one.
inline const char *const CatReparation = "{0190cccc-0000-7000-8002-000000000001}";
inline const char *const CatFacture = "{0190cccc-0000-7000-8002-000000000002}";
inline const char *const V1 = "{0190cccc-0000-7000-8003-000000000001}";
inline const char *const V2 = "{0190cccc-0000-7000-8003-000000000002}";
inline const char *const V3 = "{0190cccc-0000-7000-8003-000000000003}";
inline const char *const V4 = "{0190cccc-0000-7000-8003-000000000004}";
// Its codecli_id ends in 099, an id the script gives to no client, so a join on client finds
// nothing for this vehicle.
inline const char *const V5 = "{0190cccc-0000-7000-8003-000000000005}";
// The two live documents of V1, 100 and 250, so 350 in total. The third, of 999 and 3000 km, has
// no constant: a total of 1349 or a mileage of 3000 would show that a deleted row was counted.
inline const char *const F1 = "{0190cccc-0000-7000-8004-000000000001}";
inline const char *const F2 = "{0190cccc-0000-7000-8004-000000000002}";

// The first two tables are emptied whole, the others only of ids starting with 0190cccc, which
// leaves unrelated clients and categories in place. A new row needs that prefix, or the next run
// will not remove it and its insert will collide with the old one.
inline const char *const Sql =
    // The suite's dossier lives across its tests: each starts from these rows again.
    "DELETE FROM facture_vehicule; DELETE FROM vehicules;"
    "DELETE FROM facture WHERE id::text LIKE '0190cccc%'; DELETE FROM client WHERE id::text LIKE '0190cccc%';"
    "DELETE FROM catclient WHERE id::text LIKE '0190cccc%'; DELETE FROM catfacture WHERE id::text LIKE "
    "'0190cccc%';"
    "INSERT INTO catclient (id, categorie, typex) VALUES ('0190cccc-0000-7000-8000-000000000001', 'Clients', "
    "1);"
    "INSERT INTO client (id, codeclient, raisonsociale, typex, codecat_id) VALUES"
    " ('0190cccc-0000-7000-8001-000000000001', 'C1', 'GARAGE CLIENT UN', 1, "
    "'0190cccc-0000-7000-8000-000000000001'),"
    " ('0190cccc-0000-7000-8001-000000000002', 'C2', 'CLIENT DEUX', 1, "
    "'0190cccc-0000-7000-8000-000000000001');"
    "INSERT INTO catfacture (id, categorie, typex, flgvehicule) VALUES"
    " ('0190cccc-0000-7000-8002-000000000001', 'Réparation', 1, true),"
    " ('0190cccc-0000-7000-8002-000000000002', 'Facture', 1, false);"
    "INSERT INTO vehicules (id, marque, model, matricule, codecli_id, lastvisite, lastkilometre, "
    "nextkilometre) "
    "VALUES"
    " ('0190cccc-0000-7000-8003-000000000001', 'Renault', 'Clio', '111-16', "
    "'0190cccc-0000-7000-8001-000000000001',"
    "  '2026-10-01 09:00', 2000, 12000),"
    " ('0190cccc-0000-7000-8003-000000000002', 'Peugeot', '208', '222-16', "
    "'0190cccc-0000-7000-8001-000000000001',"
    "  NULL, NULL, NULL),"
    " ('0190cccc-0000-7000-8003-000000000003', 'Dacia', 'Logan', '333-09', "
    "'0190cccc-0000-7000-8001-000000000002',"
    "  '2026-12-01 10:00', 50000, NULL),"
    " ('0190cccc-0000-7000-8003-000000000004', 'Fiat', 'Punto', '444-09', "
    "'0190cccc-0000-7000-8001-000000000002',"
    "  '2026-12-05 10:00', NULL, NULL),"
    " ('0190cccc-0000-7000-8003-000000000005', 'Kia', 'Rio', '555-09', "
    "'0190cccc-0000-7000-8001-000000000099',"
    "  '2026-12-06 10:00', NULL, NULL);"
    "UPDATE vehicules SET datesuppression = now() WHERE id = '0190cccc-0000-7000-8003-000000000004';"
    "INSERT INTO facture (id, typex, codecat_id, numfact, datefact, codecli_id, ttc, codevehic_id, "
    "vehickilometre, "
    "reparation) VALUES"
    " ('0190cccc-0000-7000-8004-000000000001', 1, '0190cccc-0000-7000-8002-000000000001', 'R1', '2026-06-01',"
    "  '0190cccc-0000-7000-8001-000000000001', 100, '0190cccc-0000-7000-8003-000000000001', 1000, 'Vidange'),"
    " ('0190cccc-0000-7000-8004-000000000002', 1, '0190cccc-0000-7000-8002-000000000001', 'R2', '2026-09-01',"
    "  '0190cccc-0000-7000-8001-000000000001', 250, '0190cccc-0000-7000-8003-000000000001', 2000, 'Freins'),"
    " ('0190cccc-0000-7000-8004-000000000003', 1, '0190cccc-0000-7000-8002-000000000001', 'R3', '2026-11-01',"
    "  '0190cccc-0000-7000-8001-000000000001', 999, '0190cccc-0000-7000-8003-000000000001', 3000, 'Annulée');"
    "UPDATE facture SET datesuppression = now() WHERE id = '0190cccc-0000-7000-8004-000000000003';";

} // namespace VehiculesDonnees

-- Reservation slips of both stores for the reservations list: a running one of the Boufarik
-- depot, one of the central store whose expiry date has passed (its category cancels expired
-- reservations, so the list shows it dark red), and one already transformed into the delivery of
-- its category. Beside the running reservation of the central store (220). Fixed keys keep the
-- script idempotent.

-- the reservations' category cancels a reservation whose expiry date has passed
UPDATE catfacture SET annulreserv = true WHERE id = '0190a1b2-0070-7000-8001-000000000005' AND NOT annulreserv;

INSERT INTO facture (id, typex, codecat_id, numfact, datefact, dated3, codecli_id, mag_id, montantht, tva, ttc,
                     montantpaye, designation, codeperiode_id, accuserecept)
VALUES
    ('0190a1b2-0224-7000-8003-000000000001', 26, '0190a1b2-0070-7000-8001-000000000005', 'BR26/00004',
     '2026-12-18 10:00', '2027-01-17 10:00', '0190a1b2-0175-7000-8001-000000000001',
     '0190a1b2-0070-7000-8006-000000000002', 3000, 570, 3570, 0, 'Réservation dépôt Boufarik',
     '0190a1b2-0060-7000-8000-000000000001', true),
    ('0190a1b2-0224-7000-8003-000000000002', 26, '0190a1b2-0070-7000-8001-000000000005', 'BR26/00001',
     '2026-11-20 09:00', '2026-12-05 09:00', '0190a1b2-0175-7000-8001-000000000001',
     '0190a1b2-0070-7000-8006-000000000001', 1500, 285, 1785, 0, 'Réservation expirée',
     '0190a1b2-0060-7000-8000-000000000001', false),
    -- transformed: it is now the delivery of the reservation category's delivery category
    ('0190a1b2-0224-7000-8003-000000000003', 1, '0190a1b2-0070-7000-8001-000000000001', 'BR26/00002',
     '2026-12-10 16:00', '2026-12-24 09:00', '0190a1b2-0175-7000-8001-000000000001',
     '0190a1b2-0070-7000-8006-000000000001', 900, 171, 1071, 1071, 'Réservation livrée',
     '0190a1b2-0060-7000-8000-000000000001', false)
ON CONFLICT (id) DO NOTHING;

INSERT INTO listfacture (id, typex, codefact_id, codeperiode_id, codeart_id, mag_id, quantite, quantunite, prixuht,
                         montantht, nordre)
SELECT v.id::uuid, v.k, v.doc::uuid, '0190a1b2-0060-7000-8000-000000000001', v.art::uuid, v.mag::uuid, v.q, v.q,
       v.p, v.q * v.p, v.n
FROM (VALUES
    ('0190a1b2-0224-7000-8004-000000000001', 26, '0190a1b2-0224-7000-8003-000000000001',
     '0190a1b2-0085-7000-8002-000000000001', '0190a1b2-0070-7000-8006-000000000002', 10.0, 300.0, 1),
    ('0190a1b2-0224-7000-8004-000000000002', 26, '0190a1b2-0224-7000-8003-000000000002',
     '0190a1b2-0125-7000-800a-000000000001', '0190a1b2-0070-7000-8006-000000000001', 50.0, 30.0, 1),
    ('0190a1b2-0224-7000-8004-000000000003', 1, '0190a1b2-0224-7000-8003-000000000003',
     '0190a1b2-0085-7000-8002-000000000001', '0190a1b2-0070-7000-8006-000000000001', 3.0, 300.0, 1)
) AS v (id, k, doc, art, mag, q, p, n)
WHERE NOT EXISTS (SELECT 1 FROM listfacture l WHERE l.id = v.id::uuid);

-- A transfer script of the reservation import: it reads a CSV of reservations (client code;
-- article code; quantity; unit price; store tag; reference; days before expiry: the sample
-- sql/dossier/demo/bons_reservation_exemple.csv) and writes beside it the reception file of one
-- reservation per row, of the script's document category, in the current exercise.
INSERT INTO scripts (id, catfact_id, catcli_id, typex, titre, script, path)
VALUES ('0190a1b2-0224-7000-800f-000000000001', '0190a1b2-0070-7000-8001-000000000005',
        '0190a1b2-0070-7000-8005-000000000001', 0, 'Bons de réservation du siège (CSV)', $pas$
var
  FICHIERCSV, CODECATFACT: String;
  feuille: TKvSheet;
  cols: TStrings;
  sortie: TStringList;
  i: Integer;
  client, article, magasin, periode, jour, expiration, montant: String;

function Cle(ASql, AValeur: String): String;
var q: Integer;
begin
  Result := '';
  q := SQLPrepareRead(ASql);
  SqlSetParam(q, 'v', AValeur);
  SqlExecute(q);
  if not SqlEof(q) then
    Result := VarToStr(FieldByIndex(q, 0));
  SqlFree(q);
end;

begin
  Initvalue();
  feuille := TKvSheet.Create(FICHIERCSV, '');
  sortie := TStringList.Create;
  periode := Cle('select CAST(get_current_period_id() AS text) || :v', '');
  jour := Cle('select to_char(localtimestamp, ''DD/MM/YYYY HH24:MI:SS'') || :v', '');
  sortie.Add('TABLE=FACTURE,INSERT');
  sortie.Add('CHAMPS=typex;codecat_id;numfact;datefact;dated3;codecli_id;mag_id;codeperiode_id;montantht;ttc;designation');
  sortie.Add('TABLEDET=LISTFACTURE,CODEFACT_ID:ID');
  sortie.Add('CHAMPS=niv;codefact_id;typex;codeart_id;mag_id;codeperiode_id;quantite;quantunite;prixuht;montantht;nordre');
  for i := 1 to feuille.Count - 1 do
  begin
    cols := feuille.ligne[i];
    client := Cle('select CAST(id AS text) from client where codeclient = :v and datesuppression is null', cols[0]);
    article := Cle('select CAST(id AS text) from article where codearticle = :v and datesuppression is null', cols[1]);
    magasin := Cle('select CAST(id AS text) from magazin where tag = :v', cols[4]);
    expiration := Cle('select to_char(localtimestamp + make_interval(days => CAST(:v AS integer)), ''DD/MM/YYYY HH24:MI:SS'')', cols[6]);
    montant := Cle('select CAST(round(CAST(split_part(:v, ''*'', 1) AS numeric) * CAST(split_part(:v, ''*'', 2) AS numeric), 2) AS text)',
                   cols[2] + '*' + cols[3]);
    sortie.Add('26;' + CODECATFACT + ';IMP-' + cols[5] + ';' + jour + ';' + expiration + ';' + client + ';' +
               magasin + ';' + periode + ';' + montant + ';' + montant + ';Import ' + cols[5]);
    sortie.Add('X1;;26;' + article + ';' + magasin + ';' + periode + ';' + cols[2] + ';' + cols[2] + ';' +
               cols[3] + ';' + montant + ';1');
    sortie.Add('');
  end;
  feuille.Free;
  FICHIERCSV := Copy(FICHIERCSV, 1, Length(FICHIERCSV) - 4) + '_res.csv';
  sortie.SaveToFile(FICHIERCSV);
  sortie.Free;
end.
$pas$, NULL)
ON CONFLICT (id) DO NOTHING;

#pragma once
// A dossier for the pieces list and the batches: the posting models' dossier, plus an invoice of
// the sales category whose client has no auxiliary account (its preview has a line in error),
// and helpers that run the batch functions as the windows do (the ids and tokens as array
// literals) and read every row of an answer.

#include "accounting/ComptaJson.h"
#include "tests/accounting/ComptaModelesFixture.h"

#include <QtCore/QStringList>

class ComptaLotsDossierTest : public ComptaModelesDossierTest {
protected:
    static constexpr const char *ClientSansCompte = "0190a1b2-0c05-7000-8000-000000000001";
    static constexpr const char *FactureEnErreur = "0190a1b2-0c05-7000-8000-000000000002";

    void SetUp() override {
        ComptaModelesDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db->ExecuteDirect(
            QStringLiteral(
                "INSERT INTO client (id, typex, codeclient, raisonsociale, cpauxilier) VALUES"
                " ('%1', 1, '', 'Client de passage', '');"
                "INSERT INTO facture (id, typex, codecat_id, numfact, datefact, codecli_id, codeperiode_id,"
                " montantht, remise, tva, taxe, timbre, ttc) VALUES"
                " ('%2', 1, '%3', 'FV-0002', '2026-03-11', '%1', '%4', 100, 0, 19, 0, 0, 119);"
                "INSERT INTO listfacture (typex, codefact_id, nordre, quantite, montantht, tva, totaltva,"
                " codetva_id) VALUES (1, '%2', 1, 1, 100, 19, 19, '%5');")
                .arg(QLatin1String(ClientSansCompte), QLatin1String(FactureEnErreur), QLatin1String(CatVente),
                     QLatin1String(POuvert), QLatin1String(ModelesTva19)));
    }

    // Every row of a statement, its columns joined by '|' (a null as "∅").
    QStringList Lignes(const QString &ASql, const QList<std::pair<QString, QString>> &AParams = {}) {
        auto q = TKvPgSql::CreateWrite(ASql, true);
        for (const auto &[nom, valeur] : AParams)
            q->ParamByName(nom)->SetAsString(valeur);
        q->Execute();
        QStringList r;
        for (; !q->Eof(); q->Next()) {
            QStringList c;
            for (int i = 0; i < q->FieldCount(); ++i)
                c << (q->AsIsNull(i) ? QStringLiteral("∅") : q->AsString(i));
            r << c.join(u'|');
        }
        return r;
    }
    static QString Uuids(const QList<const char *> &AIds) {
        QList<TGUID> ids;
        for (const char *id : AIds)
            ids << G(id);
        return ComptaJson::TableauUuid(ids);
    }
    // The batch generation: "resultat|document|numero|message" per document.
    QStringList Generer(const QList<const char *> &ADocuments) {
        return Lignes(
            QStringLiteral("SELECT r->>'resultat', r->>'document', r->>'numero', r->>'message' FROM "
                           "public.compta_generer_brouillons(:m,:p,CAST(CAST(:d AS text) AS uuid[])) r"),
            {{"m", QLatin1String(Modele)}, {"p", QLatin1String(POuvert)}, {"d", Uuids(ADocuments)}});
    }
    // The id and token of the piece numbered ANumero.
    std::pair<QString, QString> Piece(const QString &ANumero) {
        const QStringList l =
            Lignes(QStringLiteral("SELECT id::text, version::text FROM comptapieces WHERE numero = :n"),
                   {{"n", ANumero}});
        if (l.isEmpty())
            return {};
        return {l[0].section(u'|', 0, 0), l[0].section(u'|', 1, 1)};
    }
    // A batch of pieces (ids and tokens) sent to AFonction (compta_supprimer_brouillons or
    // compta_valider_lot): "resultat|numero|message" per piece.
    QStringList Lot(const char *AFonction, const QList<std::pair<QString, QString>> &APieces) {
        QList<TGUID> ids;
        QStringList versions;
        for (const auto &[id, version] : APieces) {
            ids << TextToGuid(u'{' + id + u'}');
            versions << version;
        }
        return Lignes(QStringLiteral("SELECT r->>'resultat', r->>'numero', r->>'message' FROM public.%1(:p,"
                                     "CAST(CAST(:pieces AS text) AS uuid[]),CAST(CAST(:versions AS text) AS "
                                     "text[])) r")
                          .arg(QLatin1String(AFonction)),
                      {{"p", QLatin1String(POuvert)},
                       {"pieces", ComptaJson::TableauUuid(ids)},
                       {"versions", ComptaJson::TableauTextes(versions)}});
    }
};

#pragma once
// A dossier for the analytic follow-up: the plan fixture (periods, rights, empty plan), no
// production, and helpers that write accounts, validated or draft pieces and production records
// with their documents.

#include "tests/accounting/ComptaAnalytPlanFixture.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

class ComptaAnalytSuiviTest : public ComptaAnalytDossierTest {
protected:
    void SetUp() override {
        ComptaAnalytDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db->ExecuteDirect(QStringLiteral("DELETE FROM compta_prod_encours; DELETE FROM compta_analyt_budgets;"
                                         "DELETE FROM compta_piece_production; DELETE FROM facture_ordre_fab;"
                                         "DELETE FROM lien_production_fact; DELETE FROM production;"
                                         "DELETE FROM listfacture WHERE codefact_id IN (SELECT id FROM "
                                         "facture WHERE typex IN (9, 15, 33));"
                                         "DELETE FROM facture WHERE typex IN (9, 15, 33);"));
    }

    // An account of the chart (analytic unless told).
    void Compte(const char *ANumero, bool AAnalytique = true) {
        db->ExecuteDirect(
            QStringLiteral("INSERT INTO comptacomptes (cpnumero, libcompte, estanalytique) "
                           "VALUES ('%1', 'Compte %1', %2)")
                .arg(QLatin1String(ANumero), AAnalytique ? QStringLiteral("true") : QStringLiteral("false")));
    }
    // A journal of a kind; answers its id.
    QString Journal(const char *ACode, int AType) {
        return Valeur(QStringLiteral("INSERT INTO comptajournaux (codejournal, libelle, typex) VALUES "
                                     "('%1', 'Journal %1', %2) RETURNING id")
                          .arg(QLatin1String(ACode))
                          .arg(AType));
    }

    struct TLigne {
        const char *Compte;
        double Debit;
        double Credit;
    };
    // A piece of the open exercise dated ADate (validated unless told), its lines in order; answers
    // the ids of its entries.
    QStringList Piece(const char *ADate, const QList<TLigne> &ALignes, bool AValidee = true,
                      const QString &ADocument = QString()) {
        const QString piece = Valeur(
            QStringLiteral("INSERT INTO comptapieces (periode_id, numero, date_comptable, libelle, statut, "
                           "document_id) VALUES ('%1', 'P' || (SELECT count(*) + 1 FROM comptapieces), "
                           "'%2', 'Pièce', '%3', %4) RETURNING id")
                .arg(QLatin1String(POuvert), QLatin1String(ADate),
                     AValidee ? QStringLiteral("validee") : QStringLiteral("brouillon"),
                     ADocument.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(ADocument)));
        QStringList ids;
        int ordre = 0;
        for (const TLigne &l : ALignes)
            ids << Valeur(
                QStringLiteral("INSERT INTO comptaecritures (piece_id, ordre, compte, libelle, debit, "
                               "credit) VALUES ('%1', %2, '%3', 'Ligne %2', %4, %5) RETURNING id")
                    .arg(piece)
                    .arg(++ordre)
                    .arg(QLatin1String(l.Compte))
                    .arg(l.Debit)
                    .arg(l.Credit));
        return ids;
    }
    // Allocates an entry on an axis by the server function; answers its refusal (empty: done).
    QString Ventiler(const QString &AEcriture, const QString &AAxe, const QString &ALignes) {
        return Refus(QStringLiteral("SELECT public.compta_analyt_ventiler_ecriture('%1', '%2', '%3'::jsonb, "
                                    "'saisie', 'essai')")
                         .arg(AEcriture, AAxe, ALignes));
    }
    static QString LigneVentilation(const QString &ASection, const char *ADebit, const char *ACredit = "0") {
        return QStringLiteral(R"({"section_id":"%1","debit":"%2","credit":"%3"})")
            .arg(ASection, QLatin1String(ADebit), QLatin1String(ACredit));
    }

    // A production record of the open exercise made on ADate; answers its id.
    QString Production(const char *ANumero, const char *ADate) {
        return Valeur(
            QStringLiteral("INSERT INTO production (numprod, designation, dateprod, codeperiode_id) "
                           "VALUES ('%1', 'Production %1', '%2', '%3') RETURNING id")
                .arg(QLatin1String(ANumero), QLatin1String(ADate), QLatin1String(POuvert)));
    }
    // A document of kind AType dated ADate linked to a production record; answers its id.
    QString DocumentProduction(const QString &AProduction, int AType, const char *ADate,
                               double AMontant = 0) {
        const QString id = Valeur(
            QStringLiteral("INSERT INTO facture (typex, codeperiode_id, numfact, datefact, montantht) VALUES "
                           "(%1, '%2', 'D' || (SELECT count(*) + 1 FROM facture), '%3', %4) RETURNING id")
                .arg(AType)
                .arg(QLatin1String(POuvert), QLatin1String(ADate))
                .arg(AMontant));
        db->ExecuteDirect(QStringLiteral("INSERT INTO lien_production_fact (codeprod_id, codefact_id) VALUES "
                                         "('%1', '%2')")
                              .arg(AProduction, id));
        return id;
    }
    // A line of a production document: kind 9 a product, -9 a component consumed.
    void LigneProduction(const QString &ADocument, int AType, double AQuantite, double AMontant) {
        db->ExecuteDirect(QStringLiteral("INSERT INTO listfacture (typex, codefact_id, quantite, montantht) "
                                         "VALUES (%1, '%2', %3, %4)")
                              .arg(AType)
                              .arg(ADocument)
                              .arg(AQuantite)
                              .arg(AMontant));
    }
    // The manufacturing order whose production is the document ADocument, in a status (2 running,
    // 3 closed).
    void OrdreFabrication(const QString &ADocument, int AStatut) {
        const QString of = Valeur(
            QStringLiteral(
                "INSERT INTO facture (typex, codeperiode_id, numfact) VALUES (33, '%1', 'OF') RETURNING id")
                .arg(QLatin1String(POuvert)));
        db->ExecuteDirect(QStringLiteral("INSERT INTO facture_ordre_fab (facture_id, codeperiode_id, statut, "
                                         "codeprod_id) VALUES ('%1', '%2', %3, '%4')")
                              .arg(of, QLatin1String(POuvert))
                              .arg(AStatut)
                              .arg(ADocument));
    }
};

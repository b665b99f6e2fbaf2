#pragma once
// A dossier for lettering: the periods of ComptaDossierTest, sales, bank and miscellaneous
// operations journals, the lettrable accounts 411 and 401 beside 512, 700, 658 and 758, two
// customers, and helpers that post validated entries (each against the bank), documents and
// their links, and call the lettering functions as the window does.

#include "accounting/ComptaJson.h"
#include "data/KvPgErreurUtilisateur.h"
#include "data/KvPgSql.h"
#include "platform/Exception.h"
#include "platform/JsonFull.h"
#include "tests/accounting/ComptaFixture.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

class ComptaLettrageDossierTest : public ComptaDossierTest {
protected:
    static constexpr const char *JVente = "0190a1b2-0c09-7000-8000-000000000001";
    static constexpr const char *JBanque = "0190a1b2-0c09-7000-8000-000000000002";
    static constexpr const char *JOd = "0190a1b2-0c09-7000-8000-000000000005";

    void SetUp() override {
        ComptaDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db->ExecuteDirect(
            QStringLiteral(
                "DELETE FROM comptalettrages_ecritures; DELETE FROM comptalettrages;"
                "DELETE FROM comptalettrage_compteurs; DELETE FROM comptacompteurs;"
                "DELETE FROM lienfact; DELETE FROM facture WHERE numfact LIKE 'TL-%%';"
                "DELETE FROM client WHERE codeclient IN ('C1', 'C2');"
                "INSERT INTO comptajournaux (id, codejournal, libelle, typex, categorie, fmtpiece) VALUES"
                " ('%1', 'VT', 'Ventes', 1, 'Journal des ventes', 'VT-@yy/####'),"
                " ('%2', 'BQ', 'Banque', 3, 'Journal de banque', 'BQ-@yy/####'),"
                " ('%3', 'OD', 'Opérations diverses', 5, 'Opérations diverses', 'OD-@yy/####');"
                "INSERT INTO comptacomptes (cpnumero, libcompte, actif, estlettrable, estauxiliaire) VALUES"
                " ('411', 'Clients', true, true, true), ('401', 'Fournisseurs', true, true, true),"
                " ('512', 'Banque', true, false, false), ('700', 'Ventes', true, false, false),"
                " ('658', 'Charges diverses', true, false, false), ('758', 'Produits divers', true, false, "
                "false);"
                "INSERT INTO client (codeclient, raisonsociale, typex) VALUES ('C1', 'Alpha SARL', 1),"
                " ('C2', 'Beta EURL', 1);")
                .arg(QLatin1String(JVente), QLatin1String(JBanque), QLatin1String(JOd)));
    }

    // Posts a validated piece of the sales journal with the entry (account, auxiliary, debit,
    // credit) and its counterpart on the bank; answers the entry's id. ADocument ties the piece to
    // a document; AStatut 'brouillon' leaves it a draft.
    QString Ecriture(const char *ACompte, const char *AAuxiliaire, const char *ADebit, const char *ACredit,
                     const char *APeriode = POuvert, const char *ADate = "2026-03-10",
                     const QString &ADocument = {}, const char *AStatut = "validee") {
        ++FNumero;
        return Valeur(
            QStringLiteral(
                "WITH p AS (INSERT INTO comptapieces (periode_id, journal_id, numero, date_comptable, "
                "libelle, statut, document_id) VALUES ('%1', '%2', 'T-%3', '%4', 'Pièce %3', '%5', %6) "
                "RETURNING id), e AS (INSERT INTO comptaecritures (piece_id, ordre, compte, auxiliaire, "
                "libelle, debit, credit) SELECT p.id, 1, '%7', '%8', 'Ligne %3', %9, %10 FROM p "
                "RETURNING id, piece_id), b AS (INSERT INTO comptaecritures (piece_id, ordre, compte, "
                "libelle, debit, credit) SELECT e.piece_id, 2, '512', 'Banque', %10, %9 FROM e) "
                "SELECT id::text FROM e")
                .arg(QLatin1String(APeriode), QLatin1String(JVente))
                .arg(FNumero)
                .arg(QLatin1String(ADate), QLatin1String(AStatut),
                     ADocument.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + ADocument + u'\'',
                     QLatin1String(ACompte), QLatin1String(AAuxiliaire), QLatin1String(ADebit),
                     QLatin1String(ACredit)));
    }
    // A document (ATypex 1 an invoice, 13 a payment) numbered "TL-<n>"; answers its id.
    QString Document(int ATypex) {
        ++FNumero;
        return Valeur(QStringLiteral("INSERT INTO facture (typex, codeperiode_id, numfact) VALUES (%1, '%2', "
                                     "'TL-%3') RETURNING id::text")
                          .arg(ATypex)
                          .arg(QLatin1String(POuvert))
                          .arg(FNumero));
    }
    // The payment ARegl made from the invoice AFacture.
    void Lien(const QString &AFacture, const QString &AReglement) {
        db->ExecuteDirect(
            QStringLiteral("INSERT INTO lienfact (codefactcopie_id, codefactcolle_id, codeperiode_id) "
                           "VALUES ('%1', '%2', '%3')")
                .arg(AFacture, AReglement, QLatin1String(POuvert)));
    }

    // Runs a statement with ":name" parameters bound as texts and answers the first column of the
    // first row as text.
    QString Appeler(const QString &ASql, const QList<std::pair<QString, QString>> &AParams = {}) {
        auto q = TKvPgSql::CreateWrite(ASql, true);
        for (const auto &[nom, valeur] : AParams)
            q->ParamByName(nom)->SetAsString(valeur);
        q->Execute();
        return q->Eof() ? QString() : q->AsString(0);
    }
    QString Valeur(const QString &ASql) { return Appeler(ASql); }
    TJsonValue Json(const QString &ASql) { return ComptaJson::Lire(Valeur(ASql)); }
    // The message a statement is refused with, "<aucun>" when it runs.
    QString Refus(const QString &ASql) {
        try {
            Valeur(ASql);
        } catch (const Exception &e) {
            return MessageUtilisateur(e);
        }
        return QStringLiteral("<aucun>");
    }
    // The uuid[] literal of entry ids.
    static QString Ids(const QStringList &AIds) {
        return QStringLiteral("'{%1}'::uuid[]").arg(AIds.join(u','));
    }
    QString Lettrer(const QStringList &AIds) {
        return ComptaJson::Texte(
            Json(QStringLiteral("SELECT public.compta_lettrer(%1)::text").arg(Ids(AIds))), "code");
    }
    // The code of an entry's latest lettering, empty when none.
    QString Code(const QString &AEcriture) {
        return Valeur(QStringLiteral("SELECT coalesce((SELECT t.code FROM comptalettrages_ecritures le JOIN "
                                     "comptalettrages t ON t.id = le.lettrage_id WHERE le.ecriture_id = '%1' "
                                     "ORDER BY t.datecreation DESC, t.id DESC LIMIT 1), '')")
                          .arg(AEcriture));
    }

private:
    int FNumero = 0;
};

#pragma once
// A dossier for bank reconciliation: the periods of ComptaDossierTest, a bank journal and a
// miscellaneous one, the reconcilable bank account 512 (and 5121 inactive), 411, 627 and 44566,
// and helpers that post validated bank entries (each against 411), call the reconciliation
// functions as the window does and read what they stored.

#include "accounting/ComptaJson.h"
#include "data/KvPgErreurUtilisateur.h"
#include "data/KvPgSql.h"
#include "platform/Exception.h"
#include "platform/JsonFull.h"
#include "tests/accounting/ComptaFixture.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

class ComptaRapprochementDossierTest : public ComptaDossierTest {
protected:
    static constexpr const char *JBanqueRappro = "0190a1b2-0c10-7000-8000-000000000003";
    static constexpr const char *JOdRappro = "0190a1b2-0c10-7000-8000-000000000005";

    void SetUp() override {
        ComptaDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db->ExecuteDirect(
            QStringLiteral(
                "DELETE FROM comptareleves_ecritures; DELETE FROM comptareleves; DELETE FROM comptacompteurs;"
                "INSERT INTO comptajournaux (id, codejournal, libelle, typex, categorie, fmtpiece) VALUES"
                " ('%1', 'OD', 'Opérations diverses', 5, 'Opérations diverses', 'OD-@yy/####'),"
                " ('%2', 'BQ', 'Banque', 3, 'Journal de banque', 'BQ-@yy/####');"
                "INSERT INTO comptacomptes (cpnumero, libcompte, actif, estrapprochable) VALUES"
                " ('512', 'Banque BNA', true, true), ('5121', 'Banque fermée', false, true),"
                " ('411', 'Clients', true, false), ('627', 'Services bancaires', true, false),"
                " ('44566', 'TVA déductible', true, false);")
                .arg(QLatin1String(JOdRappro), QLatin1String(JBanqueRappro)));
    }

    // Posts a piece of the bank journal with the bank entry (debit, credit) on ACompte and its
    // counterpart on 411; answers the bank entry's id. AStatut 'brouillon' leaves it a draft.
    QString Mouvement(const char *ADebit, const char *ACredit, const char *ADate = "2026-03-10",
                      const char *APeriode = POuvert, const char *AStatut = "validee",
                      const char *ACompte = "512") {
        ++FNumeroRappro;
        return Valeur(
            QStringLiteral(
                "WITH p AS (INSERT INTO comptapieces (periode_id, journal_id, numero, date_comptable, "
                "libelle, statut) VALUES ('%1', '%2', 'R-%3', '%4', 'Mouvement %3', '%5') RETURNING id), "
                "e AS (INSERT INTO comptaecritures (piece_id, ordre, compte, libelle, debit, credit) "
                "SELECT p.id, 1, '%6', 'Banque %3', %7, %8 FROM p RETURNING id, piece_id), "
                "c AS (INSERT INTO comptaecritures (piece_id, ordre, compte, auxiliaire, libelle, debit, "
                "credit) SELECT e.piece_id, 2, '411', 'C1', 'Client', %8, %7 FROM e) "
                "SELECT id::text FROM e")
                .arg(QLatin1String(APeriode), QLatin1String(JBanqueRappro))
                .arg(FNumeroRappro)
                .arg(QLatin1String(ADate), QLatin1String(AStatut), QLatin1String(ACompte),
                     QLatin1String(ADebit), QLatin1String(ACredit)));
    }

    QString Valeur(const QString &ASql) {
        auto q = TKvPgSql::CreateWrite(ASql, true);
        q->Execute();
        return q->Eof() ? QString() : q->AsString(0);
    }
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
    static QString IdsRappro(const QStringList &AIds) {
        return QStringLiteral("'{%1}'::uuid[]").arg(AIds.join(u','));
    }
    // The state of 512 in the open exercise at ADate ("NULL": no limit) against ASolde.
    TJsonValue Etat(const char *ADate, const char *ASolde, const char *AFiltre = "toutes",
                    const char *APeriode = POuvert) {
        return Json(QStringLiteral("SELECT public.compta_rapproch_etat('%1', '512', %2, %3, '%4')::text")
                        .arg(QLatin1String(APeriode),
                             QLatin1String(ADate) == QLatin1String("NULL")
                                 ? QStringLiteral("NULL")
                                 : QStringLiteral("'%1'::date").arg(QLatin1String(ADate)),
                             QLatin1String(ASolde), QLatin1String(AFiltre)));
    }
    // The call of compta_rapproch_enregistrer on 512 for the statement AReference.
    static QString Enregistrer(const QString &AReference, const char *ADate, const char *ASolde,
                               const QStringList &AIds, bool AValider, const char *APeriode = POuvert) {
        return QStringLiteral(
                   "SELECT public.compta_rapproch_enregistrer('%1', '512', '%2', '%3', %4, %5, %6)::text")
            .arg(QLatin1String(APeriode), AReference, QLatin1String(ADate), QLatin1String(ASolde),
                 IdsRappro(AIds), AValider ? QStringLiteral("true") : QStringLiteral("false"));
    }
    static QString Depointer(const QStringList &AIds) {
        return QStringLiteral("SELECT public.compta_rapproch_depointer(%1)::text").arg(IdsRappro(AIds));
    }
    // The reference of the statement an entry is pointed on, empty when none.
    QString ReleveDe(const QString &AEcriture) {
        return Valeur(
            QStringLiteral("SELECT coalesce((SELECT r.reference FROM comptareleves_ecritures re JOIN "
                           "comptareleves r ON r.id = re.releve_id WHERE re.ecriture_id = '%1'), '')")
                .arg(AEcriture));
    }

private:
    int FNumeroRappro = 0;
};

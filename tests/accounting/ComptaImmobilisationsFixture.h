#pragma once
// A dossier for the fixed assets and the inventory works: the periods of ComptaDossierTest and
// next year's open exercise, a fixed-assets journal and a miscellaneous operations journal, the
// chart's asset accounts (2157 without its depreciation account, 2183 inactive), and helpers that record
// assets, read their plan and the lines of a piece, and call the functions.

#include "accounting/ComptaJson.h"
#include "data/KvPgErreurUtilisateur.h"
#include "data/KvPgSql.h"
#include "platform/Exception.h"
#include "platform/JsonFull.h"
#include "tests/accounting/ComptaFixture.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <ostream>

// Texts in failure messages as they read.
inline void PrintTo(const QString &ATexte, std::ostream *AFlux) {
    *AFlux << '"' << ATexte.toStdString() << '"';
}

class ComptaImmoDossierTest : public ComptaDossierTest {
protected:
    static constexpr const char *PSuivant = "0190a1b2-0c11-7000-8000-000000000001";
    static constexpr const char *JImmo = "0190a1b2-0c11-7000-8000-000000000009";
    static constexpr const char *JOd = "0190a1b2-0c11-7000-8000-000000000005";

    void SetUp() override {
        ComptaDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db->ExecuteDirect(
            QStringLiteral(
                "DELETE FROM comptaimmobilisations; DELETE FROM comptacompteurs;"
                "INSERT INTO comptacomptes (cpnumero, libcompte, actif) VALUES"
                " ('215', 'Installations techniques', true), ('2154', 'Matériel industriel', true),"
                " ('2157', 'Agencements du matériel', true), ('218', 'Autres immobilisations', true),"
                " ('2183', 'Matériel de bureau', false), ('2815', 'Amortissement 215', true),"
                " ('28154', 'Amortissement 2154', true), ('2818', 'Amortissement 218', true),"
                " ('681', 'Dotations aux amortissements', true);"
                "INSERT INTO periodeclotures (id, nom, datedeb, datefin, actif, compta_cloture) VALUES"
                " ('%1', 'Exercice 2027', '2027-01-01', '2027-12-31', false, false);"
                "INSERT INTO comptajournaux (id, codejournal, libelle, typex, categorie, fmtpiece) VALUES"
                " ('%2', 'IM', 'Immobilisations', 9, 'Journal des immobilisations', 'IM-@yy/####'),"
                " ('%3', 'OD', 'Opérations diverses', 5, 'Opérations diverses', 'OD-@yy/####');")
                .arg(QLatin1String(PSuivant), QLatin1String(JImmo), QLatin1String(JOd)));
    }

    // Runs a statement and answers the first column of the first row as text.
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
    // Records an asset as the window does; answers its id.
    QString Immo(const char *ACode, const char *ACompte, const char *AMiseEnService, const char *AValeur,
                 int ADuree, const char *AMode = "lineaire", const char *ACoeff = "NULL") {
        return ComptaJson::Texte(
            Json(QStringLiteral(
                     "SELECT public.compta_immo_enregistrer(NULL, '%1', 'Bien %1', '%2', NULL, '681', "
                     "'%3', '%3', %4, 0, %5, '%6', %7, NULL)::text")
                     .arg(QLatin1String(ACode), QLatin1String(ACompte), QLatin1String(AMiseEnService),
                          QLatin1String(AValeur))
                     .arg(ADuree)
                     .arg(QLatin1String(AMode), QLatin1String(ACoeff))),
            "id");
    }
    // The plan of an asset: "annee dotation taux" per year.
    QStringList Plan(const QString &AImmo) {
        return Valeur(
                   QStringLiteral("SELECT string_agg(annee || ' ' || dotation || ' ' || round(taux, 2), ',' "
                                  "ORDER BY annee) FROM comptaimmo_plan WHERE immo_id = '%1'")
                       .arg(AImmo))
            .split(u',');
    }
    // The lines of a piece: "compte D|C montant" in their order.
    QStringList Lignes(const QString &APiece) {
        return Valeur(QStringLiteral("SELECT string_agg(compte || CASE WHEN debit > 0 THEN ' D ' || debit "
                                     "ELSE ' C ' || credit END, ',' ORDER BY ordre) FROM comptaecritures "
                                     "WHERE piece_id = '%1'")
                          .arg(APiece))
            .split(u',');
    }
    // Whether a piece's debits equal its credits.
    bool Equilibree(const QString &APiece) {
        return Valeur(QStringLiteral("SELECT (sum(debit) = sum(credit))::text FROM "
                                     "comptaecritures WHERE piece_id = '%1'")
                          .arg(APiece)) == QLatin1String("true");
    }
    QString Dotations(const char *ADate, const char *APeriode = POuvert) {
        return QStringLiteral("SELECT public.compta_immo_generer_dotations('%1', '%2', NULL)::text")
            .arg(QLatin1String(APeriode), QLatin1String(ADate));
    }
};

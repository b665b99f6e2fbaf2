#pragma once
// A dossier for the manual entry: the accounting periods of ComptaDossierTest, a miscellaneous
// operations journal and a sales journal, a few accounts (one inactive), and helpers that call
// the entry's server functions as the window does and read back their answers.

#include "data/KvPgSql.h"
#include "tests/accounting/ComptaFixture.h"

#include <QtCore/QString>

class ComptaSaisieDossierTest : public ComptaDossierTest {
protected:
    static constexpr const char *JOd = "0190a1b2-0c03-7000-8000-000000000005";
    static constexpr const char *JVente = "0190a1b2-0c03-7000-8000-000000000001";

    void SetUp() override {
        ComptaDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db->ExecuteDirect(
            QStringLiteral(
                "DELETE FROM comptatrames; DELETE FROM comptacompteurs;"
                "INSERT INTO comptajournaux (id, codejournal, libelle, typex, categorie, fmtpiece) VALUES"
                " ('%1', 'VT', 'Ventes', 1, 'Journal des ventes', 'VT-@yy/####'),"
                " ('%2', 'OD', 'Opérations diverses', 5, 'Opérations diverses', 'OD-@yy/#####');"
                "INSERT INTO comptacomptes (cpnumero, libcompte, actif) VALUES"
                " ('512000', 'Banque', true), ('613000', 'Locations', true), ('401000', 'Fournisseurs', "
                "true),"
                " ('471000', 'Compte d''attente', false);")
                .arg(QLatin1String(JVente), QLatin1String(JOd)));
    }

    // Runs a statement with ":name" parameters bound as texts (the empty text as given) and
    // answers the first column of its first row as text.
    QString Appeler(const QString &ASql, const QList<std::pair<QString, QString>> &AParams = {}) {
        auto q = TKvPgSql::CreateWrite(ASql, true);
        for (const auto &[nom, valeur] : AParams)
            q->ParamByName(nom)->SetAsString(valeur);
        q->Execute();
        return q->Eof() ? QString() : q->AsString(0);
    }
    QString Valeur(const QString &ASql) { return Appeler(ASql); }
};

// Two balanced lines of 100.00: rent at the debit, the bank at the credit.
inline QString LignesLoyer(const char *ADebit = "100.00", const char *ACredit = "100.00") {
    return QStringLiteral(
               R"([{"compte":"613000","auxiliaire":"","libelle":"","debit":"%1","credit":"0.00"},)"
               R"({"compte":"512000","auxiliaire":"","libelle":"Banque","debit":"0.00","credit":"%2"}])")
        .arg(QLatin1String(ADebit), QLatin1String(ACredit));
}

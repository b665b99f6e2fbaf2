#pragma once
// A dossier for the accounting tests: three periods (the current open one, an older open one the
// group may not see, last year's with its accounting closed), the connected role as a user of
// one group whose rights document the tests rewrite, and the current period in the context. The
// users, their group and its rights are written as the dossier's administration (a user may not
// write them); the tests' own work runs on the user's connection `db`.

#include "data/KvPgDataBase.h"
#include "platform/Guid.h"
#include "tests/support/PgDossierTest.h"
#include "tests/support/PgTest.h"

#include <QtCore/QString>

// A text as an SQL literal (a role's name in a fixture's statement).
inline QString Litteral(const QString &ATexte) {
    QString t = ATexte;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

class ComptaDossierTest : public PgDossierTest {
protected:
    static constexpr const char *POuvert = "0190a1b2-0c01-7000-8000-000000000001";
    static constexpr const char *PCache = "0190a1b2-0c01-7000-8000-000000000002";
    static constexpr const char *PClos = "0190a1b2-0c01-7000-8000-000000000003";
    static constexpr const char *Groupe = "0190a1b2-0c01-7000-8001-000000000001";

    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ExecAdmin(QStringLiteral(
                      "DELETE FROM comptaecritures; DELETE FROM comptapieces; DELETE FROM comptajournaux;"
                      "DELETE FROM comptacomptes; DELETE FROM utilisateurs; DELETE FROM usergroups;"
                      "DELETE FROM periodeclotures;"
                      "INSERT INTO periodeclotures (id, nom, datedeb, datefin, actif, compta_cloture) VALUES"
                      " ('%1', 'Exercice 2026', '2026-01-01', '2026-12-31', true, false),"
                      " ('%2', 'Exercice 2024', '2024-01-01', '2024-12-31', false, false),"
                      " ('%3', 'Exercice 2025', '2025-01-01', '2025-12-31', false, true);"
                      "INSERT INTO usergroups (id, nom, access) VALUES ('%4', 'Comptables', '{}');"
                      "INSERT INTO utilisateurs (username, nom, usergroup_id) VALUES (%5, 'Essai', '%4');")
                      .arg(QLatin1String(POuvert), QLatin1String(PCache), QLatin1String(PClos),
                           QLatin1String(Groupe), Litteral(db->UserName())));
        db->ExecuteDirect(QStringLiteral("SELECT set_config('velmor.codeperiode', '%1', false)")
                              .arg(QLatin1String(POuvert)));
        Acces(QString());
    }

    // The group's rights document: the period 2024 hidden, AActions the "actions" member (an
    // object of action ids; empty: none forbidden).
    void Acces(const QString &AActions, bool AAdministrateur = false) {
        ExecAdmin(
            QStringLiteral(
                "UPDATE usergroups SET access = jsonb_build_object('exercice', "
                "jsonb_build_array(jsonb_build_object('uid', '%1', 'access', 0)), 'actions', '%2'::jsonb);"
                "UPDATE utilisateurs SET administrateur = %3;")
                .arg(QLatin1String(PCache), AActions.isEmpty() ? QStringLiteral("{}") : AActions,
                     AAdministrateur ? QStringLiteral("true") : QStringLiteral("false")));
    }
};

// A fixture's GUID written as text.
inline TGUID G(const char *ATexte) {
    return TextToGuid(QLatin1String(ATexte));
}

#include "reports/DataScriptRapport.h"

TDataScriptSql TDataScriptRap::Sql() const {
    static const TDataScriptSql s = ConstruireSqlFamille(
        TDataScriptFamille{"RAPPORT", "r", "LISTPARAMRAP", "coderap_id", "DRA_RAPPORT", "RAP####", false},
        QString(), QString(), QString(), QString(), true, QStringLiteral("CODETEMPFACT"));
    return s;
}

QString TDataScriptRap::GetFiltreFichier() const {
    return QStringLiteral("Modèles de rapport (*.fr3;*.fr4;*.fr5;*.fr6)|*.fr3;*.fr4;*.fr5;*.fr6|"
                          "Tous les fichiers (*.*)|*.*");
}

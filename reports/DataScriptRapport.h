#pragma once
// The report family of the stored models: table RAPPORT, its parameters in LISTPARAMRAP, its
// content as the report layer's bytes.

#include "reports/DataScript.h"

class TDataScriptRap : public TDataScript {
public:
    TDataScriptSql Sql() const override;
    QString GetTitleClass() const override { return QStringLiteral("Rapports"); }
    QString GetFiltreFichier() const override;
};

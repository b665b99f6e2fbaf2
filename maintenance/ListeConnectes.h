#pragma once
// The sessions connected to the dossier's database, the user's own included, as the dossier's
// function utilisateurs_connectes() reports them; read only. Each opening is a new window.

#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"

class TFrKvListeConnectes : public TFrBasekvSqlGrid {
    Q_OBJECT
public:
    explicit TFrKvListeConnectes(QWidget *aOwner);

    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
};

class TFoKvListeConnectes : public TFoBase {
public:
    explicit TFoKvListeConnectes(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
};

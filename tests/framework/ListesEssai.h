#pragma once
// Stand-ins of the third-party list and the document list of other areas, under their class
// names, registered once for the framework tests (DocsTest.cpp); a test answers them through
// RepondreAuDialogue. Their parameters keep every named field they are given.

#include "framework/FrBaseKvSqlGrid.h"
#include "tests/framework/FormesTestSupport.h"

#include <QtCore/QMap>
#include <QtCore/QVariant>

class TParamsListe : public TBasekvSqlGridInfoParams {
public:
    using TBasekvSqlGridInfoParams::TBasekvSqlGridInfoParams;
    void SetChamp(const QString &ANom, const QVariant &AValeur) override { Champs[ANom] = AValeur; }
    void assign(const TCustomInfoParams &info) override {
        TBasekvSqlGridInfoParams::assign(info);
        if (const auto *l = dynamic_cast<const TParamsListe *>(&info))
            Champs = l->Champs;
    }
    QMap<QString, QVariant> Champs;
};

class TFoKvListeClient : public TFoBase {
public:
    explicit TFoKvListeClient(QWidget *o) : TFoBase(o) {}
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TFrTest<TParamsListe>>();
    }
};

class TFoKvListeFactures : public TFoBase {
public:
    explicit TFoKvListeFactures(QWidget *o) : TFoBase(o) {}
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TFrTest<TParamsListe>>();
    }
};

inline TParamsListe *ParamsListe(TFoBase *AListe) {
    return dynamic_cast<TParamsListe *>(AListe->InfoParams());
}

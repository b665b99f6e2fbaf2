#pragma once
// The parameters of the lots list window, which the lines module opens through the window
// registry to choose a lot: the article and brand whose lots are listed; on confirmation Id is
// the chosen lot. The window registers itself with this parameters class.

#include "framework/FrBaseKvSqlGrid.h"
#include "platform/Guid.h"

class TListeLotsInfoParams : public TBasekvSqlGridInfoParams {
public:
    using TBasekvSqlGridInfoParams::TBasekvSqlGridInfoParams;
    // The window works on a copy of the parameters it is opened with.
    void assign(const TCustomInfoParams &info) override {
        TBasekvSqlGridInfoParams::assign(info);
        if (const auto *l = dynamic_cast<const TListeLotsInfoParams *>(&info)) {
            codeart = l->codeart;
            codemark = l->codemark;
        }
    }
    // One lots list at a time: an open one is brought forward.
    bool Compare(const TCustomInfoParams &) const override { return true; }
    // "codeart" and "codemark", as a TGUID or its text.
    void SetChamp(const QString &ANom, const QVariant &AValeur) override {
        TGUID TListeLotsInfoParams::*champ = nullptr;
        if (ANom.compare(QLatin1String("codeart"), Qt::CaseInsensitive) == 0)
            champ = &TListeLotsInfoParams::codeart;
        else if (ANom.compare(QLatin1String("codemark"), Qt::CaseInsensitive) == 0)
            champ = &TListeLotsInfoParams::codemark;
        if (!champ) {
            TBasekvSqlGridInfoParams::SetChamp(ANom, AValeur);
            return;
        }
        TGUID g;
        if (AValeur.metaType() == QMetaType::fromType<TGUID>())
            g = AValeur.value<TGUID>();
        else if (!TryTextToGuid(AValeur.toString().trimmed(), g))
            g = TGUID();
        this->*champ = g;
    }

    TGUID codeart;
    TGUID codemark;
};

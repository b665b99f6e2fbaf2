#pragma once
// The parameters of the lots list window, which the lines module opens through the window
// registry to choose a lot: the article and brand whose lots are listed; on confirmation Id is
// the chosen lot. The window registers itself with this parameters class.

#include "framework/InfoParams.h"
#include "platform/Guid.h"

class TListeLotsInfoParams : public TCustomInfoParams {
public:
    using TCustomInfoParams::TCustomInfoParams;
    // The window works on a copy of the parameters it is opened with.
    void assign(const TCustomInfoParams &info) override {
        TCustomInfoParams::assign(info);
        if (const auto *l = dynamic_cast<const TListeLotsInfoParams *>(&info)) {
            codeart = l->codeart;
            codemark = l->codemark;
        }
    }

    TGUID codeart;
    TGUID codemark;
};

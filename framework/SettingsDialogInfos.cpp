/*
 * Keeps a flat list of pages keyed by kind and sub-kind, filled through InscrirePage and searched
 * by execute when a page is wanted. Registration refuses a pair that is already taken, so a lookup
 * can stop at its first match.
 */
#include "framework/SettingsDialogInfos.h"

#include "platform/Exception.h"

#include <QtWidgets/QWidget>

#include <cstdio>
#include <cstdlib>
#include <memory>

void TSettingsDialogInfos::AddSetting(const TPageClasse &ADialogClass, TSettingDialogBox AtypeSettings,
                                      std::initializer_list<int> Atype) {
    // The explicit vector selects the other overload; passing the list on as it is would call this
    // one again.
    AddSetting(ADialogClass, AtypeSettings, std::vector<int>(Atype));
}

void TSettingsDialogInfos::AddSetting(const TPageClasse &ADialogClass, TSettingDialogBox AtypeSettings,
                                      const std::vector<int> &Atype) {
    const QString prefix = QStringLiteral("Erreur interne : Setting dialox box  existe déjà ");
    if (Atype.empty()) {
        if (FindSetting(AtypeSettings, 0) != -1)
            throw Exception(prefix + ADialogClass.ClassName);
        FItems.push_back({AtypeSettings, 0, ADialogClass});
        return;
    }
    for (int sub : Atype) {
        if (FindSetting(AtypeSettings, sub) != -1)
            throw Exception(prefix + ADialogClass.ClassName + QStringLiteral(" :") + QString::number(sub));
        FItems.push_back({AtypeSettings, sub, ADialogClass});
    }
}

int TSettingsDialogInfos::FindSetting(TSettingDialogBox AtypeSettings, int Atype) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].FtypeSettings == AtypeSettings && FItems[i].Ftype == Atype)
            return int(i);
    return -1;
}

TFrBaseFiche *TSettingsDialogInfos::execute(QWidget *Aform, TSettingDialogBox AtypeSettings, int Atype,
                                            const TGUID &Id) {
    // The pair must match exactly: a page registered under sub-kind 0 is not a fallback for
    // sub-kind 3.
    const int index = FindSetting(AtypeSettings, Atype);
    if (index == -1)
        return nullptr;
    // Freed when its preparation fails; handed to the caller otherwise.
    std::unique_ptr<TFrBaseFiche> page(FItems[size_t(index)].FDialogClass.Create(Aform));
    // Both values are set before CreateFrame so that the frame is built with its record and
    // sub-kind known.
    page->InfoParams()->SetId(Id);
    page->InfoParams()->SetTypeX(Atype); // the page's TypeXChange runs
    page->CreateFrame();
    return page.release();
}

TSettingsDialogInfos &SettingsDialogInfos() {
    // Built on the first call, so page units may register during static initialisation in any
    // order.
    static TSettingsDialogInfos *infos = new TSettingsDialogInfos; // lives until the process ends
    return *infos;
}

void InscrirePage(const TPageClasse &ADialogClass, TSettingDialogBox AtypeSettings,
                  std::initializer_list<int> Atype) {
    SettingsDialogInfos().AddSetting(ADialogClass, AtypeSettings, Atype);
}

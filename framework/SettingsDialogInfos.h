#pragma once
// The registry of settings pages: each page of the settings window is a record frame registered,
// in its unit's static initialisation, under a settings kind and, for pages serving several kinds
// of records, under each sub-kind. The settings window asks the registry for the page of a kind
// and sub-kind and places it in its own layout. Main thread only.

#include "framework/Formes.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"
#include "platform/Exception.h"
#include "platform/Guid.h"

#include <QtCore/QString>
#include <functional>
#include <initializer_list>
#include <type_traits>
#include <typeinfo>
#include <vector>

class QWidget;

enum TSettingDialogBox {
    TSD_NONE,
    TSD_ARTICLE,
    TSD_SOUSFAMART,
    TSD_TARIF,
    TSD_MARQUE,
    TSD_REMISEART,
    TSD_LISTEREMISEART,
    TSD_BAIL,
    TSD_TAXE,
    TSD_TIERS,
    TSD_DOCUMENT,
    TSD_LIAISONDOC,
    TSD_CATSTOCK,
    TSD_CATCOMPTETIERS,
    TSD_TRESOR,
    TSD_FLUXTRESOR,
    TSD_MODEREGLEMENT,
    TSD_MAGASIN,
    TSD_RAYONNAGE,
    TSD_EMPLOYEUR,
    TSD_CATPERSONEL,
    TSD_INFOENTREPRISE,
    TSD_CODEABARRES,
    TSD_PONTBASCUL,
    TSD_PARAMFENETRES,
    TSD_RaccDoc,
    TSD_EXERCICE,
    TSD_SESSIONCONTROL,
    TSD_PRODUCTION,
    TSD_EXECUTESCRIPT,
    TSD_FORMATSETTINGS,
    TSD_CATTVA,
    TSD_COMPTAJOURNAUX,
    TSD_ECRANTACTIL,
    TSD_AFFICHEPUB,
    TSD_COMPTACOMPTES,
    TSD_COMPTAMODELES,
    TSD_COMPTAANALYTIQUE,
    TSD_COMPTAASSISTANT,
    TSD_MOTIFABSENCE,
    TSD_PAIERUBRIQUE,
    TSD_PAIEMODELE,
    TSD_PAIECONSTANTE,
    TSD_PAIEBAREME,
    TSD_PAIEASSISTANT,
    TSD_PRODASSISTANT,
    TSD_COMMERCIALASSISTANT,
    TSD_ASSISTANTSHUB
};

// A page class as the registry sees it: a record frame class with its name for the messages.
// PageClasseOf<F>() makes it.
struct TPageClasse {
    QString ClassName;
    TFrBaseFicheClass Create;
    bool IsNull() const { return !Create; }
};

template <class F> TPageClasse PageClasseOf() {
    static_assert(std::is_base_of_v<TFrBaseFiche, F>, "a settings page is a record frame");
    return TPageClasse{NomDeClasse(typeid(F)), FrameClassOf<F>()};
}

// One registered page.
struct TSettingsDialogInfo {
    TSettingDialogBox FtypeSettings = TSD_NONE;
    int Ftype = 0; // sub-kind (a record kind), 0 for the kind as a whole
    TPageClasse FDialogClass;
};

class TSettingsDialogInfos {
public:
    // Registers a page for a kind, alone (no sub-kind: sub-kind 0) or once per sub-kind.
    void AddSetting(const TPageClasse &ADialogClass, TSettingDialogBox AtypeSettings,
                    std::initializer_list<int> Atype = {});
    void AddSetting(const TPageClasse &ADialogClass, TSettingDialogBox AtypeSettings,
                    const std::vector<int> &Atype);
    // Index of the entry of that kind and sub-kind, -1 when none.
    int FindSetting(TSettingDialogBox AtypeSettings, int Atype) const;
    // Creates the registered page owned by Aform (a host window hands it a copy of its
    // parameters), its parameters set to Id and the sub-kind; nullptr when no page is
    // registered. The caller places it and owns it.
    TFrBaseFiche *execute(QWidget *Aform, TSettingDialogBox AtypeSettings, int Atype, const TGUID &Id);

    int Count() const { return int(FItems.size()); }
    const TSettingsDialogInfo &Item(int i) const { return FItems[size_t(i)]; }

private:
    std::vector<TSettingsDialogInfo> FItems;
};

// The single registry, created on first use.
TSettingsDialogInfos &SettingsDialogInfos();

// Registers a settings page; raises on a conflict. Page units call it from their load-time
// registration (a static TInscription next to the page class).
void InscrirePage(const TPageClasse &ADialogClass, TSettingDialogBox AtypeSettings,
                  std::initializer_list<int> Atype = {});

#pragma once
// The editor of one custom dashboard source: a delivered source of the catalogue with a fixed
// turnover kind, number of days or filters (document categories, categories of third parties,
// salesmen, article families), saved in the dossier and then listed in the catalogue as "perso."
// followed by its code. A modal dialog opened by EditerSourcePersonnalisee; it writes only when
// the user saves. Main thread.

#include "dashboards/definition/TdbCatalogue.h"
#include "dashboards/engine/TdbSources.h"
#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <array>

class QLabel;
class QListWidget;
class TKvComboBox;
class TKvMemo;
class TKvSpinEdit;
class TKvTextEdit;
class TLayoutGroup;
class TLayoutItem;

// The code a title proposes: letters a to z and digits kept, A to Z lower-cased, the accented
// lower-case letters made plain, every run of other characters one "-" (none at the start), cut
// to 40 characters without a trailing "-".
QString CodeSourceDepuisTitre(const QString &ATitre);
// Whether a code may name a custom source.
bool CodeSourceValide(const QString &ACode);

class TTdbSourceInfoParams : public TCustomInfoParams {
public:
    explicit TTdbSourceInfoParams(IInfoParamsFrame *aFrame = nullptr) : TCustomInfoParams(aFrame) {}
    void assign(const TCustomInfoParams &info) override;
    // The custom source edited; an empty Id means a new one.
    TTdbVariante Variante;
};

class TFrKvTdbSource : public TFrBaseFiche {
public:
    static constexpr int NbFiltres = 4;

    explicit TFrKvTdbSource(QWidget *aOwner);

    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    bool SauverFiche() override;
    void BoutonCancel(TCloseAction &Action) override;

    TTdbSourceInfoParams *Params() const { return static_cast<TTdbSourceInfoParams *>(InfoParams()); }

    // Handlers (public so that tests drive them as the controls do).
    void CbSourcePropertiesEditValueChanged();
    void EdTitrePropertiesChange();
    void EdCodePropertiesChange();

    // State and controls, for the window and tests.
    const QList<TTdbSource> &Sources() const { return FSources; }
    const QList<TGUID> &Ids(int AFiltre) const { return FIds.at(size_t(AFiltre)); }
    bool CodeSaisi() const { return FCodeSaisi; }
    QLabel *LblAide() const { return FLblAide; }
    TKvComboBox *CbSource() const { return FCbSource; }
    QLabel *LblSource() const { return FLblSource; }
    TKvTextEdit *EdTitre() const { return FEdTitre; }
    TKvTextEdit *EdCode() const { return FEdCode; }
    TKvComboBox *CbDomaine() const { return FCbDomaine; }
    TKvMemo *MmDescription() const { return FMmDescription; }
    TKvComboBox *CbCa() const { return FCbCa; }
    TKvSpinEdit *EdJours() const { return FEdJours; }
    QListWidget *LstFiltre(int AFiltre) const { return FLstFiltres.at(size_t(AFiltre)); }
    TLayoutGroup *GrpReglages() const { return FGrpReglages; }
    TLayoutGroup *GrpFiltres() const { return FGrpFiltres; }
    // The layout item of a control (its caption and visibility).
    TLayoutItem *ItemDe(const QWidget *AControle) const;

private:
    void AfficherSource(const TTdbVariante &AValeurs);
    // A refused save: the warning, the focus on the control, the window kept open.
    bool Refuser(const QString &AMessage, QWidget *AControle);

    QList<TTdbSource> FSources;
    std::array<QList<TGUID>, NbFiltres> FIds;
    bool FCodeSaisi = false;
    bool FChargement = false;
    bool FCodeParTitre = false;

    QLabel *FLblAide = nullptr;
    TKvComboBox *FCbSource = nullptr;
    QLabel *FLblSource = nullptr;
    TKvTextEdit *FEdTitre = nullptr;
    TKvTextEdit *FEdCode = nullptr;
    TKvComboBox *FCbDomaine = nullptr;
    TKvMemo *FMmDescription = nullptr;
    TKvComboBox *FCbCa = nullptr;
    TKvSpinEdit *FEdJours = nullptr;
    std::array<QListWidget *, NbFiltres> FLstFiltres{};
    TLayoutGroup *FGrpReglages = nullptr;
    TLayoutGroup *FGrpFiltres = nullptr;
};

class TFoKvTdbSource : public TFoBase {
public:
    explicit TFoKvTdbSource(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
    TFrKvTdbSource *SourceFrame() { return static_cast<TFrKvTdbSource *>(GetFrame()); }
};

// Opens the editor on AVariante; true when the user saved it, AVariante then holding what was
// saved with the id the dossier gave. Cancelling leaves AVariante untouched.
bool EditerSourcePersonnalisee(TTdbVariante &AVariante);

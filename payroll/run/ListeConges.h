#pragma once
// The leave counters ("Congés du personnel"): the paid-leave counters of the employees at a
// reference day, read from the dossier function rh_conges_soldes and filtered by employer, staff
// category and state. It opens an employee's file and closes an employer's leave reference
// period (rh_conges_cloturer_periode), which freezes the days carried over and lost.

#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"

#include <QtCore/QList>
#include <optional>

class QLabel;
class QPushButton;
class TKvComboBox;
class TKvDateEdit;

class TListeCongesInfoParams : public TBasekvSqlGridInfoParams {
public:
    explicit TListeCongesInfoParams(IInfoParamsFrame *aFrame = nullptr);
    void assign(const TCustomInfoParams &info) override;
    // What other screens preset by name: "au" (a day, its time kept), "employeur", "categorie"
    // (GUIDs or their text) and "etat".
    void SetChamp(const QString &ANom, const QVariant &AValeur) override;

    // The reference day of the counters.
    TDateTime Au;
    // Empty: every employer, every staff category.
    TGUID Employeur;
    TGUID Categorie;
    // "P" present, "S" gone, "T" all.
    QString Etat = QStringLiteral("P");
};

// What the user typed for a closing's carry-over ceiling: empty gives no ceiling (the employer's
// applies), a number at or above zero gives it, anything else is refused.
struct TPlafondReport {
    bool Valide = false;
    std::optional<double> Valeur;
};
TPlafondReport LirePlafondReport(const QString &ATexte);

class TFrKvListeConges : public TFrBasekvSqlGrid {
    Q_OBJECT
public:
    explicit TFrKvListeConges(QWidget *aOwner);

    TListeCongesInfoParams *GetInfoParams() const {
        return static_cast<TListeCongesInfoParams *>(FInfo.get());
    }

    QString GetTitleNode() override { return QString::fromUtf8("Congés"); }
    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    void InscrireNotifications() override;
    void AppliquerLectureSeule(bool Value) override;
    void BoutonCancel(TCloseAction &Action) override;
    void StockerFiltres(bool ARestore) override;
    void LoadParams() override;
    bool OuvrirEnregistrement(int AButton) override;

    // Handlers.
    void FiltreModifie();
    void DossierClick();
    void CloturerPeriodeClick();

    // The JSON object the list function receives, built from the parameters.
    static QString ParametreListe(const TListeCongesInfoParams &AInfo);

    TKvDateEdit *edAu() const { return FedAu; }
    TKvComboBox *cbEmployeur() const { return FcbEmployeur; }
    TKvComboBox *cbCategorie() const { return FcbCategorie; }
    TKvComboBox *cbEtat() const { return FcbEtat; }
    QPushButton *btDossier() const { return FbtDossier; }
    QPushButton *btCloturerPeriode() const { return FbtCloturerPeriode; }
    QLabel *lbEtat() const { return FlbEtat; }
    const QList<TGUID> &Employeurs() const { return FEmployeurs; }
    const QList<TGUID> &Categories() const { return FCategories; }
    // The layout item of the closing button (hidden from those who may not close).
    TLayoutItem *ItemCloturer() const { return FItmCloturer; }

private:
    void ChargerFiltres();
    void LireFiltres();

    QList<TGUID> FEmployeurs;
    QList<TGUID> FCategories;
    bool FMajFiltres = false;
    TKvDateEdit *FedAu = nullptr;
    TKvComboBox *FcbEmployeur = nullptr;
    TKvComboBox *FcbCategorie = nullptr;
    TKvComboBox *FcbEtat = nullptr;
    QPushButton *FbtDossier = nullptr;
    QPushButton *FbtCloturerPeriode = nullptr;
    TLayoutItem *FItmCloturer = nullptr;
    QLabel *FlbEtat = nullptr;
};

class TFoKvListeConges : public TFoBase {
public:
    explicit TFoKvListeConges(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
    TFrKvListeConges *Frame() { return dynamic_cast<TFrKvListeConges *>(GetFrame()); }

protected:
    void FormCreate() override;
};

#pragma once
// The employee list ("Employés"): one row per third party of kind 7 with its file's current
// contract, read from the dossier function rh_liste_employes and filtered by employer, staff
// category and state (present, gone, without file, all). It opens an employee's file, or a new
// file for a third party without one, and creates new employees.

#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <memory>

class QLabel;
class QPushButton;
class TKvComboBox;
class TKvPgSql;

class TListeEmployesInfoParams : public TBasekvSqlGridInfoParams {
public:
    explicit TListeEmployesInfoParams(IInfoParamsFrame *aFrame = nullptr);
    void assign(const TCustomInfoParams &info) override;
    // What other screens preset by name: "employeur" and "categorie" (GUIDs or their text), "etat".
    void SetChamp(const QString &ANom, const QVariant &AValeur) override;

    // Empty: every employer, every staff category.
    TGUID Employeur;
    TGUID Categorie;
    // "P" present, "S" gone, "D" without file, "T" all.
    QString Etat = QStringLiteral("P");
};

// What the list reads before its frame is built, in one round trip, and its statement sent ahead:
// the server computes the rows while the window builds.
struct TListeEmployesAnticipee {
    TLecturesListe Lectures;
    QList<QPair<TGUID, QString>> Employeurs, Categories;
    std::unique_ptr<TKvPgSql> Liste;
    TListeEmployesAnticipee();
    ~TListeEmployesAnticipee();
};

class TFrKvListeEmployes : public TFrBasekvSqlGrid {
    Q_OBJECT
public:
    explicit TFrKvListeEmployes(QWidget *aOwner);

    TListeEmployesInfoParams *GetInfoParams() const {
        return static_cast<TListeEmployesInfoParams *>(FInfo.get());
    }

    QString GetTitleNode() override { return QString::fromUtf8("Employés"); }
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
    void NouveauClick();

    // The JSON object the list function receives, built from the parameters.
    QString ParametreListe() const;
    static QString ParametreListe(const TListeEmployesInfoParams &AInfo);

    // Reads ahead for a window about to be built on AInfo; nullptr when the dossier is busy or a
    // read failed (the frame then reads as usual and reports the failure there).
    static std::unique_ptr<TListeEmployesAnticipee> Anticiper(const TListeEmployesInfoParams &AInfo);
    void SetAnticipation(std::unique_ptr<TListeEmployesAnticipee> AAnticipation);

    TKvComboBox *cbEmployeur() const { return FcbEmployeur; }
    TKvComboBox *cbCategorie() const { return FcbCategorie; }
    TKvComboBox *cbEtat() const { return FcbEtat; }
    QPushButton *btNouveau() const { return FbtNouveau; }
    QPushButton *btDossier() const { return FbtDossier; }
    QLabel *lbEtat() const { return FlbEtat; }
    const QList<TGUID> &Employeurs() const { return FEmployeurs; }
    const QList<TGUID> &Categories() const { return FCategories; }

private:
    void RemplirFiltres();
    void LireFiltres();

    QList<TGUID> FEmployeurs;
    QList<TGUID> FCategories;
    bool FMajFiltres = false;
    std::unique_ptr<TListeEmployesAnticipee> FAnticipation;
    TKvComboBox *FcbEmployeur = nullptr;
    TKvComboBox *FcbCategorie = nullptr;
    TKvComboBox *FcbEtat = nullptr;
    QPushButton *FbtNouveau = nullptr;
    QPushButton *FbtDossier = nullptr;
    QLabel *FlbEtat = nullptr;
};

class TFoKvListeEmployes : public TFoBase {
public:
    explicit TFoKvListeEmployes(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;

protected:
    void Loaded() override;
};

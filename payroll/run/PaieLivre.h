#pragma once
// The pay book ("Livre de paie"): every line of every pay slip of a range of months, for one
// employer or all, read from the dossier function paie_livre. The user groups and totals it in
// the grid, opens the slip of a line in the pay slip editor and previews the slips of the whole
// list.

#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"

#include <QtCore/QList>

class QLabel;
class QPushButton;
class TKvComboBox;
class TKvDateEdit;

class TPaieLivreInfoParams : public TBasekvSqlGridInfoParams {
public:
    explicit TPaieLivreInfoParams(IInfoParamsFrame *aFrame = nullptr);
    void assign(const TCustomInfoParams &info) override;
    // What the HR guide presets: "du", "au" (a date of the month), "mois" (both) and "employeur"
    // (a GUID or its text).
    void SetChamp(const QString &ANom, const QVariant &AValeur) override;

    // First days of the first and last months of the range.
    TDateTime Du;
    TDateTime Au;
    // Empty: every employer.
    TGUID Employeur;
};

class TFrKvPaieLivre : public TFrBasekvSqlGrid {
    Q_OBJECT
public:
    explicit TFrKvPaieLivre(QWidget *aOwner);

    TPaieLivreInfoParams *GetInfoParams() const { return static_cast<TPaieLivreInfoParams *>(FInfo.get()); }

    QString GetTitleNode() override { return QStringLiteral("Livre de paie"); }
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
    void OuvrirClick();
    void BulletinsClick();

    // The JSON object the list function receives, built from the parameters.
    static QString ParametreListe(const TPaieLivreInfoParams &AInfo);
    // The distinct slips of every record of the list, in record order, whatever the grid shows.
    QList<TGUID> FichesDeLaListe() const;

    TKvDateEdit *edDu() const { return FedDu; }
    TKvDateEdit *edAu() const { return FedAu; }
    TKvComboBox *cbEmployeur() const { return FcbEmployeur; }
    QPushButton *btOuvrir() const { return FbtOuvrir; }
    QPushButton *btBulletins() const { return FbtBulletins; }
    QLabel *lbEtat() const { return FlbEtat; }
    const QList<TGUID> &Employeurs() const { return FEmployeurs; }

private:
    void ChargerFiltres();
    void LireFiltres();

    QList<TGUID> FEmployeurs;
    bool FMajFiltres = false;
    TKvDateEdit *FedDu = nullptr;
    TKvDateEdit *FedAu = nullptr;
    TKvComboBox *FcbEmployeur = nullptr;
    QPushButton *FbtOuvrir = nullptr;
    QPushButton *FbtBulletins = nullptr;
    QLabel *FlbEtat = nullptr;
};

class TFoKvPaieLivre : public TFoBase {
public:
    explicit TFoKvPaieLivre(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
    TFrKvPaieLivre *Frame() { return dynamic_cast<TFrKvPaieLivre *>(GetFrame()); }

protected:
    void FormCreate() override;
};

#pragma once
// The pay slip editor: the window in which a document of kind 20 opens. It shows the slip's
// employee, employer, month, model and totals (read with what was paid on it), the computed lines
// and the variable items entered for the month, which the pay model's formulas read. Saving the
// entries leaves the computed lines as they are; "Enregistrer et recalculer" saves, then has the
// dossier compute the slip again. A slip is read-only when its document or its employer's month
// is locked.

#include "data/KvPgDataSet.h"
#include "framework/FrBaseFiche.h"
#include "framework/documents/FoBaseDocument.h"

#include <memory>

class QLabel;
class QPushButton;
class TGridDataSetSource;
class TGridTableView;
class TKvPgSql;
class TLayoutGroup;
class TDocInfoParams;

class TFrKvPaieFiche : public TFrBaseFiche {
public:
    explicit TFrKvPaieFiche(QWidget *aOwner);
    ~TFrKvPaieFiche() override;

    TDocInfoParams *GetInfoParams() const;

    TKvPgDataSet *GetDataSet() override { return &FSaisies; }
    QString GetTitleNode() override;
    void InitComponent() override;
    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    bool SauverFiche() override;

    // Handlers.
    void SaisiesAfterInsert();
    void SaisiesBeforePost();
    void RecalculerClick();
    void BulletinClick();

    // An amount of the header as shown: the application's format, the fixed text "0,00" for a
    // null one.
    static QString MontantTexte(const TKvPgSql &AQ, const QString &AChamp);

    bool Verrou() const { return FVerrou; }
    const QString &Nom() const { return FNom; }
    TKvPgDataSet &Lignes() { return FLignes; }
    TKvPgDataSet &Saisies() { return FSaisies; }
    TKvPgDataSet &Rubriques() { return FRubriques; }
    TGridTableView *ViewLignes() const { return FViewLignes; }
    TGridTableView *ViewSaisies() const { return FViewSaisies; }
    TLayoutGroup *Onglets() const { return FOnglets; }
    QLabel *lbSalarie() const { return FlbSalarie; }
    QLabel *lbInfos() const { return FlbInfos; }
    QLabel *lbTotaux() const { return FlbTotaux; }
    QLabel *lbEtat() const { return FlbEtat; }
    QLabel *lbAideSaisies() const { return FlbAideSaisies; }
    QPushButton *btRecalculer() const { return FbtRecalculer; }
    QPushButton *btBulletin() const { return FbtBulletin; }

private:
    void Construire();
    void ChargerEntete();
    void AppliquerVerrou();
    void RemplirRubriques();
    TGUID DocumentId() const;

    TKvPgDataSet FLignes, FSaisies, FRubriques;
    TDataSource FSrcLignes, FSrcSaisies;
    std::unique_ptr<TGridDataSetSource> FSourceLignes, FSourceSaisies;
    bool FVerrou = false;
    QString FNom;
    TLayoutGroup *FOnglets = nullptr;
    TGridTableView *FViewLignes = nullptr;
    TGridTableView *FViewSaisies = nullptr;
    QLabel *FlbSalarie = nullptr;
    QLabel *FlbInfos = nullptr;
    QLabel *FlbTotaux = nullptr;
    QLabel *FlbEtat = nullptr;
    QLabel *FlbAideSaisies = nullptr;
    QPushButton *FbtRecalculer = nullptr;
    QPushButton *FbtBulletin = nullptr;
};

class TFoKvPaieFiche : public TfoCustomDocument {
public:
    explicit TFoKvPaieFiche(QWidget *AOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override;
    TFrKvPaieFiche *Frame() { return dynamic_cast<TFrKvPaieFiche *>(GetFrame()); }
};

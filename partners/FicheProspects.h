#pragma once
// The record of one prospection tour (PROSPECVENTE): its name, observation and whether its
// clients are visited in a fixed order, with the clients of the tour (LISTEPROSPECVENTE) in a
// grid the frame fills and writes back itself. Clients are chosen several at once in the
// third-party list, removed, and ordered by dragging rows while the visit order is used. The
// header and the client rows are saved, and deleted, in one transaction. The window is modal.

#include "data/KvPgDataSet.h"
#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QVariant>
#include <vector>

class QPushButton;
class TKv7PgSqlGridView;
class TKvCheckBox;
class TKvTextEdit;

// The rights of the prospection windows are the group's rights on clients.
class TFicheProspectsInfoParams : public TCustomInfoParams {
public:
    explicit TFicheProspectsInfoParams(IInfoParamsFrame *aFrame = nullptr);
    void assign(const TCustomInfoParams &info) override;
    // Looked up even without a category: the windows have none.
    void GetAccAuto() const override;
    // A tour not yet written is never read-only: the right to add is enough to fill it.
    bool GetIsNewDoc() const override { return FId.IsEmpty(); }

    TGUID CodeClient;
};

class TFrKvFicheProspects : public TFrBaseFiche {
public:
    // The grid's columns, in the order of their item index.
    enum TColonne {
        colId,
        colCodeProspec,
        colCodeCli,
        colNordre,
        colCodeClient,
        colRaisonSociale,
        colAdresse,
        colVille,
        colTel,
        colSoldeActuel,
        colDateCreation,
        colDateModif,
        colCommune,
        colActivite,
        colSegmentation,
        colGpsLatitude,
        colGpsLongitude,
        colNombre
    };

    explicit TFrKvFicheProspects(QWidget *aOwner);
    ~TFrKvFicheProspects() override;

    TFicheProspectsInfoParams *InfoParams() const {
        return static_cast<TFicheProspectsInfoParams *>(TFrBaseFiche::InfoParams());
    }

    TKvPgDataSet *GetDataSet() override { return &FProspect; }
    void InitComponent() override;
    void CreateFrame() override;
    int VersionDisposition() const override { return 1; }
    QString GetTitleForm() override;
    QString GetTitleNode() override { return QStringLiteral("Fiche prospection"); }
    void LectureSeuleChange(bool AReadOnly) override;
    void TypeXChange() override;
    bool isEmpty() const override;
    bool AjouterFiche() override;
    bool SupprimerFiche() override;
    bool SauverFiche() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;

    // "Ajouter": the tour on screen is saved, then a blank one is shown.
    void AjoutProspect();
    void btAjouterClientsClick();
    void btSuppClientsClick();
    void CheckOrdreChange();
    // Row drag: whether the row ATarget takes the focused row, and the move itself.
    bool ViewDragOver(int ATarget) const;
    void ViewDragDrop(int ATarget);

    bool ListModified() const { return FListModified; }
    TKvPgDataSet &Prospect() { return FProspect; }
    TKvTextEdit *txProspect() const { return FtxProspect; }
    TKvTextEdit *txObservation() const { return FtxObservation; }
    TKvCheckBox *CheckOrdre() const { return FCheckOrdre; }
    TKv7PgSqlGridView *View() const { return FView; }
    QPushButton *btAjouterClients() const { return FbtAjouterClients; }
    QPushButton *btSuppClients() const { return FbtSuppClients; }
    QVariant Valeur(int ARecord, TColonne AColonne) const;

protected:
    // The third-party list as a chooser of several clients; false when the user gave up.
    virtual bool ChoisirClients(QList<TGUID> &AClients);
    // Rows dragged with the mouse in the grid's viewport.
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    using TLigne = std::vector<QVariant>;

    void Construire();
    void ChargerClients(const TGUID &ATournee);
    bool VerifierNom();
    // Writes the client rows of the tour; answers the ids given to new rows, by record.
    std::vector<std::pair<int, TGUID>> EnregistrerClients(const TGUID &ATournee);
    void SupprimerClientsTournee(const TGUID &ATournee);
    bool OrdreUtilise() const;
    void AfficherOrdre();
    void Renumeroter();
    std::vector<TLigne> Lignes() const;
    void RemplacerLignes(const std::vector<TLigne> &ALignes);
    void MarquerListeModifiee();
    // The record under a point of the grid's viewport, -1 off the data rows.
    int RecordSous(const QPoint &APos) const;

    TKvPgDataSet FProspect;
    TDataSource FSrcProspect;
    TKvTextEdit *FtxProspect = nullptr;
    TKvTextEdit *FtxObservation = nullptr;
    TKvCheckBox *FCheckOrdre = nullptr;
    TKv7PgSqlGridView *FView = nullptr;
    QPushButton *FbtAjouterClients = nullptr;
    QPushButton *FbtSuppClients = nullptr;
    bool FListModified = false;
    // Row drag: where the left button went down on a data row, and whether the drag started.
    QPoint FDebutGlisser;
    bool FGlisserPossible = false;
    bool FGlisserEnCours = false;
};

class TFoKvFicheProspects : public TFoBase {
public:
    explicit TFoKvFicheProspects(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
    TFrKvFicheProspects *FicheFrame() { return static_cast<TFrKvFicheProspects *>(GetFrame()); }
    QPushButton *bKvdd() const { return FbKvdd; }
    QPushButton *bdDel() const { return FbdDel; }

private:
    QPushButton *FbKvdd;
    QPushButton *FbdDel;
};

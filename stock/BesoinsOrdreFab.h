#pragma once
// The material needs of one manufacturing order ("Contrôle de disponibilité matières"): for each
// material the order consumes, what is planned, consumed and left, the stock of the material
// store and of every store, the shortages with their estimated cost and an availability status,
// as the dossier function of_besoins_matieres computes them. The user picks the material store,
// may keep the shortages only, opens a material's stock card, and turns the shortages into a new
// supplier order (global shortages) or store cession (materials another store can supply), left
// open for the user to complete and save.

#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"
#include "framework/FrameRoutines.h"

#include <QtCore/QList>
#include <QtCore/QStringList>
#include <functional>
#include <memory>
#include <optional>

class QPushButton;
class TfoCustomDocument;
class TKvCheckBox;
class TKvComboBox;
class TKvPgSql;
class TKvTextEdit;
class TDocInfoParams;

// One line of a document to generate: a material and its quantity.
struct TLigneBesoin {
    TGUID CodeArt;
    double Quantite = 0;
};

// The order's number, date and label, and the material store it consumes from (that of its
// first material line, else its own).
struct TEnteteOF {
    QString Numero;
    TDateTime Date = 0;
    QString Libelle;
    TGUID MagMat;
};

// What the window reads before its widgets are built: the order's header, the stores, the list's
// own settings and rules, and the needs in the header's material store, sent to the server, which
// computes them while the window builds and shows.
struct TBesoinsAnticipes {
    TGUID Ordre;
    std::optional<TEnteteOF> Entete;
    std::optional<TLignesListe> Magasins;
    TLecturesListe Lectures;
    std::unique_ptr<TKvPgSql> Besoins;
    TBesoinsAnticipes();
    ~TBesoinsAnticipes();
};

class TFrKvBesoinsOrdreFab : public TFrBasekvSqlGrid {
    Q_OBJECT
public:
    // A shortage counts above this quantity; below, it is rounding noise.
    static constexpr double SeuilManquant = 0.000001;

    explicit TFrKvBesoinsOrdreFab(QWidget *aOwner);
    ~TFrKvBesoinsOrdreFab() override;

    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBasekvSqlGrid::Actualiser;
    void LoadParams() override;
    bool OuvrirEnregistrement(int AButton) override;
    void MasquerAchat() override;

    // The order's header, nothing for an order that is not there (or deleted); also in two
    // steps, to read it with others: the statement, then the header.
    static std::optional<TEnteteOF> LireEnteteOF(const TGUID &AOrdre);
    static std::unique_ptr<TKvPgSql> RequeteEnteteOF(const TGUID &AOrdre);
    static std::optional<TEnteteOF> EnteteDe(const TKvPgSql &AExecutee);
    // Reads what the frame reads on AInfo and sends the needs of its order; nullptr without a
    // dossier connection free of any transaction.
    static std::unique_ptr<TBesoinsAnticipes> Anticiper(const TBasekvSqlGridInfoParams &AInfo);
    // Given between the frame's construction and its creation, used by the first filling.
    void SetAnticipation(std::unique_ptr<TBesoinsAnticipes> AAnticipation);

    // The order's header into the header fields, and its material store.
    void ChargerEnteteOF();
    void RemplirMagasinMatieres();
    // With "Manquants uniquement", only the materials whose status is not "OK".
    void AppliquerFiltreManquants();
    // The lines of a document to generate: the selected rows in selection order, else the rows
    // shown (for a cession only those in status "TRANSFERT"); the global or the store shortage.
    QList<TLigneBesoin> CollecterBesoins(bool AGlobal);
    // The document category of kind ATypeX to generate: the only one, or the one the user
    // chooses; empty when there is none (after a warning) or the user cancels.
    TGUID ChoisirCategorieDocument(int ATypeX, const QString &ATitre);
    void GenererDocumentAppro(int ATypeX, bool AGlobal);
    // The choice among several categories: a small dialog titled ATitre listing ANoms, the first
    // one selected; answers the index chosen, -1 when cancelled.
    static int ChoisirDansListe(QWidget *AParent, const QString &ATitre, const QStringList &ANoms);

    // Handlers (public for the tests).
    void MagasinMatPropertiesEditValueChanged();
    void ChkManquantsSeulsPropertiesEditValueChanged();
    void btGenererCmdFouClick();
    void btGenererTransfertClick();
    void viewCustomDrawCell(TGridCellDrawInfo &ACell);

    // Components.
    TKvTextEdit *NumOF() const { return FNumOF; }
    // The order's date and time, read only.
    TKvTextEdit *DateOF() const { return FDateOF; }
    TKvTextEdit *DesOF() const { return FDesOF; }
    TKvComboBox *MagasinMat() const { return FMagasinMat; }
    TKvCheckBox *ChkManquantsSeuls() const { return FChkManquantsSeuls; }
    QPushButton *btGenererCmdFou() const { return FbtGenererCmdFou; }
    QPushButton *btGenererTransfert() const { return FbtGenererTransfert; }
    const TGUID &MagMatId() const { return FMagMatId; }

protected:
    // Opens a new document of the category; the window, nullptr when none opened.
    virtual TfoCustomDocument *NouveauDocument(const TGUID &ACodeCat,
                                               const std::function<void(TDocInfoParams &)> &ARemplir);

private:
    void ConstruireColonnes();
    void ConstruireEntete();
    void ConstruireBarre();
    void OuvrirFicheStock(const TGUID &ACodeArt);

    TGUID FMagMatId;
    std::unique_ptr<TBesoinsAnticipes> FAnticipation;
    // The status column, coloured cell by cell.
    TGridColumn *FColStatut = nullptr;
    TKvTextEdit *FNumOF = nullptr;
    TKvTextEdit *FDateOF = nullptr;
    TKvTextEdit *FDesOF = nullptr;
    TKvComboBox *FMagasinMat = nullptr;
    TKvCheckBox *FChkManquantsSeuls = nullptr;
    QPushButton *FbtGenererCmdFou = nullptr;
    QPushButton *FbtGenererTransfert = nullptr;
};

class TFoKvBesoinsOrdreFab : public TFoBase {
public:
    explicit TFoKvBesoinsOrdreFab(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;

protected:
    // The needs of a large order take the server a while: they are asked for before the frame
    // builds its widgets.
    void Loaded() override;
    // The grid takes the focus.
    void FormShow() override;
};

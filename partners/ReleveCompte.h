#pragma once
// The account statement of one third party, or of the clients of one representative: the
// movements of the exercise with debit, credit and running balances, one block per account
// category the user's group may see (dossier functions calmvtcomptecli and
// calmvtcompterepresentant, called once per account category). From it payments are added,
// documents, the third party, the links of a document and the treasury account that received a
// payment are opened, the account is recalculated, and a delivery note or a payment is grouped
// with an invoice, or ungrouped.

#include "data/KvPgJsonParams.h"
#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"

#include <QtCore/QList>
#include <optional>

class QLabel;
class TBarButton;
class TBarPopupMenu;
class TKvComboBox;

class TMvtCompteTiersInfoParams : public TBasekvSqlGridInfoParams {
public:
    explicit TMvtCompteTiersInfoParams(IInfoParamsFrame *aFrame = nullptr);
    void assign(const TCustomInfoParams &info) override;
    // One window per subject: the open statement of the same third party and representative is
    // brought forward.
    bool Compare(const TCustomInfoParams &info) const override;
    // "codecli", "coderep" (GUIDs or their text), "comptepresentant" (boolean), "compact"
    // (integer), case ignored.
    void SetChamp(const QString &ANom, const QVariant &AValeur) override;

    bool comptepresentant() const { return FComptePresentant.value_or(0) != 0; }
    void Setcomptepresentant(bool v) { FComptePresentant = v ? 1 : 0; }
    bool HasComptePresentant() const { return FComptePresentant.has_value(); }
    // The third party the statement is about: the representative when one is set.
    TGUID Sujet() const { return coderep.IsEmpty() ? codecli : coderep; }

    TGUID codecli;
    TGUID coderep;
    // 1 leaves out the movements whose debit and credit are both zero.
    std::optional<int> compact = 1;

private:
    std::optional<int> FComptePresentant;
};

// The JSON parameter of calmvtcomptecli / calmvtcompterepresentant.
IKvPgJsonParamsPtr ParametreMvtCompteTiers(const TMvtCompteTiersInfoParams &AParams);

// Link kinds the statement groups documents with.
constexpr int LienBLFacture = 2;
constexpr int LienReglFacture = 4;

// What may be done with two documents in a link kind: group them (not yet grouped, and a link
// category of the kind leads from one's category to the other's) or ungroup them (grouped). Any
// other count of documents allows nothing.
struct TGroupementPossible {
    bool Grouper = false;
    bool Dissocier = false;
};
TGroupementPossible VerifierGroupement(int AKind, const QList<TGUID> &ADocs);
// Writes the links of a link kind between two documents (never a document with itself), or
// soft-deletes the live ones.
void GrouperDocuments(int AKind, const TGUID &ACode1, const TGUID &ACode2);
void DissocierDocuments(int AKind, const TGUID &ACode1, const TGUID &ACode2);

class TFrKvMvtCompteCli : public TFrBasekvSqlGrid {
    Q_OBJECT
public:
    explicit TFrKvMvtCompteCli(QWidget *aOwner);
    ~TFrKvMvtCompteCli() override;

    TMvtCompteTiersInfoParams *GetInfoParams() const {
        return static_cast<TMvtCompteTiersInfoParams *>(FInfo.get());
    }

    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    void InscrireNotifications() override;
    void Initialisation() override;
    void StockerFiltres(bool ARestore) override;
    void LoadParams() override;
    int IndexColonneDate() override;
    bool OuvrirEnregistrement(int AButton) override;

    // The documents the grouping entries act on: the ticked rows, or the focused row when none is
    // selected, each row with a document.
    QList<TGUID> DocumentsChoisis() const;
    // The third party and account category a new payment ("Ajouter") is for.
    void CibleAjout(TGUID &ATiers, TGUID &ACatCompte) const;
    // Runs each time the pop-up menu opens: shows the entries whose checks pass.
    void PreparerMenu();

    // Handlers (public so that tests drive them as the user does).
    void CatCompteCliChange();
    void ClassRepChange();
    void btCompacterClick();
    void btAjoutClick();
    void btAjoutsurDocClick();
    void btEditerClick();
    void btClientClick();
    void btsclientClick();
    void btcompteclassiqueClick();
    void btLiaisonClick();
    void btTresorDestClick();
    void btmajCompteTiersClick();
    void Grouper(int AKind);
    void Dissocier(int AKind);

    const QString &SqlClassique() const { return FSqlClassique; }
    static QString SqlRepresentant();
    const TGUID &CodeTresor() const { return FCodeTresor; }
    const TGUID &CodeFactTres() const { return FCodeFactTres; }

    // Components.
    QLabel *LabelCode() const { return FCode; }
    QLabel *LabelCategorie() const { return FCategorie; }
    QLabel *LabelNom() const { return FNom; }
    QLabel *LabelAdresse() const { return FAdresse; }
    TKvComboBox *CatCompteCli() const { return FCatCompteCli; }
    TKvComboBox *ClassRep() const { return FClassRep; }
    TBarButton *Bouton(const QString &AName) const;
    TBarPopupMenu *Popup() const { return FPopup; }

private:
    void ConstruireColonnes();
    void ConstruireEntete();
    void ConstruireBarre();
    // Refuses, in French, a grouping change the group or the exercise does not allow.
    void VerifierDroitsGroupement(TBarButton *AEntree);

    QString FSqlClassique;
    bool FPremiereActualisation = true;
    TGUID FCodeTresor;
    TGUID FCodeFactTres;
    TGUID FCategorieDroits;
    QLabel *FCode = nullptr;
    QLabel *FCategorie = nullptr;
    QLabel *FNom = nullptr;
    QLabel *FAdresse = nullptr;
    TKvComboBox *FCatCompteCli = nullptr;
    TKvComboBox *FClassRep = nullptr;
    TBarPopupMenu *FPopup = nullptr;
};

// "Compte Tiers".
class TFoKvMvtCompteCli : public TFoBase {
public:
    explicit TFoKvMvtCompteCli(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override;
};

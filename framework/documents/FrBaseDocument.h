#pragma once
// TFrBaseDoc: the record frame every document editor derives from (article documents and their
// production variants, payments, treasury operations, payment schedules). It owns the header
// module of the document, the header editors and choice lists, the bar of document commands, the
// state display and the automatic number proposed while the document is typed; editors override
// its virtual operations (lines, totals, sections of the recovery copy).

#include "data/KvDomainTypes.h"
#include "framework/FrBaseFiche.h"
#include "framework/documents/DocInfoParams.h"
#include "platform/DateTime.h"
#include "platform/Guid.h"

#include "platform/Json.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QVariant>
#include <memory>

class QPushButton;
class QTimer;
class TBar;
class TBarButton;
class TBarItem;
class TBarManager;
class TBarPopupMenu;
class TCategorieFacture;
class TCheckValidationDoc;
class TDataSource;
class TGridDataSetSource;
struct TDocRecoverySnapshot;
class TKvButtonEdit;
class TKvComboBox;
class TKvDateEdit;
class TKvModuleFacture;
class TKvTextEdit;
class TLayoutGroup;
class TLayoutItem;
class TScreenTip;
class Tkv7ComboGrid;
class Tkv7DBEditMontant;
class Tkv7EditMontant;
class TNumberEdit;

class TKvImpressionDoc;
class TFrBaseDoc : public TFrBaseFiche {
    // The class name is what the action catalogue's links name ("TFrBaseDoc.btValider").
    Q_OBJECT
public:
    // Private messages of the frame.
    static constexpr int WM_FICHETIERS = 1125;
    static constexpr int WM_ENVOYER = 1126;
    static constexpr int WM_ETAT = 1127;
    static constexpr int WM_APERCU = 1128;
    static constexpr int WM_IMPRIMER = 1129;
    static constexpr int WM_VALIDER = 1130;
    static constexpr int WM_ACTUALISER = 1131;
    static constexpr int WM_RAZMODIFICATION = 1132;
    static constexpr int WM_SAUVERNOUVEAU = 1133;
    static constexpr int WM_IMPRIMERNOUVEAU = 1134;
    static constexpr int WM_ACTUALISEMONTANTS = 32780;

    // AInfoClass: the parameters class of a derived editor (document parameters by default).
    explicit TFrBaseDoc(QWidget *AOwner, TCustomInfoParamsClass AInfoClass = {});
    ~TFrBaseDoc() override;

    TDocInfoParams *InfoParams() const { return static_cast<TDocInfoParams *>(FInfo.get()); }
    TKvModuleFacture *ModFact() const { return FModFact.get(); }
    // The printing object of the document (print, preview, report model, send).
    TKvImpressionDoc *DocUtils() const { return FdocUtil.get(); }
    TCategorieFacture *CatInfo() const { return InfoParams()->CatInfo(); }
    const TGUID &DocSessionId() const { return FDocSessionId; }

    // Components.
    TBarManager *BarMan() const { return FBarMan; }
    TBar *mainBar() const { return FmainBar; }
    TBarItem *BarItem(const QString &AName) const;
    TLayoutItem *LayoutItem(const QString &AName) const;
    TLayoutGroup *grpheader() const { return Fgrpheader; }
    TLayoutGroup *grpFooter() const { return FgrpFooter; }
    TLayoutGroup *grpBody() const { return FgrpBody; }
    TLayoutGroup *grpJournal() const { return FgrpJournal; }
    // Where the editors that a descendant's form does not place wait, never shown.
    TLayoutGroup *grpReserve() const { return FgrpReserve; }
    TGridTableView *viewJournal() const { return FviewJournal; }
    Tkv7EditMontant *Solde(const QString &AName) const;
    QPushButton *BoutonFiche(const QString &AName) const;
    TKvComboBox *Liste(const QString &AName) const;
    TKvDateEdit *DateOper() const { return FDateOper; }
    TKvTextEdit *Numfact() const { return FNumfact; }
    TKvTextEdit *Codeclient() const;
    TKvButtonEdit *Representant() const { return FRepresentant; }
    Tkv7ComboGrid *Commerciale() const { return FCommerciale; }
    TDataSource *dsFacture() const { return FdsFacture.get(); }
    TDataSource *DSClient() const { return FDSClient.get(); }
    QTimer *RecoveryTimer() const { return FRecoveryTimer; }

    // Virtual operations of the document editors.
    virtual bool SupportBonCommande() { return false; }
    virtual bool SupportModeReglement(bool AFill);
    virtual bool SupportCatStock(bool AFill);
    virtual bool SupportCatCompte(bool AFill);
    virtual void RazModification() { SetModifiedByUser(false); }
    virtual void ApresChargement() {}
    virtual bool AppliquerDroits();
    virtual void AfficherPied() {}
    virtual void AnnulerLignes() {}
    virtual QString GetNumDoc();
    virtual TGridTableView *GetVueLignes() { return nullptr; }
    virtual void ActualiseMontants();
    virtual std::unique_ptr<TKvModuleFacture> GetModuleClass();
    virtual void LierEntete();
    virtual QString GetSectionLignes() { return {}; }
    virtual void RestoreLignesArticles(const QString &AJSONStr) {}
    virtual void ActualiseDoc(TChangeVertical Amodif, const QVariant &Anewvalue) {}
    virtual void SetVerrou(bool FVerrou);
    virtual void SelectCodeFocus(const TGUID &Code) {}
    // Saving, deleting and closing (FrBaseDocumentSave.cpp).
    virtual std::unique_ptr<TCheckValidationDoc> CreerValidation();
    bool ValiderDoc();
    // The whole save in one transaction; false when a check refused it, raises on any failure.
    virtual bool UpdateDoc();
    virtual void CheckVersionDoc();
    virtual void LireVersionDoc();
    virtual void AvantEnregistrement() {}
    // Commits what the user is still typing in a cell of the editor's grids, before a save
    // looks at the document: one click on "Sauver" saves what is on screen.
    virtual void ValiderSaisieEnCours() {}
    virtual void UpdateNumfactLie();
    virtual void UpdateListDoc() {}
    virtual void AnnulerModifications();
    void ControlerMontantPaye(double AMontant);
    void MettreAJourGroupesCommande();
    virtual bool SaveAndReload(const TGUID &Acode = TGUID());
    virtual bool SaveAndNewDoc();
    void SauverDocEtQuitter();
    bool SauverFiche() override;
    bool SupprimerFiche() override;
    void Cancel(TCloseAction &Action) override;
    void btSauveDocClick();
    void btEffacerClick();
    void btCancelClick();
    // The balances of the third party, refreshed by AfficherSoldes (false while they are hidden).
    double SoldeFinal() const { return FSoldeFinal; }
    double SoldeMax() const { return FSoldeMax; }

    // Recovery copies (FrBaseDocumentSave.cpp).
    virtual void EcrireSnapshot(TDocRecoverySnapshot &ASnapshot);
    virtual void EcrireSaisie(TJsonValue &ASections);
    virtual void LireSaisie(const TJsonValue &ASections);
    virtual void RestoreFromSnapshot(const TDocRecoverySnapshot &ASnapshot);
    void EffacerRecuperation();
    void RecoveryTimerTimer();
    bool SaveTransactionFailed() const { return FSaveTransactionFailed; }
    bool RecoveryRestoreFailed() const { return FRecoveryRestoreFailed; }
    // "host:port/database" of the session's dossier, the host in lower case.
    static QString CleBaseDossier();
    static const TJsonValue &SectionRecuperation(const TJsonValue &AObject, const QString &AName);
    static const TJsonValue &TableauRecuperation(const TJsonValue &AObject, const QString &AName);
    static TJsonValue GrilleVersJson(TGridTableView *AView);
    static void JsonVersGrille(TGridTableView *AView, const TJsonValue &AArray);
    static void SelectionnerComboRecuperation(TKvComboBox *ACombo, const TGUID &AId);

    // Header lists and their values.
    bool SupportTarif(bool AFill);
    bool SupportMagasin(bool AFill);
    bool SupportDepot(bool AFill);
    bool SupportCatRemise(bool AFill);
    bool SupportMarque() const { return false; }
    static TGUID GetComboGuid(const TKvComboBox *ACombo);

    // Record-frame operations.
    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    bool TraiterMessage(int AMsg, qintptr AWParam, qintptr ALParam) override;
    TKvPgDataSet *GetDataSet() override;
    void FermerDonnees() override;
    void SetMag(const TGUID &ACodeMag) override;
    TGridTableView *VueGrille() override { return GetVueLignes(); }

    // The balances of the third party before and after the document and its credit ceiling,
    // shown in red when the final balance exceeds it; false while the balances are hidden.
    virtual bool AfficherSoldes();
    // Whether a payment schedule applies to the document; finds CodeFactEcheancier.
    virtual bool EcheancierPossible();
    // The schedule whose due dates spread this document, or the empty GUID.
    virtual TGUID DocumentEcheancier();

    // Document commands (FrBaseDocumentCommandes.cpp).
    void btChgTiersClick();
    // The third party whose code the user typed in "Code tièrs" (Enter, Tab): the document takes
    // it as from the chooser; an unknown code is refused and the current one shown again.
    void CodeclientSaisi();
    // The document's third party becomes AId (its record read again, the representative, the
    // editor told, the balances); raises "Tiers manquant" when AId names no third party.
    void ChangerTiers(const TGUID &AId);
    void btFicheTiersClick();
    void btCompteCliClick();
    void btFicheCompteTiersClick() { btCompteCliClick(); }
    void btLiaisonDocClick();
    void btReglTiersClick();
    void btEcheancierClick();
    void btEditEcheancierClick();
    void btHistoriqueClick();
    void ChargerHistorique(const TGUID &ACodeFact);
    void btAjusterNumFactClick();
    void btcsvClick();
    // The spreadsheet importer calls these around a run into the document (ASucc: the rows that
    // went in, also after an error); an editor with lines suspends and refreshes them there.
    virtual void ImporterCsvImporterJobBegin() {}
    virtual void ImporterCsvImporterJobEnd(int ASucc) {}
    // The built-in import script of the frame's importer, in the scripts' text form (none here:
    // the importer starts without fields).
    virtual QByteArray ImporterCsvScript() const { return {}; }
    // Lets the user pick, in the document list of the operation code AtypeOper, the documents
    // to import; they become the parameters' source documents.
    void GetListDocForImport(int AtypeOper);

    // Other public operations.
    void ActualiseMontantsLater();
    bool DocModified() const { return ModifiedByUser(); }
    int GetAttribDra() const;
    bool DocumentVerrouille() const;
    void AfficherBoutonsVerrou();
    void AfficherEtatSauvegarde();
    void AfficherEtatDocument();
    // The save button's state: 0 clean, 1 modified existing, 2 modified new, 3 clean read-only.
    int EtatSauvegarde();
    bool ReadOnlyPrixDoc() const { return FReadOnlyPrixDoc; }

    // Handlers (public so tests and editors can drive them).
    void btDeverrouClick();
    void btVerrouClick();
    void CatComptePropertiesEditValueChanged(QObject *Sender);
    void CatRemisePropertiesEditValueChanged(QObject *Sender);
    void DepotPropertiesEditValueChanged(QObject *Sender);
    void MagasinPropertiesEditValueChanged(QObject *Sender);
    void DateOperPropertiesEditValueChanged(QObject *Sender);
    void CatstockPropertiesEditValueChanged(QObject *Sender);
    void TarifPropertiesEditValueChanged(QObject *Sender);
    void ModereglementPropertiesEditValueChanged(QObject *Sender);
    void NumfactPropertiesEditValueChanged(QObject *Sender);
    void MONTANTPAYEPropertiesEditValueChanged(QObject *Sender);
    void RepresentantPropertiesButtonClick(QObject *Sender, int AButtonIndex);
    void CommercialePropertiesSelectRecord();

    // Set by editors.
    bool flgChargeLie = false;
    bool FBonReservTransforme = false;
    TGUID CodeFactEcheancier;
    QString FRecoverySourceFile;

protected:
    void Loaded();
    void DefinirLimitesDate();
    void SurModificationUtilisateur(bool AModified);
    // Runs AProc on the header row in edit state, with the programmatic-change counter raised.
    void EcrireEntete(const std::function<void(TKvPgDataSet *)> &AProc);
    // Fills a list through AFill (given the current value) and answers the id left selected.
    TGUID RemplirListe(const QString &AName, const std::function<TGUID(TKvComboBox *)> &AFill);
    bool ListeApplicable(const QString &AItem, bool AApplies);

    bool FReadOnlyPrixDoc = false;
    bool FVisibilityChecked = false;
    bool FbuttonVerrouVisible = false;
    QString FOldNumfact;
    TDateTime FOlddatefact = 0;
    TGUID FOldCodeRegl, FOldMag, FOldMagDest;
    bool flgUpdateError = false;
    bool flgNotEditMag = false;
    int FSupportCatCompte = -1;
    int FSupportCatStock = -1;
    bool FRecoveryRestoreFailed = false;
    bool FSaveTransactionFailed = false;
    double FSoldeFinal = 0, FSoldeMax = 0;

private:
    void ConstruireComposants();
    void PosterCommande(int AMsg);

    std::unique_ptr<TKvModuleFacture> FModFact;
    std::unique_ptr<TKvImpressionDoc> FdocUtil;
    std::unique_ptr<TDataSource> FdsFacture, FDSClient, FDSJournal;
    TGUID FDocSessionId;
    QTimer *FRecoveryTimer = nullptr;
    TBarManager *FBarMan = nullptr;
    TBar *FmainBar = nullptr;
    TBarPopupMenu *FdxBarPopupMenu = nullptr;
    TLayoutGroup *Fgrpheader = nullptr, *FgrpFooter = nullptr, *FgrpBody = nullptr, *FgrpJournal = nullptr;
    TLayoutGroup *FgrpReserve = nullptr;
    TGridTableView *FviewJournal = nullptr;
    std::unique_ptr<TGridDataSetSource> FJournalSource;
    TKvDateEdit *FDateOper = nullptr;
    TKvTextEdit *FNumfact = nullptr;
    Tkv7DBEditMontant *FMONTANTPAYE = nullptr;
    TKvButtonEdit *FRepresentant = nullptr;
    Tkv7ComboGrid *FCommerciale = nullptr;
    QHash<QString, TKvComboBox *> FListes;
    TScreenTip *FTipAnnulerDoc = nullptr;
    TScreenTip *FTipSupprimerDoc = nullptr;
    QString FHistoriqueHint;
};

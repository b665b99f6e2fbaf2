#pragma once
// TFrBaseDocArt: the editor of every document with article lines (invoices, credit notes, orders,
// reservations and quotes, adjustments, damage notes, rentals) and the base of the editors of
// other subsystems that have article lines. Over the document frame it adds the lines: the lines
// module and its grid, opening or preparing the lines with the header, bringing over the lines of
// source documents, writing the lines inside the saving transaction and the lines section of the
// recovery copy. The window TFoKvDocArt hosts it for the ordinary sales and purchase kinds.

#include "documents/ListfactureView.h"
#include "framework/documents/FoBaseDocument.h"
#include "framework/documents/FrBaseDocument.h"
#include "framework/documents/InfoCharge.h"
#include "platform/Guid.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <functional>
#include <memory>
#include <optional>

class TBarPopupMenu;
class TGridConditionalRules;
class TKv7ConditionFormatStore;
class TKvComboBox;
class TKvDateEdit;
class TKvModuleListFacture;
class TKvPgSql;
class TKvSpinEdit;
class Tkv7ScanCodeBarres;
class QMenu;
class QPushButton;
struct TOngletsTransportVehicule;

class TFrBaseDocArt : public TFrBaseDoc, public TGetWndHandle {
    // The class name keys the saved layouts and the action catalogue's links.
    Q_OBJECT
public:
    explicit TFrBaseDocArt(QWidget *AOwner);
    ~TFrBaseDocArt() override;

    TKvModuleListFacture *modListfact() const { return FmodListfact.get(); }
    Tkv7ListfactureView *view() const { return Fview; }
    // The ids of saved charge documents removed since the frame was made; soft-deleted at the
    // next save.
    QList<TGUID> &DeletedCharges() { return FDeletedCharges; }

    // The article search of the line grid.
    static const QStringList &SqlSearchArt();
    // The remaining-quantity statement of pasted source documents; its ids and link kind are
    // bound (:IDS, :TYPELIEN), never pasted into the text.
    static QString SqlQuantiteRestante();
    // Binds the pasted documents AIds and the link-group kind of the orders a document of kind
    // ATypeX delivers (supplier orders for purchases, client orders otherwise).
    static void LierQuantiteRestante(TKvPgSql &AQuery, const QList<TGUID> &AIds, int ATypeX);

    // TGetWndHandle: the grid posts its totals requests to the frame.
    TMessenger *WindowHandle() override { return Messenger(); }

    // Record frame.
    void CreateFrame() override;
    int VersionDisposition() const override { return 2; }
    void InitComponent() override;
    void FermerDonnees() override;
    void SetMag(const TGUID &ACodeMag) override;
    void ValiderSaisieEnCours() override;
    virtual void SetMagDest(const TGUID &ACodeMag);

    // Document frame.
    void RazModification() override;
    void AnnulerLignes() override;
    TGridTableView *GetVueLignes() override { return Fview; }
    void LierEntete() override;
    void AvantEnregistrement() override;
    void UpdateListDoc() override;
    QString GetSectionLignes() override;
    void RestoreLignesArticles(const QString &AJSONStr) override;

    // Lines.
    virtual void OuvrirLignes();
    virtual void InitialiserLignes();
    virtual void ImporterLignesDocs();
    virtual std::unique_ptr<TKvModuleListFacture> GetModuleListClass();
    virtual void SauverChargesAnnexes() {}
    virtual void SauverAnnexes() {}
    virtual void UpdateListDocMat() {}
    virtual void PosterLignesAnnexes() {}
    void SupprimerChargesRetirees();
    // Inside the save: the lines of AModule without article dropped, the others bound to the
    // document, and written.
    void AppliquerLignes(TKvModuleListFacture *AModule);

    // Line events.
    void SupprimerLignesSelectionnees() { SupprimerLignesSelectionnees(Fview); }
    // The selected lines of AView (its focused line when none is selected), once confirmed.
    void SupprimerLignesSelectionnees(Tkv7ListfactureView *AView);
    bool ConfirmerSuppressionLignes(int ANombre);
    void LotLigneModifie(const TGUID &ACodeLot);

    // Montants et pied (FrBaseDocArtMontants.cpp; the checks in CheckValidationDocArt.cpp).
    void ActualiseMontants() override;
    virtual void CalculerTotaux();
    virtual void AfficherTotaux();
    virtual void AdapterPied();
    void AfficherPied() override { AdapterPied(); }
    void ApresChargement() override;
    void ActualiseDoc(TChangeVertical Amodif, const QVariant &Anewvalue) override;
    void CalTarifVert();
    std::unique_ptr<TCheckValidationDoc> CreerValidation() override;
    bool StocksLusCePassage() const { return FStocksLusCePassage; }
    void RemisePPropertiesEditValueChanged();
    void RemisePropertiesEditValueChanged();
    void TotalHTRPropertiesEditValueChanged();
    void MontanthtPropertiesEditValueChanged();
    void MontanthtPropertiesValidate() {}
    void NetAPayerPropertiesEditValueChanged();
    // False (and FerrorMontantpaye set) when the typed paid amount AValue is refused.
    bool MONTANTPAYEPropertiesValidate(const QVariant &AValue);
    void MONTANTPAYEPropertiesEditValueChanged();
    void MONTANTPAYEPropertiesBoutonClick();
    void MONAIEVERSEEPropertiesEditValueChanged();
    void vtInvCalculerClick();
    // The inverse recalculation of prices, its new HT or net to pay preset when given.
    void OuvrirRecalculPrix(const char *AChamp, const QVariant &AValeur);
    // The footer editors this editor adds to the document frame's, placed in their groups.
    void ConstruirePied();
    bool FerrorMontantpaye = false;
    // The lines' stock figures were read by the totals in this same pass of the event loop (a
    // save refreshes its totals right before its checks): the checks take them as they are.
    bool FStocksLusCePassage = false;
    TCalCulTotaux Finfo; // the totals of the lines when the document was opened

    // Rights, tabs, reservation, order link, input memory and import (FrBaseDocArtCommandes.cpp).
    bool AppliquerDroits() override;
    bool SupportBonCommande() override;
    // Fills the order-link choice for the source document ACodeCopie (empty: none).
    void ChargerCatBCommande(const TGUID &ACodeCopie);
    void CatBCommandePropertiesEditValueChanged();
    void NbJoursReservationPropertiesEditValueChanged();
    void DateExpirationPropertiesEditValueChanged();
    void EcrireSaisie(TJsonValue &ASections) override;
    void LireSaisie(const TJsonValue &ASections) override;
    void bActualiserClick();
    void ImporterCsvImporterJobBegin() override;
    void ImporterCsvImporterJobEnd(int ASucc) override;
    QByteArray ImporterCsvScript() const override;
    virtual void AjouterArticlesInfoArts();
    // A code read by the barcode reader; true when it put an article on a line.
    bool scbaresGetCodeBarresEvent(int AIndex, const QString &ABarreCode);

    // Commands of the lines (FrBaseDocArtMenus.cpp).
    // Opens the article list as a chooser from ASearch and puts the chosen articles on lines of
    // AModule through AView; also used by the editors of compositions and productions.
    void ChoixArticle(TKvModuleListFacture *AModule, Tkv7ListfactureView *AView,
                      const TSearchArticleInfo &ASearch);
    // The article record of the current line; the line takes the article again once it is saved.
    void EditerArticleLigne(TKvModuleListFacture *AModule);
    // The stock card of an article and brand in a store (empty: every store).
    void FicheStock(const TGUID &ACodeArt, const TGUID &ACodeMark, const TGUID &AMag);
    // Runs AProc on each selected line (every line when none is selected), each in edit, after
    // the user confirmed; raises on a read-only document.
    void AppliquerAuxLignes(const QString &ATitre, const std::function<void()> &AProc);
    // The kind of prices the history shows for a document kind: 1 sales, 2 purchases, 0 none.
    static int GenrePrix(int ATypeX);
    // The line commands an editor with a second grid redefines.
    virtual void btAddArticleClick();
    virtual void btEditArticleClick();
    virtual void btmvtStockClick();
    virtual void btMvtStkcessionClick();
    void btHistoPrixClick();
    void btAddLotClick();
    virtual void btDelartClick();
    virtual void btaffartduplicClick();
    void btCompacterClick();
    // ASender set: the user's click, which moves to the next unit.
    void btUniteClick(QObject *ASender);
    void btExpandHeaderClick();
    void btConditionClick();
    void btRemplirColCumpClick();
    void btremplircolpuachatClick();
    void btremplircolvaleurClick();
    void btremplirtvaClick();
    void btRecalculerClick();
    virtual void btImporterClick();
    TBarPopupMenu *MenuLignes() const { return FMenuLignes; }
    TGridConditionalRules *ReglesLignes() const { return FReglesLignes.get(); }
    // The rules dialog of the line grid; true when the user confirmed it.
    static std::function<bool(QWidget *, TGridConditionalRules &)> GestionnaireRegles;

    TLayoutGroup *grptab() const { return Fgrptab; }
    TLayoutGroup *Onglet(const QString &AName) const;
    TGridTableView *viewcharges() const { return Fviewcharges; }
    Tkv7ScanCodeBarres *scbares() const { return Fscbares; }
    TKvComboBox *CatBCommande() const { return FCatBCommande; }
    TKvSpinEdit *NbJoursReservation() const { return FNbJoursReservation; }
    TKvSpinEdit *NbJoursExpiration() const { return FNbJoursExpiration; }
    TKvDateEdit *DateExpiration() const { return FDateExpiration; }
    QPushButton *btTransformer() const { return FbtTransformer; }

    // Reservation, carrier and vehicle tabs (FrBaseDocArtOnglets.cpp). The reservation becomes a
    // document of its target category on screen; the save writes it.
    void btTransformerClick();
    // Carrier and vehicle tabs (FrBaseDocArtOnglets.cpp).
    TOngletsTransportVehicule *OngletsTransportVehicule() const { return FOngletsTV.get(); }
    void ChargerTransporteur();
    void AfficherTransporteur();
    void btTransporteurClick();
    void btSupTransporteurClick();
    void SauverTransporteur();
    // The vehicle chooser's choice; AEfface: the choice was cleared.
    void kvchoixvehicPropertiesSelectRecord(bool AEfface);
    // Shows the next mileage of the header's vehicle in "Prochain".
    void GetInfoVehicule();
    void btfichevehicClick();
    void SauverVehicule();

    // Linked charges (FrBaseDocArtCharges.cpp): the charge documents of a purchase invoice, an
    // import file or a production document, written with the document's own save.
    virtual void AfficherCharges();
    void ChargerCharges(TGridTableView *AView, int ATypeLien);
    void ChoisirCategorieCharge(TGridTableView *AView, int ATypeLien);
    void MenuCategorieChargeClick(QObject *ASender);
    void CreateCharges(TGridTableView *AView, int ATypeLien, const TGUID &ACategorie);
    void LireInfoCharge(TGridTableView *AView, int ARow);
    void EcrireInfoCharge(TGridTableView *AView, int ARow);
    virtual void SauverCharges(TGridTableView *AView);
    virtual void ChargeModifiee(int ATypeLien) { Q_UNUSED(ATypeLien); }
    void btAjoutChargesClick();
    void btSuppChargesClick();
    void btEditChargeClick();
    void btListeChargesClick();
    // A double click on a record of the tab's grid (-1: elsewhere).
    void viewchargesDblClick(int ARecord);
    // The wheel over a charge grid moves its focused row by one.
    void viewChargesMouseWheel(TGridTableView *AView, bool ADown);
    TinfoCharge &EditChargesInfo() { return FEditChargesInfo; }
    QMenu *PopupMenuCharge() const { return FPopupMenuCharge; }
    // Proposals for the next charge created (a derived editor sets them); each creation takes
    // them and resets them.
    TDateTime FChargeDateInit = 0;
    QString FchargeNumInit;
    double FChargeHtInit = 0, FchargeTvaInit = 0, FChargeTTCInit = 0;

protected:
    // The carrier chosen in the third-party list; empty when the user gave up.
    virtual TGUID ChoisirTransporteur();
    // Opens the charge editor of category ACategorie on FEditChargesInfo, its parameters filled
    // by ARemplir; true when the user confirmed it.
    virtual bool OuvrirEditeurCharge(const TGUID &ACategorie, const TFillDocInfoParamsProc &ARemplir);
    // Drops from a charge grid restored from a recovery copy the charges this document did not
    // list (logged): an edited file must not make the save touch another document's charges.
    void FiltrerLignesRecuperees(TGridTableView *AView);
    // Right-clicking a line grid opens the lines' context menu, its commands then acting on that
    // grid.
    void LierMenuLignes(Tkv7ListfactureView *AView);

private:
    void ConstruireCharges(TLayoutGroup *AOnglet);
    // Keeps of a restored recovery copy only the charges this document listed.
    void FiltrerChargesRecuperees();
    // Recomputes the charge totals of the tab's grid and asks for the amounts later.
    void RecalculerCharges();
    TinfoCharge FEditChargesInfo;
    TGridTableView *FCurrenViewCharges = nullptr;
    int FCurrenLienCharges = 0;
    QMenu *FPopupMenuCharge = nullptr;
    // The charges the grids listed for this document: the only ids a recovery file may name.
    QSet<TGUID> FChargesListees;

    void ConstruireTransportVehicule(TLayoutGroup *ATransporteur, TLayoutGroup *AVehicule);
    void InitComposantsTransportVehicule();
    void AppliquerDroitsTransportVehicule(bool ALectureSeule);
    bool GereTransporteur() const;
    TGUID VehiculeEntete() const;
    void AfficherVehicule();
    void InitialiserVehicule();
    std::unique_ptr<TOngletsTransportVehicule> FOngletsTV;

    // Opens the lines of the parameters' document (none for a new one) on the frame's stores.
    void OuvrirDataSetLignes();
    // The tabs above the lines, the reservation and order-link editors, the line buttons and the
    // barcode reader (FrBaseDocArtCommandes.cpp).
    void ConstruireOnglets();
    // The reservation's day counts from its dates; AJours set: its expiry from that count first.
    void CalculerReservation(std::optional<double> AJours);
    void ConstruireCommandes();
    // The line grid's context menu, colour rules and article and stock events.
    void LierCommandesVue();
    // A GUID field of the current line (empty without a line).
    TGUID ChampLigne(const char *AChamp) const;
    // The lot record of the current line's lot, or of a new lot for its article and brand.
    void FicheLotLigne(bool ANouveau);
    void RemplirPrixDepuis(const QString &ATitre, const char *AChamp);
    // The number typed in an input box; none when cancelled; raises on a read-only document or
    // a text that is no number.
    std::optional<double> SaisirValeur(const QString &ACaption, const QString &APrompt);
    TBarPopupMenu *FMenuLignes = nullptr;
    std::unique_ptr<TGridConditionalRules> FReglesLignes;
    TKv7ConditionFormatStore *FConditionFormatStore = nullptr;
    bool FDroitsAppliques = false;
    TLayoutGroup *Fgrptab = nullptr;
    TGridTableView *Fviewcharges = nullptr;
    Tkv7ScanCodeBarres *Fscbares = nullptr;
    TKvComboBox *FCatBCommande = nullptr;
    TKvSpinEdit *FNbJoursReservation = nullptr, *FNbJoursExpiration = nullptr;
    TKvDateEdit *FDateExpiration = nullptr;
    QPushButton *FbtTransformer = nullptr;

    std::unique_ptr<TKvModuleListFacture> FmodListfact;
    Tkv7ListfactureView *Fview = nullptr;
    QList<TGUID> FDeletedCharges;
};

// "Edition des documents achats ventes": the window of the article documents.
class TFoKvDocArt : public TfoCustomDocument {
public:
    explicit TFoKvDocArt(QWidget *AOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override;
    TFrBaseDocArt *Frame() { return dynamic_cast<TFrBaseDocArt *>(DocFrame()); }
};

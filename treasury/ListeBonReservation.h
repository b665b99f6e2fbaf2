#pragma once
// The reservation slips list: the reservations (kind 26) of an exercise with their third party,
// store, amounts, expiry and the cession made from them, the articles of the chosen reservations
// in a panel below, and the three bulk operations on them: import through a transfer script,
// assignment to another store (dossier function affectbonres) and transformation into delivery
// documents (transformedocreservation).

#include "data/KvCoreTypes.h"
#include "data/KvPgJsonParams.h"
#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"
#include "shell/tasks/ProgresTaches.h"

#include <QtGui/QColor>
#include <array>
#include <memory>
#include <optional>

class TBarButton;
class TBarPopupMenu;
class TBarSubItem;
class TKvComboBox;
class TKvScriptPascal;
class TLayoutGroup;
class TLayoutItem;
class TLayoutSplitterItem;
class TPascalScript;
class Tkv7ComboGrid;

class TListeBonReservationInfoParams : public TBasekvSqlGridInfoParams {
public:
    explicit TListeBonReservationInfoParams(IInfoParamsFrame *aFrame = nullptr);
    void assign(const TCustomInfoParams &info) override;
    // An open window is reused for the same operation code.
    bool Compare(const TCustomInfoParams &info) const override;
    void SetChamp(const QString &ANom, const QVariant &AValeur) override;

    TGUID codecli;
    TGUID coderep;
    TGUID codechauf;
    TGUID codeart;
    TGUID codemark;
    TGUID commercial;
    std::optional<int> typecli;
    TGUID catcli;
    TGUID magdest;
    TGUID codereglement;
    TGUID catpayrem;
    QString Numfact;
    // Kept so that parameters copy whole; the list never runs it (it runs its own statement).
    QString sql;
};

// The JSON parameter of the list's statement (keys typex, datedeb, datefin, catfact, catcli,
// codecli, commercial, mag, codeart, codeperiode, idcess, iduser).
IKvPgJsonParamsPtr ParametreBonsReservation(const TListeBonReservationInfoParams &AParams);

// How a row is drawn: a reservation whose category cancels expired ones and whose expiry date has
// passed on dark red, one acknowledged by its client in blue; invalid colours leave the grid's.
struct TCouleursBon {
    QColor Fond;
    QColor Texte;
};
TCouleursBon CouleursBonReservation(const QVariant &AAnnulReserv, const QVariant &ADated3,
                                    const QVariant &AAccuseRecept, TDateTime AMaintenant);

// The confirmation texts of the bulk operations for ACount reservations.
QString TexteConfirmationAffectation(int ACount);
QString TexteConfirmationTransformation(int ACount);

// Whether AFichier is a result file of a transfer script (its name ends with "_res.csv", any case).
bool EstFichierResultat(const QString &AFichier);

// The include folder a transfer script stored at APath may use: APath's folder when it lies under
// AScripts (both canonical), else empty.
QString DossierInclusionScript(const QString &APath, const QString &AScripts);

class TFrKvListeBonReservation : public TFrBasekvSqlGrid {
    Q_OBJECT
public:
    explicit TFrKvListeBonReservation(QWidget *aOwner);
    ~TFrKvListeBonReservation() override;

    TListeBonReservationInfoParams *GetInfoParams() const {
        return static_cast<TListeBonReservationInfoParams *>(FInfo.get());
    }

    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    void InscrireNotifications() override;
    void Initialisation() override;
    void StockerFiltres(bool ARestore) override;
    void LoadParams() override;
    int IndexColonneDate() override;
    void BoutonOk() override;
    bool OuvrirEnregistrement(int AButton) override { return OnDoubleClick(AButton); }

    // Opens the chosen reservations on the article of the filter (left button only).
    bool OnDoubleClick(int AButton = Qt::LeftButton);

    // Handlers (public so that tests drive them as the user does).
    void CatfactcomboPropertiesSelectRecord(bool AEffacement);
    void ArticlesPropertiesSelectRecord(bool AEffacement);
    void ClientsPropertiesSelectRecord(bool AEffacement);
    void CommercialePropertiesSelectRecord(bool AEffacement);
    void CatClientPropertiesEditValueChanged();
    void MagExpClick();
    void FiltreExpirePropertiesEditValueChanged();
    void EditDocClick();
    void btDetailClick();
    void btExporterClick();
    void btImprimerClick();
    void btTransformerClick();
    void btVoirCessionClick();
    void Importercsv(QObject *Sender);
    void AffecterMagasin(QObject *Sender);
    void AjouterBonClick(QObject *Sender);

    // Raises when ARecords cannot go to AMagDest: one is already there, or their stores differ.
    static void ControlerMagasins(const TGUID &AMagDest, const QList<TInfoDocTransfert> &ARecords);
    // The sub-menus of the scripts and of the stores the user may assign to.
    void RemplirMenuScripts(const QString &ASql, TBarSubItem *AMenu);
    void RemplirMenuMagasinsAffectation(TBarSubItem *AMenu, const TGUID &AMagUser);
    // The engine's Initvalue(): the five variables the script declares.
    void InitialiserVariablesScript(TPascalScript &AScript);

    void GetDetail();
    void PreparerRequetes();
    void AfficherFiltreCommercial();

    // Components.
    TKv7PgSqlGridView *viewdetail() const { return Fviewdetail; }
    Tkv7ComboGrid *Catfactcombo() const { return FCatfactcombo; }
    Tkv7ComboGrid *Articles() const { return FArticles; }
    Tkv7ComboGrid *Clients() const { return FClients; }
    Tkv7ComboGrid *Commerciale() const { return FCommerciale; }
    TKvComboBox *CatClient() const { return FCatClient; }
    TKvComboBox *MagExp() const { return FMagExp; }
    TKvComboBox *FiltreExpire() const { return FFiltreExpire; }
    TBarSubItem *btAjouter() const { return FbtAjouter; }
    TBarSubItem *btAffecterMag() const { return FbtAffecterMag; }
    TBarSubItem *btImposcsv() const { return FbtImposcsv; }
    TBarButton *EditDoc() const { return FEditDoc; }
    TBarButton *btDetail() const { return FbtDetail; }
    TBarButton *btVoirCession() const { return FbtVoirCession; }
    QAction *ItemCommercial() const { return FItemCommercial; }
    bool DetailVisible() const;
    // The operation code of the list (26 unless the window was given another).
    int TypeOperBons() const;
    const QString &Csv() const { return FCsv; }
    const std::array<TGUID, 4> &CatDoc() const { return FCatDoc; }
    TKvScriptPascal *Moteur() const { return FMoteur; }

protected:
    // The document editors' side and the shell's reception, which tests replace.
    virtual void OuvrirDocument(const TGUID &ACode, const TGUID &AArticle);
    virtual void VoirDocument(const TGUID &ACode);
    virtual void NouveauDocument(const TGUID &ACodeCat);
    virtual void LancerReception(const QString &AFichier, TNotifyThreadDone AFin);

private:
    void ConstruireColonnes();
    void ConstruireFiltres();
    void ConstruireDetail();
    void ConstruireBarre();
    TGUID PremiereCategorieTiers(int ATypex);
    void ExecuterScript(const QString &AScript, const QString &APath);
    void Recevoir();
    QList<TInfoDocTransfert> BonsChoisis(bool AAvecMagasin);

    QString sqlFact, sqlCatFact, sqlart, sqllistdoc;
    bool HasFocusedRecord = false;
    bool FirstActualise = true;
    TKvScriptPascal *FMoteur = nullptr;
    QString FCsv;
    std::array<TGUID, 4> FCatDoc;

    TKv7PgSqlGridView *Fviewdetail = nullptr;
    TLayoutItem *FItemDetail = nullptr;
    TLayoutSplitterItem *FSplitter = nullptr;
    TLayoutGroup *FPanneau = nullptr;
    Tkv7ComboGrid *FCatfactcombo = nullptr;
    Tkv7ComboGrid *FArticles = nullptr;
    Tkv7ComboGrid *FClients = nullptr;
    Tkv7ComboGrid *FCommerciale = nullptr;
    QAction *FItemCommercial = nullptr;
    TKvComboBox *FCatClient = nullptr;
    TKvComboBox *FMagExp = nullptr;
    TKvComboBox *FFiltreExpire = nullptr;
    TBarSubItem *FbtAjouter = nullptr;
    TBarSubItem *FbtAffecterMag = nullptr;
    TBarSubItem *FbtImposcsv = nullptr;
    TBarButton *FEditDoc = nullptr;
    TBarButton *FbtDetail = nullptr;
    TBarButton *FbtTransformer = nullptr;
    TBarButton *FbtVoirCession = nullptr;
    TBarPopupMenu *FPopup = nullptr;
};

// "Liste des bons de réservation".
class TFoKvListeBonReservation : public TFoBase {
public:
    explicit TFoKvListeBonReservation(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override;
};

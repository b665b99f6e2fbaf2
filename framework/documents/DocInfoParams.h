#pragma once
// The parameters of a document window, shared by its frame and the frame's modules: which
// document, under which category (the category object), for which third party, stores, tariff
// and payment mode, made from which source documents, with which articles, charge, vehicle and
// transporter. And TTresoreInfo, one treasury account as the treasury documents need it.
//
// The category object is shared: copies made by assign use the same one, and it lives as long as
// one of its holders does. Its period callback answers the exercise of the parameters that last
// installed it, and the empty GUID once those parameters are gone.

#include "data/KvCoreTypes.h"
#include "data/KvDomainEntities.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"
#include "framework/documents/CatFactureInfo.h"
#include "platform/DateTime.h"
#include "platform/Guid.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <cstdint>
#include <functional>
#include <memory>

struct TinfoCharge;

// Called with the document's id after each successful save.
using TOnSaveDocument = std::function<void(const TGUID &Acodefact)>;

class TDocInfoParams : public TCustomInfoParams {
public:
    explicit TDocInfoParams(IInfoParamsFrame *aFrame = nullptr);
    ~TDocInfoParams() override;

    bool GetIsNewDoc() const override { return Id().IsEmpty(); }
    void assign(const TCustomInfoParams &info) override;
    bool Compare(const TCustomInfoParams &info) const override;
    // True without other parameters.
    bool Compare(const TCustomInfoParams *info) const { return info ? Compare(*info) : true; }
    // Switches to another category: a new category object, CodeCat (and its rights) and TypeX.
    void ChangeCat(const TGUID &ACodeCat);

    TCategorieFacture *CatInfo() const { return FCatInfo.get(); }
    const std::shared_ptr<TCategorieFacture> &CatInfoPartage() const { return FCatInfo; }
    void SetCatInfo(std::shared_ptr<TCategorieFacture> v);
    const TGUID &CatRemise() const { return FCatRemise; }
    void SetCatRemise(const TGUID &v) { FCatRemise = v; }
    const TGUID &CatCli() const { return FCatcli; }
    void SetCatCli(const TGUID &v) { FCatcli = v; }
    const TGUID &CodeCli() const { return fCodeCli; }
    void SetCodeCli(const TGUID &v) { fCodeCli = v; }
    const TGUID &CodeRep() const { return Fcoderep; }
    void SetCodeRep(const TGUID &v) { Fcoderep = v; }
    const TGUID &Commercial() const { return Fcommercial; }
    void SetCommercial(const TGUID &v) { Fcommercial = v; }
    const TIntegerKvor &TypeCli() const { return FTypeCli; }
    void SetTypeCli(const TIntegerKvor &v) { FTypeCli = v; }
    const TGUID &MagDest() const { return FMagDest; }
    void SetMagDest(const TGUID &v);
    const TGUID &MagMat() const { return FMagMat; }
    void SetMagMat(const TGUID &v);
    const TGUID &Tarif() const { return FTarif; }
    void SetTarif(const TGUID &v) { FTarif = v; }
    const TGUID &Codeart() const { return FCodeart; }
    void SetCodeart(const TGUID &v) { FCodeart = v; }
    const TGUID &Codereglement() const { return fCodeReglement; }
    void SetCodereglement(const TGUID &v) { fCodeReglement = v; }
    const TIntegerKvor &Flgcarton() const { return FFlgcarton; }
    void SetFlgcarton(const TIntegerKvor &v) { FFlgcarton = v; }
    const QString &Modereglement() const { return fModeReglement; }
    void SetModereglement(const QString &v) { fModeReglement = v; }
    const TGUID &Vehicule() const { return FVehicule; }
    void SetVehicule(const TGUID &v) { FVehicule = v; }
    const TIntegerKvor &ModelDoc() const { return FModelDoc; }
    void SetModelDoc(const TIntegerKvor &v) { FModelDoc = v; }
    TDateTime DateDocImpose() const { return FDateDocImpose; }
    void SetDateDocImpose(TDateTime v) { FDateDocImpose = v; }
    const TGUID &CatBCommand() const { return FCatBCommand; }
    void SetCatBCommand(const TGUID &v) { FCatBCommand = v; }
    const TOnSaveDocument &OnSaveDocument() const { return FOnSaveDocument; }
    void SetOnSaveDocument(const TOnSaveDocument &v) { FOnSaveDocument = v; }
    const TGUID &CatCliCharges() const { return FCatCliCharges; }
    void SetCatCliCharges(const TGUID &v) { FCatCliCharges = v; }
    const TIntegerKvor &SupportMark() const { return FSupportMark; }
    void SetSupportMark(const TIntegerKvor &v) { FSupportMark = v; }
    const QString &CodeBarre() const { return FcodeBarre; }
    void SetCodeBarre(const QString &v) { FcodeBarre = v; }
    const TGUID &Transporteur() const { return Ftransporteur; }
    void SetTransporteur(const TGUID &v) { Ftransporteur = v; }
    const TGUID &CodeVehicule() const { return FcodeVehicule; }
    void SetCodeVehicule(const TGUID &v) { FcodeVehicule = v; }
    bool Caissier() const { return FCaissier; }
    void SetCaissier(bool v) { FCaissier = v; }
    bool SkipChoixComposition() const { return FSkipChoixComposition; }
    void SetSkipChoixComposition(bool v) { FSkipChoixComposition = v; }
    const TGUID &CodeRaccourcis() const { return FCodeRaccourcis; }
    void SetCodeRaccourcis(const TGUID &v) { FCodeRaccourcis = v; }
    const QList<TInfoDocTransfert> &Codefacts() const { return FCodefacts; }
    void SetCodefacts(const QList<TInfoDocTransfert> *v);
    void SetCodefacts(const QList<TInfoDocTransfert> &v) { SetCodefacts(&v); }
    const QList<TInfoArticle> &CodeArts() const { return FCodeArts; }
    void SetCodeArts(const QList<TInfoArticle> *v);
    void SetCodeArts(const QList<TInfoArticle> &v) { SetCodeArts(&v); }
    // The charge record being edited; not owned.
    TinfoCharge *EditChargeInfo() const { return PEditChargeInfo; }
    void SetEditChargeInfo(TinfoCharge *v) { PEditChargeInfo = v; }

private:
    void InstallerPeriode();

    std::shared_ptr<TCategorieFacture> FCatInfo;
    TGUID FCatRemise;
    TGUID FCatcli;
    TGUID fCodeCli;
    TGUID Fcoderep;
    TGUID Fcommercial;
    TIntegerKvor FTypeCli;
    TGUID FMagDest;
    TGUID FMagMat;
    TGUID FTarif;
    TGUID FCodeart;
    TGUID fCodeReglement;
    TIntegerKvor FFlgcarton;
    QString fModeReglement;
    TGUID FVehicule;
    TIntegerKvor FModelDoc;
    TDateTime FDateDocImpose = 0;
    TGUID FCatBCommand;
    TOnSaveDocument FOnSaveDocument;
    TGUID FCatCliCharges;
    TIntegerKvor FSupportMark;
    QString FcodeBarre;
    TGUID Ftransporteur;
    TGUID FcodeVehicule;
    bool FCaissier = false;
    bool FSkipChoixComposition = false;
    TGUID FCodeRaccourcis;
    QList<TInfoDocTransfert> FCodefacts;
    QList<TInfoArticle> FCodeArts;
    TinfoCharge *PEditChargeInfo = nullptr;
    // Lets the category's period callback know whether these parameters still exist.
    std::shared_ptr<const TDocInfoParams *> FVivant;
};

using TDocInfoParamsClass = std::function<std::unique_ptr<TDocInfoParams>(IInfoParamsFrame *)>;
// Fills the parameters before a document window opens.
using TFillDocInfoParamsProc = std::function<void(TDocInfoParams &)>;

// 5: an ordinary transfer; 6: through the waiting account of cheque remittances.
using TTypeTransefert = uint8_t;

class TTresoreInfo {
public:
    TTresoreInfo() = default;
    explicit TTresoreInfo(const TGUID &ACodeTresor);

    void LoadInfo(const TGUID &ACodeTresor);
    // The account one of whose three document categories is ACatFact.
    void LoadInfoFromCatfact(const TGUID &ACatFact);
    // The account of the category of the document Acodefact.
    void LoadInfoFromCodefact(const TGUID &Acodefact);

    const TGUID &CodeTresor() const { return FCodeTresor; }
    void SetCodeTresor(const TGUID &v);
    uint8_t Type() const { return FType; }
    TTypeTransefert TypeTransfert() const { return FTypeTransfert; }
    const TGUID &CatInit() const { return FCatInit; }
    void SetCatInit(const TGUID &v) { FCatInit = v; }
    const TGUID &CatFact() const { return FCatFact; }
    void SetCatFact(const TGUID &v) { FCatFact = v; }
    const TGUID &CatRegu() const { return FCatRegu; }
    void SetCatRegu(const TGUID &v) { FCatRegu = v; }
    const QString &NoCompte() const { return FNoCompte; }
    void SetNoCompte(const QString &v) { FNoCompte = v; }
    const QString &NomBanque() const { return FNomBanque; }
    void SetNomBanque(const QString &v) { FNomBanque = v; }
    const QString &cpnumero() const { return fcpnocompte; }
    void Setcpnumero(const QString &v) { fcpnocompte = v; }
    bool FlgEsc() const { return FFlgEsc; }
    void SetFlgEsc(bool v) { FFlgEsc = v; }

private:
    void Lire(const QString &AFrom, const TGUID &AId);

    TGUID FCodeTresor;
    uint8_t FType = 0;
    TTypeTransefert FTypeTransfert = 5;
    TGUID FCatInit;
    TGUID FCatFact;
    TGUID FCatRegu;
    QString FNoCompte;
    QString FNomBanque;
    QString fcpnocompte;
    bool FFlgEsc = false;
};

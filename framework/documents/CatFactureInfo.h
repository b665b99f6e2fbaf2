#pragma once
// One document category (a row of CATFACTURE) as the document frame, its modules, grids and
// checks see it: the kind, the switches, the group's rights on the category, and the predicates
// that tell which features a document of the category has. Most predicates depend on the kind
// alone; their kind sets live in one table (KindInSet). The row is read once at construction;
// the schedule category, the transporter flag and the discount record are looked up later and
// cached.

#include "data/KvAccessTypes.h"
#include "data/KvDomainEntities.h"
#include "platform/Guid.h"

#include <QtCore/QString>
#include <cstdint>
#include <functional>

// The exercise a document works in, asked each time it is needed.
using TGetCodePeriodeFunc = std::function<TGUID()>;

// The sums of a document's lines (filled by the lines module).
struct TCalCulTotaux {
    double cmontantht = 0;
    double ctotaltva = 0;
    double ctotalCharge = 0;
    double ctotaltaxe = 0;
    double ctotaltaxeUp = 0;
    double ctotalcommission = 0;
    double ctotalremiseart = 0;
    double ctotalDevise = 0;
    double ctotalAchat = 0;
    double ctotalmarge = 0;
    double ctotalpoids = 0;
    double ctotalvolume = 0;
};
using PCalCulTotaux = TCalCulTotaux *;

// The fixed sets of document kinds behind the predicates.
enum class TKindSet {
    Article,
    CatCompte,
    Depot,
    Lot,
    Magazin,
    Montant,
    QutFact,
    Tarif,
    ModeReglement,
    Stock,
    Avoir,
    BonAvarie,
    BonCommande,
    BonCommandeCli,
    BonCommandeFou,
    DocAchat,
    DocAchatNotDi,
    DocVente,
    DossierImportation,
    DocSortie,
    // kinds that a switch, a right or a lookup completes
    Tva,
    Taxe,
    Timbre,
    RemiseArt,
    Transporteur,
    ShowPrixAchat,
    ShowMarges,
    PrixArrondi,
};

// Whether the kind belongs to the set; -9 (consumption lines) belongs to DocSortie only.
bool KindInSet(TKindSet ASet, int32_t AKind);

class TCategorieFacture {
public:
    TCategorieFacture(const TGUID &ACodeCat, TCompoType ACompoType);
    TCategorieFacture(const TCategorieFacture &) = delete;
    TCategorieFacture &operator=(const TCategorieFacture &) = delete;

    // Kind-only predicates.
    bool SupportArticle() const { return KindInSet(TKindSet::Article, FTypex); }
    bool SupportCatCompte() const { return KindInSet(TKindSet::CatCompte, FTypex); }
    bool SupportDepot() const { return KindInSet(TKindSet::Depot, FTypex); }
    bool SupportLot() const { return KindInSet(TKindSet::Lot, FTypex); }
    bool SupportMagazin() const { return KindInSet(TKindSet::Magazin, FTypex); }
    bool SupportMontant() const { return KindInSet(TKindSet::Montant, FTypex); }
    bool SupportQutFact() const { return KindInSet(TKindSet::QutFact, FTypex); }
    bool SupportTarif() const { return KindInSet(TKindSet::Tarif, FTypex); }
    bool SupportModeReglement() const { return KindInSet(TKindSet::ModeReglement, FTypex); }
    bool SupportStock() const { return KindInSet(TKindSet::Stock, FTypex); }
    bool IsAvoir() const { return KindInSet(TKindSet::Avoir, FTypex); }
    bool IsBonAvarie() const { return KindInSet(TKindSet::BonAvarie, FTypex); }
    bool IsBonCommande() const { return KindInSet(TKindSet::BonCommande, FTypex); }
    bool IsBonCommandeCli() const { return KindInSet(TKindSet::BonCommandeCli, FTypex); }
    bool IsBonCommandeFou() const { return KindInSet(TKindSet::BonCommandeFou, FTypex); }
    bool IsDocAchat() const { return KindInSet(TKindSet::DocAchat, FTypex); }
    bool IsDocAchatNotDi() const { return KindInSet(TKindSet::DocAchatNotDi, FTypex); }
    bool IsDocVente() const { return KindInSet(TKindSet::DocVente, FTypex); }
    bool IsDossierImportation() const { return KindInSet(TKindSet::DossierImportation, FTypex); }
    // For the kind of a line, which may be -9.
    bool IsDocSortie(int32_t Atypex) const { return KindInSet(TKindSet::DocSortie, Atypex); }

    // Predicates that add a switch, a right or a lookup.
    bool SupportTVA() const;
    bool SupportTAXE() const;
    bool SupportTimbre(bool AisEspece) const;
    bool SupportRemiseArt() const;
    bool SupportRemiseDoc() const;
    bool Supportstkneg() const { return FFlgstknegatif; }
    bool SupportDocMouvemntStock(int32_t Atypex) const { return IsDocSortie(Atypex); }
    bool SupportVerifiStock(int32_t Atypex) const { return IsDocSortie(Atypex) && !FFlgstknegatif; }
    bool IsDocReservation() const;
    bool SupportTransporteur() const;
    bool SupportEcheancier() const;
    bool canCalcultRemiseArt() const;
    bool canModifPrix() const;
    bool CanModifTarif() const;
    bool CanShowCump() const;
    bool CanShowPrixAchat() const;
    bool CanShowMarges() const;
    bool HasTransporteur() const;
    // Features no category offers.
    bool SupportCOMMISSION() const { return false; }
    bool SupportIdx() const { return false; }
    bool isTaxePoidsBeforeTva() const { return false; }
    bool isTaxeUniPBeforeTva() const { return false; }
    bool IsTaxeUniQBeforeTva() const { return false; }
    bool IsTaxeVolumeBeforeTva() const { return false; }

    // Loads the discount category (the imposed one without argument); empty record when the
    // category offers no article discount or the discount category is not found.
    void GetInfoRemise() { GetInfoRemise(FCatpayrem); }
    void GetInfoRemise(const TGUID &ACatPayRem);
    // The discount category a new document starts with.
    TGUID DefaultCatRemise(const TGUID &ACurrent) const;
    // A unit price rounded to the category's decimals (sales kinds only; halves go to even).
    double GetPrixArrondi(double puht) const;
    // The payment-schedule category linked to this one (looked up until found).
    TGUID GetCatEcheancier() const;
    // The name of the category a reservation becomes.
    QString GetCatReservation() const;
    // The exercise before the document's one, or the empty GUID.
    TGUID HasPeridePrecedante() const;

    // Properties.
    const QString &Categorie() const { return FCategorie; }
    const QString &fmtcode() const { return FFmtcode; }
    bool Flgcheckpoint() const { return FFlgcheckpoint; }
    int32_t Typex() const { return FTypex; }
    int32_t Typemarge() const { return FTypemarge; }
    const TGUID &Code() const { return FCode; }
    int32_t Arrondi() const { return FArrondi; }
    bool TRemise() const { return FTremise; }
    double MontMinEcheancier() const { return FMontMinEcheancier; }
    int32_t ModeRemise() const { return FModeRemise; }
    const TGUID &Catpayrem() const { return FCatpayrem; }
    const TCatPayRemRec &CatPayRemRec() const { return FCatPayRemRec; }
    int32_t Delaireserve() const { return FDelaireserve; }
    const TGUID &Reserve() const { return FReserve; }
    // The third-party account its documents move (the account whose opening balances it holds,
    // else the first whose rules name it; empty when it moves none): what a new document shows
    // the balance of until the user picks another account.
    const TGUID &CatCompteMouvement() const { return FCatCompteMouvement; }
    int32_t Attrib() const { return Fattrib; }
    const TAccessCompe &Autorisation() const { return FAutorisation; }
    bool Flgvehicule() const { return FFlgvehicule; }
    bool DateNoTime() const { return FDateNoTime; }
    const QString &CpNumero() const { return FCpNumero; }
    bool NumFactReserve() const { return FNumFactReserve; }
    int32_t IntervalVerrou() const { return FIntervalVerrou; }
    bool FlgNoSTock() const { return FFlgNoSTock; }
    TGUID CatEcheancier() const { return GetCatEcheancier(); }
    QString CatReservation() const { return GetCatReservation(); }
    const TGetCodePeriodeFunc &onGetPeriode() const { return FonGetPeriode; }
    void SetonGetPeriode(const TGetCodePeriodeFunc &v) { FonGetPeriode = v; }

    // Switches without a property of their own, read by the modules.
    bool Flgca() const { return FFlgca; }
    bool Flgtva() const { return FFlgtva; }
    bool Flgtaxe() const { return FFlgtaxe; }
    bool Flgtimbre() const { return FFlgtimbre; }
    bool Flgremisetht() const { return FFlgremisetht; }
    bool Flgputtc() const { return FFlgputtc; }
    bool Flgmarge() const { return FFlgmarge; }
    bool Flgpuachat() const { return FFlgpuachat; }
    bool Flgsaveonly() const { return FFlgsaveonly; }
    bool Flgbackup() const { return FFlgbackup; }
    bool Flgclidivers() const { return FFlgclidivers; }
    int32_t Distribcharg() const { return FDistribcharg; }
    int32_t Numcompt() const { return FNumcompt; }
    const TGUID &Catprod() const { return FCatprod; }
    bool Arremise() const { return FArremise; }
    int32_t Typeprod() const { return FTypeprod; }
    bool Flgcompos() const { return FFlgcompos; }
    bool Flgprodauto() const { return FFlgprodauto; }
    bool Flgmarque() const { return FFlgmarque; }
    bool Flgenprod() const { return FFlgenprod; }
    bool Flgconsmat() const { return FFlgconsmat; }
    double Margeprod() const { return FMargeprod; }
    bool Flgpontbascule() const { return FFlgpontbascule; }
    bool Flgverrou() const { return FFlgverrou; }

private:
    TCatPayRemRec FCatPayRemRec;
    TAccessCompe FAutorisation;
    TGUID FCode;
    int32_t FTypex = 0;
    QString FCategorie;
    bool FFlgNoSTock = false;
    bool FFlgca = false;
    bool FFlgtva = false;
    bool FFlgtaxe = false;
    bool FFlgtimbre = false;
    bool FFlgremisetht = false;
    bool FFlgputtc = false;
    bool FFlgstknegatif = false;
    bool FFlgmarge = false;
    bool FFlgpuachat = false;
    bool FFlgcheckpoint = false;
    bool FFlgsaveonly = false;
    bool FFlgbackup = false;
    bool FFlgclidivers = false;
    int32_t FDistribcharg = 0;
    QString FFmtcode;
    int32_t FArrondi = 0;
    int32_t FNumcompt = 0;
    TGUID FCatprod;
    bool FTremise = false;
    bool FArremise = false;
    int32_t FTypeprod = 0;
    bool FFlgcompos = false;
    bool FFlgprodauto = false;
    bool FFlgmarque = false;
    bool FFlgenprod = false;
    bool FFlgconsmat = false;
    double FMargeprod = 0;
    bool FFlgpontbascule = false;
    int32_t FTypemarge = 0;
    TGUID FReserve;
    TGUID FCatCompteMouvement;
    int32_t FDelaireserve = 0;
    bool FFlgverrou = false;
    bool FFlgvehicule = false;
    bool FNumFactReserve = false;
    int32_t FModeRemise = -1;
    TGUID FCatpayrem;
    double FMontMinEcheancier = 0;
    QString FCpNumero;
    mutable TGUID FCatEcheancier;
    int32_t Fattrib = 0;
    bool FDateNoTime = false;
    mutable int32_t FhasTransporteur = -1;
    int32_t FIntervalVerrou = 0;
    TGetCodePeriodeFunc FonGetPeriode;
};

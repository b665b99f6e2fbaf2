/*
 * Carries the parameters a document is opened with and keeps its shared category tied to them. The
 * category asks for the exercise through a callback, and it holds only one, so the last parameters
 * to install theirs are the ones that answer. TTresoreInfo, lower down, reads one treasury row
 * found by its own id, by a linked category or by a document, and all three ways end in Lire.
 */
#include "framework/documents/DocInfoParams.h"

#include "data/KvPgSql.h"

// FVivant holds a pointer to this object and dies with it, which lets the category's callback tell
// whether the object still exists.
TDocInfoParams::TDocInfoParams(IInfoParamsFrame *aFrame)
    : TCustomInfoParams(aFrame), FVivant(std::make_shared<const TDocInfoParams *>(this)) {
    FCompoType = TCT_DOCUMENT;
    FindexAccList = TSTRL_ETAT;
}

TDocInfoParams::~TDocInfoParams() = default;

void TDocInfoParams::InstallerPeriode() {
    if (!FCatInfo)
        return;
    // The category is shared and may outlive these parameters, so the callback holds a weak
    // reference instead of this. Once they are gone it answers the empty GUID.
    std::weak_ptr<const TDocInfoParams *> vivant = FVivant;
    FCatInfo->SetonGetPeriode([vivant]() {
        const auto p = vivant.lock();
        return p ? (*p)->CodePeriode() : TGUID();
    });
}

void TDocInfoParams::SetCatInfo(std::shared_ptr<TCategorieFacture> v) {
    FCatInfo = std::move(v);
    InstallerPeriode();
}

void TDocInfoParams::ChangeCat(const TGUID &ACodeCat) {
    // built before the current one is let go, so that a failed read changes nothing
    auto cat = std::make_shared<TCategorieFacture>(ACodeCat, CompoType());
    FCatInfo = std::move(cat);
    SetCodeCat(ACodeCat);
    // The kind is taken from the category just read, so the two agree after a change.
    SetTypeX(FCatInfo->Typex());
    // A newly built category has no callback yet and could not answer for the exercise without
    // this.
    InstallerPeriode();
}

void TDocInfoParams::assign(const TCustomInfoParams &info) {
    // The common part is copied even when info is of another type; the document fields need a
    // TDocInfoParams source. FVivant is left out of the copy, since the source's token points to
    // the source.
    TCustomInfoParams::assign(info);
    const auto *src = dynamic_cast<const TDocInfoParams *>(&info);
    if (!src || src == this)
        return;
    // The copy usually outlives the source (the frame keeps it while the document is open), so
    // the shared category answers the copy's exercise from now on.
    SetCatInfo(src->FCatInfo);
    FCatRemise = src->FCatRemise;
    FCatcli = src->FCatcli;
    fCodeCli = src->fCodeCli;
    Fcoderep = src->Fcoderep;
    Fcommercial = src->Fcommercial;
    FTypeCli = src->FTypeCli;
    FMagDest = src->FMagDest;
    FMagMat = src->FMagMat;
    FTarif = src->FTarif;
    FCodeart = src->FCodeart;
    fCodeReglement = src->fCodeReglement;
    FFlgcarton = src->FFlgcarton;
    fModeReglement = src->fModeReglement;
    FVehicule = src->FVehicule;
    FModelDoc = src->FModelDoc;
    FDateDocImpose = src->FDateDocImpose;
    FCatBCommand = src->FCatBCommand;
    FOnSaveDocument = src->FOnSaveDocument;
    FCatCliCharges = src->FCatCliCharges;
    FSupportMark = src->FSupportMark;
    FcodeBarre = src->FcodeBarre;
    Ftransporteur = src->Ftransporteur;
    FcodeVehicule = src->FcodeVehicule;
    FCaissier = src->FCaissier;
    FSkipChoixComposition = src->FSkipChoixComposition;
    FCodeRaccourcis = src->FCodeRaccourcis;
    SetCodefacts(&src->FCodefacts);
    SetCodeArts(&src->FCodeArts);
    PEditChargeInfo = src->PEditChargeInfo;
}

bool TDocInfoParams::Compare(const TCustomInfoParams &info) const {
    // a new document never matches an open window
    return !Id().IsEmpty() && Id() == info.Id();
}

// Copies the contents, so the caller keeps its own list; a null pointer empties this one.
void TDocInfoParams::SetCodefacts(const QList<TInfoDocTransfert> *v) {
    if (v == &FCodefacts)
        return; // copying a list onto itself would empty it first
    FCodefacts.clear();
    if (v)
        FCodefacts.append(*v);
}

void TDocInfoParams::SetCodeArts(const QList<TInfoArticle> *v) {
    if (v == &FCodeArts)
        return;
    FCodeArts.clear();
    if (v)
        FCodeArts.append(*v);
}

// Also tells the frame when there is one. The assign method writes the field directly, so a copy
// does not notify it.
void TDocInfoParams::SetMagDest(const TGUID &v) {
    FMagDest = v;
    if (Frame())
        Frame()->SetMagDest(v);
}

void TDocInfoParams::SetMagMat(const TGUID &v) {
    FMagMat = v;
    if (Frame())
        Frame()->SetMagMat(v);
}

// --- TTresoreInfo ---

namespace {

// Lire reads these columns by position, so a change in their order must be made there too. The
// closing line break separates them from the "from" clause.
const QString ColonnesTresor = QStringLiteral(
    "select T.id, T.TYPEX, T.catfactinit_id, T.catfact_id, T.catregul_id, T.NOCOMPTE, T.NOMBANQUE, "
    "T.CPNUMERO, T.FLGESC\r\n");

} // namespace

TTresoreInfo::TTresoreInfo(const TGUID &ACodeTresor) {
    if (!ACodeTresor.IsEmpty())
        LoadInfo(ACodeTresor);
}

// AFrom must name the table T and hold the :id parameter. Only the first row is read, and without
// one the fields keep their values.
void TTresoreInfo::Lire(const QString &AFrom, const TGUID &AId) {
    auto q = TKvPgSql::CreateRead(ColonnesTresor + AFrom, true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(AId);
    q->Execute();
    if (q->Eof())
        return;
    FCodeTresor = q->AsUuid(0);
    FType = uint8_t(q->AsInt32(1));
    FCatInit = q->AsUuid(2);
    FCatFact = q->AsUuid(3);
    FCatRegu = q->AsUuid(4);
    FNoCompte = q->AsString(5);
    FNomBanque = q->AsString(6);
    fcpnocompte = q->AsString(7);
    // The flag counts only for type 3; for the other types it is false whatever the row says.
    FFlgEsc = q->AsBoolean(8) && FType == 3;
    // Type 2 gives 6 and every other type gives 5.
    FTypeTransfert = FType == 2 ? 6 : 5;
}

void TTresoreInfo::LoadInfo(const TGUID &ACodeTresor) {
    if (ACodeTresor.IsEmpty())
        return;
    // Set before the read, so the requested id is kept even when no row matches.
    FCodeTresor = ACodeTresor;
    Lire(QStringLiteral("from TRESORERIE T where T.id = :id"), ACodeTresor);
}

void TTresoreInfo::LoadInfoFromCatfact(const TGUID &ACatFact) {
    if (ACatFact.IsEmpty())
        return;
    // The category may fill any of the three roles in the row.
    Lire(QStringLiteral("from TRESORERIE T where :id in (T.catfact_id, T.catfactinit_id, T.catregul_id)"),
         ACatFact);
}

void TTresoreInfo::LoadInfoFromCodefact(const TGUID &Acodefact) {
    if (Acodefact.IsEmpty())
        return;
    // Goes through the document's category, so a document whose category is linked to no treasury
    // row loads nothing.
    Lire(
        QStringLiteral("from FACTURE F join TRESORERIE T on F.codecat_id in (T.catfact_id, T.catfactinit_id, "
                       "T.catregul_id) where F.id = :id"),
        Acodefact);
}

void TTresoreInfo::SetCodeTresor(const TGUID &v) {
    // The same id is not read again, and an empty one changes nothing because LoadInfo returns at
    // once.
    if (v != FCodeTresor)
        LoadInfo(v);
}

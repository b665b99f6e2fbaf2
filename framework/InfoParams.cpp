/*
 * Holds what a window works on and answers what its user may do there, from rights bits (1 add, 2
 * modify, 4 delete, 8 read only) and the state of the exercise. Store, depot and field-sales
 * session are copied in once, at construction, from the installed callbacks, so those must be set
 * before a window's parameters are made; the current exercise is asked again later, to compare
 * with the window's own. Rights load when the category is set or at a later question, and are then
 * cached in the object.
 */
#include "framework/InfoParams.h"

#include "data/KvGroupRights.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "platform/Exception.h"

namespace {

TInfoParamsSession &Session() {
    static TInfoParamsSession s;
    return s;
}

TGUID SessionValue(const std::function<TGUID()> &f) {
    return f ? f() : TGUID{};
}

// Without an installed provider, a window's exercise is the open dossier's current one: a window
// opened without one is neither read-only nor "of another exercise".
TGUID PeriodeSession() {
    if (const auto &f = Session().CodePeriode)
        return f();
    const TInfoUserDossier *s = InfoUserDossierExistant();
    return s ? s->ExerciceDatePeriode().FCodePeriode : TGUID{};
}

// Whether an exercise is closed: the session knows its current one; another is read.
bool ExerciceClos(const TGUID &ACodePeriode) {
    if (const auto &closed = Session().ExerciceCloture)
        return closed(ACodePeriode);
    const TInfoUserDossier *s = InfoUserDossierExistant();
    if (!s)
        return false;
    if (ACodePeriode == s->ExerciceDatePeriode().FCodePeriode)
        return s->ExerciceDatePeriode().FClotureExercice;
    // Another exercise needs the database; without a connection, a row or a value it counts as
    // open.
    TKvPgDataBase *db = GetFactDatabase();
    if (!db || !db->Connected())
        return false;
    auto q = TKvPgSql::CreateRead(QStringLiteral("SELECT cloture FROM periodeclotures WHERE id = :id"), true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(ACodePeriode);
    q->Execute();
    return !q->Eof() && !q->AsIsNull(0) && q->AsBoolean(0);
}

} // namespace

void SetInfoParamsSession(const TInfoParamsSession &ASession) {
    Session() = ASession;
}
void ClearInfoParamsSession() {
    Session() = TInfoParamsSession{};
}

TCustomInfoParams::TCustomInfoParams(IInfoParamsFrame *aFrame) : FFrame(aFrame) {
    // A session whose group rights could not be read grants nothing, not even on windows
    // without a category.
    FAutorisation.Attrib = SessionRights::State() == TSessionRightsState::Refused ? 0 : 7;
    InitExercice(PeriodeSession());
    const TGUID mag = SessionValue(Session().Mag);
    if (!mag.IsEmpty())
        Fmag = mag;
    const TGUID depot = SessionValue(Session().ArtDepot);
    if (!depot.IsEmpty())
        FArtDepot = depot;
    const TGUID cession = SessionValue(Session().IdCession);
    if (!cession.IsEmpty())
        FIdCession = cession;
}

TCustomInfoParams::~TCustomInfoParams() = default;

// The closed flag is read once here and kept; closing the exercise later does not show until the
// window changes exercise.
void TCustomInfoParams::InitExercice(const TGUID &ACodePeriode) {
    FCodePeriode = ACodePeriode;
    FExerciceCloture = !ACodePeriode.IsEmpty() && ExerciceClos(ACodePeriode);
}

void TCustomInfoParams::assign(const TCustomInfoParams &info) {
    FId = info.FId;
    FTypeX = info.FTypeX;
    FtypeOper = info.FtypeOper;
    FCodeCat = info.FCodeCat; // the field only: the rights are this object's own
    FPdata = info.FPdata;
    FCatStock = info.FCatStock;
    FCatCompteCli = info.FCatCompteCli;
    Fmag = info.Fmag;
    FArtDepot = info.FArtDepot;
    // Goes through the setter so the closed flag follows the exercise; the other fields are
    // written directly, so the frame is not told of a new kind or store.
    SetCodePeriode(info.FCodePeriode);
    FIdCession = info.FIdCession;
    FIdUser = info.FIdUser;
    FOnGetJournalJsonContenu = info.FOnGetJournalJsonContenu;
}

void TCustomInfoParams::SetChamp(const QString &ANom, const QVariant &) {
    throw Exception(
        QStringLiteral("Erreur interne : les paramètres de la fenêtre n'ont pas de champ « %1 »").arg(ANom));
}

// Without a category or component kind, the rights already held stay and Assigned is not set here,
// so Autorisation tries again at the next question.
void TCustomInfoParams::GetAccAuto() const {
    if (FCodeCat.IsEmpty() || FCompoType == TCT_AUCUN)
        return;
    FAutorisation = GetAccessCompe(FCompoType, FCodeCat);
    FAutorisation.Assigned = true;
}

void TCustomInfoParams::SetTypeX(int32_t v) {
    FTypeX = v;
    if (FFrame)
        FFrame->TypeXChange();
}

void TCustomInfoParams::SetCodeCat(const TGUID &v) {
    FCodeCat = v;
    GetAccAuto();
}

const TAccessCompe &TCustomInfoParams::Autorisation() const {
    // Covers a category stored without SetCodeCat, as assign does.
    if (!FAutorisation.Assigned)
        GetAccAuto();
    return FAutorisation;
}

void TCustomInfoParams::Setmag(const TGUID &v) {
    Fmag = v;
    if (FFrame)
        FFrame->SetMag(v);
}

void TCustomInfoParams::SetCodePeriode(const TGUID &v) {
    if (v != FCodePeriode)
        InitExercice(v);
}

bool TCustomInfoParams::CanModify() const {
    if (IsNewDoc())
        return false;
    return Autorisation().Attrib & 2;
}

bool TCustomInfoParams::CanDelete() const {
    if (FFrame && FFrame->ReadOnly())
        return false;
    return Autorisation().Attrib & 4;
}

bool TCustomInfoParams::ExerciceReadOnly() const {
    if (FExerciceCloture)
        return true;
    return !FCodePeriode.IsEmpty() && (GetAccessCompe(TCT_EXERCICE, FCodePeriode).Attrib & 8);
}

// Both sides empty, as with no session open, compare equal and do not make the window read only.
bool TCustomInfoParams::isPeriodeReadOnly() const {
    return ExerciceReadOnly() || FCodePeriode != PeriodeSession();
}

bool TCustomInfoParams::IsAlwaysReadOnly() const {
    return IsEditedFromJournal() || isPeriodeReadOnly() || (Autorisation().Attrib & 8);
}

// Zero and negative kinds count as absent: kind 0 with family 3 gives 3, kind 5 with family 3
// gives 5, and neither set gives 0.
int32_t TCustomInfoParams::ParamTypeOper() const {
    const int32_t x = FTypeX.value_or(0);
    return x > 0 ? x : FtypeOper.value_or(0);
}

/*
 * Loads one document category from CATFACTURE together with the user's rights on it, then answers
 * what its documents support and what the user may do. The predicates combine the kind number,
 * looked up in a fixed table of kind sets, with flags of the category and rights of the user. The
 * constructor fills the fields they read, while the carrier, schedule, reservation and
 * earlier-period lookups query the database when asked. The first two of these keep what they find
 * in the object.
 */
#include "framework/documents/CatFactureInfo.h"

#include "data/KvGroupRights.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"

#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

struct TKindRange {
    int32_t From;
    int32_t To;
};

// Rows must stay aggregates: the table then keeps the arrays behind the lists alive for the whole
// run. With a constructor taking the list, those arrays would be gone after initialisation.
struct TKindSetRow {
    TKindSet Set;
    std::initializer_list<TKindRange> Kinds;
};

// Every kind set of the predicates, as ranges of kinds.
const TKindSetRow KindSets[] = {
    {TKindSet::Article, {{1, 11}, {21, 22}, {26, 33}}},
    {TKindSet::CatCompte, {{1, 5}, {12, 16}, {21, 22}, {24, 24}, {29, 30}, {32, 32}}},
    {TKindSet::Depot, {{1, 1}, {8, 8}, {10, 10}, {26, 26}, {31, 31}}},
    {TKindSet::Lot, {{1, 9}, {26, 31}}},
    {TKindSet::Magazin, {{1, 7}, {9, 10}, {13, 16}, {18, 18}, {26, 26}, {28, 31}, {33, 33}}},
    {TKindSet::Montant, {{1, 9}, {21, 22}, {26, 27}, {29, 33}}},
    {TKindSet::QutFact, {{3, 5}, {30, 30}}},
    {TKindSet::Tarif, {{1, 2}, {6, 6}, {21, 22}, {26, 27}, {29, 29}, {32, 32}}},
    {TKindSet::ModeReglement, {{1, 5}, {13, 16}, {20, 22}, {26, 26}, {29, 30}, {32, 32}}},
    {TKindSet::Stock, {{1, 10}, {26, 26}, {28, 31}}},
    {TKindSet::Avoir, {{2, 2}, {4, 4}, {28, 28}, {32, 32}}},
    {TKindSet::BonAvarie, {{31, 31}}},
    {TKindSet::BonCommande, {{29, 30}}},
    {TKindSet::BonCommandeCli, {{29, 29}}},
    {TKindSet::BonCommandeFou, {{30, 30}}},
    {TKindSet::DocAchat, {{3, 3}, {5, 5}, {8, 9}, {30, 30}}},
    {TKindSet::DocAchatNotDi, {{3, 4}}},
    {TKindSet::DocVente, {{1, 2}, {6, 6}, {21, 22}, {26, 27}, {29, 29}, {32, 32}}},
    {TKindSet::DossierImportation, {{5, 5}}},
    {TKindSet::DocSortie, {{-9, -9}, {1, 1}, {4, 4}, {6, 7}, {26, 26}, {31, 31}}},
    {TKindSet::Tva, {{1, 4}, {15, 15}, {21, 22}, {26, 27}, {29, 30}, {32, 32}}},
    {TKindSet::Taxe, {{1, 5}, {26, 26}}},
    {TKindSet::Timbre, {{1, 4}, {21, 22}, {29, 30}, {32, 32}}},
    {TKindSet::RemiseArt, {{1, 5}, {22, 22}, {26, 27}, {29, 30}, {32, 32}}},
    {TKindSet::Transporteur, {{1, 6}, {26, 26}, {29, 30}}},
    {TKindSet::ShowPrixAchat, {{1, 2}, {26, 26}, {29, 29}}},
    {TKindSet::ShowMarges, {{1, 1}, {3, 3}, {5, 5}, {26, 26}, {29, 29}}},
    {TKindSet::PrixArrondi, {{1, 2}, {22, 22}, {26, 27}, {29, 29}, {32, 32}}},
};

bool EstVide(const TGUID &g) {
    return g.IsEmpty();
}

// Halves go to the even neighbour, so that rounding many prices does not drift upwards.
double ArrondiPair(double x) {
    // floor goes towards minus infinity, so reste is never negative, even for negative values. 2.5
    // gives 2 and 3.5 gives 4; -2.5 has bas -3 and reste 0.5, and as -3 is odd the result is -2.
    const double bas = std::floor(x);
    const double reste = x - bas;
    if (reste > 0.5)
        return bas + 1;
    if (reste < 0.5)
        return bas;
    return std::fmod(bas, 2.0) == 0 ? bas : bas + 1;
}

} // namespace

// Article with kind 21 misses 1 to 11, falls in 21 to 22 and gives true; kind 24 gives false.
bool KindInSet(TKindSet ASet, int32_t AKind) {
    for (const TKindSetRow &row : KindSets) {
        if (row.Set != ASet)
            continue;
        for (const TKindRange &r : row.Kinds)
            if (AKind >= r.From && AKind <= r.To)
                return true;
        // The first row of a set decides, so a set's ranges must all stand in one row.
        return false;
    }
    return false;
}

TCategorieFacture::TCategorieFacture(const TGUID &ACodeCat, TCompoType ACompoType) {
    FAutorisation = GetAccessCompe(ACompoType, ACodeCat);
    Fattrib = FAutorisation.Attrib;
    FCode = ACodeCat;
    if (EstVide(ACodeCat))
        return;

    // The subquery gives null when the category has no account rule, and the statement fails if it
    // has more than one, so catfact_id must be unique in regles_compte.
    auto q = TKvPgSql::CreateRead(
        QStringLiteral(
            "SELECT CF.*, (SELECT r.catcompte_id FROM velmor_runtime.regles_compte r "
            "WHERE r.catfact_id = CF.id) AS catcompte_mouvement FROM CATFACTURE CF WHERE CF.id = :id"),
        true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(ACodeCat);
    q->Execute();
    if (q->Eof())
        return;

    const auto b = [&q](const char *col) { return q->AsBoolean(QLatin1String(col)); };
    const auto i = [&q](const char *col) { return q->AsInt32(QLatin1String(col)); };
    FCode = q->AsUuid(QStringLiteral("id"));
    FTypex = i("typex");
    FCategorie = q->AsString(QStringLiteral("categorie"));
    FFlgNoSTock = b("flgnostock");
    FFlgca = b("flgca");
    FFlgtva = b("flgtva");
    FFlgtaxe = b("flgtaxe");
    FFlgtimbre = b("flgtimbre");
    FFlgremisetht = b("flgremisetht");
    FFlgputtc = b("flgputtc");
    const TInfoUserDossier *session = InfoUserDossierExistant();
    // Either the user or the category can allow negative stock; without a session the category
    // alone decides.
    FFlgstknegatif = (session && session->InfoUser().FAutoriStockNeg) || b("flgstknegatif");
    FFlgmarge = b("flgmarge");
    FFlgpuachat = b("flgpuachat");
    FFlgcheckpoint = b("flgcheckpoint");
    FFlgsaveonly = b("flgsaveonly");
    FFlgbackup = b("flgbackup");
    FFlgclidivers = b("flgclidivers");
    FDistribcharg = i("distribcharg");
    FFmtcode = q->AsString(QStringLiteral("fmtcode"));
    FArrondi = i("arrondi");
    FNumcompt = i("numcompt");
    FTremise = b("tremise");
    FArremise = b("arremise");
    FTypeprod = i("typeprod");
    FFlgcompos = b("flgcompos");
    FFlgprodauto = b("flgprodauto");
    FFlgmarque = b("flgmarque");
    FFlgenprod = b("flgenprod");
    FFlgconsmat = b("flgconsmat");
    FMargeprod = q->AsFloat64(QStringLiteral("margeprod"));
    FFlgpontbascule = b("flgpontbascule");
    FTypemarge = i("typemarge");
    FReserve = q->AsUuid(QStringLiteral("catbreserv"));
    FCatCompteMouvement = q->AsUuid(QStringLiteral("catcompte_mouvement"));
    FDelaireserve = i("delaireserve");
    FFlgverrou = b("flgverrou");
    FFlgvehicule = b("flgvehicule");
    FNumFactReserve = b("numfactres");
    FModeRemise = i("moderemise");
    // The category's own discount is read in mode 1 only, the mode in which DefaultCatRemise
    // answers it.
    if (FModeRemise == 1)
        FCatpayrem = q->AsUuid(QStringLiteral("catpayrem_id"));
    FMontMinEcheancier = q->AsFloat64(QStringLiteral("minecheance"));
    FCpNumero = q->AsString(QStringLiteral("cpnumero"));
    FDateNoTime = b("datenotime");
    FIntervalVerrou = i("intervalverrou");
    // The query is released before the discount is looked up. That step comes last because
    // SupportRemiseArt reads FTypex and FModeRemise.
    q.reset();
    GetInfoRemise();
}

bool TCategorieFacture::SupportTVA() const {
    // Kind 5 is missing from the Tva set, so it is accepted apart and needs no flag.
    return FTypex == 5 || (FFlgtva && KindInSet(TKindSet::Tva, FTypex));
}

bool TCategorieFacture::SupportTAXE() const {
    // Kind 5 belongs to the Taxe set and is only spared the flag.
    return KindInSet(TKindSet::Taxe, FTypex) && (FTypex == 5 || FFlgtaxe);
}

bool TCategorieFacture::SupportTimbre(bool AisEspece) const {
    return KindInSet(TKindSet::Timbre, FTypex) && FFlgtimbre && AisEspece;
}

bool TCategorieFacture::SupportRemiseArt() const {
    return FModeRemise != -1 && KindInSet(TKindSet::RemiseArt, FTypex);
}

bool TCategorieFacture::SupportRemiseDoc() const {
    return SupportMontant() && FFlgremisetht;
}

bool TCategorieFacture::IsDocReservation() const {
    return FTypex == 26 && !EstVide(FReserve);
}

bool TCategorieFacture::SupportTransporteur() const {
    return KindInSet(TKindSet::Transporteur, FTypex) && HasTransporteur();
}

bool TCategorieFacture::SupportEcheancier() const {
    return SupportModeReglement() && !EstVide(GetCatEcheancier());
}

bool TCategorieFacture::canCalcultRemiseArt() const {
    // Code is filled only once GetInfoRemise has found the discount row, so it doubles as the sign
    // that one is loaded.
    return SupportRemiseArt() && !EstVide(FCatPayRemRec.Code);
}

bool TCategorieFacture::canModifPrix() const {
    return SupportMontant() && FAutorisation.ModifPrix;
}

bool TCategorieFacture::CanModifTarif() const {
    return SupportTarif() && FAutorisation.Modiftarif;
}

bool TCategorieFacture::CanShowCump() const {
    return SupportStock() && FAutorisation.AffPrixAchat;
}

bool TCategorieFacture::CanShowPrixAchat() const {
    return KindInSet(TKindSet::ShowPrixAchat, FTypex) && FAutorisation.AffPrixAchat;
}

bool TCategorieFacture::CanShowMarges() const {
    return FAutorisation.AffMarge && KindInSet(TKindSet::ShowMarges, FTypex) && FFlgmarge && SupportStock();
}

bool TCategorieFacture::HasTransporteur() const {
    // -1 means not asked yet, 0 none and 1 some. The answer is kept for the life of the object, so
    // a matching CATCLIENT row added later is not seen by it.
    if (FhasTransporteur == -1) {
        auto q =
            TKvPgSql::CreateRead(QStringLiteral("select id from CATCLIENT where TYPEX = 10 limit 1"), true);
        q->Execute();
        FhasTransporteur = q->Eof() ? 0 : 1;
    }
    return FhasTransporteur == 1;
}

void TCategorieFacture::GetInfoRemise(const TGUID &ACatPayRem) {
    // Cleared before any test, so an early return leaves no details of an earlier discount behind.
    FCatPayRemRec = TCatPayRemRec();
    if (!SupportRemiseArt() || EstVide(ACatPayRem))
        return;
    auto q = TKvPgSql::CreateRead(
        QStringLiteral("select remise, toutcli, toutart, verrou, typex from CATPAYREM where id = :catremise"),
        true);
    q->ParamByName(QStringLiteral("catremise"))->SetAsGuid(ACatPayRem);
    q->Execute();
    if (q->Eof())
        return;
    // The columns hold text; anything but a capital O reads as false.
    const QString oui = QStringLiteral("O");
    FCatPayRemRec.Code = ACatPayRem;
    FCatPayRemRec.Remise = q->AsFloat64(0);
    FCatPayRemRec.toutcli = q->AsString(1) == oui;
    FCatPayRemRec.toutart = q->AsString(2) == oui;
    FCatPayRemRec.verrou = q->AsString(3) == oui;
    FCatPayRemRec.TypeRemise = q->AsInt32(4);
}

TGUID TCategorieFacture::DefaultCatRemise(const TGUID &ACurrent) const {
    // Mode 0 keeps the discount the caller passes, mode 1 replaces it with the category's own, and
    // other modes, -1 included, give none.
    switch (FModeRemise) {
    case 0:
        return ACurrent;
    case 1:
        return FCatpayrem;
    default:
        return TGUID();
    }
}

double TCategorieFacture::GetPrixArrondi(double puht) const {
    // A negative setting leaves the price as it is, whereas 0 rounds to a whole number.
    if (FArrondi < 0 || !KindInSet(TKindSet::PrixArrondi, FTypex))
        return puht;
    // More than 10 decimals is treated as 10. With 2 decimals, 0.125 becomes 12.5, then 12, then
    // 0.12, while 0.375 becomes 37.5, then 38, then 0.38.
    const int n = FArrondi > 10 ? 10 : FArrondi;
    const double factor = std::pow(10.0, n);
    return ArrondiPair(puht * factor) / factor;
}

TGUID TCategorieFacture::GetCatEcheancier() const {
    // Only a found link is kept; with none the field stays empty and the query runs again on the
    // next call.
    if (EstVide(FCatEcheancier)) {
        auto q = TKvPgSql::CreateRead(
            QStringLiteral("select CLF.catfact_id from DOCLIENFACTURE DLF join "
                           "CATLIENFACTURE CLF on CLF.id = DLF.codecat_id and CLF.TYPEX = 7 "
                           "where DLF.catfact_id = :cat"),
            true);
        q->ParamByName(QStringLiteral("cat"))->SetAsGuid(FCode);
        q->Execute();
        if (!q->Eof())
            FCatEcheancier = q->AsUuid(0);
    }
    return FCatEcheancier;
}

QString TCategorieFacture::GetCatReservation() const {
    if (EstVide(FReserve))
        return QString();
    auto q =
        TKvPgSql::CreateRead(QStringLiteral("select categorie from CATFACTURE where id = :catreserv"), true);
    q->ParamByName(QStringLiteral("catreserv"))->SetAsGuid(FReserve);
    q->Execute();
    return q->Eof() ? QString() : q->AsString(0);
}

TGUID TCategorieFacture::HasPeridePrecedante() const {
    if (!FonGetPeriode)
        return TGUID();
    const TGUID periode = FonGetPeriode();
    if (EstVide(periode))
        return TGUID();
    // Takes the latest period that starts before the current one. If the id is not in the table,
    // the inner select is null, the comparison matches no row and an empty id is returned.
    auto q = TKvPgSql::CreateRead(
        QStringLiteral("select id from PERIODECLOTURES where DATEDEB < (select DATEDEB from "
                       "PERIODECLOTURES where id = :id) order by DATEDEB desc limit 1"),
        true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(periode);
    q->Execute();
    return q->Eof() ? TGUID() : q->AsUuid(0);
}

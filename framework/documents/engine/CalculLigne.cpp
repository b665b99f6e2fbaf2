/*
 * Computes the amounts of a document line: quantity, weights, discount, HT, VAT, taxes, landed
 * cost and margin. calculHorizontal fills the line in place, and its later steps read what the
 * earlier ones stored. With Typex 5 a line's net also depends on the other lines, because freight
 * is shared out by gross foreign value; a TPasse keeps that sum up to date during a loop so that
 * it is not added up again for each line. Charge shares come from the distributor in the context,
 * whose bases must be filled before the lines are computed.
 */
#include "framework/documents/engine/CalculDocument.h"

#include "data/KvCoreTypes.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvPgSql.h"
#include "framework/documents/engine/DistribCharge.h"

#include <cmath>
#include <cstddef>

// The passes before the lines and the freight-dependent totals read one cache line per line.
static_assert(offsetof(TLigneCalcul, tva) + sizeof(double) <= 64);

namespace {

// The moved quantity: what was sold or received plus what was given free.
double QuantiteMouvement(const TLigneCalcul &L) {
    return L.quantite + L.quantgratuite;
}

// One given dimension makes the others count as 1.
void CompleterDimensions(double &ALongueur, double &ALargeur, double &AHauteur, double &ANombre) {
    // Only the zeros are replaced: 2 by 3 with nothing else becomes 2 x 3 x 1 x 1. When nothing
    // was given everything stays 0, which is why the callers can test longueur alone to know
    // whether the line is sold by dimensions.
    if (ALongueur > 0 || ALargeur > 0 || AHauteur > 0 || ANombre > 0) {
        for (double *d : {&ALongueur, &ALargeur, &AHauteur, &ANombre})
            if (*d == 0)
                *d = 1;
    }
}

// The quantity a line will have once its dimensions are applied.
double QuantiteDimensions(const TLigneCalcul &L) {
    // Works on copies, so a pass can foresee the quantity without touching the line.
    double longueur = L.longueur, largeur = L.largeur, hauteur = L.hauteur, nombre = L.nombre;
    CompleterDimensions(longueur, largeur, hauteur, nombre);
    return longueur != 0 ? nombre * longueur * largeur * hauteur : L.quantite;
}

// ActualiseTTCVert tests its own list, without 4, so a change here does not reach it.
bool ListeCout(int32_t ATypeList) {
    return ATypeList == 3 || ATypeList == 4 || ATypeList == 5 || ATypeList == 9;
}

// Rates are the same when they agree to 1/10 000 (halves to even, as the rounding mode does).
double TauxArrondi(double ATaux) {
    // 19.00004 and 19 both give 190000 and match; 19.0001 gives 190001 and does not.
    return std::nearbyint(ATaux * 10000.0);
}

} // namespace

TCategorieCalcul::TCategorieCalcul(int32_t ATypex)
    : FTypex(ATypex), FHT(KindInSet(TKindSet::Montant, ATypex)),
      FRemiseArt(KindInSet(TKindSet::RemiseArt, ATypex)), FTva(KindInSet(TKindSet::Tva, ATypex)),
      FTaxeUnit(KindInSet(TKindSet::Taxe, ATypex)), FMarge(KindInSet(TKindSet::ShowMarges, ATypex)),
      FStock(KindInSet(TKindSet::Stock, ATypex)), FCommande(KindInSet(TKindSet::BonCommande, ATypex)) {}

// The constructor derives the kind flags from the type; the settings are copied here one by one. A
// new setting that the calculation reads must be added to this list, or it keeps its default.
TCategorieCalcul TCategorieCalcul::De(const TCategorieFacture &ACat) {
    TCategorieCalcul c(ACat.Typex());
    c.ModeRemise = ACat.ModeRemise();
    c.CatPayRemRec = ACat.CatPayRemRec();
    c.Flgtva = ACat.Flgtva();
    c.Flgtaxe = ACat.Flgtaxe();
    c.Flgmarge = ACat.Flgmarge();
    c.Typemarge = ACat.Typemarge();
    c.AffMarge = ACat.Autorisation().AffMarge;
    c.ModifPrix = ACat.Autorisation().ModifPrix;
    return c;
}

// By default both questions go to the metadata registry, which is fetched at the moment of each
// call and not when the context is built.
TContexteCalcul::TContexteCalcul()
    : IsTypeArtStockable([](int32_t t) { return TMetadataRegistry::GetInstance()->IsTypeArtStockable(t); }),
      IsTypeArtCharge([](int32_t t) { return TMetadataRegistry::GetInstance()->IsTypeArtCharge(t); }) {}

// Looks for the code first and for the rate second. The outputs are set even on failure: an empty
// code and the rate that was asked for.
bool TrouverCatTva(const std::vector<TCatTvaLigne> &ACats, const TGUID &ACodeTva, double ATaux, TGUID &ACode,
                   double &ATauxCat) {
    ACode = TGUID();
    ATauxCat = ATaux;
    if (!ACodeTva.IsEmpty())
        for (const TCatTvaLigne &c : ACats)
            if (c.Code == ACodeTva) {
                ACode = c.Code;
                ATauxCat = c.Taux;
                return true;
            }
    // Reached with an empty code or one that is not in the list. If several categories share the
    // rate, the first in list order wins.
    const double cible = TauxArrondi(ATaux);
    for (const TCatTvaLigne &c : ACats)
        if (TauxArrondi(c.Taux) == cible) {
            ACode = c.Code;
            ATauxCat = c.Taux;
            return true;
        }
    return false;
}

TCalculDocument::TCalculDocument(TContexteCalcul &AContexte, std::vector<TLigneCalcul> &ALignes)
    : FCtx(AContexte), FLignes(ALignes) {}

// Opens a pass. Only the outermost one does any work, so a method that opens its own pass can be
// called alone or from inside another; a nested pass ignores APrevoir and leaves the running sum
// as it is.
TCalculDocument::TPasse::TPasse(const TCalculDocument &ADoc, bool APrevoir)
    : FDoc(ADoc), FOuverte(!ADoc.FEnPasse) {
    if (!FOuverte)
        return;
    FDoc.FSommeDevise = 0;
    FDoc.FSommeDeviseChangee = false;
    FDoc.FSommePrevue = false;
    if (FDoc.FCtx.Categorie.Typex() == 5) {
        // A production price hook may change any line: then nothing is foreseen.
        const bool prevoir = APrevoir && !FDoc.FCtx.doCalCulprixPreoduit;
        FDoc.FEcartsPrevus.clear();
        for (const TLigneCalcul &l : FDoc.FLignes) {
            const double v = ValeurDevise(l);
            FDoc.FSommeDevise += v;
            if (prevoir && !l.codeart_id.IsEmpty()) {
                // The same comparison and difference as calculHorizontal makes.
                const double apres = QuantiteDimensions(l) * l.puadevise;
                // Kept in a list instead of being added at once: the pass starts from the complete
                // initial sum and calculVertical compares the two results with ==, so both must
                // make the same additions in the same order to round alike.
                if (apres != v)
                    FDoc.FEcartsPrevus.push_back(apres - v);
            }
        }
        if (prevoir) {
            // Added in line order, as the pass will add them.
            FDoc.FSommeFinale = FDoc.FSommeDevise;
            for (const double e : FDoc.FEcartsPrevus)
                FDoc.FSommeFinale += e;
            FDoc.FSommePrevue = true;
        }
    }
    // Set last, since from here on SommeDevise returns the stored sum instead of reading the
    // lines.
    FDoc.FEnPasse = true;
}

// A nested pass must not close the outer one, hence the test. Results that depend on FSommePrevue
// have to be read before the outer pass ends.
TCalculDocument::TPasse::~TPasse() {
    if (FOuverte) {
        FDoc.FEnPasse = false;
        FDoc.FSommePrevue = false;
    }
}

// Outside a pass each call goes through all the lines, so a loop that calls GetThtRDevise per line
// should open a TPasse first.
double TCalculDocument::SommeDevise() const {
    if (FEnPasse)
        return FSommeDevise;
    double s = 0;
    for (const TLigneCalcul &l : FLignes)
        s += ValeurDevise(l);
    return s;
}

// Recomputes one line from its inputs and returns which cells the caller should apply or leave
// editable. A line without an article is left untouched and gets the default answer.
TEditionLigne TCalculDocument::calculHorizontal(TLigneCalcul &L) {
    TEditionLigne ed;
    if (L.codeart_id.IsEmpty())
        return ed;
    const TCategorieCalcul &cat = FCtx.Categorie;
    const int32_t kind = cat.Typex();
    // Taken before the dimensions or the hook can change the line; the running sum is corrected by
    // the difference from this value.
    const double valeurDeviseAvant = ValeurDevise(L);

    CompleterDimensions(L.longueur, L.largeur, L.hauteur, L.nombre);
    // Dimensions win over a typed quantity: nombre 4, longueur 2.5, largeur 2 and no hauteur give
    // 4 x 2.5 x 2 x 1 = 20.
    if (L.longueur != 0)
        L.quantite = L.nombre * L.longueur * L.largeur * L.hauteur;
    ed.QuantiteDirecte = L.longueur == 0;

    // Weights and per-unit taxes count the free quantity too.
    const double q0 = QuantiteMouvement(L);
    L.totalpoids = q0 * L.poids;
    L.totalvolume = q0 * L.volume;
    L.totaltaxepoids = L.totalpoids * L.taxepoids;
    L.totaltaxevolume = L.totalvolume * L.taxevolume;
    L.totaltaxeunip = q0 * L.taxeunip;
    // A fixed amount here, whatever the quantity, whereas TaxeDevise uses the same field as a
    // percentage.
    L.totaltaxeuniq = L.taxeuniq;

    // With qcomold 10, qlivold 4 and a line of 5, an order gives 15 ordered, 4 delivered, 11 left;
    // another document gives 10 ordered, 9 delivered, 1 left. The rest goes negative when more is
    // delivered than ordered.
    if (!FCtx.CatBCommand.IsEmpty()) {
        if (cat.KindCommande()) {
            L.quntcomm = L.qcomold + q0;
            L.quntlivree = L.qlivold;
            L.quntrest = L.quntcomm - L.qlivold;
        } else {
            L.quntcomm = L.qcomold;
            L.quntlivree = q0 + L.qlivold;
            L.quntrest = L.qcomold - L.quntlivree;
        }
    }

    // Runs before the amounts so that they use whatever price or quantity it sets. The weights and
    // order quantities above keep the values from before it.
    if (FCtx.doCalCulprixPreoduit)
        FCtx.doCalCulprixPreoduit(L);
    // Inside a pass the document's gross foreign value follows this line's change.
    if (FEnPasse && kind == 5 && ValeurDevise(L) != valeurDeviseAvant) {
        FSommeDevise += ValeurDevise(L) - valeurDeviseAvant;
        FSommeDeviseChangee = true;
    }

    // Read again instead of reusing q0, because the hook may have changed the quantity.
    const double q = QuantiteMouvement(L);
    if (cat.KindHT()) {
        L.totalrem = cat.SupportRemiseArt() ? GetTotalRemiseArt(L) : 0;
        if (kind == 5) {
            // For an import the unit price is a result, not an input. Ten units at puadevise 5
            // with 10 % discount, no freight and D3COURS 2 give 45, then montantht 90 and prixuht
            // 9.
            L.thtdevise = GetThtRDevise(L);
            L.montantht = L.thtdevise * FCtx.D3COURS;
            L.prixuht = L.quantite != 0 ? L.montantht / L.quantite : 0;
        } else {
            L.montantht = GetThtR(L);
            L.totaltva = GetTotalTva(L);
            L.montanttc = L.montantht + L.totaltva;
            L.puvcarton = L.prixuht * L.qutcarton;
            // The free quantity lowers the unit price: 120 TTC for 10 sold and 2 free gives 10.
            // With q at 0 the previous puttc stays.
            if (q != 0)
                L.puttc = L.montanttc / q;
        }
        // Outside imports this adds up the tax totals stored above, so it cannot move before them;
        // the charge share below in turn needs montantht and totaltaxe.
        L.totaltaxe = GetTaxe(L, false);
        L.montantcharge = FCtx.Charges && EstStockable(L)
                              ? FCtx.Charges->CalChargeArt(L.quantite, L.montantht, L.totaltaxe)
                              : 0;
        if (ListeCout(FCtx.TypeListfact)) {
            // For these documents the TTC column holds the landed cost.
            L.montanttc = L.montantht + L.montantcharge + L.chargeglobale;
            if (q != 0)
                L.cuadinar = L.montanttc / q;
        }
        // Comes after the landed cost, which may have replaced montanttc, so puttc is divided out
        // again.
        if (FCtx.TypeX == 1 || FCtx.TypeX == 2 || FCtx.TypeX == 6) {
            ActualiseMarge(L);
            if (q != 0)
                L.puttc = L.montanttc / q;
        }
    }

    // Differences from the previous period: 8 counted at 5 against 10 worth 50 gives -2 and -10.
    if (!FCtx.FPeriodePrecStock.IsEmpty()) {
        L.stockdiff = q - L.stockprec;
        L.valeurdiff = q * L.prixuht - L.valeurprec;
    }

    if (!FCtx.Caissier) {
        ed.AppliqueQuantites = true;
        // A quantity that comes from dimensions is not editable, since the next calculation would
        // overwrite it.
        ed.QuantitesEditables = ed.QuantiteDirecte;
        if (cat.SupportRemiseArt()) {
            ed.AppliqueRemise = true;
            ed.RemiseEditable = !cat.CatPayRemRec.verrou && cat.SupportMontant() && cat.ModifPrix;
        }
    }
    return ed;
}

// Spreads a quantity over the line's fields and returns val as given. A val of 0 clears them and
// returns before any recalculation, even with DoCalcul set.
double TCalculDocument::SetQuantite(TLigneCalcul &L, double val, bool isOnlyQuantie, bool DoCalcul) {
    L.quantunite = L.quantcarton = L.quantsachet = L.quantpalette = 0;
    L.quantite = L.quantgratuite = L.nombre = 0;
    if (val == 0)
        return 0;
    const double volumePiece = L.longueur * L.largeur * L.hauteur;
    // quantite stays 0 on this path until calculHorizontal multiplies it back: 12 with pieces of 2
    // x 3 x 1 gives nombre 2. The product is tested too, as tiny factors can underflow to 0.
    if (!isOnlyQuantie && L.longueur != 0 && L.largeur != 0 && L.hauteur != 0 && volumePiece != 0) {
        // Sold by dimensions: the quantity follows from the number of pieces.
        L.nombre = val / volumePiece;
    } else {
        L.quantite = val;
        double entiers = 0, reste = 0;
        // A pack size of 0 or 1 means no packing. Each split starts from the full val, so the
        // carton, sachet and pallet counts describe the same goods and must not be added together.
        if (L.qutcarton > 0 && L.qutcarton != 1) {
            SplitQuantity(val, L.qutcarton, entiers, reste);
            L.quantcarton = entiers;
            L.quantunite = reste;
        }
        if (L.qutsachet > 0 && L.qutsachet != 1) {
            SplitQuantity(val, L.qutsachet, entiers, reste);
            L.quantsachet = entiers;
        }
        if (L.qutpalette > 0 && L.qutpalette != 1) {
            SplitQuantity(val, L.qutpalette, entiers, reste);
            L.quantpalette = entiers;
        }
        // One free for every qutgratuite sold, fractions included: 30 with 12 gives 2.5.
        if (L.qutgratuite != 0)
            L.quantgratuite = L.quantite / L.qutgratuite;
    }
    if (DoCalcul)
        calculHorizontal(L);
    return val;
}

// Computed from the line's inputs and not read from montantht, so it does not need
// calculHorizontal to have stored an amount first.
double TCalculDocument::GetThtR(const TLigneCalcul &L) const {
    const TCategorieCalcul &cat = FCtx.Categorie;
    if (cat.Typex() == 5)
        return GetThtRDevise(L) * FCtx.D3COURS;
    if (cat.KindHT())
        return L.quantite * L.prixuht - GetTotalRemiseArt(L);
    return 0;
}

double TCalculDocument::GetThtRDevise(const TLigneCalcul &L) const {
    if (FCtx.Categorie.Typex() != 5)
        return 0;
    return ThtRDevise(L, SommeDevise());
}

// The sum is a parameter so that TSommation can pass the foreseen one. A line of 100 in a document
// of 400 with TRANSPORT 40 receives 10 of freight; with a zero sum none is added.
double TCalculDocument::ThtRDevise(const TLigneCalcul &L, double ASomme) const {
    double g = L.quantite * L.puadevise;
    // The discount of an import line is always a percentage.
    g -= g * L.remise / 100;
    if (FCtx.TRANSPORT != 0) {
        // Freight spread over the lines by their gross foreign value.
        if (ASomme != 0)
            g += g * (FCtx.TRANSPORT / ASomme);
    }
    return g;
}

// remise is a percentage, an amount per unit or an amount for the line, depending on the type. For
// 10 units at 50 and remise 5, type 1 gives 25, types 2 and 3 give 50, type 6 gives 5.
double TCalculDocument::GetTotalRemiseArt(const TLigneCalcul &L) const {
    const TCategorieCalcul &cat = FCtx.Categorie;
    if (!cat.canCalcultRemiseArt())
        return 0;
    switch (cat.CatPayRemRec.TypeRemise) {
    case 1:
        return L.quantite * L.prixuht * L.remise / 100;
    case 2:
    case 3:
        return L.quantite * L.remise;
    case 6:
        return L.remise;
    default:
        return 0;
    }
}

// VAT before the global discount, which calculTotalTva applies to the total.
double TCalculDocument::GetTotalTva(const TLigneCalcul &L) const {
    const TCategorieCalcul &cat = FCtx.Categorie;
    if (cat.Typex() == 5 || !cat.Flgtva || !cat.KindTva())
        return 0;
    return GetThtR(L) * L.tva / 100;
}

double TCalculDocument::GetTaxe(const TLigneCalcul &L, bool FlgTaxeUp) const {
    if (FCtx.Categorie.Typex() != 5)
        return GetTaxeTTc(L);
    return TaxeDevise(L, GetThtRDevise(L), FlgTaxeUp);
}

double TCalculDocument::TaxeDevise(const TLigneCalcul &L, double ADevise, bool FlgTaxeUp) {
    // Customs taxes of an import file are computed on the foreign-currency amount.
    const double d = ADevise;
    // With d 200, taxe 5 and taxeuniq 2 this gives 10 + 4 = 14.
    double t = d * L.taxe / 100 + L.taxeuniq * d / 100;
    if (FlgTaxeUp)
        t += L.taxeunip * L.quantite;
    return t;
}

double TCalculDocument::GetTaxeTTc(const TLigneCalcul &L) const {
    if (!FCtx.Categorie.CompteTaxesUnit())
        return 0;
    return L.totaltaxepoids + L.totaltaxevolume + L.totaltaxeunip + L.totaltaxeuniq;
}

// Typemarge picks the cost the margin is measured against. An unlisted value gives 0, so the whole
// HT counts as margin.
double TCalculDocument::GetPrixAchat(const TLigneCalcul &L) const {
    switch (FCtx.Categorie.Typemarge) {
    case 0:
    case 1:
        return L.cump;
    case 2:
        return L.cuachat;
    case 3:
        return L.puachat;
    default:
        return 0;
    }
}

void TCalculDocument::ActualiseMarge(TLigneCalcul &L) const {
    if (!FCtx.Categorie.CanShowMarges())
        return;
    const double p = GetPrixAchat(L);
    const double q = QuantiteMouvement(L);
    // Free units cost too: 240 HT for 10 sold and 2 free at cost 10 leaves 240 - 120 = 120, and
    // margep is 120 / 10 / 12 * 100 = 100.
    L.marge = L.montantht - p * q;
    // A free quantity that cancels the sold one would divide by zero.
    L.margep = p * L.quantite > 0 && q != 0 ? L.marge / p / q * 100 : 0;
}

double TCalculDocument::GetRemise(const TLigneCalcul &L) const {
    const TCategorieCalcul &cat = FCtx.Categorie;
    const TCatPayRemRec &rec = cat.CatPayRemRec;
    if (L.codeart_id.IsEmpty() || !cat.SupportRemiseArt() || rec.Code.IsEmpty())
        return 0;
    // One rate for everyone is held by the category itself, so no query is needed.
    if (rec.toutcli && rec.toutart)
        return rec.Remise;
    QString sql;
    // A category for every client reads the article's own rate, one for every article the client's
    // own; a row of the category that also names the other key comes only after it, so the rate
    // read does not depend on the order the rows were written.
    if (rec.toutcli)
        sql = QStringLiteral("select remise from cliartpayrem  where codecat_id = :cat and codeart_id = :art "
                             "order by codecli_id is not null limit 1");
    else if (rec.toutart)
        sql = QStringLiteral("select remise from cliartpayrem  where codecat_id = :cat and codecli_id = :cli "
                             "order by codeart_id is not null limit 1");
    else
        sql = QStringLiteral("select remise from cliartpayrem  where codecat_id = :cat and codeart_id = :art "
                             "and codecli_id = :cli");
    auto q = TKvPgSql::CreateRead(sql, true);
    q->ParamByName(QStringLiteral("cat"))->SetAsGuid(rec.Code);
    // Bound under the same conditions that chose the statement, since each statement names only
    // the keys it filters on.
    if (!rec.toutart)
        q->ParamByName(QStringLiteral("art"))->SetAsGuid(L.codeart_id);
    if (!rec.toutcli)
        q->ParamByName(QStringLiteral("cli"))->SetAsGuid(FCtx.codecli_id);
    q->Execute();
    return q->Eof() ? 0 : q->AsFloat64(0);
}

void TCalculDocument::SetLigneTva(const std::vector<TCatTvaLigne> &ACats, TLigneCalcul &L,
                                  const TGUID &ACodeTva, double ATaux) const {
    TGUID code;
    double taux = 0;
    if (TrouverCatTva(ACats, ACodeTva, ATaux, code, taux)) {
        L.codetva_id = code;
        L.tva = taux;
    } else {
        // An unknown rate is still applied to the line, only without a category code. Amounts are
        // not recomputed here.
        L.codetva_id = TGUID();
        L.tva = ATaux;
    }
}

// Sets the rates only, with up to one query per line; amounts follow at the next calculation.
void TCalculDocument::ActualiseRemise() {
    for (TLigneCalcul &l : FLignes)
        l.remise = GetRemise(l);
}

void TCalculDocument::CalculerPrixAChat() {
    TPasse passe(*this);
    for (TLigneCalcul &l : FLignes) {
        l.prixuht = l.cump;
        calculHorizontal(l);
    }
}

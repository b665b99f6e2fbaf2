/*
 * Spreads the charges of linked documents over the lines of a document. The amounts of each link
 * type come from grid rows or from SQL, are split into a by-quantity and a by-value part and are
 * stored per type. CalTotalQuantiteMontant then adds up the document's bases, and CalChargeArt
 * works out a line's share from those stored fields alone, so both steps must come before it.
 */
#include "framework/documents/engine/DistribCharge.h"

#include "data/KvPgSql.h"
#include "framework/documents/engine/CalculDocument.h"

#include <cmath>

namespace {

// A cell as a number: 0 when it is empty or does not read as one.
double Montant(const QVariant &ACell) {
    if (!ACell.isValid() || ACell.isNull())
        return 0;
    bool ok = false;
    // Text is read in the C locale, so "12.5" counts and "12,5" gives 0. Infinite and NaN values
    // are dropped as well, as one of them would spoil every sum it enters.
    const double v =
        ACell.typeId() == QMetaType::QString ? ACell.toString().trimmed().toDouble(&ok) : ACell.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

// The charge documents linked to a document under one link type, with the split rule of their
// link category. Columns 14, 16 and 26 are read here; the charge grids read them all.
const char *const ChargementCharges =
    "with GROUPES\r\n"
    "as (select distinct LF.codegrp as GRP, LF.codecat_id as CATGRP, CLF.CHARQUANT as TYPECHARGE\r\n"
    "    from lienfactmvt LF\r\n"
    "    join CATLIENFACTURE CLF on CLF.id = LF.codecat_id\r\n"
    "    where LF.TYPEX = :TYPELIEN and\r\n"
    "          LF.codefact_id = :CODEFACT)\r\n"
    "select F.id as CODE, F.codecat_id as CODECAT, CF.CATEGORIE, C.id as CODECLI, CC.CATEGORIE as CATCLIENT, "
    "C.CODECLIENT, C.RAISONSOCIALE, C.ADRESSE, F.NUMFACT, F.DATEFACT,\r\n"
    "       F.DESIGNATION, R.id as CODEREGL, R.MODEREGLEMENT as CODEREGLEMENT, F.MODEREGLEMENT, F.MONTANTHT, "
    "F.TOTALDEVISE, F.TVA, F.TTC, F.MONTANTPAYE,\r\n"
    "       F.ref1 as REF1, F.ref2 as REF2, F.ref3 as REF3, F.ref4 as REF4, F.ref5 as REF5,\r\n"
    "       F.cpnumero as CPNUMERO, F.cpauxilier as CPAUXILIER, G.TYPECHARGE\r\n"
    "from lienfactmvt LF\r\n"
    "join GROUPES G on G.GRP = LF.codegrp\r\n"
    "join V_FACTURE_COMPLETE F on F.id = LF.codefact_id\r\n"
    "join CATFACTURE CF on CF.id = F.codecat_id\r\n"
    "left join REGLEMENT R on R.id = F.codereglement_id\r\n"
    "left join CLIENT C on C.id = F.codecli_id\r\n"
    "left join CATCLIENT CC on CC.id = C.codecat_id\r\n"
    "where LF.codefact_id <> :CODEFACT\r\n";

} // namespace

// Gives out the same statement that CalculChargesSql runs, so a change to its columns affects both
// uses.
const char *TCalCulDistribCharge::StatementCharges() {
    return ChargementCharges;
}

// Anything not listed, an empty text included, means the charge is spread by value.
bool TCalCulDistribCharge::EstParQuantite(const QString &ATypeCharge) {
    const QString t = ATypeCharge.trimmed().toUpper();
    return t == QLatin1String("O") || t == QLatin1String("T") || t == QLatin1String("TRUE") ||
           t == QLatin1String("1");
}

// Replaces the figures of one link type and leaves the others alone. Loading a type twice does not
// double it, and an empty load resets it to 0; an unknown type is ignored.
void TCalCulDistribCharge::Stocker(int32_t aTypeLien, double AHt, double ATva, double AParQuantite,
                                   double AParValeur) {
    switch (aTypeLien) {
    case 10:
        FTransitHt = AHt;
        FTransitTva = ATva;
        FMontantChargeQutTransit = AParQuantite;
        FMontantChargeValTransit = AParValeur;
        break;
    case 11:
        // Customs receipts are always spread by value.
        FQuittanceTaxe = AHt;
        FQuittanceTva = ATva;
        // Kept in its own field because CalChargeArt spreads only the part above the computed
        // taxes, not the whole amount.
        FMontantChargeD3 = AParQuantite + AParValeur;
        break;
    case 12:
        FAutreHt = AHt;
        FTvaAutre = ATva;
        FMontantChargeQutAutre = AParQuantite;
        FMontantChargeValAutre = AParValeur;
        break;
    case 13:
        FProduction = AHt;
        FTvaProduction = ATva;
        FMontantChargeQutProduction = AParQuantite;
        FMontantChargeValProduction = AParValeur;
        break;
    default:
        break;
    }
}

// Same split as CalculChargesSql, but from rows already in a grid, whose cells may be empty or
// hold text.
void TCalCulDistribCharge::CalCulChargesModule(const std::vector<TChargeGrille> &ARows, int32_t aTypeLien) {
    double ht = 0, tva = 0, parQuantite = 0, parValeur = 0;
    for (const TChargeGrille &r : ARows) {
        const double m = Montant(r.MontantHt);
        ht += m;
        tva += Montant(r.Tva);
        if (EstParQuantite(r.TypeCharge))
            parQuantite += m;
        else
            parValeur += m;
    }
    Stocker(aTypeLien, ht, tva, parQuantite, parValeur);
}

void TCalCulDistribCharge::CalculChargesSql(const TGUID &Acode, int32_t aTypeLien) {
    auto q = TKvPgSql::CreateRead(QString::fromLatin1(ChargementCharges), true);
    q->ParamByName(QStringLiteral("TYPELIEN"))->SetAsInteger(aTypeLien);
    q->ParamByName(QStringLiteral("CODEFACT"))->SetAsGuid(Acode);
    q->Execute();
    double ht = 0, tva = 0, parQuantite = 0, parValeur = 0;
    while (!q->Eof()) {
        // Columns are read by position, counted from 0: MONTANTHT is 14, TVA 16 and TYPECHARGE 26.
        // A column inserted before them in the statement shifts all three.
        const double m = q->AsFloat64(14);
        ht += m;
        tva += q->AsFloat64(16);
        if (q->AsBoolean(26))
            parQuantite += m;
        else
            parValeur += m;
        q->Next();
    }
    Stocker(aTypeLien, ht, tva, parQuantite, parValeur);
}

// Must run again whenever lines change, before any share is computed; it starts from 0, so
// repeated calls do not pile up.
void TCalCulDistribCharge::CalTotalQuantiteMontant(const TCalculDocument &doc) {
    FTotalQuantite = FTotalMontant = FTotalArtCharge = FTotalTaxe = 0;
    const bool import = doc.Contexte().Categorie.Typex() == 5;
    // Without a pass, each import line would add up the whole document's foreign value again.
    // Called from calculVertical, it joins the pass already open.
    TCalculDocument::TPasse passe(doc);
    for (const TLigneCalcul &l : doc.Lignes()) {
        if (import)
            FTotalTaxe += doc.GetThtRDevise(l) * (l.taxe + l.taxeuniq) / 100;
        if (doc.EstStockable(l)) {
            FTotalQuantite += l.quantite;
            FTotalMontant += doc.GetThtR(l);
        } else if (doc.EstCharge(l)) {
            // A charge article is an amount to spread, so it stays out of both bases.
            FTotalArtCharge += l.montantht;
        }
    }
}

// With 100 by quantity over 50 units and 200 by value over 1000, a line of 10 units worth 100 gets
// 20 + 20, plus its own tax. Each part is skipped when its base is 0, which avoids a division by
// zero.
double TCalCulDistribCharge::CalChargeArt(double AQuantite, double amontant, double Ataxe) const {
    const double Q = FMontantChargeQutAutre + FMontantChargeQutTransit + FMontantChargeQutProduction;
    const double V = FMontantChargeValAutre + FMontantChargeValTransit + FMontantChargeValProduction;
    double share = 0;
    if (FTotalQuantite != 0 && Q != 0)
        share = Q * AQuantite / FTotalQuantite;
    if (FTotalMontant != 0 && V != 0)
        share += V * amontant / FTotalMontant;
    if (FTotalMontant != 0 && FTotalArtCharge != 0)
        share += FTotalArtCharge * amontant / FTotalMontant;
    share += Ataxe;
    // The customs surplus follows the value split, and only when there is one.
    if (FTotalMontant != 0 && V != 0)
        share += (FMontantChargeD3 - FTotalTaxe) * amontant / FTotalMontant;
    return share;
}

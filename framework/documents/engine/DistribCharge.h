#pragma once
// TCalCulDistribCharge: the linked charges of one document (purchase invoice, import file,
// production document) by link type and split rule, the line totals the split needs, and the
// share of each stockable line, which becomes the line's montantcharge and so its cost.
// Link types: 10 forwarding agent, 11 customs receipts (always split by value), 12 other
// charges, 13 production charges. Each setter overwrites only its own fields, so the totals of a
// link type that is not refreshed stay as they were.

#include "platform/Guid.h"

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <cstdint>
#include <vector>

class TCalculDocument;

// One row of a charge grid as the split reads it: the HT and VAT cells as they stand (a number,
// or a text that reads as one; anything else counts 0) and the split-rule text.
struct TChargeGrille {
    QVariant MontantHt;
    QVariant Tva;
    QString TypeCharge; // "O", "T", "TRUE" or "1" (blanks and case aside): split by quantity
};

class TCalCulDistribCharge {
public:
    // Charge totals of one link type from the rows of a charge grid.
    void CalCulChargesModule(const std::vector<TChargeGrille> &ARows, int32_t aTypeLien);
    // Charge totals of one link type from the charge documents linked to document Acode.
    void CalculChargesSql(const TGUID &Acode, int32_t aTypeLien);
    // Quantity and value totals of the document's lines.
    void CalTotalQuantiteMontant(const TCalculDocument &doc);
    // The charge share of one stockable line (quantity, net HT, the line's own taxes).
    double CalChargeArt(double AQuantite, double amontant, double Ataxe) const;

    // Whether a split-rule text means "by quantity".
    static bool EstParQuantite(const QString &ATypeCharge);
    // The statement reading the charge documents linked to :CODEFACT under link type :TYPELIEN,
    // with the split rule of their link category; the charge grids show its columns.
    static const char *StatementCharges();

    double FAutreHt = 0, FTvaAutre = 0;
    double FQuittanceTaxe = 0, FQuittanceTva = 0;
    double FTransitHt = 0, FTransitTva = 0;
    double FProduction = 0, FTvaProduction = 0;
    double FTotalQuantite = 0, FTotalMontant = 0, FTotalArtCharge = 0, FTotalTaxe = 0;
    double FMontantChargeQutAutre = 0, FMontantChargeValAutre = 0;
    double FMontantChargeD3 = 0;
    double FMontantChargeQutTransit = 0, FMontantChargeValTransit = 0;
    double FMontantChargeQutProduction = 0, FMontantChargeValProduction = 0;

private:
    void Stocker(int32_t aTypeLien, double AHt, double ATva, double AParQuantite, double AParValeur);
};

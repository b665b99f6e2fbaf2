#pragma once
// The figures of an article document's footer that follow from the totals of its lines and the
// amounts of its header, and the typed amounts recognised when a saved document is opened. Plain
// values, no widgets and no database: the editor reads the totals and shows what these answer.

#include "framework/documents/CatFactureInfo.h"

#include <QtCore/QString>

struct TInfoChampsCalculeOuSaisie;

// The derived footer figures: discount in percent, HT after the discount, margin and its rate.
struct TValeursPied {
    double RemiseP = 0;
    double TotalHTR = 0;
    double TotalMageBenf = 0;
    double Margepourc = 0;
};

// AMontantHT and ARemise are the header's HT before the document discount and the discount.
TValeursPied ValeursPied(const TCalCulTotaux &AInfo, double AMontantHT, double ARemise);

// The charges as a share of the HT after the document discount, in percent; 0 without HT.
double PourcentageCharges(double ATotalCharge, double ANetHT);

// The discount amount for a discount typed in percent of the HT.
double RemiseDePourcentage(double AMontantHT, double APourcentage);

// Which footer amounts of a saved document were typed, from what it stored: a paid amount other
// than the net to pay (beyond 0.01), cash handed over other than the paid amount, and a discount
// with more than two decimals (typed in percent) or not (typed as an amount). ANet is the net to
// pay shown, APaye the stored paid amount (0 for a mode without treasury account).
void ReconnaitreSaisies(TInfoChampsCalculeOuSaisie &AChamps, double ANet, double APaye, double AMonaieVersee,
                        double ARemise);

// The error of a paid amount typed for a payment mode, empty when it is accepted: a mode paid
// into a treasury account needs an amount, a mode on credit takes none.
QString ErreurMontantPaye(bool AAvecCompte, double AMontant, const QString &AModeReglement);

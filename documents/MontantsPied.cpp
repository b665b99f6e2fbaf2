/*
 * Derives footer figures from line totals and header amounts, and infers from a saved document's
 * amounts which of them were typed. The functions keep no state: results are returned, except the
 * typed flags, which are written into the caller's structure. Divisions are guarded so that an
 * empty document shows zeros.
 */
#include "documents/MontantsPied.h"

#include "framework/documents/ModuleFacture.h"

#include <cmath>

TValeursPied ValeursPied(const TCalCulTotaux &AInfo, double AMontantHT, double ARemise) {
    TValeursPied v;
    v.RemiseP = AMontantHT == 0 ? 0 : ARemise / AMontantHT * 100;
    // The line margin knows nothing of the header discount, so it is taken off here, before the
    // rate over purchase cost is computed.
    v.TotalMageBenf = AInfo.ctotalmarge - ARemise;
    v.Margepourc = AInfo.ctotalAchat > 0 ? v.TotalMageBenf / AInfo.ctotalAchat * 100 : 0;
    v.TotalHTR = AMontantHT - ARemise;
    return v;
}

double PourcentageCharges(double ATotalCharge, double ANetHT) {
    return ANetHT == 0 ? 0 : ATotalCharge / ANetHT * 100;
}

double RemiseDePourcentage(double AMontantHT, double APourcentage) {
    return AMontantHT * APourcentage / 100;
}

void ReconnaitreSaisies(TInfoChampsCalculeOuSaisie &AChamps, double ANet, double APaye, double AMonaieVersee,
                        double ARemise) {
    constexpr double tolerance = 0.01;
    AChamps.FSaisiePaye = APaye > 0 && std::fabs(ANet - APaye) > tolerance;
    // The stored amount is copied only when it counts as typed; otherwise the caller's previous
    // value stays.
    if (AChamps.FSaisiePaye)
        AChamps.FmontantpayeSaisie = APaye;
    AChamps.FSaisieMonaiVerse = AMonaieVersee > 0 && std::fabs(APaye - AMonaieVersee) > tolerance;
    AChamps.FSaisieremiseV = ARemise != 0;
    AChamps.FSaisieremiseP = false;
    if (AChamps.FSaisieremiseV) {
        // Hundredths are compared with the nearest whole number: many two-decimal amounts times 100
        // fall just below it in binary (0.57 × 100 = 56.999…), and cutting there would take them for
        // a percentage.
        const double centimes = ARemise * 100;
        // The tolerance applies here to hundredths: 12.34 gives 1234, an amount, while 12.345
        // gives 1234.5, half a unit off, a percentage.
        AChamps.FSaisieremiseP = std::fabs(centimes - std::round(centimes)) > tolerance;
        AChamps.FSaisieremiseV = !AChamps.FSaisieremiseP;
    }
}

QString ErreurMontantPaye(bool AAvecCompte, double AMontant, const QString &AModeReglement) {
    if (AAvecCompte && AMontant == 0)
        return QStringLiteral("Le montant payé ne peût être null pour le mode de règlement ") +
               AModeReglement;
    if (!AAvecCompte && AMontant != 0)
        return QStringLiteral("Le montant payé doit être null pour le mode de règlement ") + AModeReglement;
    return {};
}

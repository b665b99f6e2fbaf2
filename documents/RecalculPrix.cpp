/*
 * Computes a document's gross and current figures, then turns one imposed figure into a single
 * overall percentage. Calculer must run first, since Imposer measures against the gross figures it
 * fills. Imposer passes a non-zero percentage to AppliquerPourcentage, and PrixRecalcule and
 * QuantiteRecalculee then carry pourcRemise to a line.
 */
#include "documents/RecalculPrix.h"

#include "platform/Exception.h"

#include <cmath>
#include <utility>

namespace {

// The percentage of a discount that brings ABase down to AValeur, over ADiviseur. A zero gross
// base gives no percentage; a zero divisor under a gross base is the user's figure that cannot
// be reached (the tax alone already exceeds what is left): refused rather than turned into an
// infinite percentage that would be written into every line.
double Pourcentage(double ABase, double AValeur, double ADiviseur) {
    if (ABase == 0)
        return 0;
    if (ADiviseur == 0)
        throw Exception(QStringLiteral("Division par zéro."));
    return (ABase - AValeur) / ADiviseur * 100;
}

} // namespace

TCalculRecalPrix::TCalculRecalPrix(TTimbre ATimbre) : FTimbre(std::move(ATimbre)) {}

// The object is first replaced by a fresh one that keeps only the stamp function, because the sums
// below accumulate and would otherwise add to those of an earlier call.
void TCalculRecalPrix::Calculer(const std::vector<TLigneRecalPrix> &ALignes,
                                const TEnteteRecalPrix &AEntete) {
    *this = TCalculRecalPrix(std::move(FTimbre));
    TAXE = AEntete.taxe;
    const double G = AEntete.remise;
    const double r = AEntete.montantht != 0 ? G / AEntete.montantht : 0;
    for (const TLigneRecalPrix &l : ALignes) {
        const double a = l.quantite * l.prixuht;
        const double d = l.remiseMontant;
        TotalHTBrut += a;
        TVABRut += a * l.tva / 100;
        remiseArt += d;
        TotalHTrArt += a - d;
        // The global discount lowers each line's VAT base in proportion: 20 off 200 gives r = 0.1,
        // so a net line of 100 at 19 % bears 17.1 of VAT.
        TVA += (a - d) * (1 - r) * l.tva / 100;
    }
    remiseTht = G;
    valremise = remiseArt + G;
    ValTotalHT = TotalHTrArt - G;
    TotalTCBrut = TotalHTBrut + TVABRut + TAXE;
    ValTotalTC = TotalHTrArt - G + TVA + TAXE;
    if (TotalHTBrut != 0) {
        remisePArt = remiseArt / TotalHTBrut * 100;
        remisePTht = TotalHTrArt != 0 ? G / TotalHTrArt * 100 : 0;
        pourcRemise = valremise / TotalHTBrut * 100;
    }
    TimbreBrut = Timbre(TotalTCBrut);
    timbre = Timbre(ValTotalTC);
    NetApayerBrut = TotalTCBrut + TimbreBrut;
    ValNetApayer = ValTotalTC + timbre;
}

void TCalculRecalPrix::Imposer(TFigureImposee AFigure, double AValeur) {
    double p = 0;
    switch (AFigure) {
    case TFigureImposee::TotalHT:
        p = Pourcentage(TotalHTBrut, AValeur, TotalHTBrut);
        ValTotalHT = AValeur;
        break;
    case TFigureImposee::TotalTC:
        // The fixed tax is left out of the divisor because scaling does not touch it. With 1290
        // gross including 100 of tax, imposing 1171 gives 119 / 1190 = 10 %, and 1190 × 0.9 + 100
        // returns to 1171.
        p = Pourcentage(TotalTCBrut, AValeur, TotalTCBrut - TAXE);
        ValTotalTC = AValeur;
        break;
    case TFigureImposee::NetApayer:
        p = Pourcentage(NetApayerBrut, AValeur, NetApayerBrut - TAXE);
        ValNetApayer = AValeur;
        break;
    case TFigureImposee::Remise:
        p = TotalHTBrut != 0 ? AValeur / TotalHTBrut * 100 : 0;
        valremise = AValeur;
        break;
    case TFigureImposee::RemiseP:
        p = AValeur;
        break;
    }
    pourcRemise = p;
    if (p != 0)
        AppliquerPourcentage(p, AFigure == TFigureImposee::NetApayer);
}

// Scaling starts from the gross figures, not the current ones, so applying a second percentage
// replaces the first instead of compounding with it.
void TCalculRecalPrix::AppliquerPourcentage(double APourcentage, bool AGarderNet) {
    const double k = 1 - APourcentage / 100;
    if (!AGarderNet)
        ValNetApayer = (NetApayerBrut - TAXE) * k + TAXE;
    timbre = TimbreBrut * k;
    ValTotalTC = (TotalTCBrut - TAXE) * k + TAXE;
    TVA = TVABRut * k;
    ValTotalHT = TotalHTBrut * k;
    valremise = TotalHTBrut - TotalHTBrut * k;
}

void TCalculRecalPrix::ChoisirSens(bool AHausse) {
    const double signe = AHausse ? -1 : 1;
    // Absolute values come first, so choosing the same direction twice does not flip the sign. A
    // raise is a negative percentage: -10 makes k equal to 1.1.
    valremise = signe * std::fabs(valremise);
    pourcRemise = signe * std::fabs(pourcRemise);
    Imposer(TFigureImposee::RemiseP, pourcRemise);
}

void TCalculRecalPrix::InclureTimbre() {
    Imposer(TFigureImposee::NetApayer, ValTotalTC);
}

double TCalculRecalPrix::PrixRecalcule(double AQuantite, double APrix,
                                       const std::function<double(double)> &AArrondi) const {
    if (AQuantite == 0)
        return APrix;
    // A discount of 10 % turns a price of 50 into 45, and -10 % into 55; without a rounding
    // function the result is returned unrounded.
    const double prix = AQuantite * APrix * (1 - pourcRemise / 100) / AQuantite;
    return AArrondi ? AArrondi(prix) : prix;
}

double TCalculRecalPrix::QuantiteRecalculee(double AQuantite, double APrix) const {
    if (APrix == 0)
        return AQuantite;
    return AQuantite * APrix * (1 - pourcRemise / 100) / APrix;
}

#pragma once
// The figures of the inverse price recalculation: the document's gross figures (before any
// discount) and its current ones, one overall discount percentage derived from a figure the user
// imposes (total before tax, total with tax, net to pay, total discount or its percentage), and
// every figure as it would become. Plain values: the dialog shows them and applies the percentage
// to the lines; nothing here touches a dataset or a widget.

#include <functional>
#include <vector>

// One article line as the recalculation reads it.
struct TLigneRecalPrix {
    double quantite = 0;
    double prixuht = 0;
    // The line's discount amount as the line computation gives it (whatever the discount mode).
    double remiseMontant = 0;
    double tva = 0; // rate, percent
};

// The header values the recalculation reads.
struct TEnteteRecalPrix {
    double taxe = 0;
    double remise = 0; // the global discount, an amount
    double montantht = 0;
};

// The figure the user imposes.
enum class TFigureImposee { TotalHT, TotalTC, NetApayer, Remise, RemiseP };

class TCalculRecalPrix {
public:
    // The stamp duty of an amount with tax.
    using TTimbre = std::function<double(double)>;

    explicit TCalculRecalPrix(TTimbre ATimbre = {});

    // Reads the document: every figure from the lines and the header.
    void Calculer(const std::vector<TLigneRecalPrix> &ALignes, const TEnteteRecalPrix &AEntete);
    // Stores AValeur in its own figure, derives the percentage and, when it is not 0, applies it.
    // Raises "Division par zéro." when the gross base less the tax is 0 and the gross base is not.
    void Imposer(TFigureImposee AFigure, double AValeur);
    // Scales every after-discount figure by 1 - APourcentage / 100; the tax never moves, the
    // stamp duty is scaled instead of being computed again. AGarderNet keeps the net to pay (the
    // figure the user typed).
    void AppliquerPourcentage(double APourcentage, bool AGarderNet = false);
    // "Remise" (false) or "Réhausse" (true): the discount and its percentage take that sign and
    // the percentage is applied again.
    void ChoisirSens(bool AHausse);
    // "Inclure le timbre dans le prix": the net to pay is imposed equal to the total with tax.
    void InclureTimbre();
    // 1: the figures are a discount, -1: a raise, 0: nothing to apply.
    int Sens() const { return valremise > 0 ? 1 : valremise < 0 ? -1 : 0; }

    // What each way does to one line, with the percentage pourcRemise.
    // Prices: the amount of the line over its quantity, rounded by AArrondi; the price as it is
    // for a line without quantity.
    double PrixRecalcule(double AQuantite, double APrix, const std::function<double(double)> &AArrondi) const;
    // Quantities: the amount of the line over its price; the quantity as it is without price.
    double QuantiteRecalculee(double AQuantite, double APrix) const;

    // Figures, as the document's header and lines hold them.
    double TotalHTBrut = 0, TotalHTrArt = 0, TVABRut = 0, TotalTCBrut = 0, TimbreBrut = 0, NetApayerBrut = 0;
    double remiseArt = 0, remisePArt = 0, remiseTht = 0, remisePTht = 0;
    double valremise = 0, pourcRemise = 0;
    double TVA = 0, TAXE = 0, timbre = 0;
    double ValTotalHT = 0, ValTotalTC = 0, ValNetApayer = 0;

private:
    double Timbre(double AMontant) const { return FTimbre ? FTimbre(AMontant) : 0.0; }

    TTimbre FTimbre;
};

#pragma once
// The rules of the article record that need neither a window nor a database: what an article
// kind shows, where a scanned barcode goes, how the initial stock's quantity, average cost and
// value follow each other, and how a sale price follows its calculation mode.

#include <QtCore/QString>
#include <array>
#include <vector>

// The parts of the record an article kind shows.
struct TVisibiliteArticle {
    bool TvaAchat = false;    // purchase VAT category and rate
    bool TvaVente = false;    // sale VAT category and rate
    bool OngletStock = false; // the "Stock" tab
    bool Tarifs = false;      // the price grid and its date
    bool Mesures = false;     // the "Mesure" and "Taxe (%)" groups
    bool LigneTva() const { return TvaAchat || TvaVente; }
};
TVisibiliteArticle VisibiliteParType(int ATypeX);

// The category's code format as the counter uses it: trimmed, "PR#####" when empty.
QString FormatCodeEffectif(const QString &AFormat);
// Whether a category's format can give a code (not empty and with at least one "#").
bool FormatCodeUtilisable(const QString &AFormat);

// The barcode field (0 unit, 1 carton, 2 bag, 3 pallet) a scanned code goes to, -1 when none:
// the focused field (AFocus, -1 when none of the four has the focus), else the first empty one
// in that order; a field already holding the same code, or four fields holding others, store
// nothing.
int EmplacementCodeBarre(int AFocus, const std::array<QString, 4> &ACodes, const QString &ACode);

// One row of initial stock as typed: quantity, average cost, value.
struct TStockInitial {
    double Stock = 0;
    double Cump = 0;
    double Valeur = 0;
};
enum class TChampStockInitial { Stock, Cump, Valeur };
// Brings the two other figures in line after the user changed one of them.
void AppliquerSaisieStockInitial(TChampStockInitial AChamp, TStockInitial &ALigne);

// Calculation modes of a sale price: 0 typed by hand, 1 margin over the average cost, 2 over
// the purchase price, 3 over the purchase cost.
int ModeCalculDeTexte(const QString &ATexte);
QString TexteModeCalcul(int AMode);
QStringList TextesModesCalcul();

// The costs of one stock row that a calculation mode may start from.
struct TCoutsStock {
    double Cump = 0;    // "Cump final"
    double PuAchat = 0; // "P.U.A"
    double CuAchat = 0; // "C.U.A"
};
// The base of a mode: that cost of the focused row (AFocus, -1 for none), else the first
// non-zero one of the rows; 0 for mode 0 or when every row has 0.
double CoutDeBase(int AMode, int AFocus, const std::vector<TCoutsStock> &ARows);

double PrixTtcDeHt(double AHt, double ATva);
double PrixHtDeTtc(double ATtc, double ATva);
// Prices of a row from its base and margin; false (prices unchanged) when the base is 0.
bool CalculerPrix(double ABase, double AMarge, double ATva, double &AHt, double &ATtc);

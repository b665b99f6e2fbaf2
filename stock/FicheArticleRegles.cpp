/*
 * Free functions that keep no state: a result depends only on the arguments, and
 * AppliquerSaisieStockInitial and CalculerPrix hand theirs back through references. For a sale
 * price, ModeCalculDeTexte turns a text into a mode, CoutDeBase finds the cost for that mode, and
 * CalculerPrix adds margin, then VAT. Mode 0 yields a base of 0, which CalculerPrix refuses, so a
 * price typed by hand is left alone.
 */
#include "stock/FicheArticleRegles.h"

#include <QtCore/QStringList>
#include <algorithm>
#include <initializer_list>

namespace {

bool Parmi(int AValeur, std::initializer_list<int> AListe) {
    return std::find(AListe.begin(), AListe.end(), AValeur) != AListe.end();
}

} // namespace

TVisibiliteArticle VisibiliteParType(int ATypeX) {
    TVisibiliteArticle v;
    v.TvaAchat = Parmi(ATypeX, {2, 3, 4, 5, 6, 8});
    v.TvaVente = Parmi(ATypeX, {1, 2, 3, 7, 8, 9, 10, 16});
    v.OngletStock = Parmi(ATypeX, {1, 2, 3, 4, 8, 16});
    v.Tarifs = Parmi(ATypeX, {1, 2, 3, 7, 8, 9, 10, 16});
    v.Mesures = Parmi(ATypeX, {1, 2, 3, 4, 10, 16});
    return v;
}

QString FormatCodeEffectif(const QString &AFormat) {
    const QString f = AFormat.trimmed();
    return f.isEmpty() ? QStringLiteral("PR#####") : f;
}

bool FormatCodeUtilisable(const QString &AFormat) {
    const QString f = AFormat.trimmed();
    return !f.isEmpty() && f.contains(QLatin1Char('#'));
}

int EmplacementCodeBarre(int AFocus, const std::array<QString, 4> &ACodes, const QString &ACode) {
    if (AFocus >= 0 && AFocus < 4)
        return AFocus;
    for (int i = 0; i < 4; ++i) {
        if (ACodes[size_t(i)] == ACode)
            return -1;
        if (ACodes[size_t(i)].isEmpty())
            return i;
    }
    return -1;
}

void AppliquerSaisieStockInitial(TChampStockInitial AChamp, TStockInitial &ALigne) {
    switch (AChamp) {
    case TChampStockInitial::Stock:
        // Without a quantity nothing is derived, which also avoids a division by zero. A value
        // already present wins over the average cost: Stock 4 and Valeur 100 give Cump 25, even if
        // Cump held 30.
        if (ALigne.Stock != 0) {
            if (ALigne.Valeur != 0)
                ALigne.Cump = ALigne.Valeur / ALigne.Stock;
            else if (ALigne.Cump != 0)
                ALigne.Valeur = ALigne.Stock * ALigne.Cump;
        }
        break;
    case TChampStockInitial::Cump:
        if (ALigne.Stock != 0)
            ALigne.Valeur = ALigne.Stock * ALigne.Cump;
        break;
    case TChampStockInitial::Valeur:
        ALigne.Cump = ALigne.Stock != 0 ? ALigne.Valeur / ALigne.Stock : 0;
        break;
    }
}

int ModeCalculDeTexte(const QString &ATexte) {
    if (ATexte.isEmpty() || !ATexte.at(0).isDigit())
        return 0;
    return ATexte.at(0).digitValue();
}

QStringList TextesModesCalcul() {
    // The digit that opens a text must equal its index: ModeCalculDeTexte reads the digit,
    // TexteModeCalcul uses the index.
    return {QStringLiteral("0.-Mode Manuel"), QStringLiteral("1.-Mode calcul avec marge au cump"),
            QStringLiteral("2.-Mode calcul avec marge au prix achat"),
            QStringLiteral("3.-Mode calcul avec marge au coût d'achat")};
}

QString TexteModeCalcul(int AMode) {
    const QStringList textes = TextesModesCalcul();
    return AMode >= 0 && AMode < textes.size() ? textes.at(AMode) : textes.at(0);
}

double CoutDeBase(int AMode, int AFocus, const std::vector<TCoutsStock> &ARows) {
    auto cout = [AMode](const TCoutsStock &r) {
        switch (AMode) {
        case 1:
            return r.Cump;
        case 2:
            return r.PuAchat;
        case 3:
            return r.CuAchat;
        default:
            return 0.0;
        }
    };
    if (AMode < 1 || AMode > 3)
        return 0;
    // A focused row whose cost is 0 does not end the search: costs 0 and 12 with row 0 focused
    // give 12.
    if (AFocus >= 0 && AFocus < int(ARows.size()) && cout(ARows[size_t(AFocus)]) != 0)
        return cout(ARows[size_t(AFocus)]);
    for (const TCoutsStock &r : ARows)
        if (cout(r) != 0)
            return cout(r);
    return 0;
}

double PrixTtcDeHt(double AHt, double ATva) {
    return AHt * (1 + ATva / 100);
}

double PrixHtDeTtc(double ATtc, double ATva) {
    return ATtc / (1 + ATva / 100);
}

bool CalculerPrix(double ABase, double AMarge, double ATva, double &AHt, double &ATtc) {
    if (ABase == 0)
        return false;
    // Base 100, margin 20 and VAT 19 give 120 before tax, then 142.8 with tax.
    AHt = ABase * (1 + AMarge / 100);
    ATtc = PrixTtcDeHt(AHt, ATva);
    return true;
}

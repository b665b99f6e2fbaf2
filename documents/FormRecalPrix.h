#pragma once
// "Recalcul des prix en imposant la remise ou autre": the user imposes a final figure of an
// article document (total before tax, total with tax, net to pay, total discount or its
// percentage); the dialog derives one overall discount percentage, shows every figure as it would
// become and, once confirmed, applies it to the lines in one of four ways (line discounts, unit
// prices, quantities, or the document's global discount). The figures are TCalculRecalPrix's.

#include "documents/RecalculPrix.h"

#include <QtWidgets/QDialog>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TFrBaseDocArt;
class TNumberEdit;

class TFormRecalPrix : public QDialog {
public:
    // The dialog over the editor aEdit (its parent), the figures read from the document. The
    // caller may impose a figure by setting edTotalHT or edNetApayer before showing it.
    static std::unique_ptr<TFormRecalPrix> CreateRecalPrix(TFrBaseDocArt *aEdit);

    // Reads the document (posting the line being edited) and shows the figures.
    void Calculer();
    const TCalculRecalPrix &Figures() const { return FCalcul; }

    // The four ways, over every line of the document.
    void RecalculArt();
    void RecalculPrix();
    void RecalculQuantite();
    void RecalculTht();

    // "&Actualiser les prix": the questions, then the checked way.
    void btActualiserClick();

    TNumberEdit *edTotalHT() const { return FedTotalHT; }
    TNumberEdit *edTotalTC() const { return FedTotalTC; }
    TNumberEdit *edNetApayer() const { return FedNetApayer; }
    TNumberEdit *EdRemise() const { return FEdRemise; }
    TNumberEdit *EdRemiseP() const { return FEdRemiseP; }
    QRadioButton *rbRemise() const { return FrbRemise; }
    QRadioButton *rbRehausse() const { return FrbRehausse; }
    QCheckBox *cbTimbre() const { return FcbTimbre; }
    QCheckBox *cbPrix() const { return FcbPrix; }
    QCheckBox *cbQuantite() const { return FcbQuantite; }
    QCheckBox *cbTotal() const { return FcbTotal; }
    QCheckBox *cbRemisesArt() const { return FcbRemisesArt; }
    QPushButton *btActualiser() const { return FbtActualiser; }

private:
    explicit TFormRecalPrix(TFrBaseDocArt *aEdit);
    void Construire();
    // Shows every figure; the editors' change handlers do nothing meanwhile.
    void AfficherValeurs();
    // An editor's change: the figure imposed, or the error reported with the focus back on it.
    void Imposer(TFigureImposee AFigure, TNumberEdit *AEditeur);
    void ChoisirSens(bool AHausse);
    void CocherVoie(QCheckBox *AVoie);
    // Whether the way of the line discounts has its effect: the category's discount is a percentage.
    bool RemisesArtPossibles() const;

    TFrBaseDocArt *editFact;
    TCalculRecalPrix FCalcul;
    bool flgRB = false;
    bool FAffichage = false;

    QLabel *FlblBrutHT = nullptr, *FlblBrutTVA = nullptr, *FlblBrutTaxe = nullptr, *FlblBrutTTC = nullptr,
           *FlblBrutTimbre = nullptr, *FlblBrutNet = nullptr;
    QLabel *FlblRemiseArt = nullptr, *FlblRemisePArt = nullptr, *FlblHTrArt = nullptr,
           *FlblRemiseTht = nullptr, *FlblRemisePTht = nullptr;
    QLabel *FlblTVA = nullptr, *FlblTaxe = nullptr, *FlblTimbre = nullptr;
    TNumberEdit *FedTotalHT = nullptr, *FedTotalTC = nullptr, *FedNetApayer = nullptr;
    TNumberEdit *FEdRemise = nullptr, *FEdRemiseP = nullptr;
    QRadioButton *FrbRemise = nullptr, *FrbRehausse = nullptr;
    QCheckBox *FcbTimbre = nullptr;
    QCheckBox *FcbPrix = nullptr, *FcbQuantite = nullptr, *FcbTotal = nullptr, *FcbRemisesArt = nullptr;
    QPushButton *FbtActualiser = nullptr, *FbtClose = nullptr;
};

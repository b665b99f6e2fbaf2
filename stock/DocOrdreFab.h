#pragma once
// TFrBaseDocOrdreFab: the editor of a manufacturing order ("Ordre de fabrication", kind 33): the
// products to make and the materials to consume of the production editor, planned start and end
// dates, and a status that moves from "Brouillon" to "Planifié", "En cours", then closed or
// cancelled. The database decides every status change (public.of_changer_statut); the editor
// shows the status, offers the buttons that fit it, locks a closed or cancelled order, opens the
// material needs of the order and generates the production document that executes it.

#include "stock/DocProduction.h"

#include <QtGui/QColor>

class QPushButton;
class TKvDateEdit;
class TKvTextEdit;
class TLayoutGroup;
class TLayoutItem;

// The text and colours one status shows; false for a value that is no status.
struct TAffichageStatutOF {
    QString Texte;
    QColor Fond, Encre;
};
bool AffichageStatutOF(int AStatut, TAffichageStatutOF &AAffichage);

class TFrBaseDocOrdreFab : public TFrBaseDocProduction {
    Q_OBJECT
public:
    // The material needs window of an order, in the window registry.
    static constexpr const char *GuidBesoins = "{D42E7F51-8A3B-4E19-A26C-9F3B1D5E7C04}";
    // The catalogue right that lets a closed order be reopened.
    static constexpr const char *DroitRouvrir = "production.of.rouvrir";

    explicit TFrBaseDocOrdreFab(QWidget *AOwner);

    int StatutOF() const { return FStatutOF; }
    bool VerrouilleOF() const { return FVerrouilleOF; }
    const TGUID &CodeProdLien() const { return FCodeProdLien; }
    TLayoutGroup *grpOrdreFab() const { return FgrpOrdreFab; }
    TKvTextEdit *EdtStatutOF() const { return FEdtStatutOF; }
    TKvDateEdit *DateDebPrevOF() const { return FDateDebPrevOF; }
    TKvDateEdit *DateFinPrevOF() const { return FDateFinPrevOF; }
    // A status button by its component name ("btPlanifierOF" ...), nullptr when none.
    QPushButton *BoutonOF(const QString &AName) const;
    // Whether the button's layout item is shown.
    bool BoutonOFVisible(const QString &AName) const;

    void InitComponent() override;
    bool SauverFiche() override;
    void UpdateListDoc() override;
    void OuvrirLignes() override;
    void InitialiserLignes() override;

    void DatePrevOFPropertiesEditValueChanged();
    void btPlanifierOFClick();
    void btDemarrerOFClick();
    void btCloturerOFClick();
    void btAnnulerOFClick();
    void btRouvrirOFClick();
    void btBesoinsOFClick();
    void btGenererProdOFClick();

    void AfficherStatutOF();
    void ChargerOrdreFab();
    // Inside the save transaction: the order's row, planned dates only.
    void EnregistrerOrdreFab();
    // The order exists in the database as the user sees it (saved first when needed).
    bool OrdreFabEnregistre();
    // Asks AQuestion (none when empty), then has the database move the order to ACible; false
    // when nothing was asked of it.
    bool ChangerStatutOF(int ACible, const QString &AQuestion);
    // The production category of the new production; empty when none was chosen.
    TGUID ChoisirCatProduction();
    // Whether the user's group may reopen a closed order; refused when no rights are installed.
    static bool RouvrirAutorise();

protected:
    // A status change or a generation needs the modify right on the order's category and an
    // exercise that can be written; raises otherwise.
    void ControlerDroitsOF();

private:
    void ResetOrdreFab();
    TLayoutItem *ItemBouton(const QString &AName) const;
    QPushButton *AjouterBouton(const char *ANom, const char *ACaption, const char *AHint,
                               void (TFrBaseDocOrdreFab::*AClic)());

    int FStatutOF = 0;
    bool FVerrouilleOF = false;
    TGUID FCodeProdLien;
    TLayoutGroup *FgrpOrdreFab = nullptr;
    TKvTextEdit *FEdtStatutOF = nullptr;
    TKvDateEdit *FDateDebPrevOF = nullptr;
    TKvDateEdit *FDateFinPrevOF = nullptr;
};

// "Ordre de fabrication".
class TFoKvDocOrdreFab : public TfoCustomDocument {
public:
    explicit TFoKvDocOrdreFab(QWidget *AOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override;
    TFrBaseDocOrdreFab *Frame() { return dynamic_cast<TFrBaseDocOrdreFab *>(DocFrame()); }
};

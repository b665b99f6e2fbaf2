#pragma once
// The accounting diagnostic of an exercise: the server runs its consistency checks in one call;
// the window shows one row per check, the most serious first, the health score and the validated
// balance above them, and a double click on a row opens the screen that corrects what the check
// found (batch validation, batch generation, analytic allocation, the set-up wizard, the
// closing).

#include "accounting/FoComptaOuverture.h"
#include "accounting/FrComptaListeBase.h"

#include <QtCore/QString>
#include <functional>

class QLabel;
class QPushButton;

class TFrComptaDiagnostic : public TFrComptaListeBase {
    Q_OBJECT
public:
    explicit TFrComptaDiagnostic(QWidget *AOwner);
    ~TFrComptaDiagnostic() override;

    // Handlers of the buttons.
    void ActualiserClick();
    void AssistantClick();
    void GenererLotClick();
    void ValiderLotClick();
    // The correcting screen of the focused row's check, by its code; nothing for another code.
    void OuvrirCorrection();

    void Actualiser(const TGUID &AId) override;
    QString GetTitleNode() override;
    // The list's double click on a data row: OuvrirCorrection.
    bool OuvrirEnregistrement(int AButton) override;

    // The screens this one opens; tests put recorders in their place.
    struct TOuverturesDiagnostic {
        std::function<void(const TGUID &APeriode)> ValidationLot;
        std::function<void(const TGUID &APeriode)> GenerationLot;
        std::function<void(QWidget *AOwner, const TGUID &APeriode, const QString &AVue)> Analytique;
        std::function<void(QWidget *AOwner, const TGUID &APeriode)> Cloture;
    };
    TOuverturesDiagnostic Ouvertures;

    QLabel *Titre() const { return FTitre; }
    QLabel *Synthese() const { return FSynthese; }
    QPushButton *BtActualiser() const { return FBtActualiser; }
    QPushButton *BtAssistant() const { return FBtAssistant; }
    QPushButton *BtGenererLot() const { return FBtGenererLot; }
    QPushButton *BtValiderLot() const { return FBtValiderLot; }

protected:
    TDroitsDemandes DroitsDemandes() const override { return TDroitsDemandes::Aucun; }
    QString RequeteListe() override;
    void AfficherStatut(const QString &ATexte) override;
    void ApresChargement() override;
    // A failed run leaves the rows of the last one.
    bool GarderLignesSurErreur() const override { return true; }

private:
    void Construire();
    void AfficherSynthese();

    QLabel *FTitre = nullptr;
    QLabel *FSynthese = nullptr;
    QPushButton *FBtActualiser = nullptr;
    QPushButton *FBtAssistant = nullptr;
    QPushButton *FBtGenererLot = nullptr;
    QPushButton *FBtValiderLot = nullptr;
};

// The window: caption "Comptabilité — diagnostic et révision comptable", 1180 × 700, a tab.
class TFoComptaDiagnostic : public TFoComptaBase {
public:
    explicit TFoComptaDiagnostic(QWidget *AOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override;
    TFrComptaDiagnostic *Diagnostic() const;

    // Opens a new window on APeriode (empty: the session's).
    static void Executer(QWidget *AOwner, const TGUID &APeriode);
};

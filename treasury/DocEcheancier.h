#pragma once
// The payment schedule of a document (kind 19): a document of its own whose instalments are rows
// of ECHEANCES, tied to the document it schedules (the source) by one link row. The frame shows
// what the source still owes, generates dated instalments, records instalment by instalment what
// was paid and how, and saves the instalments and the link inside the document's one save. The
// arithmetic lives in EcheancierCalcul.h; an instalment's payment document is read and opened
// here, never written.

#include "framework/documents/FoBaseDocument.h"
#include "framework/documents/FrBaseDocument.h"
#include "treasury/EcheancierCalcul.h"

#include <vector>

class QLabel;
class QPushButton;
class TGridColumn;
class TGridTableView;
class TKvSpinEdit;
class TCurrencyEdit;
class Tkv7EditMontant;

class TFrDocEcheancier : public TFrBaseDoc {
    Q_OBJECT
public:
    explicit TFrDocEcheancier(QWidget *AOwner);
    ~TFrDocEcheancier() override;

    bool UpdateDoc() override;
    void UpdateListDoc() override;
    void ActualiseMontants() override;
    void LierEntete() override;
    void EcrireSaisie(TJsonValue &ASections) override;
    void LireSaisie(const TJsonValue &ASections) override;
    void ValiderSaisieEnCours() override;
    // A read-only schedule takes no new, deleted nor generated instalment.
    void AppliquerLectureSeule(bool Value) override;
    TGridTableView *GetVueLignes() override { return Fview; }

    // Handlers (public so that tests drive them as the user would).
    void btGenererClick();
    void viewCATREGLEMENTPropertiesEditValueChanged(int ARecord);
    void viewEditValueChanged(TGridColumn *AColumn, int ARecord);
    void viewNUMFACTPropertiesButtonClick(int ARecord);
    void SupprimerEcheance(int ARecord);

    // What the frame holds.
    TGridTableView *view() const { return Fview; }
    const std::vector<TModeEcheance> &CatReglements() const { return FCatReglements; }
    const TModeEcheance &ReglementATerme() const { return FContexte.Differe; }
    const TGUID &CodeFactCopie() const { return FCodeFactCopie; }
    double MontantDu() const;
    Tkv7EditMontant *EditeurMontant(const char *AName) const;
    // The recovery rate shown, in percent.
    double TauxRecouvre() const;
    QString LibelleSource(int AIndex) const;
    // The rows of the grid as the arithmetic sees them, and back.
    std::vector<TEcheance> LireEcheances() const;
    void EcrireEcheances(const std::vector<TEcheance> &ALignes);
    // The server's clock of the rules (tests replace it).
    void SetDateServeur(std::function<TDateTime()> AHorloge) { FContexte.DateServeur = std::move(AHorloge); }

private:
    void ChargerReglements();
    void ChargerDocumentSource(const TGUID &ASource);
    void ChargerEcheances();
    void AfficherTotauxEcheancier();
    void AfficherTotaux(const TTotauxEcheancier &ATotaux);
    int NombreEcheances() const;
    int PeriodeJours() const;

    TGridTableView *Fview = nullptr;
    std::vector<TModeEcheance> FCatReglements;
    TContexteEcheancier FContexte;
    TGUID FCodeFactCopie;
    double FMontantDu = 0;
    QLabel *FSource[3] = {};
    QPushButton *FbtGenerer = nullptr;
    TCurrencyEdit *FTauxRecouvre = nullptr;
};

class TfoKvDocEchencier : public TfoCustomDocument {
public:
    explicit TfoKvDocEchencier(QWidget *AOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override;
};

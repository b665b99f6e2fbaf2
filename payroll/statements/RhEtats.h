#pragma once
// The HR statements window: for one employer or all, the CNAS contribution statement (DAC), the
// IRG withholding statement (G50 / 301 bis), the legal staff register and the annual CNAS salary
// statement (DAS), each read from its dossier function into a read-only grid with a summary under
// it. From it the user writes the spreadsheet copy or the e-filing file of the statement, prints
// the register and the documents of the employee of the focused row, and integrates a final
// settlement into that employee's pay slip.

#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"
#include "payroll/statements/RhEtatsFichiers.h"

#include <QtCore/QList>

class QCheckBox;
class QLabel;
class QPushButton;
class TKvComboBox;
class TKvDateEdit;
class TLayoutElement;

class TRhEtatsInfoParams : public TBasekvSqlGridInfoParams {
public:
    explicit TRhEtatsInfoParams(IInfoParamsFrame *aFrame = nullptr);
    void assign(const TCustomInfoParams &info) override;
    // What the HR guide presets: "typeetat", "du", "au" (a date of the month), "mois" (both),
    // "employeur" (a GUID or its text) and "verrouillees".
    void SetChamp(const QString &ANom, const QVariant &AValeur) override;

    // 0 DAC, 1 IRG, 2 register, 3 DAS.
    int TypeEtat = RhEtats::teDAC;
    // First days of the first and last months; for the DAS the year of Au is declared.
    TDateTime Du;
    TDateTime Au;
    // Empty: every employer.
    TGUID Employeur;
    bool VerrouilleesSeulement = false;
};

class TFrKvRhEtats : public TFrBasekvSqlGrid {
    Q_OBJECT
public:
    explicit TFrKvRhEtats(QWidget *aOwner);

    TRhEtatsInfoParams *GetInfoParams() const { return static_cast<TRhEtatsInfoParams *>(FInfo.get()); }

    QString GetTitleNode() override { return QStringLiteral("États et déclarations RH"); }
    void CreateFrame() override;
    void Initialisation() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    void InscrireNotifications() override;
    void AppliquerLectureSeule(bool Value) override;
    void BoutonCancel(TCloseAction &Action) override;
    void StockerFiltres(bool ARestore) override;
    void LoadParams() override;

    // Handlers.
    void FiltreModifie();
    void ActualiserClick();
    void ExportCsvClick();
    void ExportTeledeclClick();
    // ADocument: a TTypeDocRH (attestation, certificate, ATS, final-settlement receipt).
    void DocumentClick(int ADocument);
    void ImprimerRegistreClick();
    void IntegrerSTCClick();

    // The SQL text and the JSON parameter of a statement.
    static QString SqlEtat(int ATypeEtat);
    static QString ParametreEtat(const TRhEtatsInfoParams &AInfo);
    // The sum of a column's non-null values over every record of the grid.
    double SommeColonne(const QString &AColonne) const;
    // The employee of the focused row: its EMPLOYE_ID in the register, its ID otherwise.
    TGUID SalarieSelectionne() const;
    // The e-filing field of a record's cell in a column.
    QString ValeurTeledeclaration(int ARecord, const QString &AColonne) const;
    // The lines of the e-filing file and of the spreadsheet copy of what the grid holds.
    QStringList LignesTeledeclaration() const;
    QStringList LignesTableur() const;

    TKvComboBox *cbTypeEtat() const { return FcbTypeEtat; }
    TKvComboBox *cbEmployeur() const { return FcbEmployeur; }
    TKvDateEdit *edDu() const { return FedDu; }
    TKvDateEdit *edAu() const { return FedAu; }
    QCheckBox *chkVerrouillees() const { return FchkVerrouillees; }
    QPushButton *Bouton(const char *ANom) const;
    QLabel *lbSynthese() const { return FlbSynthese; }
    QLabel *lbAu() const { return FlbAu; }
    const QList<TGUID> &Employeurs() const { return FEmployeurs; }
    // Whether the filter (edDu, edAu, chkVerrouillees) is shown.
    bool FiltreVisible(const QWidget *AFiltre) const;

private:
    void ChargerFiltres();
    void LireFiltres();
    void AjusterColonnes();
    void AfficherSynthese();

    QList<TGUID> FEmployeurs;
    bool FMajFiltres = false;
    TKvComboBox *FcbTypeEtat = nullptr;
    TKvComboBox *FcbEmployeur = nullptr;
    TKvDateEdit *FedDu = nullptr;
    TKvDateEdit *FedAu = nullptr;
    QCheckBox *FchkVerrouillees = nullptr;
    QLabel *FlbAu = nullptr;
    QLabel *FlbSynthese = nullptr;
    QList<QPair<QWidget *, TLayoutElement *>> FItems;
};

class TFoKvRhEtats : public TFoBase {
public:
    explicit TFoKvRhEtats(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
    TFrKvRhEtats *Frame() { return dynamic_cast<TFrKvRhEtats *>(GetFrame()); }

protected:
    void FormCreate() override;
};

#pragma once
// The objectives window: for one measure of a dashboard indicator and one year, a monthly
// objective per store and salesman line, with the year's total of each line. A total typed in
// "Total année" is spread over the months (by the months already typed, else by last year's
// figures, else in equal parts, to the hundredth, December taking what rounding left). Changed
// lines are saved before another indicator or year is read, before a refresh and before the
// window closes; a refused save keeps the grid, its input and the indicator and year it shows.
// The grid's rows, the saving and last year's figures are functions of the dossier.

#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <array>
#include <cstdint>
#include <optional>

class QLabel;
class TKvComboBox;
class TKvSpinEdit;

// The twelve months of a line, January first; an empty month has no objective.
using TMoisObjectifs = std::array<std::optional<double>, 12>;

// The value of a cell: empty for a null cell and for a text of blanks only.
std::optional<double> ValeurObjectif(const QVariant &AValeur);
// The sum of the months that are not empty; empty when all are.
std::optional<double> TotalObjectifs(const TMoisObjectifs &AMois);
// A value to the hundredth, halves to the even hundredth.
double ArrondiObjectif(double AValeur);
// The weights the months already hold (empty and negative months weigh nothing) and their sum in
// ten-thousandths.
int64_t PoidsObjectifs(const TMoisObjectifs &AMois, std::array<double, 12> &APoids);
// ATotal spread over the months by APoids, whose sum in ten-thousandths is ASomme (at least 1).
TMoisObjectifs RepartirObjectifs(double ATotal, const std::array<double, 12> &APoids, int64_t ASomme);

// The parameters of the window; it has no fields of its own.
class TListeObjectifsInfoParams : public TBasekvSqlGridInfoParams {
public:
    using TBasekvSqlGridInfoParams::TBasekvSqlGridInfoParams;
};

class TFrKvListeObjectifs : public TFrBasekvSqlGrid {
    Q_OBJECT
public:
    explicit TFrKvListeObjectifs(QWidget *aOwner);
    ~TFrKvListeObjectifs() override;

    void CreateFrame() override;
    void LoadParams() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    bool SauverFiche() override;
    void BoutonCancel(TCloseAction &Action) override;
    bool SaisieEnCours() override;

    // Handlers.
    void ParametreModifie();
    void viewEditValueChanged(TGridColumn *AColumn, int ARecord);

    // The document tdb_objectifs_enregistrer receives for the changed lines.
    QString DocumentEnregistrement() const;

    TKvComboBox *CbIndicateur() const { return FCbIndicateur; }
    TKvSpinEdit *EdAnnee() const { return FEdAnnee; }
    QLabel *LblAide() const { return FLblAide; }
    const QStringList &Sources() const { return FSources; }
    const QStringList &Mesures() const { return FMesures; }
    const QString &SourceCourante() const { return FSourceCourante; }
    const QString &MesureCourante() const { return FMesureCourante; }
    int AnneeCourante() const { return FAnneeCourante; }
    const QList<int> &Modifiees() const { return FModifiees; }

private:
    void RemplirIndicateurs();
    // The indicator and year controls back on the grid shown.
    void RemettreParametres();
    TMoisObjectifs MoisLigne(int ARecord) const;
    void EcrireMois(int ARecord, const TMoisObjectifs &AMois);
    void EcrireTotal(int ARecord);
    void RepartirTotal(int ARecord);
    // Last year's weights of the line's store, added to ASomme; a failure is only logged.
    void PoidsAnneePrecedente(int ARecord, std::array<double, 12> &APoids, int64_t &ASomme);
    TGridColumn *ColonneMois(int AMois) const;

    TKvComboBox *FCbIndicateur = nullptr;
    TKvSpinEdit *FEdAnnee = nullptr;
    QLabel *FLblAide = nullptr;

    QStringList FSources;
    QStringList FMesures;
    QString FSourceCourante;
    QString FMesureCourante;
    int FAnneeCourante = 0;
    QList<int> FModifiees;
    bool FCalcul = false;
    bool FChargement = false;
};

class TFoKvListeObjectifs : public TFoBase {
public:
    explicit TFoKvListeObjectifs(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
    TFrKvListeObjectifs *FrameObjectifs() const;
};

// The executor of "gestion.objectifs": opens a window of objectives.
TFoKvListeObjectifs *OuvrirListeObjectifs();

#pragma once
// The managers of data-export scripts: "Construction des scripts d'exportation", the text manager
// with the three settings of a script (output file, recycle folder, column separator), and
// "Choix d'un script d'exportation", its read-only picker, which runs the chosen script through
// its parameter window.

#include "framework/FoBase.h"
#include "reports/FrKvEditTexte.h"

class QLineEdit;
class QPushButton;

class TFrKvEditExpData : public TFrKvEditTexte {
public:
    explicit TFrKvEditExpData(QWidget *AOwner, TCustomInfoParamsClass AInfoClass = {});

    std::unique_ptr<TDataScript> GetDataScriptClass() const override;
    // Export scripts never show the document category.
    bool AvecCatFacture() const override { return false; }
    void AfficherModele(TDataScript &AModele) override;
    // The settings reach the model here, when it is saved: the editors have no handler of their
    // own. An empty separator is ";".
    void LireEditeurs(TDataScript &AModele) override;

    QLineEdit *edSortie() const { return FedSortie; }
    QPushButton *btSortie() const { return FbtSortie; }
    QLineEdit *edCorbeille() const { return FedCorbeille; }
    QLineEdit *edSeparateur() const { return FedSeparateur; }

    // The output file's chooser: a chosen path replaces the editor's text.
    void ChoisirSortie();

private:
    QLineEdit *FedSortie = nullptr;
    QPushButton *FbtSortie = nullptr;
    QLineEdit *FedCorbeille = nullptr;
    QLineEdit *FedSeparateur = nullptr;
};

class TFrKvChoixExpData : public TFrKvEditExpData {
public:
    explicit TFrKvChoixExpData(QWidget *AOwner, TCustomInfoParamsClass AInfoClass = {});
    void CreateFrame() override;
    // Runs the focused script: its parameter window, which starts the export.
    void EditerModele() override;
};

class TFoKvEditExpData : public TFoBase {
public:
    explicit TFoKvEditExpData(QWidget *AOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
};

class TFoKvChoixExpData : public TFoBase {
public:
    explicit TFoKvChoixExpData(QWidget *AOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
};

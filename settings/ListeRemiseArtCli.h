#pragma once
// The discounts of the discount categories, client by client and article by article: a list with
// the chosen category's settings editable in place (written at once), client and article filters,
// and a fill dialog that gives a rate to many articles of one client, or to many clients of one
// article, at once. The same list is the "Edition des remises" page of the settings window and
// the frame of its own window.

#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"

#include <QtWidgets/QDialog>
#include <functional>
#include <vector>

class QPushButton;
class TBarButton;
class TKv7PgSqlGridView;
class TKvCalcEdit;
class TKvCheckBox;
class TKvComboBox;
class TKvPgSql;
class TLayoutGroup;
class TLayoutItem;
class Tkv7ComboGrid;

class TListeRemiseArtCliInfoParams : public TBasekvSqlGridInfoParams {
public:
    explicit TListeRemiseArtCliInfoParams(IInfoParamsFrame *aFrame = nullptr);
    void assign(const TCustomInfoParams &info) override;
    // The same list: the same category, client and article.
    bool Compare(const TCustomInfoParams &info) const override;

    TGUID catpayremise; // empty: every category
    TGUID codecli;
    TGUID codeart;
    // The chosen category's settings.
    bool toutcli = false;
    bool toutart = false;
    double remise = 0;
    QString raisonsociale;
    QString designation;
};

// One discount category as the list knows it.
struct TInfoCatRemArtCli {
    TGUID id;
    bool toutcli = false;
    bool toutart = false;
    bool verrou = false;
    int typeremise = 0;
    double remise = 0;
};

class TfrkvListeRemiseArtCli : public TFrBasekvSqlGrid {
    Q_OBJECT
public:
    explicit TfrkvListeRemiseArtCli(QWidget *aOwner);

    TListeRemiseArtCliInfoParams *GetInfoParams() const {
        return static_cast<TListeRemiseArtCliInfoParams *>(FInfo.get());
    }

    void CreateFrame() override;
    void Initialisation() override;
    void LoadParams() override;
    void StockerFiltres(bool ARestore) override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    QString GetTitleNode() override;

    // The category drop-down and the entries, read again; the category of the parameters chosen.
    void RemplirCategories();
    // Handlers.
    void cbCatRemArtCliPropertiesEditValueChanged();
    void catpayrtemPropertiesEditValueChanged();
    void ClientsPropertiesSelectRecord(bool AEfface);
    void ArticlesPropertiesSelectRecord(bool AEfface);
    void btRemplirClick();
    void modifierClick();
    void SupprimerClick();
    // The discount of the selected rows set to ARemise, or the rows deleted, one statement each.
    void ModifierRemises(double ARemise);
    void SupprimerRemises();

    // Components (tests).
    TKvComboBox *cbCatRemArtCli() const { return FcbCat; }
    Tkv7ComboGrid *Clients() const { return FClients; }
    Tkv7ComboGrid *Articles() const { return FArticles; }
    TKvCheckBox *ToutCli() const { return FToutCli; }
    TKvCheckBox *ToutArt() const { return FToutArt; }
    TKvCheckBox *Verrou() const { return FVerrou; }
    TKvComboBox *TypeRemise() const { return FTypeRemise; }
    TKvCalcEdit *Remise() const { return FRemise; }
    TLayoutItem *ItemClients() const { return FItmClients; }
    TLayoutItem *ItemArticles() const { return FItmArticles; }
    TBarButton *btRemplir() const { return FbtRemplir; }
    TBarButton *btModifier() const { return FbtModifier; }
    TBarButton *btSupprimer() const { return FbtSupprimer; }
    const std::vector<TInfoCatRemArtCli> &Categories() const { return FInfos; }
    int infoidx() const { return FInfoIdx; }
    const QString &sql() const { return FSql; }

    // Shows the fill dialog, modal; tests run it their own way.
    std::function<void(QDialog *)> MontrerDialogue;

private:
    void ConstruireColonnes();
    void ConstruireFiltres();
    void ConstruireBarre();
    void ChercherInfo();
    // Runs ASql (":id" the row's key, ":rem" ARemise when it has it) for every selected row, in
    // selection order, under a progress window; then the list is read again.
    void ParcourirSelection(const QString &ASql, double ARemise);

    TKvComboBox *FcbCat = nullptr;
    Tkv7ComboGrid *FClients = nullptr;
    Tkv7ComboGrid *FArticles = nullptr;
    TKvCheckBox *FToutCli = nullptr;
    TKvCheckBox *FToutArt = nullptr;
    TKvCheckBox *FVerrou = nullptr;
    TKvComboBox *FTypeRemise = nullptr;
    TKvCalcEdit *FRemise = nullptr;
    TLayoutGroup *FPanneau = nullptr;
    TLayoutItem *FItmClients = nullptr;
    TLayoutItem *FItmArticles = nullptr;
    TBarButton *FbtRemplir = nullptr;
    TBarButton *FbtModifier = nullptr;
    TBarButton *FbtSupprimer = nullptr;
    std::vector<TInfoCatRemArtCli> FInfos;
    int FInfoIdx = -1;
    QString FSql;
};

class TFoKvListeRemiseArtCli : public TFoBase {
public:
    explicit TFoKvListeRemiseArtCli(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
    TfrkvListeRemiseArtCli *ListeFrame() { return static_cast<TfrkvListeRemiseArtCli *>(GetFrame()); }
    TListeRemiseArtCliInfoParams *ListeParams() {
        return static_cast<TListeRemiseArtCliInfoParams *>(GetInfoParams());
    }
};

// The fill dialog: the articles of the list's client, or the clients of the list's article, each
// with the discount it already has in the list's category; "Exécuter..." gives the selected ones a
// rate (those with a discount keep theirs unless the box says otherwise).
class TkvDialogemiseArtCli : public QDialog {
public:
    explicit TkvDialogemiseArtCli(QWidget *AOwner);
    ~TkvDialogemiseArtCli() override;

    // The owner list's keys read, the shown groups' rows read again.
    void OuvrirListes();
    // Whether the rate ARemise may be used: at once once the user edited a rate, otherwise asked.
    bool CheckRemiseValue(double ARemise);
    void btExecuteArtClick();
    void btexecuterClick();

    // Components (tests).
    TKv7PgSqlGridView *ViewArticles() const { return FViewArt; }
    TKv7PgSqlGridView *ViewClients() const { return FViewCli; }
    QWidget *GroupeArticles() const { return FGrpArt; }
    QWidget *GroupeClients() const { return FGrpCli; }
    TKvCalcEdit *RemiseArticles() const { return FRemiseArt; }
    TKvCalcEdit *RemiseClients() const { return FRemiseCli; }
    TKvCheckBox *ModifierArticles() const { return FModifArt; }
    TKvCheckBox *ModifierClients() const { return FModifCli; }
    QPushButton *ExecuterArticles() const { return FExecArt; }
    QPushButton *ExecuterClients() const { return FExecCli; }

private:
    // The run over the selected rows of AView: AClefLigne names the key of each row (article or
    // client), ASql the select, update and insert of the run.
    void Executer(TKv7PgSqlGridView *AView, TKvCalcEdit *ARemise, TKvCheckBox *AModifier,
                  const QString &ASelect, const QString &AInsert, bool AParArticle);

    TGUID FCat, FCli, FArt;
    bool FRemiseEditee = false;
    QWidget *FGrpArt = nullptr;
    QWidget *FGrpCli = nullptr;
    TKv7PgSqlGridView *FViewArt = nullptr;
    TKv7PgSqlGridView *FViewCli = nullptr;
    TKvCalcEdit *FRemiseArt = nullptr;
    TKvCalcEdit *FRemiseCli = nullptr;
    TKvCheckBox *FModifArt = nullptr;
    TKvCheckBox *FModifCli = nullptr;
    QPushButton *FExecArt = nullptr;
    QPushButton *FExecCli = nullptr;
};

#pragma once
// The list of article-supplier links: which supplier sells which article, grouped by article or
// by supplier, filtered on one supplier, one article or both. It opens the article or the
// supplier record of a link and imports links from a spreadsheet or CSV file.

#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"

class QComboBox;
class TBarButton;
class TDefinitionImporterCsv;
class Tkv7ComboGrid;
class TKvComboBox;

enum TTypeAffichage { TA_ARTFOUR = 0, TA_FOURART = 1 };

class TListeArtfourInfoParams : public TBasekvSqlGridInfoParams {
public:
    using TBasekvSqlGridInfoParams::TBasekvSqlGridInfoParams;
    void assign(const TCustomInfoParams &info) override;
    // The same orientation and filters: the open list is brought forward.
    bool Compare(const TCustomInfoParams &info) const override;
    // "codecli" and "codeart" (GUID), "typeaff" (0 or 1).
    void SetChamp(const QString &ANom, const QVariant &AValeur) override;

    TGUID codecli;
    TGUID codeart;
    TTypeAffichage typeaff = TA_ARTFOUR;
};

// The statement of the list for an orientation and the filters that are set.
QString ConstruireSqlArtFour(TTypeAffichage ATypeAff, bool ACodeArt, bool ACodeCli);
// The importer's fields of table artfour, with the filters of the list as fixed key values.
TDefinitionImporterCsv DefinitionImportArtFour(const TListeArtfourInfoParams &AParams);

class TfrKvListeArtfour : public TFrBasekvSqlGrid {
public:
    // Private message: highlight the choosers of the filters set, once they show their value.
    static constexpr int WM_SURLIGNER_FILTRES = 0x83F1;

    explicit TfrKvListeArtfour(QWidget *aOwner);
    TListeArtfourInfoParams *InfoParams() const {
        return static_cast<TListeArtfourInfoParams *>(FInfo.get());
    }

    void CreateFrame() override;
    void Initialisation() override;
    void StockerFiltres(bool ARestore) override;
    void Actualiser(const TGUID &AId) override;
    bool TraiterMessage(int AMsg, qintptr AWParam, qintptr ALParam) override;

    // Controls and buttons.
    TKvComboBox *choixAffichage() const { return FchoixAffichage; }
    Tkv7ComboGrid *choixFournisseurs() const { return FchoixFournisseurs; }
    Tkv7ComboGrid *choixarticles() const { return Fchoixarticles; }
    TBarButton *btEditerArticle() const { return FbtEditerArticle; }
    TBarButton *btEditerFournisseur() const { return FbtEditerFournisseur; }
    TBarButton *btImporterCsv() const { return FbtImporterCsv; }
    int NombreChargements() const { return FChargements; }

    // Handlers (public for the tests).
    void choixAffichageChange();
    // The key chosen in a chooser (the empty GUID when nothing is chosen).
    void ChoisirFournisseur(const TGUID &AId);
    void ChoisirArticle(const TGUID &AId);
    void EditerArticleClick();
    void EditerFournisseurClick();
    void ImporterCsvClick();

private:
    TGUID GuidFocus(const QString &AColonne);
    void SurlignerFiltres();

    TKvComboBox *FchoixAffichage = nullptr;
    Tkv7ComboGrid *FchoixFournisseurs = nullptr;
    Tkv7ComboGrid *Fchoixarticles = nullptr;
    TBarButton *FbtEditerArticle = nullptr;
    TBarButton *FbtEditerFournisseur = nullptr;
    TBarButton *FbtImporterCsv = nullptr;
    int FChargements = 0;
};

class TFoKvListeArtFour : public TFoBase {
public:
    explicit TFoKvListeArtFour(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
};

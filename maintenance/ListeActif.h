#pragma once
// The activation lists of third parties and of articles: the live elements of one operation
// family with, for the window's exercise, whether each is active; "Activer" and "Désactiver"
// mark the selected rows (or the focused one) in one statement. An inactive element has a live
// row in nonactifclient / nonactifarticle for that exercise. The two twins differ only in what
// TDescriptionListeActif gives.

#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

class TBarButton;
class TBarPopupMenu;
class TKvComboBox;

// The parameters of both twins: the state filter on top of the list's own.
class TListeActifInfoParams : public TBasekvSqlGridInfoParams {
public:
    explicit TListeActifInfoParams(IInfoParamsFrame *aFrame = nullptr);
    void assign(const TCustomInfoParams &info) override;
    // The same list: the same twin and the same operation family.
    bool Compare(const TCustomInfoParams &info) const override;

    TOptionalInt Actif; // 1 active only, 2 inactive only, 3 (or absent or below 1) all
};

class TListeActifClientsInfoParams : public TListeActifInfoParams {
public:
    explicit TListeActifClientsInfoParams(IInfoParamsFrame *aFrame = nullptr);
};

class TListeActifArticlesInfoParams : public TListeActifInfoParams {
public:
    explicit TListeActifArticlesInfoParams(IInfoParamsFrame *aFrame = nullptr);
};

// What tells the twins apart.
struct TDescriptionListeActif {
    bool Articles = false;
    const char *Sql = nullptr;           // the grid's statement
    const char *SqlActiver = nullptr;    // deletes the inactivity rows of :ids
    const char *SqlDesactiver = nullptr; // inserts the missing ones
    const char *CleCategorie = nullptr;  // JSON key of the category filter
    const char *Titre = nullptr;         // window title set on refresh
    const char *NomType = nullptr;       // kind combo
    const char *BulleType = nullptr;
    const char *TexteType = nullptr;
    const char *NomCategorie = nullptr; // category combo
    const char *BulleCategorie = nullptr;
    const char *TexteCategorie = nullptr;
    const char *EtatsActif[3] = {}; // items of the state combo
    const char *BulleActif = nullptr;
    const char *NomEditer = nullptr; // "Editer" button
    const char *BulleEditer = nullptr;
    const char *NomActiver = nullptr; // "Activer" button
    QList<int> Notifications;
};

// The JSON parameter of the grid's statement.
QString ParametreListeActif(const TListeActifInfoParams &AParams, const TDescriptionListeActif &ADescription);
// The ids of the rows to mark as the statements take them: each without braces nor blanks
// around, joined by ",".
QString IdsListeActif(const QStringList &AIds);

class TFrKvListeActifBase : public TFrBasekvSqlGrid {
    Q_OBJECT
public:
    TFrKvListeActifBase(QWidget *aOwner, const TDescriptionListeActif &ADescription,
                        TCustomInfoParamsClass AInfoClass);

    TListeActifInfoParams *GetInfoParams() const { return static_cast<TListeActifInfoParams *>(FInfo.get()); }

    void InscrireNotifications() override;
    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    bool OuvrirEnregistrement(int AButton) override;
    void Initialisation() override;
    void StockerFiltres(bool ARestore) override;
    void LoadParams() override;
    // The JSON parameter the grid's statement gets now.
    QString ParametreCourant() const { return ParametreListeActif(*GetInfoParams(), FDescription); }

    // Handlers.
    void TypeChange();
    void CategorieChange();
    void ActifArtPropertiesEditValueChanged();
    void btEditerClick();
    void btActiverClick();
    void btDesactiverClick();
    void ViewFocusedRecordChanged();

    TKvComboBox *ComboType() const { return FType; }
    TKvComboBox *ComboCategorie() const { return FCategorie; }
    TKvComboBox *ActifArt() const { return FActifArt; }
    TBarButton *btEditer() const { return FbtEditer; }
    TBarButton *btActiver() const { return FbtActiver; }
    TBarButton *btDesactiver() const { return FbtDesactiver; }

protected:
    // What "Editer" opens, overridden by tests.
    virtual void OuvrirFiche(const TGUID &AId, const TGUID &ACodeCat);
    const TDescriptionListeActif &FDescription;

private:
    void ConstruireColonnes();
    void ConstruireFiltres();
    void ConstruireBarre();
    void RemplirCategories();
    void Marquer(bool AActiver);

    TKvComboBox *FType = nullptr;
    TKvComboBox *FCategorie = nullptr;
    TKvComboBox *FActifArt = nullptr;
    TBarButton *FbtEditer = nullptr;
    TBarButton *FbtActiver = nullptr;
    TBarButton *FbtDesactiver = nullptr;
    TBarPopupMenu *FPopupGrille = nullptr;
};

class TFrKvListeActifClient : public TFrKvListeActifBase {
    Q_OBJECT
public:
    explicit TFrKvListeActifClient(QWidget *aOwner);
    void Type_ClientPropertiesEditValueChanged() { TypeChange(); }
    void catClientPropertiesEditValueChanged() { CategorieChange(); }
    void btEditerClientClick() { btEditerClick(); }
    void btactiveClientClick() { btActiverClick(); }
};

class TFrKvListeActifArticle : public TFrKvListeActifBase {
    Q_OBJECT
public:
    explicit TFrKvListeActifArticle(QWidget *aOwner);
    void Type_articlePropertiesEditValueChanged() { TypeChange(); }
    void catarticlePropertiesEditValueChanged() { CategorieChange(); }
    void btEditerArticleClick() { btEditerClick(); }
    void btactiveArticleClick() { btActiverClick(); }
};

class TFoKvListeActifClient : public TFoBase {
public:
    explicit TFoKvListeActifClient(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
};

class TFoKvListeActifArticle : public TFoBase {
public:
    explicit TFoKvListeActifArticle(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
};

#pragma once
// Every live article of the dossier in one editable grid, so that many articles are corrected at
// once. Typed cells stay in the grid until "Enregistrer", Valider or the close question writes
// the rows holding one, one UPDATE each, in one transaction: a failure leaves nothing written and
// the input in the grid.

#include "framework/FoBase.h"
#include "framework/FrBaseKvSqlGrid.h"

#include <QtCore/QVariant>

#include <set>

class TBarButton;
class TGridColumn;

class TListeEditArticleInfoParams : public TBasekvSqlGridInfoParams {
public:
    explicit TListeEditArticleInfoParams(IInfoParamsFrame *aFrame = nullptr);
};

// The statement that writes one typed article: each editable column's value bound to the
// parameter of its field's name.
QString SqlMajEditArticle();

// The value a column of the grid writes: an empty or blank cell of a number column writes NULL;
// a text is trimmed; the check box writes false when empty. Raises on a number column holding
// something that is no number.
QVariant ValeurEditArticle(const TGridColumn *AColonne, const QVariant &ACellule);

class TFrKvListeEditArticle : public TFrBasekvSqlGrid {
    Q_OBJECT
public:
    explicit TFrKvListeEditArticle(QWidget *aOwner);

    TListeEditArticleInfoParams *GetInfoParams() const {
        return static_cast<TListeEditArticleInfoParams *>(FInfo.get());
    }

    void CreateFrame() override;
    bool SaisieEnCours() override;
    bool SauverFiche() override;
    void Actualiser(const TGUID &AId) override;
    bool OuvrirEnregistrement(int) override { return true; }

    // Handlers.
    void btSauveguarderClick();
    void viewEditValueChanged();
    void viewFocusedRecordChanged();

    TBarButton *btSauveguarder() const { return FbtSauveguarder; }
    // The records in which a cell was typed and not yet saved, in record order.
    QList<int> LignesModifiees() const;

private:
    void ConstruireColonnes();
    void ConstruireBarre();
    void RemplirListes();
    // The first edited record without a code or a designation; -1 when every one has both.
    int LigneIncomplete(const QList<int> &ALignes) const;

    TBarButton *FbtSauveguarder = nullptr;
    // The records in which the user typed since the last fill, in record order.
    std::set<int> FLignesSaisies;
};

class TFoKvListeEditArticle : public TFoBase {
public:
    explicit TFoKvListeEditArticle(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
};

/*
 * Loads and edits one row of a small table for the pages derived from it. The constructor names
 * the dataset and creates the layout group, the page's FixerRequetes supplies the connection and
 * statements, and CreateFrame then starts the first load. That order matters, because Actualiser
 * opens the table with whatever statements it holds. Each load closes everything, binds the key,
 * opens or appends the row, and calls the page's virtual steps around it.
 */
#include "settings/FicheReference.h"

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgParams.h"
#include "framework/DataChgGuard.h"
#include "platform/editors/LookupComboBox.h"
#include "platform/layout/LayoutControl.h"

TFrTaFicheReference::TFrTaFicheReference(QWidget *aOwner, TCustomInfoParamsClass aInfoClass,
                                         const QString &ANomTable, const QString &ACaptionGroupe,
                                         const QString &AChampTitre, TChargement AChargement)
    : TFrBaseFiche(aOwner, std::move(aInfoClass)), FSrc(&FTable), FChampTitre(AChampTitre),
      FChargement(AChargement) {
    FTable.SetName(ANomTable);
    FTable.SetKeyFieldName(QStringLiteral("id"));
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    FGroupe = root->AddGroup(QStringLiteral("grp") + ANomTable, ACaptionGroupe);
    FCible = FGroupe;
}

TFrTaFicheReference::~TFrTaFicheReference() = default;

void TFrTaFicheReference::FixerRequetes(const QString &ASelect, const QString &AInsert,
                                        const QString &AUpdate, const QString &ADelete) {
    FTable.SetDatabase(GetFactDatabase());
    FTable.SetSQL(ASelect);
    FTable.SetSQLInsert(AInsert);
    FTable.SetSQLUpdate(AUpdate);
    FTable.SetSQLDelete(ADelete);
}

void TFrTaFicheReference::Placer(QWidget *AWidget, const char *ANom, const char *ACaption,
                                 const char *AHint) {
    AWidget->setObjectName(QLatin1String(ANom));
    if (AHint)
        AWidget->setToolTip(QString::fromUtf8(AHint));
    FCible->AddItem(QStringLiteral("itm") + QLatin1String(ANom), AWidget,
                    ACaption ? QString::fromUtf8(ACaption) : QString());
}

TKvLookupComboBox *TFrTaFicheReference::LierListe(TKvPgDataSet &AListe, TDataSource &ASource,
                                                  const char *AChamp, const char *AChampListe,
                                                  const char *ACaption, const char *AHint) {
    auto *liste = new TKvLookupComboBox;
    liste->SetKeyFieldName(QStringLiteral("id"));
    liste->SetListFieldName(QLatin1String(AChampListe));
    liste->SetListSource(&ASource);
    // The list is wired to its dataset here, but not opened: the page opens it in its own loading
    // steps.
    ASource.SetDataSet(&AListe);
    return Lier(liste, AChamp, ACaption, AHint);
}

void TFrTaFicheReference::PreparerListe(TKvPgDataSet &AListe, const QString &ANom, const QString &ASql) {
    AListe.SetName(ANom);
    AListe.SetKeyFieldName(QStringLiteral("id"));
    AListe.SetDatabase(GetFactDatabase());
    AListe.SetSQL(ASql);
}

void TFrTaFicheReference::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    if (FChargement == TChargement::CleDonnee)
        Actualiser(InfoParams()->Id());
    else
        Actualiser();
}

void TFrTaFicheReference::Actualiser(const TGUID &AId) {
    // Declared before the guard and so destroyed after it: the modified mark is cleared last, once
    // the counter is released, and also when a statement throws.
    struct TFinChargementReference {
        TFrTaFicheReference *f;
        ~TFinChargementReference() { f->SetModifiedByUser(false); }
    } fin{this};
    const TDataChgGuard g(CompteurDataChg());
    FTable.Close();
    FermerListes();
    // With ParDefaut, an empty AId is replaced by the parameters' id; with CleDonnee it stays
    // empty and leads to the append below. A key that is given wins in both modes.
    const TGUID id = !AId.IsEmpty() || FChargement == TChargement::CleDonnee ? AId : InfoParams()->Id();
    OuvrirAvant();
    // The empty GUID binds as NULL: the statement reads no row, and a new record follows.
    FTable.ParamByName(QStringLiteral("id"))->SetAsGuid(id);
    FTable.Open();
    if (id.IsEmpty())
        FTable.Append();
    // Runs after the append, so a page finds either the stored row or the new record with its
    // AfterInsert defaults.
    OuvrirApres();
    ApresChargement();
}

TGUID TFrTaFicheReference::CleEnregistrement() const {
    // A closed table or a row without an id field gives the empty GUID instead of failing.
    TField *cle = FTable.Active() ? FTable.FindField(QStringLiteral("id")) : nullptr;
    return cle ? cle->AsGuid() : TGUID();
}

bool TFrTaFicheReference::isEmpty() const {
    return FTable.Active() && FTable.State() == dsInsert && !ModifiedByUser();
}

QString TFrTaFicheReference::GetTitleNode() {
    return FTable.Active() ? FTable.FieldByName(FChampTitre)->AsString() : QString();
}
